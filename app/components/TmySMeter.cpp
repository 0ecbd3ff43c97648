/*
 * Draws the meter in two layers. Setters that alter the scale rebuild scale_ through
 * DrawBackground, while needle changes only invalidate the control. On WM_PAINT, PaintMeter copies
 * scale_ into buffer_, adds needles, readout and debug strings, and the paint box then copies
 * buffer_ to the screen. The font of the scale_ canvas is also state: its colour is the normal
 * colour of arc, ticks and labels, so code that borrows it has to put it back.
 */
#include "TmySMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SMeterScale.h"
#include "Supersampling.h"
#include "vcl/Registration.h"
#include "vcl/SysUtils.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBigTick = 0.14, kSmallTick = 0.07;
// A radius factor: the needle tip reaches a tenth of the radius past the arc.
constexpr double kNeedleLength = 1.1;
constexpr int kArcSegments = 100;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

TmySMeter::TmySMeter(TComponent* AOwner)
    : TWinControl(AOwner),
      paintBox_(new TPaintBox(this)),
      scale_(new TBitmap),
      buffer_(new TBitmap),
      bigFont_(new TFont) {
  paintBox_->SetParent(this);
  paintBox_->SetBounds(0, 0, Width(), Height());
  paintBox_->OnPaint = TNotifyEvent(this, &TmySMeter::PaintBoxPaint);
  TCanvas* scale = scale_->Canvas();
  scale->Pen()->SetColor(clYellow);
  scale->Brush()->SetColor(clBlack);
  scale->Font()->SetColor(clYellow);
  savedFontColor_ = clYellow;
  bigFont_->SetColor(clYellow);
  bigFont_->SetHeight(-20);
  // Hooked up after the colour and height are set, so these two changes do not run BigFontChanged;
  // readoutHeight_ keeps its initial 20 until the font changes again.
  bigFont_->OnChange = TNotifyEvent(this, &TmySMeter::BigFontChanged);
  SetColor(clBlack);
}

TmySMeter::~TmySMeter() {
  // The window goes first, because WndProc draws with the bitmaps and the font deleted next. The
  // paint box is not deleted here: this component owns it.
  DestroyHandle();
  delete bigFont_;
  delete buffer_;
  delete scale_;
}

// ---- properties -------------------------------------------------------------

double TmySMeter::FractionOf(double Value) const { return smeter::Fraction(Value, min_, max_); }

// A new range leaves the stored positions and the squelch as they are; PaintMeter limits the
// needle's fraction to 0..1 when it draws.
void TmySMeter::SetMin(double Value) { StoreAndDraw(min_, Value); }
void TmySMeter::SetMax(double Value) { StoreAndDraw(max_, Value); }

void TmySMeter::SetClampedPosition(double& Field, double Value) {
  // NaN would pass through both comparisons below and, being unequal to itself, make MoveNeedle
  // repaint on every call.
  if (std::isnan(Value)) Value = min_;
  // With the range 300..1300, 1500 is stored as 1300 and 200 as 300. Should min_ exceed max_, the
  // result is min_; std::clamp would be undefined there.
  Field = std::max(std::min(Value, max_), min_);
}

// The meter is fed ten times a second whether the level moved or not: only
// a change is painted.
void TmySMeter::MoveNeedle(double& Field, double Value) {
  // Compared after clamping, so a level that moves beyond the end of the scale paints nothing new:
  // with a maximum of 1300, 1400 and then 1500 both store 1300.
  const double old = Field;
  SetClampedPosition(Field, Value);
  if (Field != old || OverlayChanged()) Invalidate();
}

void TmySMeter::SetPosition(double Value) { MoveNeedle(position_, Value); }

void TmySMeter::SetSecPosition(double Value) { MoveNeedle(secPosition_, Value); }

