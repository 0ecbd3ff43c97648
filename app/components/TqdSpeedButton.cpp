/*
 * Runs a button on three pieces of state: down_ is the latch of a grouped button, state_ the look
 * being painted, and tracking_ says that a press is under way. MouseDown starts a press and a
 * timer on a hidden window, RepeatWndProc repeats the event or ends a press that lost the mouse,
 * and MouseUp settles the latch and clicks. Latching is broadcast through the parent so that the
 * other buttons of the group release themselves. Paint also brings state_ into line with Enabled
 * before it draws.
 */
#include "TqdSpeedButton.h"

#include <algorithm>
#include <cstdlib>

#include "BevelLines.h"
#include "StoreChanged.h"
#include "TextPlacement.h"
#include "qdGlobal.h"
#include "vcl/Registration.h"
#include "vcl/Seams.h"
#include "vcl/UtilWindow.h"
#include "vcl/WinControl.h"

namespace {
constexpr UINT_PTR kRepeatTimer = 1;
}  // namespace

TqdSpeedButton::TqdSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), bitmap_(new TBitmap) {
  SetControlStyle(csCaptureMouse | csDoubleClicks);
  SetBounds(0, 0, 23, 22);
  SetColor(clBtnFace);
  SetParentFont(true);
  // The colours are copied once, so a later change of Color or of the font colour does not carry
  // over to the other states.
  borderColor_ = colorDown_ = colorDisabled_ = Color();
  fontColorDown_ = fontColorDisabled_ = Font()->Color();
  repeatWnd_ = AllocateHWnd(TWndMethod(this, &TqdSpeedButton::RepeatWndProc));
}

TqdSpeedButton::~TqdSpeedButton() {
  StopRepeat();
  // The timer is stopped first, while its window still exists.
  DeallocateHWnd(repeatWnd_);
  delete bitmap_;
}

// ---- properties -------------------------------------------------------------

void TqdSpeedButton::SetKindPercent(int Value) { SetAndInvalidate(kindPercent_, std::clamp(Value, 0, 100)); }
void TqdSpeedButton::SetBevelWidth(int Value) { SetAndInvalidate(bevelWidth_, std::max(Value, 0)); }
void TqdSpeedButton::SetShadowOffset(int Value) { SetAndInvalidate(shadowOffset_, std::clamp(Value, 0, 360)); }
void TqdSpeedButton::SetBorderWidth(int Value) { SetAndInvalidate(borderWidth_, std::max(Value, 0)); }

// Shown says whether the button is using this colour now; otherwise the value is stored without a
// repaint.
void TqdSpeedButton::SetStateColor(TColor& Field, TColor Value, bool Shown) {
  if (StoreChanged(Field, Value) && Shown) Invalidate();
}

void TqdSpeedButton::SetBitmap(TBitmap* Value) {
  if (Value) bitmap_->Assign(Value);
  else bitmap_->SetSize(0, 0);
  // Set after Assign, so that both hold whatever the source bitmap had.
  bitmap_->SetTransparentMode(tmAuto);
  bitmap_->SetTransparent(true);
  Invalidate();
}

void TqdSpeedButton::SetState(TVisualState Value) {
  if (StoreChanged(state_, Value)) Invalidate();
}

// ---- groups -----------------------------------------------------------------

void TqdSpeedButton::SetGroupIndex(int Value) {
  if (StoreChanged(groupIndex_, Value)) UpdateExclusive();
}

void TqdSpeedButton::SetAllowAllUp(bool Value) {
  if (StoreChanged(allowAllUp_, Value)) UpdateExclusive();
}

void TqdSpeedButton::SetDown(bool Value) {
  if (groupIndex_ == 0) Value = false;
  // A down button of a group without AllowAllUp is released only by
  // another button of its group going down.
  if (Value == down_ || (down_ && !allowAllUp_)) return;
  // Must be stored before the broadcast: the receivers read down_ from the sender. When B goes
  // down while A is latched, A finds B's flag set and releases itself.
  down_ = Value;
  if (Value) {
    // A pressed button already looks like a latched one, so only a raised one needs painting.
    if (state_ == vsUp) Invalidate();
    state_ = vsDown;
    UpdateExclusive();
  } else {
    state_ = vsUp;
    Repaint();
  }
}

void TqdSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  // The sender travels as a TObject, the way the receivers read it.
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)),
             0};
  Parent()->Broadcast(m);
}

void TqdSpeedButton::ButtonPressed(TMessage& Message) {
  auto* sender = dynamic_cast<TqdSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
  // The broadcast goes to the parent's controls, so the sender gets its own message back and must
  // ignore it. A sender that is not a TqdSpeedButton comes out of the cast as null.
  if (static_cast<int>(Message.WParam) != groupIndex_ || !sender || sender == this) return;
  if (sender->down_ && down_) {
    down_ = false;
    state_ = vsUp;
    Repaint();
  }
  // Taken over even from a sender that is up. The field is written directly because the setter
  // would broadcast again.
  allowAllUp_ = sender->allowAllUp_;
}

