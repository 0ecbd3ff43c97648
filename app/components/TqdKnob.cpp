#include "TqdKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Supersampling.h"
#include "qdGlobal.h"
#include "vcl/ModuleInstance.h"
#include "vcl/Registration.h"
#include "vcl/Screen.h"
#include "vcl/Seams.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Shades are measured against the light falling from the upper left.
constexpr double kLightAngle = 3 * kPi / 4;

// The rounding of the drawing arithmetic: to the nearest integer, halves to
// even.
int Nearest(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// The fading of a bevel's inner lines: the outer line at full strength, the
// inner ones falling steeply (1 for a bevel of one line).
double BevelFalloff(int Line, int Lines) {
  if (Lines <= 1) return 1;
  return Line * std::pow(static_cast<double>(Line) / (Lines - 1), 4) + 1;
}

// Sets the pixels of a circle of radius Radius around (Centre, Centre) in
// angle steps of Step, each in the colour Shade gives for its angle.
template <class ShadeFn>
void ShadeCircle(TBitmap* Bitmap, int Centre, double Radius, double Step, ShadeFn Shade) {
  if (!(Step > 0)) return;
  TPixelAccess pixels(Bitmap);
  for (int j = 0;; ++j) {
    const double a = j * Step;
    if (a >= 2 * kPi) break;
    pixels.Set(Nearest(std::cos(a) * Radius) + Centre, Nearest(std::sin(a) * Radius) + Centre, Shade(a));
  }
}

// A square 24-bit drawing surface of side Side filled with Fill.
void PrepareDrawing(TBitmap& Bitmap, int Side, TColor Fill) {
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Side, Side);
  Bitmap.Canvas()->Brush()->SetColor(Fill);
  Bitmap.Canvas()->FillRect(TRect(0, 0, Side, Side));
}

// A filled disc without outline.
void Disc(TCanvas* Canvas, TColor Color, int X1, int Y1, int X2, int Y2) {
  Canvas->Pen()->SetStyle(psClear);
  Canvas->Brush()->SetColor(Color);
  Canvas->Ellipse(X1, Y1, X2, Y2);
  Canvas->Pen()->SetStyle(psSolid);
}

// The shade of Base whose luminance moves by Delta (on the 0..360 scale),
// in steps of Offset: what the bevels set along their circles.
TColor ShiftedShade(TColor Base, int Offset, int Delta) {
  return GetColorShadow(Base, Offset, Delta > 0 ? Offset : -Offset, std::abs(Delta));
}

}  // namespace

bool KnobTimerWanted(UINT_PTR Timer, TCursor Cursor, TShiftState Shift) {
  const bool left = Shift & ssLeft, right = Shift & ssRight;
  if (Timer == kKnobTimerDown) return (left && Cursor == crKnobUpper) || (right && Cursor == crKnobLower);
  if (Timer == kKnobTimerUp) return (left && Cursor == crKnobLower) || (right && Cursor == crKnobUpper);
  return false;
}

bool KnobButtonHeld(TShiftState Shift) {
  // The device's buttons, not the messages': the knob gives the mouse up at
  // the press, so a release elsewhere never reaches it. The device state
  // knows nothing of swapped buttons.
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const auto down = [](int Key) { return (GetAsyncKeyState(Key) & 0x8000) != 0; };
  if ((Shift & ssLeft) && down(swapped ? VK_RBUTTON : VK_LBUTTON)) return true;
  return (Shift & ssRight) && down(swapped ? VK_LBUTTON : VK_RBUTTON);
}

TqdKnob::TqdKnob(TComponent* AOwner)
    : TCustomControl(AOwner), body_(new TBitmap), buffer_(new TBitmap), dimple_(new TBitmap) {
  // The whole client area comes from the paint buffer: no erase before it.
  SetControlStyle(ControlStyle() | csOpaque);
  SetBounds(0, 0, 100, 100);
  Canvas()->Brush()->SetColor(clBtnFace);
  if (HCURSOR down = LoadCursorA(vcl::ModuleInstance(), "DOWN")) Screen->SetCursors(crKnobLower, down);
  if (HCURSOR up = LoadCursorA(vcl::ModuleInstance(), "UP")) Screen->SetCursors(crKnobUpper, up);
}

TqdKnob::~TqdKnob() {
  StopRepeat();
  // The window goes first: its last messages must not find the bitmaps gone.
  DestroyHandle();
  delete dimple_;
  delete buffer_;
  delete body_;
}

// ---- properties -------------------------------------------------------------

