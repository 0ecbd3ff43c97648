#pragma once
// The printer: a document of pages drawn through Canvas. Where the pages go
// is a replaceable target: the default printer for real use, pages held as
// bitmaps for tests.
#include <windows.h>

#include <memory>
#include <vector>

#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"

// Where printed pages go. Each call answers false when it failed.
class TPrinterTarget {
 public:
  virtual ~TPrinterTarget() = default;
  // Starts a document; DC is the surface of the first page.
  virtual bool BeginDoc(const AnsiString& Title, HDC& DC) = 0;
  // Ends the current page and starts another; DC may change.
  virtual bool NewPage(HDC& DC) = 0;
  virtual bool EndDoc() = 0;
  virtual void Abort() = 0;
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
};

// The default printer of the system (none in a fresh Wine prefix).
class TDefaultPrinterTarget : public TPrinterTarget {
 public:
  ~TDefaultPrinterTarget() override;
  bool BeginDoc(const AnsiString& Title, HDC& DC) override;
  bool NewPage(HDC& DC) override;
  bool EndDoc() override;
  void Abort() override;
  int PageWidth() const override;
  int PageHeight() const override;

 private:
  void Close();
  HDC dc_ = nullptr;
};

// Pages as bitmaps of a fixed size, kept for inspection.
class TMemoryPrinterTarget : public TPrinterTarget {
 public:
  TMemoryPrinterTarget(int PageWidth, int PageHeight) : width_(PageWidth), height_(PageHeight) {}
  bool BeginDoc(const AnsiString& Title, HDC& DC) override;
  bool NewPage(HDC& DC) override;
  bool EndDoc() override { return true; }
  void Abort() override { pages_.clear(); }
  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TBitmap* Page(int Index) const { return pages_.at(static_cast<size_t>(Index)).get(); }
  const AnsiString& Title() const { return title_; }

 private:
  HDC AddPage();
  int width_, height_;
  AnsiString title_;
  std::vector<std::unique_ptr<TBitmap>> pages_;
};

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;

  // Starts a document; false (and no exception) when the target cannot
  // print, for example when there is no printer.
  bool BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNumber_; }
  int PageWidth() const;
  int PageHeight() const;
  TCanvas* Canvas() { return canvas_; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& Value) { title_ = Value; }

  // Replaces the target (not while printing) and returns the old one.
  std::unique_ptr<TPrinterTarget> SetTarget(std::unique_ptr<TPrinterTarget> Target);
  TPrinterTarget* Target() const { return target_.get(); }

 private:
  void UseDC(HDC DC);
  std::unique_ptr<TPrinterTarget> target_;
  TCanvas* canvas_;
  AnsiString title_;
  bool printing_ = false;
  bool aborted_ = false;
  int pageNumber_ = 0;
};

// The program's printer.
TPrinter* Printer();