// Asks the handler for its seven strings again and compares them with those of the last paint. The
// handler gets a scratch font, so the buffer's own font stays untouched; as in PaintMeter, one
// font serves all seven calls, and a colour set for one index carries over to the next. The colour
// of an empty string is ignored because nothing is drawn with it. Before the first paint the list
// is empty, which counts as changed.
bool TmySMeter::OverlayChanged() {
  if (!OnDebugString.Assigned()) return false;
  TFont font;
  font.Assign(buffer_->Canvas()->Font());
  for (int index = 0; index <= 6; ++index) {
    AnsiString text;
    OnDebugString(this, index, text, &font);
    if (static_cast<size_t>(index) >= shownOverlay_.size()) return true;
    const TOverlayText& shown = shownOverlay_[static_cast<size_t>(index)];
    if (text != shown.Text || (!text.empty() && font.Color() != shown.Color)) return true;
  }
  return false;
}

void TmySMeter::SetSquelch(double Value) {
  const double old = squelch_;
  SetClampedPosition(squelch_, Value);
  // The squelch level decides the colours of arc and ticks, which are part of the scale bitmap, so
  // a repaint alone would not show it.
  if (squelch_ != old) DrawBackground();
}

void TmySMeter::SetScaleFlag(bool& Field, bool Value) {
  if (Value == Field) return;
  Field = Value;
  DrawBackground();
}

void TmySMeter::SetDefeat(bool Value) { SetScaleFlag(defeat_, Value); }
void TmySMeter::SetShowDBM(bool Value) { SetScaleFlag(showDBM_, Value); }
void TmySMeter::SetShowSUnits(bool Value) { SetScaleFlag(showSUnits_, Value); }
void TmySMeter::SetShowUV(bool Value) { SetScaleFlag(showUV_, Value); }
void TmySMeter::SetShowPP(bool Value) { SetScaleFlag(showPP_, Value); }
void TmySMeter::SetUnder30MHz(bool Value) { SetScaleFlag(under30MHz_, Value); }

void TmySMeter::SetShowSecNeedle(bool Value) {
  if (Value == showSecNeedle_) return;
  showSecNeedle_ = Value;
  // The second needle is drawn on each paint and is not in the scale bitmap, so no rebuild is
  // needed.
  Invalidate();
}

void TmySMeter::SetCurvePercent(int Value) { StoreAndDraw(curvePercent_, Value); }
void TmySMeter::SetNumBigTicks(int Value) { StoreAndDraw(numBigTicks_, Value); }
void TmySMeter::SetSmallTicksPerBig(int Value) { StoreAndDraw(smallTicksPerBig_, Value); }
void TmySMeter::SetSquelchColor(TColor Value) { StoreAndDraw(squelchColor_, Value); }
// These two colours show only in their state.
void TmySMeter::SetDefeatColor(TColor Value) { StoreAndDraw(defeatColor_, Value, defeat_); }
void TmySMeter::SetDisableColor(TColor Value) { StoreAndDraw(disableColor_, Value, !Enabled()); }

void TmySMeter::SetNeedleColor(TColor Value) {
  needleColor_ = Value;
  Invalidate();
}

void TmySMeter::SetSecNeedleColor(TColor Value) {
  secNeedleColor_ = Value;
  Invalidate();
}

void TmySMeter::SetFont(TFont* Value) {
  Font()->Assign(Value);
  DrawBackground();
}

void TmySMeter::SetBigFont(TFont* Value) { bigFont_->Assign(Value); }

// Measures the readout height with the new font on the buffer's canvas, then gives the canvas its
// old font back, since the debug strings are drawn with that one.
void TmySMeter::BigFontChanged(TObject*) {
  TCanvas* canvas = buffer_->Canvas();
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(bigFont_);
  readoutHeight_ = canvas->TextHeight("0123456789 dBm");
  canvas->Font()->Assign(&saved);
  Invalidate();
}