void TqdKnob::Rebuild(unsigned Parts) {
  if (Parts & kBody) AdjustBmp();
  if (Parts & kDimple) AdjustSmallKnob();
  if (Parts & kDimpleBitmap) PrepareSmallKnob();
  if (Parts & kDimplePos) {
    // Only the dimple's old and new squares need painting.
    InvalidateDimple();
    SetSmallKnobPos();
    InvalidateDimple();
    return;
  }
  Invalidate();
}

void TqdKnob::SetClamped(int& Field, int Value, int Lo, int Hi, unsigned Parts) {
  Value = std::clamp(Value, Lo, Hi);
  if (Value == Field) return;
  Field = Value;
  Rebuild(Parts);
}

constexpr int kNoLimit = 1 << 30;

void TqdKnob::SetKnobPercent(int Value) { SetClamped(knobPercent_, Value, 0, 100, kBody | kDimple); }
void TqdKnob::SetKnobBevelWidth(int Value) { SetClamped(knobBevelWidth_, Value, 0, kNoLimit, kBody); }
void TqdKnob::SetKnobShadowOffset(int Value) { SetClamped(knobShadowOffset_, Value, 0, 360, kBody); }
void TqdKnob::SetTickNumber(int Value) { SetClamped(tickNumber_, Value, 0, kNoLimit, kBody); }
void TqdKnob::SetTickBevelWidth(int Value) { SetClamped(tickBevelWidth_, Value, 0, kNoLimit, kBody); }
void TqdKnob::SetTickBevelPercent(int Value) { SetClamped(tickBevelPercent_, Value, 0, 100, kBody); }
void TqdKnob::SetTickShadowOffset(int Value) { SetClamped(tickShadowOffset_, Value, 0, kNoLimit, kBody); }
void TqdKnob::SetTickStartPercent(int Value) { SetClamped(tickStartPercent_, Value, 0, 100, kBody); }
void TqdKnob::SetTickStopPercent(int Value) { SetClamped(tickStopPercent_, Value, 0, 100, kBody); }
void TqdKnob::SetSmallKnobPercent(int Value) { SetClamped(smallKnobPercent_, Value, 0, 100, kDimple); }
void TqdKnob::SetSmallKnobStopPercent(int Value) { SetClamped(smallKnobStopPercent_, Value, 0, 100, kDimplePos); }
void TqdKnob::SetSmallKnobBevelWidth(int Value) { SetClamped(smallKnobBevelWidth_, Value, 0, kNoLimit, kDimpleBitmap); }
void TqdKnob::SetSmallKnobShadowOffset(int Value) { SetClamped(smallKnobShadowOffset_, Value, 0, 360, kDimpleBitmap); }

void TqdKnob::SetKnobColor(TColor Value) {
  if (Value == knobColor_) return;
  knobColor_ = Value;
  Canvas()->Brush()->SetColor(Value);
  Rebuild(kBody | kDimple);
}

void TqdKnob::SetSmallKnobColor(TColor Value) {
  if (Value == smallKnobColor_) return;
  smallKnobColor_ = Value;
  Rebuild(kDimpleBitmap);
}

void TqdKnob::SetAngle(double Value) {
  if (Value == angle_) return;
  angle_ = Value;
  Rebuild(kDimplePos);
}

void TqdKnob::Step(bool Up, TShiftState Shift, bool Notify) {
  // No steps per turn: the knob stays where it is (a zero would send the
  // angle to infinity).
  if (StepCount != 0) {
    const double step = 2 * kPi / StepCount;
    SetAngle(Up ? angle_ + step : angle_ - step);
  }
  if (Notify) OnUpDown(this, Up, Shift);
  Update();
}

void TqdKnob::InvalidateDimple() {
  if (!HandleAllocated()) return;
  const RECT r{dimplePos_.x, dimplePos_.y, dimplePos_.x + dimpleSize_, dimplePos_.y + dimpleSize_};
  InvalidateRect(Handle(), &r, FALSE);
}

// ---- drawing ----------------------------------------------------------------