// ---- mouse and auto-repeat ----------------------------------------------------

void TqdSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (!down_) SetState(vsPressed);
  // The first event comes before the timer starts and pressTick_ is taken, so Delay counts from
  // the handler's return. If the handler cost the button the mouse capture, the first timer tick
  // ends the press.
  OnAutoRepeat(this);
  // A Speed of 0 or less becomes 1 ms.
  if (repeatWnd_) SetTimer(repeatWnd_, kRepeatTimer, static_cast<UINT>(std::max(Speed, 1)), nullptr);
  pressTick_ = TickCount();
  tracking_ = true;
}

void TqdSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!tracking_) return;
  TVisualState next = down_ ? vsDown : ClientRect().Contains(TPoint(X, Y)) ? vsPressed : vsUp;
  if (KeepMouse) next = vsPressed;
  SetState(next);
}

void TqdSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // Another button was released while the left one is still held.
  if (Shift & ssLeft) return;
  // Comes before the tracking_ test, so the timer stops even if the press was already given up.
  StopRepeat();
  if (!tracking_) return;
  tracking_ = false;
  if (KeepMouse) Invalidate();
  const bool inside = ClientRect().Contains(TPoint(X, Y));
  if (inside && groupIndex_ != 0) {
    const bool wasDown = down_;
    SetDown(!down_);
    // The press left state_ at vsPressed, so SetDown did not invalidate; this paints the latched
    // state before Click runs.
    if (down_ && !wasDown) Repaint();
  } else if (!inside && down_) {
    SetState(vsDown);
  } else {
    SetState(vsUp);
  }
  // Click comes last, so its handler already sees the new Down.
  if (inside) Click();
}

void TqdSpeedButton::StopRepeat() {
  if (repeatWnd_) KillTimer(repeatWnd_, kRepeatTimer);
}

// The press ended without a release here (another window took the mouse,
// a message box came up): no more repeats, no pressed look, no click.
void TqdSpeedButton::CancelPress() {
  StopRepeat();
  if (!tracking_) return;
  tracking_ = false;
  SetState(down_ ? vsDown : vsUp);
  if (KeepMouse) Invalidate();
}

void TqdSpeedButton::RepeatWndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcA(repeatWnd_, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // Only a button that still holds the mouse is still pressed, whatever
  // notice of the loss went astray.
  if (!tracking_ || GetCaptureControl() != this) {
    CancelPress();
    return;
  }
  // Only while the pointer is on a button that is not latched down.
  if (TickCount() - pressTick_ >= static_cast<DWORD>(Delay) && state_ == vsPressed) OnAutoRepeat(this);
}

// ---- messages -------------------------------------------------------------------

void TqdSpeedButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      TGraphicControl::WndProc(Message);
      if (down_) DblClick();
      return;
    case CM_ENABLEDCHANGED: Repaint(); return;
    case CM_BUTTONPRESSED: ButtonPressed(Message); return;
    case CM_CANCELMODE: CancelPress(); return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(Message.WParam), Caption()) && Enabled() && Visible() && Parent() &&
          Parent()->Showing()) {
        // The accelerator bypasses MouseUp, where the latch is toggled, so this path itself does
        // not change Down. Without a match the message goes on to the base.
        Click();
        Message.Result = 1;
        return;
      }
      break;
  }
  TGraphicControl::WndProc(Message);
}

void TqdSpeedButton::Resize() {
  TGraphicControl::Resize();
  if (kind_ != qdbkNone) Invalidate();
}

// ---- painting ---------------------------------------------------------------------

TColor TqdSpeedButton::TextColor() {
  if (state_ == vsDisabled) return fontColorDisabled_;
  if (Pressed()) return fontColorDown_;
  return Font()->Color();
}

