/*
 * Turns arrow repeats, drags on the strip and wheel messages into signed step counts that all meet
 * in SetControlDir, which raises OnDirection and then moves the linked fields by Dir * Step. A
 * drag lives in lastY_ and dragging_: StripMove first takes a reference, later moves step by the
 * pixels travelled, and EndDrag closes the drag on mouse-up or loss of capture. The look setters
 * store a value and pass it to the three buttons, so the constructor sends the field defaults
 * through them once the buttons exist.
 */
#include "TmyUpDown.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "PointerSeam.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "vcl/Registration.h"
#include "vcl/Screen.h"

namespace {

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  // Overflow needs two operands of the same sign, so the sign of b alone tells which end was
  // passed: the largest value plus 5 stays the largest value.
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int SaturateToInt(int64_t v) {
  // Clamped while still 64 bits wide, so 3,000,000,000 becomes 2,147,483,647 instead of wrapping
  // to a negative number.
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <class T>
bool InRangeOrUndefined(T v, T min, T max, T undef) {
  // The undefined value may lie outside the range: with 0..100 and -1 as undefined, -1 passes and
  // 101 does not.
  return (v >= min && v <= max) || v == undef;
}

}  // namespace

TmyUpDown::TmyUpDown(TComponent* AOwner)
    : TWinControl(AOwner),
      up_(new TqdSpeedButton(this)),
      strip_(new TqdSpeedButton(this)),
      down_(new TqdSpeedButton(this)) {
  SetDoubleBuffered(true);
  // A size change can reach WMSize through Resize, which is why the buttons are made in the
  // initialiser list.
  SetBounds(0, 0, 15, 25);
  up_->SetKind(qdbkUpArrow);
  down_->SetKind(qdbkDownArrow);
  ForButtons([this](TqdSpeedButton* b) {
    b->SetParent(this);
    b->SetKindPercent(100);
  });
  up_->OnAutoRepeat = [this](TObject*) { SetControlDir(1); };
  down_->OnAutoRepeat = [this](TObject*) { SetControlDir(-1); };
  strip_->SetCursor(crVSplit);
  strip_->OnMouseMove = TMouseMoveEvent(this, &TmyUpDown::StripMove);
  strip_->OnMouseUp = TMouseEvent(this, &TmyUpDown::StripUp);
  SetColor(0x636363);
  SetColorDisabled(colorDisabled_);
  SetFontColor(fontColor_);
  SetFontColorDisabled(fontColorDisabled_);
  SetShadowOffset(shadowOffset_);
  SetBevelWidth(bevelWidth_);
  // Delay is not sent along with the others: its stored 0 would replace the arrows' own delay.
  SetSpeed(speed_);
  WMSize();
}

// The buttons are owned and go with the spinner; the linked fields were
// asked to be told and forget it.
TmyUpDown::~TmyUpDown() = default;

// ---- links and look -------------------------------------------------------------

void TmyUpDown::SetFrequencyEdit(TmyFrequencyEdit* Value) {
  frequencyEdit_ = Value;
  if (Value) {
    // The link does not own the field; this request brings the opRemove that lets Notification
    // drop the pointer before it dangles.
    Value->FreeNotification(this);
    Value->SetUpDownControl(this);
  }
}

void TmyUpDown::SetIntEdit(TmyIntEdit* Value) {
  intEdit_ = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetUpDownControl(this);
  }
}

void TmyUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == frequencyEdit_) frequencyEdit_ = nullptr;
  if (AComponent == intEdit_) intEdit_ = nullptr;
}

void TmyUpDown::SetColor(TColor Value) {
  TWinControl::SetColor(Value);
  ForButtons([Value](TqdSpeedButton* b) {
    b->SetColor(Value);
    b->SetColorDown(Value);
  });
}

void TmyUpDown::SetColorDisabled(TColor Value) {
  colorDisabled_ = Value;
  ForButtons([Value](TqdSpeedButton* b) { b->SetColorDisabled(Value); });
}

void TmyUpDown::SetFontColor(TColor Value) {
  fontColor_ = Value;
  ForButtons([Value](TqdSpeedButton* b) {
    b->Font()->SetColor(Value);
    b->SetFontColorDown(Value);
  });
}

void TmyUpDown::SetFontColorDisabled(TColor Value) {
  fontColorDisabled_ = Value;
  ForButtons([Value](TqdSpeedButton* b) { b->SetFontColorDisabled(Value); });
}

void TmyUpDown::SetShadowOffset(int Value) {
  shadowOffset_ = Value;
  ForButtons([Value](TqdSpeedButton* b) { b->SetShadowOffset(Value); });
}

void TmyUpDown::SetBevelWidth(int Value) {
  bevelWidth_ = Value;
  ForButtons([Value](TqdSpeedButton* b) { b->SetBevelWidth(Value); });
}

void TmyUpDown::SetSpeed(int Value) {
  speed_ = Value;
  // Only the arrows repeat, so the strip gets neither Speed nor Delay.
  up_->Speed = down_->Speed = Value;
}