void TqdKnob::AdjustBmp() {
  const TRect client = ClientRect();
  const int s = std::min(client.Width(), client.Height());
  bodySide_ = s;
  bodyOffset_ = TPoint(client.Width() / 2 + client.left - s / 2, client.Height() / 2 + client.top - s / 2);
  if (s < 1) {
    body_->SetSize(0, 0);
    return;
  }
  // Drawn at double size and halved: the halving smooths every edge.
  TBitmap big;
  PrepareDrawing(big, 2 * s, Color());
  const int c = (2 * s - 1) / 2;
  TCanvas* canvas = big.Canvas();

  // The recessed ring: dark at the upper left, light at the lower right,
  // fading inward.
  if (tickBevelPercent_ > 0) {
    const double radius = c * tickBevelPercent_ / 100.0;
    const int lines = std::min(tickBevelWidth_, c * tickBevelPercent_ / 100);
    for (int i = 0; i < lines; ++i) {
      ShadeCircle(&big, c, radius - i, kPi / (4 * radius), [&](double a) {
        const int k = Nearest(std::cos(a + kLightAngle) * tickShadowOffset_ / (i + 1));
        return static_cast<COLORREF>(ColorToRGB(ShiftedShade(Color(), tickShadowOffset_, -k)));
      });
    }
  }

  if (tickNumber_ > 0) {
    canvas->Pen()->SetWidth(2);
    canvas->Pen()->SetColor(GetColorShadow(Color(), tickShadowOffset_, 1, 1));
    const double from = c * tickStartPercent_ / 100.0, to = c * tickStopPercent_ / 100.0;
    for (int i = 0; i < tickNumber_; ++i) {
      const double a = 2 * kPi * i / tickNumber_;
      canvas->MoveTo(Nearest(std::cos(a) * from) + c, Nearest(std::sin(a) * from) + c);
      canvas->LineTo(Nearest(std::cos(a) * to) + c, Nearest(std::sin(a) * to) + c);
    }
    canvas->Pen()->SetWidth(1);
  }

  // The knob: raised, light at the upper left.
  if (knobPercent_ > 0) {
    const int e = c - c * knobPercent_ / 100;
    Disc(canvas, knobColor_, e, e, 2 * s - e, 2 * s - e);
    const double radius = c * knobPercent_ / 100.0;
    const int lines = std::min(knobBevelWidth_, c * knobPercent_ / 100);
    for (int i = 0; i < lines; ++i) {
      const double falloff = BevelFalloff(i, lines);
      ShadeCircle(&big, c, radius - i, kPi / (4 * s - 2 * i), [&](double a) {
        const int k = Nearest(std::cos(a + kLightAngle) * knobShadowOffset_ / falloff);
        return static_cast<COLORREF>(ColorToRGB(ShiftedShade(knobColor_, knobShadowOffset_, k)));
      });
    }
  }
  HalveBitmap(&big, body_);
}

void TqdKnob::AdjustSmallKnob() {
  const TRect client = ClientRect();
  dimpleSize_ = std::min(client.Width() * smallKnobPercent_ / 100, client.Height() * smallKnobPercent_ / 100);
  SetSmallKnobPos();
  PrepareSmallKnob();
}

void TqdKnob::SetSmallKnobPos() {
  const TRect client = ClientRect();
  const int cx = client.left + client.Width() / 2, cy = client.top + client.Height() / 2;
  const double rho = (std::min(cx, cy) - dimpleSize_ / 2.0) * smallKnobStopPercent_ / 100.0;
  dimplePos_ = TPoint(Nearest(std::cos(angle_) * rho) + cx - dimpleSize_ / 2,
                      Nearest(std::sin(angle_) * rho) + cy - dimpleSize_ / 2);
}

void TqdKnob::PrepareSmallKnob() {
  const int d = dimpleSize_;
  if (d <= 0) return;
  TBitmap big;
  PrepareDrawing(big, 2 * d, knobColor_);
  Disc(big.Canvas(), smallKnobColor_, 0, 0, 2 * d, 2 * d);
  // A hollow: dark at the upper left, light at the lower right.
  const int r = (2 * d - 1) / 2;
  const int lines = std::min(smallKnobBevelWidth_, r);
  for (int i = 0; i < lines; ++i) {
    const double falloff = BevelFalloff(i, lines);
    ShadeCircle(&big, r, r - i, kPi / ((2 * d - i) * 5), [&](double a) {
      const int k = Nearest(std::cos(a + kLightAngle) * smallKnobShadowOffset_ / falloff);
      return static_cast<COLORREF>(ColorToRGB(ShiftedShade(smallKnobColor_, smallKnobShadowOffset_, -k)));
    });
  }
  HalveBitmap(&big, dimple_);
  // Drawn transparent in the colour of its corners, the knob's.
  dimple_->SetTransparentMode(tmAuto);
  dimple_->SetTransparent(true);
}

void TqdKnob::Paint() {
  TCustomControl::Paint();
  const TRect client = ClientRect();
  buffer_->SetSize(client.Width(), client.Height());
  if (buffer_->Empty()) return;
  TCanvas* canvas = buffer_->Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(client);
  canvas->Draw(bodyOffset_.x, bodyOffset_.y, body_);
  if (dimpleSize_ > 0) canvas->Draw(dimplePos_.x, dimplePos_.y, dimple_);
  Canvas()->Draw(0, 0, buffer_);
}

