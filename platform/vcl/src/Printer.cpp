/*
 * Runs a print job as a sequence of pages, each drawn through one canvas. TPrinter keeps the state
 * of the job and leaves the output to a target, either the default printer or bitmaps in memory.
 * The target hands out a device context for each page, and the canvas lets go of it before the
 * target ends the page or the job. NewPage, EndDoc and Abort do nothing outside a job.
 */
#include "vcl/Printer.h"

#include <winspool.h>

#include <vector>

#include "vcl/Font.h"

// ---- the default printer ------------------------------------------------------

TDefaultPrinterTarget::~TDefaultPrinterTarget() { Close(); }

void TDefaultPrinterTarget::Close() {
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
}

bool TDefaultPrinterTarget::BeginDoc(const AnsiString& Title, HDC& DC) {
  Close();
  DWORD size = 0;
  // The first call only asks for the length, terminator included; zero means that there is no
  // default printer.
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return false;
  std::vector<char> name(size);
  if (!GetDefaultPrinterA(name.data(), &size)) return false;
  dc_ = CreateDCA("WINSPOOL", name.data(), nullptr, nullptr);
  if (!dc_) return false;
  DOCINFOA di{};
  di.cbSize = sizeof di;
  di.lpszDocName = Title.c_str();
  // GDI reports failure here with zero or a negative number, hence the comparisons with 0.
  if (StartDocA(dc_, &di) <= 0 || StartPage(dc_) <= 0) {
    Close();
    return false;
  }
  DC = dc_;
  return true;
}

bool TDefaultPrinterTarget::NewPage(HDC& DC) {
  if (!dc_ || EndPage(dc_) <= 0 || StartPage(dc_) <= 0) return false;
  DC = dc_;
  return true;
}

bool TDefaultPrinterTarget::EndDoc() {
  if (!dc_) return false;
  // The page must end before the document does. The colons pick the GDI function, which this
  // method's name would otherwise hide.
  const bool ok = EndPage(dc_) > 0 && ::EndDoc(dc_) > 0;
  Close();
  return ok;
}

void TDefaultPrinterTarget::Abort() {
  if (dc_) AbortDoc(dc_);
  Close();
}

// The printable area in pixels, known only while a job holds the device context; otherwise 0.
int TDefaultPrinterTarget::PageWidth() const { return dc_ ? GetDeviceCaps(dc_, HORZRES) : 0; }
int TDefaultPrinterTarget::PageHeight() const { return dc_ ? GetDeviceCaps(dc_, VERTRES) : 0; }

// ---- pages in memory ------------------------------------------------------------

HDC TMemoryPrinterTarget::AddPage() {
  auto page = std::make_unique<TBitmap>();
  page->SetPixelFormat(pf24bit);
  page->SetSize(width_, height_);  // starts white
  HDC dc = page->Canvas()->Handle();
  pages_.push_back(std::move(page));
  return dc;
}

bool TMemoryPrinterTarget::BeginDoc(const AnsiString& Title, HDC& DC) {
  title_ = Title;
  // Frees the bitmaps of the last job, and the contexts handed out for them with it.
  pages_.clear();
  DC = AddPage();
  return true;
}

bool TMemoryPrinterTarget::NewPage(HDC& DC) {
  DC = AddPage();
  return true;
}

// ---- the printer ---------------------------------------------------------------

TPrinter::TPrinter() : target_(std::make_unique<TDefaultPrinterTarget>()), canvas_(new TCanvas) {}

TPrinter::~TPrinter() {
  // Abort still uses the canvas, so it must come before the delete.
  if (printing_) Abort();
  delete canvas_;
}

void TPrinter::UseDC(HDC DC) {
  canvas_->SetHandle(DC);
  // Fonts must follow the resolution of the device: a printer has many more pixels to the inch
  // than the screen, and text sized for the screen would come out tiny.
  canvas_->Font()->SetPixelsPerInch(DC ? GetDeviceCaps(DC, LOGPIXELSY) : ScreenPixelsPerInch());
}

bool TPrinter::BeginDoc() {
  if (printing_) return false;
  HDC dc = nullptr;
  // Cleared even when the start fails, so aborted_ never tells of an earlier job.
  aborted_ = false;
  if (!target_ || !target_->BeginDoc(title_, dc) || !dc) return false;
  printing_ = true;
  pageNumber_ = 1;
  UseDC(dc);
  return true;
}

void TPrinter::NewPage() {
  if (!printing_) return;
  HDC dc = nullptr;
  canvas_->SetHandle(nullptr);
  // When no new page can be had the whole job is aborted, so printing_ is false afterwards.
  if (!target_->NewPage(dc) || !dc) {
    Abort();
    return;
  }
  ++pageNumber_;
  UseDC(dc);
}

void TPrinter::EndDoc() {
  if (!printing_) return;
  canvas_->SetHandle(nullptr);
  target_->EndDoc();
  printing_ = false;
  pageNumber_ = 0;
}

void TPrinter::Abort() {
  if (!printing_) return;
  canvas_->SetHandle(nullptr);
  target_->Abort();
  printing_ = false;
  aborted_ = true;
  pageNumber_ = 0;
}

int TPrinter::PageWidth() const { return target_ ? target_->PageWidth() : 0; }
int TPrinter::PageHeight() const { return target_ ? target_->PageHeight() : 0; }

// Gives the previous target back to the caller, who then owns it. A running job is aborted first,
// while the target that started it is still in place.
std::unique_ptr<TPrinterTarget> TPrinter::SetTarget(std::unique_ptr<TPrinterTarget> Target) {
  if (printing_) Abort();
  std::swap(target_, Target);
  return Target;
}

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}
