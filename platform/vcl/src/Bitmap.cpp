/*
 * Keeps the pixels in a DIB section, which GDI calls and direct memory access can both reach. The
 * section is selected into a memory DC made on first need, and the canvas draws on that DC.
 * Resizing, format changes, loading and Assign all pass through Recreate, which replaces the
 * section. GDI may batch its drawing, so ScanLine and Assign flush it before the memory is touched
 * directly.
 */
#include "vcl/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vcl/StringList.h"

// The canvas of a bitmap draws on the bitmap's memory DC and reports every
// drawing call as a change of the bitmap.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : bitmap_(Bitmap) {}

 protected:
  void CreateHandle() override { SetHandle(bitmap_->MemoryDC()); }
  void Changed() override {
    TCanvas::Changed();
    bitmap_->Changed();
  }

 private:
  TBitmap* bitmap_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first because it draws on dc_. The DC then gets its first bitmap back, since a
  // bitmap cannot be deleted while it is selected into a DC.
  delete canvas_;
  if (dc_) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (dib_) DeleteObject(dib_);
}

HDC TBitmap::MemoryDC() {
  if (!dc_) {
    dc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = GetCurrentObject(dc_, OBJ_BITMAP);
    if (dib_) SelectObject(dc_, dib_);
  }
  return dc_;
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = new TBitmapCanvas(this);
  return canvas_;
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes instead of 15.
int TBitmap::RowBytes() const { return ((width_ * BitsPerPixel() + 31) / 32) * 4; }

// Builds the new section before touching the old one, so a failed allocation throws with the
// bitmap unchanged. Negative sizes count as 0, and a zero width or height leaves the bitmap
// without a section.
void TBitmap::Recreate(int AWidth, int AHeight, TPixelFormat AFormat) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  HBITMAP dib = nullptr;
  BYTE* bits = nullptr;
  // Every format other than pf24bit is stored with 32 bits per pixel.
  const int bpp = AFormat == pf24bit ? 24 : 32;
  if (AWidth > 0 && AHeight > 0) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = AWidth;
    bi.bmiHeader.biHeight = AHeight;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bi.bmiHeader.biCompression = BI_RGB;
    dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (!dib)
      throw EOutOfMemory("Out of system resources for a " + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                         " bitmap");
    // Fills with white, which remains wherever the old pixels do not reach.
    std::memset(bits, 0xFF, static_cast<size_t>(((AWidth * bpp + 31) / 32) * 4) * static_cast<size_t>(AHeight));
  }
  // Carry over the shared part of the old pixels.
  if (dib && dib_) {
    // The old section stays selected in the bitmap's own DC as the source, so the copy needs a
    // second DC.
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(to, dib);
    BitBlt(to, 0, 0, std::min(AWidth, width_), std::min(AHeight, height_), MemoryDC(), 0, 0, SRCCOPY);
    SelectObject(to, old);
    DeleteDC(to);
  }
  if (dc_) {
    if (canvas_) canvas_->SetHandle(nullptr);
    // Selecting the new section, or the DC's first bitmap when there is none, releases the old
    // section so that it can be deleted below.
    SelectObject(dc_, dib ? dib : oldBitmap_);
  }
  if (dib_) DeleteObject(dib_);
  dib_ = dib;
  bits_ = bits;
  width_ = AWidth;
  height_ = AHeight;
  format_ = AFormat;
  Changed();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == width_ && AHeight == height_) return;
  Recreate(AWidth, AHeight, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == format_) return;
  Recreate(width_, height_, Value);
}

// The rows lie bottom-up in memory: with a height of 10, row 0 starts 9 * RowBytes() into the
// buffer. The pointer is good only until the next Recreate, and writing through it raises no
// OnChange.
void* TBitmap::ScanLine(int Row) {
  if (!bits_ || Row < 0 || Row >= height_) throw EInvalidOperation("Scan line index out of range");
  GdiFlush();
  return bits_ + static_cast<size_t>(height_ - 1 - Row) * static_cast<size_t>(RowBytes());
}

void TBitmap::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Changed();
}

