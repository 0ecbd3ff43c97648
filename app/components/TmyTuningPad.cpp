/*
 * Offers tuning steps in two ways: a pad whose step grows with the distance from its centre, and a
 * row of bars with one fixed step each. Mouse events on these surfaces reach Down, Move, Up and
 * Leave, which keep the current step in step_ and draw it in the readout. While a button is held,
 * the timer reports step_ again and again, so a Move during the press changes what is repeated.
 * Each way a press can finish leads to EndPress, which may run more than once. Colour, font and
 * size changes redraw all surfaces.
 */
#include "TmyTuningPad.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "FrequencyFormat.h"
#include "PointerSeam.h"
#include "vcl/Registration.h"
#include "vcl/SysUtils.h"

namespace {

// Indexed by the distance from the centre in fourteenths of the half span. DrawTicks labels the
// fixed entries 4, 7 and 12 (1, 10 and 50 kHz), so inserting a value here moves those labels to
// other steps.
constexpr int kPadSteps[15] = {0,     1,     10,    100,   1000,  5000,   6250,   10000,
                               12500, 20000, 25000, 30000, 50000, 100000, 1000000};
// Layout places the bars in this order, so those left of the middle tune down and those right of
// it up.
constexpr int kBarSteps[TmyTuningPad::kBars] = {-10000, -6250, -5000, -1000, -100, -10,  -1,
                                                1,      10,    100,   1000,  5000, 6250, 10000};
// TColor keeps red in the lowest byte: this is red, and the hover colour below is a dark green.
constexpr TColor kPressed = static_cast<TColor>(0x0000FF);
constexpr TColor kHover = static_cast<TColor>(0x008000);

// Leaves the brush solid, which is why the text routines set it to bsClear after calling this.
void Fill(TmyImage* Image, TColor Color) {
  TCanvas* c = Image->GetCanvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color);
  c->FillRect(TRect(0, 0, Image->Width(), Image->Height()));
}

}  // namespace

// A surface of the pad: losing the mouse in the middle of a press (a
// cancel, another window taking the capture, the focus going) ends the
// press, so the pointer is never left confined.
class TmyTuningPad::TSurface : public TmyImage {
 public:
  TSurface(TmyTuningPad* Pad) : TmyImage(Pad), pad_(Pad) { SetParent(Pad); }
  void WndProc(TMessage& Message) override {
    // The base sees the message first. EndPress may be called here with no press going on; it then
    // finds nothing to undo.
    TmyImage::WndProc(Message);
    if (Message.Msg == WM_CAPTURECHANGED || Message.Msg == WM_CANCELMODE || Message.Msg == WM_KILLFOCUS)
      pad_->EndPress();
  }

 private:
  TmyTuningPad* pad_;
};

TmyTuningPad::TmyTuningPad(TComponent* AOwner)
    : TWinControl(AOwner),
      ticks_(new TSurface(this)),
      pad_(new TSurface(this)),
      readout_(new TSurface(this)),
      timer_(new TTimer(this)) {
  // The bars come before the colour, font and bounds, because those can lead to Layout and Redraw,
  // which touch each bar.
  for (TmyImage*& bar : bars_) bar = new TSurface(this);
  TWinControl::SetColor(static_cast<TColor>(0x404040));
  Font()->SetColor(static_cast<TColor>(0x00FFFF));
  timer_->SetEnabled(false);
  timer_->OnTimer = TNotifyEvent(this, &TmyTuningPad::TimerTick);
  // The tick scale and the readout get no mouse handlers; they only display.
  std::vector<TmyImage*> pressable(std::begin(bars_), std::end(bars_));
  pressable.push_back(pad_);
  for (TmyImage* surface : pressable) {
    surface->OnMouseDown = TMouseEvent(this, &TmyTuningPad::Down);
    surface->OnMouseMove = TMouseMoveEvent(this, &TmyTuningPad::Move);
    surface->OnMouseUp = TMouseEvent(this, &TmyTuningPad::Up);
    surface->OnLeaveOver = TNotifyEvent(this, &TmyTuningPad::Leave);
  }
  SetBounds(0, 0, 200, 100);
}

TmyTuningPad::~TmyTuningPad() {
  // The surfaces end a press when their windows go: that happens here, while
  // the pad and its timer still exist.
  Destroying();
  // Lifts the confinement and stops the timer while the surfaces still have their windows;
  // messages sent as those close then find the press already over.
  EndPress();
  DestroyHandle();
}

// ---- properties -----------------------------------------------------------------

void TmyTuningPad::SetPadColor(TColor Value) {
  padColor_ = Value;
  // CursorLine erases by drawing in padColor_, so the pad has to be refilled at once; otherwise
  // the next erase would leave a stripe in the new colour.
  Redraw();
}