void TmySMeter::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A mere move keeps the bitmaps. The scale's size is compared too, because the constructor sizes
  // the paint box but not the bitmaps.
  if (paintBox_->Width() == Width() && paintBox_->Height() == Height() && scale_->Width() == Width() &&
      scale_->Height() == Height())
    return;
  paintBox_->SetBounds(0, 0, Width(), Height());
  buffer_->SetSize(Width(), Height());
  scale_->SetSize(Width(), Height());
  DrawBackground();
}

// ---- scale ------------------------------------------------------------------

TPoint TmySMeter::PixelIn(double V, double K, int W, int H) const {
  double cp = curvePercent_;
  // A flatter arc leaves room above it for the outer marks and their labels, at radius factors of
  // up to 1.25.
  if (showUV_ || showSUnits_) cp *= 0.8;
  // The scale sweeps from 144 degrees at V = 0 over the top at V = 0.5 to 36 degrees at V = 1. For
  // W = 220, H = 100, K = 1 and a curve of 90 percent, V = 0.5 gives (110, 10) and V = 0 gives
  // (29, 47).
  const double theta = 0.8 * kPi - 0.6 * kPi * V;
  return TPoint(Nearest(W * K * 5 / 11 * std::cos(theta) + W / 2), Nearest(H - K * (cp * H / 100) * std::sin(theta)));
}

TPoint TmySMeter::GetPixel(double V, double K) const { return PixelIn(V, K, scale_->Width(), scale_->Height()); }

double TmySMeter::SUnitLevel(int Index) const {
  return smeter::kSUnitLevels[Index] - (under30MHz_ ? smeter::kUnder30MHzShift : 0);
}

TColor TmySMeter::ScaleFontColor() const { return Enabled() ? scale_->Canvas()->Font()->Color() : disableColor_; }

TColor TmySMeter::ArcColor(double V) const {
  if (!Enabled()) return disableColor_;
  return V >= FractionOf(squelch_) ? ScaleFontColor() : BelowSquelchColor();
}

// The order of the tests sets the priority: the disabled colour beats everything, and red for
// outer S-unit marks from kS9Plus10 upwards beats the squelch colour.
TColor TmySMeter::TickColor(double V, double Length) const {
  if (!Enabled()) return disableColor_;
  TColor color = ScaleFontColor();
  if (V < FractionOf(squelch_)) color = BelowSquelchColor();
  if (Length < 0 && showSUnits_ && V >= FractionOf(smeter::kS9Plus10)) color = clRed;
  return color;
}

std::vector<TSMeterTick> TmySMeter::ScaleTicks() const {
  std::vector<TSMeterTick> ticks;
  auto add = [&](double v, double length) { ticks.push_back({v, length, TickColor(v, length)}); };
  // Positions come from integer indexes: a running sum drifts and could
  // double the last tick.
  const int big = BigTicks(), small = SmallTicks();
  // With 6 big and 5 small ticks, big ones stand 0.2 apart and small ones 0.04. Each of the five
  // intervals adds one big and four small ticks, and the closing tick at 1 makes 26.
  for (int i = 0; i < big - 1; ++i) {
    const double v = static_cast<double>(i) / (big - 1);
    add(v, kBigTick);
    for (int k = 1; k < small; ++k) add(v + static_cast<double>(k) / (small * (big - 1)), kSmallTick);
  }
  add(1, kBigTick);
  if (showSUnits_) {
    for (int i = 0; i < smeter::kSUnitCount; ++i) {
      const double level = SUnitLevel(i);
      if (InRange(level)) add(FractionOf(level), i % 2 == 0 ? -kBigTick : -kSmallTick);
    }
  } else if (showUV_) {
    for (double u : smeter::kMicrovoltMarks) {
      const double level = smeter::MicrovoltLevel(u, showPP_);
      if (InRange(level)) add(FractionOf(level), -kSmallTick);
    }
  }
  return ticks;
}