// Without a fixed colour, the bottom left pixel decides. An empty bitmap has no such pixel and
// gives clDefault.
TColor TBitmap::TransparentColor() {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  GdiFlush();
  return static_cast<TColor>(GetPixel(MemoryDC(), 0, height_ - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  transparentColor_ = Value;
  // clDefault is not a colour of its own here: it switches back to taking the colour from the
  // pixel.
  transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == transparentMode_) return;
  transparentMode_ = Value;
  if (Value == tmAuto) transparentColor_ = clDefault;
  Changed();
}

void TBitmap::Assign(TPersistent* Source) {
  auto* b = dynamic_cast<TBitmap*>(Source);
  if (!b) return TGraphic::Assign(Source);
  if (b == this) return;
  transparent_ = b->transparent_;
  transparentColor_ = b->transparentColor_;
  transparentMode_ = b->transparentMode_;
  // Gives both bitmaps the same size and format, hence equal row lengths, so one memcpy can take
  // all rows. OnChange already fires in here, before the pixels are copied, and again at the end.
  Recreate(b->width_, b->height_, b->format_);
  if (b->bits_ && bits_) {
    GdiFlush();
    std::memcpy(bits_, b->bits_, static_cast<size_t>(RowBytes()) * static_cast<size_t>(height_));
  }
  Changed();
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty()) return;
  HDC dst = ACanvas->Handle();
  HDC src = MemoryDC();
  GdiFlush();
  if (!transparent_) {
    StretchBlt(dst, R.left, R.top, R.Width(), R.Height(), src, 0, 0, width_, height_, ACanvas->CopyMode());
    return;
  }
  // A mask with 1 where the source has the transparent colour; then
  // dst ^= src, dst &= mask, dst ^= src keeps dst there and takes src elsewhere.
  HDC maskDC = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(width_, height_, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  // When a colour bitmap is copied to a monochrome one, GDI writes 1 for pixels equal to the
  // source DC's background colour and 0 for the others.
  const COLORREF oldSrcBk = SetBkColor(src, ColorToRGB(TransparentColor()));
  BitBlt(maskDC, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
  SetBkColor(src, oldSrcBk);
  // Going back to colour, mask bits of 1 take the background colour and 0 the text colour. White
  // and black make the AND keep or clear whole pixels.
  const COLORREF oldBk = SetBkColor(dst, RGB(255, 255, 255));
  const COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
  // For example dst 12 and src 10 give 6. Where the mask is 0 the AND makes it 0 and the last step
  // gives 10, the source; where it is 1, 6 stays and 6 ^ 10 gives back 12.
  StretchBlt(dst, R.left, R.top, R.Width(), R.Height(), src, 0, 0, width_, height_, SRCINVERT);
  StretchBlt(dst, R.left, R.top, R.Width(), R.Height(), maskDC, 0, 0, width_, height_, SRCAND);
  StretchBlt(dst, R.left, R.top, R.Width(), R.Height(), src, 0, 0, width_, height_, SRCINVERT);
  SetTextColor(dst, oldText);
  SetBkColor(dst, oldBk);
  SelectObject(maskDC, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDC);
}

void TBitmap::Changed() { OnChange(this); }

// Takes ownership of Loaded and copies its pixels into a section of the bitmap's own.
void TBitmap::TakeLoaded(HBITMAP Loaded, const AnsiString& Source) {
  if (!Loaded) throw EInvalidOperation("Cannot load the bitmap " + Source);
  // Frees the loaded bitmap on every way out, including the exceptions thrown below and by
  // Recreate.
  struct Owned {
    HBITMAP h;
    ~Owned() { DeleteObject(h); }
  } owned{Loaded};
  BITMAP bm{};
  if (!GetObjectA(Loaded, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
    throw EInvalidOperation("Bitmap image is not valid: " + Source);
  const int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  // Other depths, such as 8 bits, become pfDevice; the BitBlt below converts their pixels.
  const TPixelFormat format = bm.bmBitsPixel == 24 ? pf24bit : bm.bmBitsPixel == 32 ? pf32bit : pfDevice;
  Recreate(bm.bmWidth, height, format);
  HDC from = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(from, Loaded);
  BitBlt(MemoryDC(), 0, 0, bm.bmWidth, height, from, 0, 0, SRCCOPY);
  SelectObject(from, old);
  DeleteDC(from);
  GdiFlush();
  Changed();
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
  TakeLoaded(static_cast<HBITMAP>(LoadImageA(Instance, ResName.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)),
             "resource " + ResName);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  TakeLoaded(
      static_cast<HBITMAP>(LoadImageA(Instance, MAKEINTRESOURCEA(ResID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)),
      "resource " + std::to_string(ResID));
}

void TBitmap::LoadFromFile(const AnsiString& FileName) {
  // Checked first so that a missing file raises EFOpenError, while a file that is no usable bitmap
  // raises EInvalidOperation.
  if (GetFileAttributesA(FileName.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw EFOpenError("Cannot open file \"" + FileName + "\"");
  TakeLoaded(static_cast<HBITMAP>(
                 LoadImageA(nullptr, FileName.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE)),
             FileName);
}
