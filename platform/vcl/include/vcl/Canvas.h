#pragma once
// A drawing surface over a device context, with its own pen, brush and font.
// The attribute objects are selected into the DC when a call needs them and
// let go before their handles change. OnChanging and OnChange fire around
// every drawing call.
#include <windows.h>

#include <initializer_list>

#include "vcl/Brush.h"
#include "vcl/Font.h"
#include "vcl/Pen.h"
#include "vcl/Types.h"

class TGraphic;

using TCopyMode = DWORD;  // a raster operation: SRCCOPY, SRCPAINT ...

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The DC with pen, brush and font selected; a canvas without a DC asks
  // CreateHandle for one (and raises EInvalidOperation when it has none).
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return dc_ != nullptr; }

  // A locked canvas keeps a DC it took for itself across messages (a
  // control canvas otherwise gives it back when the outermost message has
  // been handled). Lock and Unlock nest.
  void Lock() { ++lockCount_; }
  void Unlock() {
    if (lockCount_ > 0) --lockCount_;
  }
  bool Locked() const { return lockCount_ > 0; }

  TPen* Pen() { return pen_; }
  TBrush* Brush() { return brush_; }
  TFont* Font() { return font_; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode Value) { copyMode_ = Value; }
  TPoint PenPos();
  void SetPenPos(const TPoint& Value) { MoveTo(Value.x, Value.y); }

  void MoveTo(int X, int Y);
  // Lines leave out their end point, as the GDI does.
  void LineTo(int X, int Y);
  void Polyline(const TPoint* Points, int Count);
  void Polyline(std::initializer_list<TPoint> Points);
  void Polygon(const TPoint* Points, int Count);
  void Polygon(std::initializer_list<TPoint> Points);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.left, R.top, R.right, R.bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.left, R.top, R.right, R.bottom); }
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void TextOut(int X, int Y, const AnsiString& Text);
  // Text clipped to R, starting at (X, Y).
  void TextRect(const TRect& R, int X, int Y, const AnsiString& Text);
  // DrawText with the canvas font; returns the text height. DT_CALCRECT
  // changes R.
  int DrawText(const AnsiString& Text, TRect& R, UINT Format);
  TSize TextExtent(const AnsiString& Text);
  int TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
  int TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }

  // Outside the clip area Pixels answers -1 (CLR_INVALID) and SetPixel
  // does nothing.
  TColor Pixels(int X, int Y);
  void SetPixel(int X, int Y, TColor Color);

  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);
  TRect ClipRect();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  HDC RawHandle() const { return dc_; }
  // Lets go of the DC's selected objects (the DC itself stays).
  void DeselectAll();
  virtual void Changing() { OnChanging(this); }
  virtual void Changed() { OnChange(this); }

 private:
  enum Need : unsigned { kPen = 1, kBrush = 2, kFont = 4, kAll = 7 };
  HDC Require(unsigned Needs);
  // Runs one drawing call with the objects it needs, between OnChanging and
  // OnChange.
  template <class F>
  void Drawing(unsigned Needs, F Draw) {
    HDC dc = Require(Needs);
    Changing();
    Draw(dc);
    Changed();
  }
  void SelectPen();
  void SelectBrush();
  void SelectFont();

  HDC dc_ = nullptr;
  unsigned selected_ = 0;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
  TPen* pen_;
  TBrush* brush_;
  TFont* font_;
  TCopyMode copyMode_ = SRCCOPY;
  int lockCount_ = 0;
};

// Something that can draw itself on a canvas (bitmaps).
class TGraphic : public TPersistent {
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Draw(TCanvas* ACanvas, const TRect& R) = 0;
  TNotifyEvent OnChange;
};