void TmyTuningPad::SetTicksColor(TColor Value) {
  ticksColor_ = Value;
  Redraw();
}

void TmyTuningPad::SetBarsColor(TColor Value) {
  barsColor_ = Value;
  Redraw();
}

int TmyTuningPad::BarStep(int Index) { return Index >= 0 && Index < kBars ? kBarSteps[Index] : 0; }

int TmyTuningPad::GetStep(int X) {
  const int d = X - Width() / 2;
  if (d == 0) return 0;
  const int r = HalfSpan();
  // A pad too narrow for a scale has only its largest step.
  const int index = r > 0 ? std::min((std::abs(d) * 14 + r / 2) / r, 14) : 14;
  int step = d < 0 ? -kPadSteps[index] : kPadSteps[index];
  if (held_ == hRight) step = -step;
  return step;
}

// ---- layout and drawing -----------------------------------------------------------

void TmyTuningPad::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The surfaces need their new sizes first, since Redraw fills each one by its own width and
  // height.
  Layout();
  Redraw();
}

void TmyTuningPad::Layout() {
  const int W = Width(), H = Height();
  const int f = std::abs(Font()->Height());
  const int ticksHeight = f + 5;
  // One bar slot, also the height kept free at the bottom. At width 200 with 14 bars a slot is 14
  // and a bar 10 pixels wide, the first at (200 - 196) / 2 + 2 = 4. Slots of 4 or less leave bars
  // of size 0.
  int a = W / kBars;
  if (a < 3) a = 4;
  // The pad takes what remains after ticks, readout and bar slot. At height 100 with a font height
  // of 13 that is 100 - 18 - 14 - 13 - 2 = 53, which puts the bars at 89.
  const int padHeight = H - ticksHeight - a - f - 2;
  const int readoutHeight = f + 2;
  ticks_->SetBounds(0, 0, W, ticksHeight);
  pad_->SetBounds(0, ticksHeight, W, padHeight);
  readout_->SetBounds(0, ticksHeight + padHeight, W, readoutHeight);
  const int barTop = ticksHeight + padHeight + readoutHeight + 3;
  const int side = std::max(0, a - 4);
  for (int i = 0; i < kBars; ++i) bars_[i]->SetBounds((W - kBars * a) / 2 + a * i + 2, barTop, side, side);
}

void TmyTuningPad::Redraw() {
  Fill(ticks_, Color());
  Fill(readout_, Color());
  Fill(pad_, padColor_);
  for (TmyImage* bar : bars_) Fill(bar, barsColor_);
  // Filling the pad has wiped the cursor line; -1 keeps MoveCursorLine from erasing at a stale
  // place.
  cursorX_ = -1;
  DrawTicks();
}

void TmyTuningPad::DrawTicks() {
  TCanvas* c = ticks_->GetCanvas();
  const int centre = Width() / 2;
  const int r = HalfSpan();
  const int bottom = ticks_->Height() - 1;
  c->Pen()->SetColor(ticksColor_);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  auto label = [&](int x, const AnsiString& text) { c->TextOut(x - c->TextWidth(text) / 2, 0, text); };
  for (int i = 0; i <= 14; ++i) {
    const bool big = i == 0 || i == 4 || i == 7 || i == 12;
    const int rise = big ? 5 : 2;
    // The same fourteenths as in GetStep, so each mark stands where its step is chosen: with r =
    // 98, mark 4 lies 28 pixels from the centre.
    for (int x : {centre - i * r / 14, centre + i * r / 14}) {
      c->MoveTo(x, bottom);
      c->LineTo(x, bottom - rise);
    }
    if (i == 4 || i == 7 || i == 12) {
      const AnsiString kHz = IntToStr(kPadSteps[i] / 1000);
      label(centre + i * r / 14, "+" + kHz);
      label(centre - i * r / 14, "-" + kHz);
    }
  }
  label(centre, "0 kHz");
}

void TmyTuningPad::CursorLine(int X, TColor Color) {
  TCanvas* c = pad_->GetCanvas();
  c->Pen()->SetColor(Color);
  c->MoveTo(X, 0);
  c->LineTo(X, pad_->Height());
}

void TmyTuningPad::MoveCursorLine(int X, TColor Color) {
  // The pad is one plain colour, so redrawing the old line in it restores the background.
  if (cursorX_ >= 0) CursorLine(cursorX_, padColor_);
  cursorX_ = X;
  CursorLine(X, Color);
}

