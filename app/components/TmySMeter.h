#pragma once
// Unit mySMeter: the analogue signal meter. An arc scale in dBm with
// optional S-unit or microvolt marks, the part below the squelch level in
// the squelch colour, one or two needles and a readout in the lower right.
// The scale is drawn once per change at double size and halved; the needles
// on every paint at triple size and reduced by coverage.
#include <vector>

#include "vcl/Bitmap.h"
#include "vcl/PaintBox.h"
#include "vcl/WinControl.h"

using TDebugStringEvent = TClosure<void(TObject* Sender, int Index, AnsiString& Text, TFont* Font)>;

// One mark of the scale: a line from radius factor 1 - Length to 1 (a
// negative length lies outside the arc).
struct TSMeterTick {
  double V;
  double Length;
  TColor Color;
};

// A text of the scale around the point of fraction V and radius factor K.
// Ored texts are combined into the scale with a bitwise OR.
struct TSMeterLabel {
  double V;
  double K;
  AnsiString Text;
  TColor Color;
  bool Centred;
  bool Ored;
};

class TmySMeter : public TWinControl {
 public:
  explicit TmySMeter(TComponent* AOwner);
  ~TmySMeter() override;

  double Min() const { return min_; }
  void SetMin(double Value);
  double Max() const { return max_; }
  void SetMax(double Value);
  double Position() const { return position_; }
  void SetPosition(double Value);
  double SecPosition() const { return secPosition_; }
  void SetSecPosition(double Value);
  double Squelch() const { return squelch_; }
  void SetSquelch(double Value);
  bool Defeat() const { return defeat_; }
  void SetDefeat(bool Value);
  bool ShowSecNeedle() const { return showSecNeedle_; }
  void SetShowSecNeedle(bool Value);
  bool ShowDBM() const { return showDBM_; }
  void SetShowDBM(bool Value);
  bool ShowSUnits() const { return showSUnits_; }
  void SetShowSUnits(bool Value);
  bool ShowUV() const { return showUV_; }
  void SetShowUV(bool Value);
  bool ShowPP() const { return showPP_; }
  void SetShowPP(bool Value);
  bool Under30MHz() const { return under30MHz_; }
  void SetUnder30MHz(bool Value);
  int CurvePercent() const { return curvePercent_; }
  void SetCurvePercent(int Value);
  int NumBigTicks() const { return numBigTicks_; }
  void SetNumBigTicks(int Value);
  int SmallTicksPerBig() const { return smallTicksPerBig_; }
  void SetSmallTicksPerBig(int Value);
  TColor SquelchColor() const { return squelchColor_; }
  void SetSquelchColor(TColor Value);
  TColor DefeatColor() const { return defeatColor_; }
  void SetDefeatColor(TColor Value);
  TColor DisableColor() const { return disableColor_; }
  void SetDisableColor(TColor Value);
  TColor NeedleColor() const { return needleColor_; }
  void SetNeedleColor(TColor Value);
  TColor SecNeedleColor() const { return secNeedleColor_; }
  void SetSecNeedleColor(TColor Value);
  // The scale's font (the numbers and S-unit labels).
  TFont* Font() { return scale_->Canvas()->Font(); }
  void SetFont(TFont* Value);
  // The readout's font.
  TFont* BigFont() { return bigFont_; }
  void SetBigFont(TFont* Value);

  TNotifyEvent OnEnableChanged;
  TDebugStringEvent OnDebugString;

  // The point at scale fraction V (0 left end, 1 right end) and radius
  // factor K (1 the arc, 0 the pivot, the middle of the bottom edge).
  TPoint GetPixel(double V, double K) const;
  // Rebuilds the scale bitmap.
  void DrawBackground();
  // Draws an anti-aliased needle line into the paint buffer.
  void DrawNeedle(int X0, int Y0, int X1, int Y1, TColor Color);

  // What the scale shows, in drawing order.
  std::vector<TSMeterTick> ScaleTicks() const;
  std::vector<TSMeterLabel> ScaleLabels() const;
  AnsiString ReadoutText() const;
  int ReadoutHeight() const { return readoutHeight_; }
  TBitmap* ScaleBitmap() const { return scale_; }
  TBitmap* PaintBuffer() const { return buffer_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

 private:
  TPoint PixelIn(double V, double K, int W, int H) const;
  double FractionOf(double Value) const;
  // The big tick count and small ticks per big tick as drawn: at least 2
  // and 1 (fewer leave the tick step undefined).
  int BigTicks() const { return numBigTicks_ < 2 ? 2 : numBigTicks_; }
  int SmallTicks() const { return smallTicksPerBig_ < 1 ? 1 : smallTicksPerBig_; }
  double SUnitLevel(int Index) const;
  bool InRange(double Level) const { return Level >= min_ && Level <= max_; }
  TColor ScaleFontColor() const;
  TColor BelowSquelchColor() const { return defeat_ ? defeatColor_ : squelchColor_; }
  TColor ArcColor(double V) const;
  TColor TickColor(double V, double Length) const;
  void DrawOredText(int X, int Y, const AnsiString& Text, TColor Color);
  void PaintMeter();
  void PaintBoxPaint(TObject* Sender);
  void BigFontChanged(TObject* Sender);
  void SetScaleFlag(bool& Field, bool Value);
  template <class T>
  void StoreAndDraw(T& Field, T Value, bool Shown = true) {
    Field = Value;
    if (Shown) DrawBackground();
  }
  void SetClampedPosition(double& Field, double Value);
  void MoveNeedle(double& Field, double Value);
  bool OverlayChanged();

  TPaintBox* paintBox_;
  TBitmap* scale_;
  TBitmap* buffer_;
  TFont* bigFont_;
  int readoutHeight_ = 20;
  TColor savedFontColor_;

  double min_ = 300, max_ = 1300;
  double position_ = 500, secPosition_ = 0, squelch_ = -50;
  bool defeat_ = false;
  bool showSecNeedle_ = false, showDBM_ = true, showSUnits_ = false, showUV_ = false, showPP_ = false;
  bool under30MHz_ = false;
  int curvePercent_ = 90, numBigTicks_ = 6, smallTicksPerBig_ = 5;
  TColor squelchColor_ = clRed, defeatColor_ = clBlack, disableColor_ = clBlack;
  TColor needleColor_ = clWhite, secNeedleColor_ = clGray;
  // The debug strings and their colours as the last paint drew them: a
  // needle that did not move repaints only when these changed.
  struct TOverlayText {
    AnsiString Text;
    TColor Color;
  };
  std::vector<TOverlayText> shownOverlay_;
};

namespace mySMeter {
void Register();
}