void TqdKnob::CreateWnd() {
  TCustomControl::CreateWnd();
  AdjustBmp();
  AdjustSmallKnob();
}

// ---- mouse and timers -------------------------------------------------------------

TCursor TqdKnob::CursorAt(int X, int Y) {
  const double cx = bodySide_ / 2.0 + bodyOffset_.x, cy = bodySide_ / 2.0 + bodyOffset_.y;
  const double radius = bodySide_ / 2.0 * knobPercent_ / 100.0;
  if (std::hypot(X - cx, Y - cy) > radius) return crDefault;
  return Y > cy ? crKnobLower : crKnobUpper;
}

void TqdKnob::StopTimer(UINT_PTR Id) {
  if (!timerRunning_[Id]) return;
  timerRunning_[Id] = false;
  if (HandleAllocated()) KillTimer(Handle(), Id);
}

bool TqdKnob::PointerOnKnob() {
  POINT p;
  return HandleAllocated() && GetCursorPos(&p) && WindowFromPoint(p) == Handle();
}

void TqdKnob::StopRepeat() {
  StopTimer(kKnobTimerDown);
  StopTimer(kKnobTimerUp);
}

void TqdKnob::RunTimer(UINT_PTR Id, bool Wanted) {
  if (!Wanted) {
    StopTimer(Id);
    return;
  }
  if (timerRunning_[Id]) return;
  SetTimer(Handle(), Id, static_cast<UINT>(std::max(Speed, 1)), nullptr);
  timerRunning_[Id] = true;
  StopTimer(Id == kKnobTimerDown ? kKnobTimerUp : kKnobTimerDown);
  timerStart_ = TickCount();
}

void TqdKnob::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const TCursor cursor = CursorAt(X, Y);
  SetCursor(cursor);
  RunTimer(kKnobTimerDown, KnobTimerWanted(kKnobTimerDown, cursor, Shift));
  RunTimer(kKnobTimerUp, KnobTimerWanted(kKnobTimerUp, cursor, Shift));
  repeatButtons_ = Shift & (ssLeft | ssRight);
}

void TqdKnob::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The half is the one the last mouse move found.
  const TCursor cursor = Cursor();
  const bool onKnob = cursor == crKnobLower || cursor == crKnobUpper;
  // The keys tune after a click here: the focus comes first, so that a field
  // left behind commits its number before the step.
  if ((Button == mbLeft || Button == mbRight) && !Focused() && CanFocus()) SetFocus();
  if (onKnob) {
    pressShift_ = Shift;
    if (Button == mbLeft) Step(cursor == crKnobLower, Shift, true);
    else if (Button == mbRight) Step(cursor == crKnobUpper, Shift, true);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
  MouseMove(Shift, X, Y);
  // The repeat runs on timers; a held button must not keep the mouse.
  if (onKnob) ReleaseCapture();
}

void TqdKnob::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  MouseMove(Shift, X, Y);
}

void TqdKnob::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      bool handled = false;
      OnKeyMessage(this, Message, handled);
      if (!handled) TCustomControl::WndProc(Message);
      return;
    }
    case WM_TIMER: {
      TCustomControl::WndProc(Message);
      const UINT_PTR id = Message.WParam;
      if (id != kKnobTimerDown && id != kKnobTimerUp) return;
      if (!timerRunning_[id]) return;
      // Released wherever it was, or the pointer gone from the knob: the
      // turning ends with the press. The leaving is looked for here, on
      // every tick: a system's leave notice may come only after the release,
      // late enough to stop the next press.
      if (!KnobButtonHeld(repeatButtons_) || !PointerOnKnob()) {
        StopRepeat();
        return;
      }
      if (static_cast<long long>(TickCount() - timerStart_) < Delay) return;
      Step(id == kKnobTimerUp, pressShift_, true);
      return;
    }
    // Out of a mode, out of the focus, disabled or losing its window: a
    // held button no longer turns it.
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
    case WM_DESTROY: StopRepeat(); break;
    case CM_ENABLEDCHANGED:
      if (!Enabled()) StopRepeat();
      break;
    case WM_SIZE:
      TCustomControl::WndProc(Message);
      AdjustBmp();
      AdjustSmallKnob();
      Invalidate();
      return;
    case CM_COLORCHANGED:
      TCustomControl::WndProc(Message);
      AdjustBmp();
      Invalidate();
      return;
  }
  TCustomControl::WndProc(Message);
}

void qdKnob::Register() { RegisterComponents("QDComponents", {"TqdKnob"}); }
