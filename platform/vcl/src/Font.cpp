/*
 * Describes a font by its properties and builds the GDI handle from them on demand. Setters that
 * really change a value call Changed, and setting the same value again does nothing. The height is
 * what is stored; the point size is computed from it with pixelsPerInch_.
 */
#include "vcl/Font.h"

int ScreenPixelsPerInch() {
  // Measured once, on the first call, and kept for the life of the process; 96 is used when the
  // screen gives no usable value.
  static const int ppi = [] {
    HDC dc = GetDC(nullptr);
    const int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

// Negative heights measure the characters without internal leading. 8 points at 96 pixels per inch
// come to 10.67, stored as -11.
TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) { height_ = -MulDiv(8, pixelsPerInch_, 72); }

HFONT TFont::Handle() {
  if (!CachedHandle()) {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // Longer names are cut to fit the fixed field, terminator included.
    lstrcpynA(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    SetCachedHandle(CreateFontIndirectA(&lf));
  }
  return static_cast<HFONT>(CachedHandle());
}

void TFont::Assign(TPersistent* Source) {
  auto* f = dynamic_cast<TFont*>(Source);
  if (!f) return TGraphicsObject::Assign(Source);
  // Equal fonts return without Changed, so a paint routine can assign its font each time without
  // setting off needless updates. Assigning a font to itself ends here too.
  if (f->name_ == name_ && f->height_ == height_ && f->pixelsPerInch_ == pixelsPerInch_ && f->color_ == color_ &&
      f->style_ == style_ && f->pitch_ == pitch_ && f->charset_ == charset_)
    return;
  name_ = f->name_;
  height_ = f->height_;
  pixelsPerInch_ = f->pixelsPerInch_;
  color_ = f->color_;
  style_ = f->style_;
  pitch_ = f->pitch_;
  charset_ = f->charset_;
  Changed();
}

void TFont::SetName(const AnsiString& Value) {
  if (Value == name_ || Value.empty()) return;
  name_ = Value;
  Changed();
}

// The inverse of SetSize, rounded to whole points: -11 at 96 pixels per inch gives 8. A positive
// height yields a negative size.
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, pixelsPerInch_, 72)); }

void TFont::SetHeight(int Value) {
  if (Value == height_) return;
  height_ = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == pitch_) return;
  pitch_ = Value;
  Changed();
}

void TFont::SetCharset(BYTE Value) {
  if (Value == charset_) return;
  charset_ = Value;
  Changed();
}