void TmyUpDown::SetDelay(int Value) {
  delay_ = Value;
  up_->Delay = down_->Delay = Value;
}

void TmyUpDown::SetEnabled(bool Value) {
  ForButtons([Value](TqdSpeedButton* b) { b->SetEnabled(Value); });
  TWinControl::SetEnabled(Value);
}

// ---- the change -------------------------------------------------------------------

void TmyUpDown::SetControlDir(int Dir) {
  // The event comes before the change, so a handler still finds the old values in the linked
  // fields.
  OnDirection(this, Dir);
  // Dir * Step always fits in 64 bits.
  const int64_t delta = static_cast<int64_t>(Dir) * Step;
  if (TmyFrequencyEdit* e = frequencyEdit_) {
    const int64_t v = SaturatingAdd(e->Value(), delta);
    // A field that can show its undefined text drops a step that leaves the range: at 95 with Max
    // 100, a delta of 10 gives 105 and the field stays at 95. Without that text the sum goes to
    // SetValue untested.
    if (!e->DisplayUndefValueText() || InRangeOrUndefined(v, e->Min(), e->Max(), e->UndefValue())) e->SetValue(v);
  }
  if (TmyIntEdit* e = intEdit_) {
    const int64_t v = e->Value() + delta;
    if (!e->DisplayUndefValueText()) {
      e->SetValue(SaturateToInt(v));
    } else if (InRangeOrUndefined<int64_t>(v, e->Min(), e->Max(), e->UndefValue())) {
      e->SetValue(static_cast<int>(v));
    }
  }
}

// ---- drag strip --------------------------------------------------------------------

void TmyUpDown::StripMove(TObject*, TShiftState Shift, int, int Y) {
  // A move without the left button, or the first one after a reset, only records where the pointer
  // is. Steps therefore begin with the second move of a drag.
  if (!(Shift & ssLeft) || lastY_ == kNoReference) {
    lastY_ = Y;
    return;
  }
  if (!dragging_) {
    dragging_ = true;
    OnMiddleStart(this);
  }
  // Up is positive: from Y 10 to Y 7 gives 3, so the fields rise by three steps in one call.
  const int d = lastY_ - Y;
  lastY_ = Y;
  if (d == 0) return;  // a sideways move changes nothing
  SetControlDir(d);
  // Must follow the update of lastY_, because a wrap replaces that reference with kNoReference.
  WrapPointer(d);
}

void TmyUpDown::WrapPointer(int Dir) {
  POINT p{};
  if (!PointerPos(p)) return;
  const int bottom = Screen->Height() - 1;
  int y = p.y;
  // The direction is tested as well as the edge, so a pointer just moved to the far edge is not
  // sent straight back. On a screen 1080 high, dragging up at row 0 goes to row 1079, and dragging
  // down at 1079 goes to 0.
  if (Dir > 0 && p.y <= 0) y = bottom;
  else if (Dir < 0 && p.y >= bottom) y = 0;
  else return;
  MovePointer(p.x, y);
  // The jump is no movement of the user's: with the old reference kept, the next move would count
  // about a whole screen height as steps.
  lastY_ = kNoReference;
}

void TmyUpDown::StripUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  // A click that never became a drag raised no OnMiddleStart and so gets no OnMiddleEnd.
  if (Button == mbLeft && dragging_) EndDrag();
}

void TmyUpDown::EndDrag() {
  // Cleared before the event, so a capture change arriving while the handler runs finds no drag
  // left to end.
  dragging_ = false;
  lastY_ = kNoReference;
  OnMiddleEnd(this);
}

// ---- messages ----------------------------------------------------------------------

void TmyUpDown::WMSize() {
  const int w = Width();
  // The strip keeps its three pixels and the arrows share the rest: a height of 25 gives 11 + 3 +
  // 11. An odd remainder leaves one row free at the bottom, and the lower limit stops a height of
  // 0 from giving negative arrows.
  const int h = std::max(0, (Height() - 3) / 2);
  up_->SetBounds(0, 0, w, h);
  strip_->SetBounds(0, h, w, 3);
  down_->SetBounds(0, h + 3, w, h);
}

void TmyUpDown::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEWHEEL: {
      // The sign of the movement decides, so a fine-grained wheel that
      // sends small deltas steps the right way too.
      const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
      // One message is one step whatever its size, so a delta of 240 counts like 120.
      if (delta != 0) SetControlDir(delta > 0 ? 1 : -1);
      Message.Result = 0;
      return;
    }
    case WM_CAPTURECHANGED:
      TWinControl::WndProc(Message);
      // A drag that lost the mouse ends here; no mouse-up will come. The
      // release of a finished drag arrives here first, so either path ends
      // it once.
      if (dragging_) EndDrag();
      return;
  }
  TWinControl::WndProc(Message);
}

void TmyUpDown::Resize() {
  TWinControl::Resize();
  WMSize();
}

void myUpDown::Register() { RegisterComponents("QDComponents", {"TmyUpDown"}); }