std::vector<TSMeterLabel> TmySMeter::ScaleLabels() const {
  std::vector<TSMeterLabel> labels;
  const int big = BigTicks();
  const double w = Width();
  for (int i = 0; i < big; ++i) {
    const double v = static_cast<double>(i) / (big - 1);
    // The point is the text's top left corner, so it is moved left of its tick, further on a wider
    // meter. With a width of 200 and the default range, i = 3 has v = 0.6 and puts "900" at
    // fraction 0.56 and radius factor 0.80.
    labels.push_back(
        {v - w * 0.0002, 0.86 - 0.1 * v, FormatFloat("###", min_ + (max_ - min_) * v), ScaleFontColor(), false, false});
  }
  if (showSUnits_) {
    // S1, S3 .. S9 and +10 .. +50; the +60 mark stays without a label.
    for (int i = 0; i < smeter::kSUnitCount - 1; ++i) {
      if (i % 2 != 0 && i <= 8) continue;
      const double level = SUnitLevel(i);
      if (!InRange(level)) continue;
      if (i <= 8) labels.push_back({FractionOf(level), 1.23, smeter::kSUnitLabels[i], ScaleFontColor(), true, false});
      else {
        AnsiString text("+");
        // Index 9 gives +10 and index 13 gives +50.
        text += IntToStr(i * 10 - 80);
        labels.push_back({FractionOf(level), 1.23, text, Enabled() ? clRed : disableColor_, true, true});
      }
    }
  } else if (showUV_) {
    // The label names the nominal voltage, peak-to-peak or not.
    for (double u : smeter::kMicrovoltMarks) {
      const double level = smeter::MicrovoltLevel(u, showPP_);
      if (InRange(level))
        labels.push_back({FractionOf(level), 1.25, FormatFloat("0.#####", u), ScaleFontColor(), true, false});
    }
  }
  return labels;
}

void TmySMeter::DrawOredText(int X, int Y, const AnsiString& Text, TColor Color) {
  TCanvas* scale = scale_->Canvas();
  TBitmap text;
  // The font is copied before measuring, because the bitmap gets its size from the text's extent.
  text.Canvas()->Font()->Assign(scale->Font());
  const TSize size = text.Canvas()->TextExtent(Text);
  text.SetSize(size.cx, size.cy);
  if (text.Empty()) return;
  text.Canvas()->Brush()->SetColor(this->Color());
  text.Canvas()->FillRect(TRect(0, 0, size.cx, size.cy));
  text.Canvas()->Font()->SetColor(Color);
  text.Canvas()->TextOut(0, 0, Text);
  // On a black background the OR changes only the pixels of the letters, so arc and marks under
  // the text's box survive. The mode is set back afterwards for later draws.
  scale->SetCopyMode(SRCPAINT);
  scale->Draw(X, Y, &text);
  scale->SetCopyMode(SRCCOPY);
}