void TqdSpeedButton::Paint() {
  if (!Enabled()) {
    state_ = vsDisabled;
    // Disabling the button during a press ends it: the next timer tick finds tracking_ false and
    // stops the timer.
    tracking_ = false;
  } else if (state_ == vsDisabled) {
    state_ = down_ ? vsDown : vsUp;
  }
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(state_ == vsDisabled ? colorDisabled_ : Pressed() ? colorDown_ : Color());
  c->FillRect(client);

  if (borderWidth_ > 0) {
    TRect r = client;
    // A wide pen is centred on its line, so the rectangle moves in by half the width, 2 pixels for
    // a border of 4, to keep the stroke inside the button.
    if (borderWidth_ > 1) InflateRect(&r, -borderWidth_ / 2, -borderWidth_ / 2);
    c->Pen()->SetColor(borderColor_);
    c->Pen()->SetWidth(borderWidth_);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r);
    c->Pen()->SetWidth(1);
  }
  TRect inside = client;
  InflateRect(&inside, -borderWidth_, -borderWidth_);
  PaintBevel(inside);

  const int shift = Pressed() ? 1 : 0;
  // A bitmap takes precedence over a glyph, and with a bitmap no caption is drawn. In a width of
  // 23, a 16-pixel bitmap starts at x = 3, or at 5 when pressed with a bevel of 2; one larger than
  // the button starts at 0.
  if (!bitmap_->Empty()) {
    const int x = std::max(0, (Width() - bitmap_->Width()) / 2) + shift * bevelWidth_;
    const int y = std::max(0, (Height() - bitmap_->Height()) / 2) + shift * bevelWidth_;
    c->Draw(x, y, bitmap_);
  } else if (kind_ != qdbkNone) {
    int x = DrawKind();
    const AnsiString caption = Caption();
    // The font must be set before the caption is measured below.
    c->Font()->Assign(Font());
    // DrawKind returned the glyph's left side here, so the text is moved back by its width to end
    // there.
    if (alignment_ == taLeftJustify) x -= c->TextWidth(caption);
    PaintCaption(x + shift, (Height() - c->TextHeight(caption)) / 2 + shift);
  } else {
    PaintCaptionInRect(shift * bevelWidth_);
  }
}

void TqdSpeedButton::PaintBevel(const TRect& Inside) {
  // The bevel may not pass the middle of the shorter side: at 23 by 22 without a border, a width
  // of 20 is cut to 11. A border wider than that gives 0, not a negative count.
  const int n = std::max(0, std::min(bevelWidth_, std::min(Width(), Height()) / 2 - borderWidth_));
  const TColor color = Color();
  const int offset = shadowOffset_;
  // The shades are of Color even when the face shows another colour; the
  // outermost line has the full offset.
  if (Pressed()) {
    DrawBevelLines(
        Canvas(), Inside, n, [&](int i) { return GetColorShadow(color, offset, -n, n - i); },
        [&](int i) { return GetColorShadow(color, offset / 3, n, n - i); });
  } else {
    DrawGradientBevel(Canvas(), Inside, n, color, offset, false);
  }
}

void TqdSpeedButton::PaintCaption(int X, int Y) {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Font()->SetColor(TextColor());
  c->Brush()->SetStyle(bsClear);
  c->TextOut(X, Y, Caption());
}

void TqdSpeedButton::PaintCaptionInRect(int Shift) {
  const int n = bevelWidth_;
  TRect r = ClientRect();
  InflateRect(&r, -(n + indent_), -n);
  // Bevel and indent can use up the whole width; then nothing is drawn.
  if (r.IsEmpty()) return;
  OffsetRect(&r, Shift, Shift);
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Font()->SetColor(TextColor());
  c->Brush()->SetStyle(bsClear);
  c->DrawText(Caption(), r, CaptionTextFlags(alignment_, layout_, abbreviate_));
}

int TqdSpeedButton::DrawKind() {
  const int edge = borderWidth_ + bevelWidth_;
  // The glyph fills a square of side a. At 23 by 22 with a bevel of 2 and no border or indent, the
  // room is 22 - 4 = 18; 50 percent makes a 9 and b 4, and centring puts px at 11 - 4 = 7.
  int a = std::min(Width() - 2 * indent_, Height()) - 2 * edge;
  if (kindPercent_ != 0) a = a * kindPercent_ / 100;
  else a = std::min(a, std::abs(Font()->Size()));
  if (a <= 0) return 0;
  const int b = a / 2;
  const int shift = Pressed() ? 1 : 0;
  int px = alignKind_ == taLeftJustify    ? edge + indent_
           : alignKind_ == taRightJustify ? Width() - a - edge - indent_
                                          : Width() / 2 - b;
  int py = layout_ == tlTop ? edge : layout_ == tlBottom ? Height() - a - edge : Height() / 2 - b;
  px += shift;
  py += shift;

  int x = 0;
  // The caption normally meets an edge of the square, but for a short arrow pointing its way it
  // starts from the middle. With a = 9 and px = 7, left gives 7, or 11 for the short left arrow;
  // right gives 16, or 12 for the short right arrow.
  if (alignment_ == taLeftJustify) x = kind_ == qdbkShortLeftArrow ? b + px : px;
  else if (alignment_ == taRightJustify) x = kind_ == qdbkShortRightArrow ? b + px + 1 : a + px;
  // A hidden glyph still keeps its room, so the caption does not move when ShowKind changes.
  if (!showKind_) return x;

  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(TextColor());
  for (const TRect& run : GlyphRuns(kind_, a, px, py)) c->FillRect(run);
  return x;
}

void qdSpeedButton::Register() { RegisterComponents("QDComponents", {"TqdSpeedButton"}); }
