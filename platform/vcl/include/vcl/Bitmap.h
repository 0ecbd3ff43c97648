#pragma once
// A bitmap on a DIB section: its pixels are reachable row by row through
// ScanLine and drawable through Canvas. Rows are stored bottom-up, as in a
// bitmap file; ScanLine(0) is the top row all the same.
#include <windows.h>

#include "vcl/Canvas.h"

// pfDevice is held as 32 bits a pixel.
enum TPixelFormat { pfDevice, pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ <= 0 || height_ <= 0; }
  void SetWidth(int Value) { SetSize(Value, height_); }
  void SetHeight(int Value) { SetSize(width_, Value); }
  // Keeps the pixels that the old and new sizes share.
  void SetSize(int AWidth, int AHeight);
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat Value);
  // Bytes per row, padded to a multiple of 4.
  int RowBytes() const;
  // Start of row Row (0 = top); 3 bytes a pixel (B, G, R) in pf24bit, 4 in
  // pf32bit.
  void* ScanLine(int Row);

  TCanvas* Canvas();
  HBITMAP Handle() const { return dib_; }

  // Drawn transparent, the pixels of TransparentColor leave the target as it
  // was. tmAuto takes the colour of the lower-left pixel.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode Value);

  // Take the picture of a bitmap resource of Instance, or of a .bmp file,
  // in its own pixel format (24 or 32 bits; others as pfDevice). A missing
  // file raises EFOpenError, a missing resource or an unreadable picture
  // EInvalidOperation; the bitmap is unchanged then.
  void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
  void LoadFromResourceID(HINSTANCE Instance, int ResID);
  void LoadFromFile(const AnsiString& FileName);

  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& R) override;

 private:
  friend class TBitmapCanvas;
  void Recreate(int AWidth, int AHeight, TPixelFormat AFormat);
  // Copies a loaded bitmap in and deletes it.
  void TakeLoaded(HBITMAP Loaded, const AnsiString& Source);
  void Changed();
  int BitsPerPixel() const { return format_ == pf24bit ? 24 : 32; }
  HDC MemoryDC();

  int width_ = 0, height_ = 0;
  TPixelFormat format_ = pfDevice;
  HBITMAP dib_ = nullptr;
  BYTE* bits_ = nullptr;
  TCanvas* canvas_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  bool transparent_ = false;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
};