void TmySMeter::DrawBackground() {
  const int w = Width(), h = Height();
  TCanvas* scale = scale_->Canvas();
  // Done before the size check, so the font follows the disabled state even when there is nothing
  // to draw. WndProc has saved the normal colour by then.
  if (!Enabled()) scale->Font()->SetColor(disableColor_);
  if (w <= 0 || h <= 0) return;

  TBitmap big;
  big.SetPixelFormat(pf24bit);
  big.SetSize(2 * w, 2 * h);
  TCanvas* canvas = big.Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(TRect(0, 0, 2 * w, 2 * h));
  auto at = [&](double v, double k) { return PixelIn(v, k, 2 * w, 2 * h); };

  // Three pixels at double size come out about one and a half wide after the halving.
  canvas->Pen()->SetWidth(3);
  TPoint p = at(0, 1);
  canvas->MoveTo(p.x, p.y);
  for (int j = 0; j <= kArcSegments; ++j) {
    const double v = static_cast<double>(j) / kArcSegments;
    // Each of the 100 segments takes the colour of its right end, so the squelch edge is exact to
    // one percent: at fraction 0.505 the normal colour starts with the segment from 0.50 to 0.51.
    canvas->Pen()->SetColor(ArcColor(v));
    p = at(v, 1);
    canvas->LineTo(p.x, p.y);
  }
  for (const TSMeterTick& t : ScaleTicks()) {
    canvas->Pen()->SetColor(t.Color);
    const TPoint from = at(t.V, 1 - t.Length), to = at(t.V, 1);
    canvas->MoveTo(from.x, from.y);
    canvas->LineTo(to.x, to.y);
  }
  HalveBitmap(&big, scale_);

  // The texts are drawn at their real size, over what the halving made.
  scale->Brush()->SetColor(Color());
  // Without a clear brush each text would blank the arc and ticks behind its box.
  scale->Brush()->SetStyle(bsClear);
  const TColor fontColor = scale->Font()->Color();
  for (const TSMeterLabel& label : ScaleLabels()) {
    TPoint at1 = GetPixel(label.V, label.K);
    if (label.Centred) {
      const TSize size = scale->TextExtent(label.Text);
      at1 = TPoint(at1.x - size.cx / 2, at1.y - size.cy / 2);
    }
    if (label.Ored) {
      DrawOredText(at1.x - 2, at1.y - 2, label.Text, label.Color);
      continue;
    }
    scale->Font()->SetColor(label.Color);
    scale->TextOut(at1.x, at1.y, label.Text);
  }
  // ScaleFontColor reads this colour, so a label's colour left here would become the normal colour
  // of the next rebuild.
  scale->Font()->SetColor(fontColor);
  scale->Brush()->SetStyle(bsSolid);
  Invalidate();
}

// ---- painting ---------------------------------------------------------------

AnsiString TmySMeter::ReadoutText() const {
  return smeter::ReadoutText(position_, showDBM_, showSUnits_, showUV_, showPP_);
}