void TmyTuningPad::ShowStep(int CentreX) {
  Fill(readout_, Color());
  TCanvas* c = readout_->GetCanvas();
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  AnsiString text = Freq2str(step_);
  if (step_ >= 0) text.insert(text.begin(), '+');
  // A minus is measured as a plus, so the number does not jump when the
  // sign changes.
  AnsiString measured = text;
  if (!measured.empty() && measured[0] == '-') measured[0] = '+';
  const int w = c->TextWidth(measured);
  // CentreX can be used unchanged because readout and pad share left edge and width. In a 200 wide
  // readout, text of 60 centred on 190 would start at 160 and is moved back to 140.
  const int x = std::max(0, std::min(CentreX - w / 2, readout_->Width() - w));
  c->TextOut(x, 0, text);
}

void TmyTuningPad::FillBar(int Index, TColor Color) { Fill(bars_[Index], Color); }

// ---- mouse ---------------------------------------------------------------------------

int TmyTuningPad::BarIndex(TObject* Sender) const {
  for (int i = 0; i < kBars; ++i)
    if (bars_[i] == Sender) return i;
  return -1;
}

void TmyTuningPad::Confine(TWinControl* Area) {
  const TPoint origin = Area->ClientToScreen(TPoint(0, 0));
  const RECT r{origin.x, origin.y, origin.x + Area->Width(), origin.y + Area->Height()};
  // Remembering the result lets EndPress lift only a confinement made here.
  confined_ = ConfinePointer(&r);
}

void TmyTuningPad::Down(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft && Button != mbRight) return;
  auto* surface = static_cast<TmyImage*>(Sender);
  const int bar = BarIndex(Sender);
  if (Sender != pad_ && bar < 0) return;
  // Set before the step is worked out, because GetStep reads held_ for the sign.
  held_ = Button == mbRight ? hRight : hLeft;
  pressed_ = true;
  if (Sender == pad_) {
    MoveCursorLine(X, kPressed);
    step_ = GetStep(X);
  } else {
    step_ = held_ == hRight ? -BarStep(bar) : BarStep(bar);
    FillBar(bar, kPressed);
  }
  Confine(surface);
  // The right button holds the mouse too, so that losing it ends the press.
  if (Button == mbRight) {
    captured_ = surface->Handle();
    SetCapture(captured_);
  }
  // The first repeat waits for Delay; TimerTick then switches to Interval. Both are kept at 1 or
  // more.
  timer_->SetInterval(static_cast<unsigned>(std::max(Delay, 1)));
  timer_->SetEnabled(true);
  OnStep(this, step_);
  // Draws the readout for the new step, which the code above has not done.
  Move(Sender, Shift, X, Y);
}

void TmyTuningPad::Move(TObject* Sender, TShiftState, int X, int) {
  if (Sender == pad_) {
    MoveCursorLine(X, pressed_ ? kPressed : kHover);
    step_ = GetStep(X);
    ShowStep(X);
    return;
  }
  const int bar = BarIndex(Sender);
  if (bar < 0) return;
  // Also runs while merely hovering; step_ is then only shown, as the timer is off.
  step_ = held_ == hRight ? -BarStep(bar) : BarStep(bar);
  FillBar(bar, pressed_ ? kPressed : kHover);
  ShowStep(bars_[bar]->Left() + bars_[bar]->Width() / 2);
}

void TmyTuningPad::Up(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft && Button != mbRight) return;
  // Ending the press first makes the Move below draw in the hover colour and show the step without
  // the right button's reversed sign.
  EndPress();
  Move(Sender, Shift, X, Y);
}

void TmyTuningPad::EndPress() {
  if (confined_) ConfinePointer(nullptr);
  confined_ = false;
  pressed_ = false;
  held_ = hNone;
  timer_->SetEnabled(false);
  if (HWND wnd = captured_) {
    // Forgotten before ReleaseCapture, because that call sends WM_CAPTURECHANGED to the surface
    // and so enters EndPress again.
    captured_ = nullptr;
    if (GetCapture() == wnd) ReleaseCapture();
  }
}

void TmyTuningPad::Leave(TObject* Sender) {
  Fill(readout_, Color());
  if (Sender == pad_) {
    if (cursorX_ >= 0) CursorLine(cursorX_, padColor_);
    cursorX_ = -1;
    return;
  }
  const int bar = BarIndex(Sender);
  if (bar >= 0) FillBar(bar, barsColor_);
}

void TmyTuningPad::TimerTick(TObject*) {
  OnStep(this, step_);
  // Read afresh on each tick, so a changed Interval takes effect during a held press.
  timer_->SetInterval(static_cast<unsigned>(std::max(Interval, 1)));
}

void TmyTuningPad::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  if (Message.Msg == CM_FONTCHANGED) {
    // The heights of ticks, readout and pad derive from the font, so a font change needs a new
    // layout; a colour change only needs new fills.
    Layout();
    Redraw();
  } else if (Message.Msg == CM_COLORCHANGED) {
    Redraw();
  }
}

void myTuningPad::Register() { RegisterComponents("QDComponents", {"TmyTuningPad"}); }