void TmySMeter::DrawNeedle(int X0, int Y0, int X1, int Y1, TColor Color) {
  // The work bitmap covers the needle's bounding box with a small margin at three times the size.
  // From (10, 50) to (20, 20) the corner is (8, 18), the bitmap 36 by 96, and the line runs from
  // (4, 94) to (34, 4).
  const int ox = std::min(X0, X1) - 2, oy = std::min(Y0, Y1) - 2;
  const int w = 3 * std::abs(X0 - X1) + 6, h = 3 * std::abs(Y0 - Y1) + 6;
  TBitmap work;
  work.SetPixelFormat(pf32bit);
  work.SetSize(w, h);
  TCanvas* canvas = work.Canvas();
  canvas->Brush()->SetColor(clBlack);
  canvas->FillRect(TRect(0, 0, w, h));
  // Blue is the low byte of a 32-bit bitmap pixel, the byte the mask below takes out. The pen's
  // six pixels become two after the reduction.
  canvas->Pen()->SetColor(clBlue);
  canvas->Pen()->SetWidth(6);
  canvas->MoveTo(3 * (X0 - ox) - 2, 3 * (Y0 - oy) - 2);
  canvas->LineTo(3 * (X1 - ox) - 2, 3 * (Y1 - oy) - 2);

  std::vector<uint8_t> lit(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint32_t*>(work.ScanLine(y));
    for (int x = 0; x < w; ++x)
      lit[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = row[x] & 0xFF;
  }
  // The pivot lies a row below the buffer: every write is clipped.
  TPixelAccess target(buffer_);
  const COLORREF color = ColorToRGB(Color);
  // Blocks are counted from the corner of the bounding box; ox and oy bring them back to buffer
  // coordinates.
  for (const TCoverageBlock& b : CoverageBlocks(lit, w, h))
    target.Set(b.X + ox, b.Y + oy, ScaleByCoverage(color, b.Sum));
}

void TmySMeter::PaintMeter() {
  buffer_->SetSize(scale_->Width(), scale_->Height());
  if (buffer_->Empty()) return;
  TCanvas* canvas = buffer_->Canvas();
  canvas->SetCopyMode(SRCCOPY);
  // The copy covers the whole buffer and so wipes the needles and texts of the last paint.
  canvas->Draw(0, 0, scale_);
  const int w = buffer_->Width(), h = buffer_->Height();
  if (Enabled()) {
    auto needle = [&](double value, TColor color) {
      // A stored value can lie outside the range, such as the initial second position 0 below the
      // minimum 300; its needle then rests at the end of the scale.
      const double v = std::clamp(FractionOf(value), 0.0, 1.0);
      const TPoint from = GetPixel(v, 0), to = GetPixel(v, kNeedleLength);
      DrawNeedle(from.x, from.y, to.x, to.y, color);
    };
    // Below the squelch level the needle takes the squelch colour, unless the squelch is defeated.
    // The second needle comes later and lies on top where they cross.
    needle(position_, position_ >= squelch_ || defeat_ ? needleColor_ : squelchColor_);
    if (showSecNeedle_) needle(secPosition_, secNeedleColor_);
    const AnsiString readout = ReadoutText();
    if (!readout.empty()) {
      TFont saved;
      saved.Assign(canvas->Font());
      canvas->Font()->Assign(bigFont_);
      canvas->Brush()->SetColor(Color());
      canvas->TextOut(w - canvas->TextWidth(readout) - 2, h - readoutHeight_, readout);
      canvas->Font()->Assign(&saved);
    }
  }
  // Rebuilt on each paint, with empty strings included, so that an entry's place in the list is
  // its index for OverlayChanged.
  shownOverlay_.clear();
  if (OnDebugString.Assigned()) {
    canvas->Brush()->SetColor(Color());
    for (int index = 0; index <= 6; ++index) {
      AnsiString text;
      // The handler may change the canvas font itself, so the text is measured only afterwards;
      // the change also stays for the strings that follow.
      OnDebugString(this, index, text, canvas->Font());
      shownOverlay_.push_back({text, canvas->Font()->Color()});
      if (text.empty()) continue;
      const TSize size = canvas->TextExtent(text);
      const int right = w - size.cx, bottom = h - size.cy;
      const int centreX = (w - size.cx) / 2, centreY = (h - size.cy) / 2;
      // Indexes 0 to 3 are the corners, 4 to 6 the top, middle and bottom of the centre line.
      const TPoint places[] = {{0, 0},       {right, 0},         {0, bottom},      {right, bottom},
                               {centreX, 0}, {centreX, centreY}, {centreX, bottom}};
      canvas->TextOut(places[index].x, places[index].y, text);
    }
  }
}

void TmySMeter::PaintBoxPaint(TObject*) { paintBox_->Canvas()->Draw(0, 0, buffer_); }

void TmySMeter::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // The paint covers everything: no erase, no flicker.
      Message.Result = 1;
      return;
    case WM_PAINT:
      // The buffer is made before the platform paints the paint box with it.
      PaintMeter();
      TWinControl::WndProc(Message);
      return;
  }
  // The base class handles the message first, and the redraws below then work from the control's
  // updated state.
  TWinControl::WndProc(Message);
  switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
      // Disabling saves the font colour before DrawBackground overwrites it with the disabled
      // colour; enabling restores it before the redraw reads it.
      if (Enabled()) Font()->SetColor(savedFontColor_);
      else savedFontColor_ = Font()->Color();
      DrawBackground();
      OnEnableChanged(this);
      break;
    case CM_COLORCHANGED:
      scale_->Canvas()->Brush()->SetColor(Color());
      buffer_->Canvas()->Brush()->SetColor(Color());
      DrawBackground();
      break;
  }
}

void mySMeter::Register() { RegisterComponents("QDComponents", {"TmySMeter"}); }
