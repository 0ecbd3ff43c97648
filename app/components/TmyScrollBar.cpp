/*
 * Maps a visible span inside a 64-bit range onto a thumb between two arrow buttons, and turns
 * mouse input on those parts back into a position. Arrow, track and thumb input goes through
 * SetDelta to SetPos, which clamps the value. The range setters repair their neighbours and end in
 * SetPosition, which places the thumb and fires OnPositionChange. StandUp handles size, bevel and
 * direction, and has to size the arrows before SetPosition can measure them. The rules kept
 * throughout are Min <= Position, Length >= 0 and Position + Length <= Max.
 */
#include "TmyScrollBar.h"

#include <algorithm>

#include "StoreChanged.h"
#include "vcl/Registration.h"

// Splitting A into whole multiples of Den and a rest keeps the products small: 7 * 10 / 3 becomes
// 2 * 10 = 20 plus 1 * 10 / 3 = 3, together 23. The whole part itself must still fit; SetPosition
// passes an A no larger than Den, so there it is at most Num.
int64_t ScaleInt64(int64_t A, int64_t Num, int64_t Den) {
  const int64_t whole = A / Den * Num;
  const int64_t rest = A % Den;
  // rest * Num fits unless Den is huge; then the wider float type keeps the
  // error below one unit.
  int64_t part = 0;
  // Num == 0 is tested first because the bound divides by Num.
  if (Num == 0 || rest <= INT64_MAX / Num) part = rest * Num / Den;
  else part = static_cast<int64_t>(static_cast<long double>(rest) * Num / Den);
  return whole + part;
}

// The track panel; it holds the mouse for the thumb and tells the bar when
// the capture is taken away in the middle of a drag.
class TmyScrollBar::TTrack : public TqdPanel {
 public:
  TTrack(TmyScrollBar* Bar) : TqdPanel(Bar), bar_(Bar) {}
  void WndProc(TMessage& Message) override {
    TqdPanel::WndProc(Message);
    // A drag cut short gets no ThumbUp; with dragging_ left set, SetPosX would go on ignoring the
    // owner's values.
    if (Message.Msg == WM_CAPTURECHANGED) bar_->dragging_ = false;
  }

 private:
  TmyScrollBar* bar_;
};

namespace {

void StyleArrow(TqdSpeedButton* b) {
  b->Font()->SetColor(clLime);
  b->SetKindPercent(90);
  b->SetColor(0x404040);
  b->SetColorDown(0x404040);
  b->SetColorDisabled(0x202020);
  b->SetFontColorDown(clLime);
  b->SetFontColorDisabled(0x636363);
  b->SetShadowOffset(100);
  b->Speed = 10;
}

}  // namespace

TmyScrollBar::TmyScrollBar(TComponent* AOwner)
    : TWinControl(AOwner),
      track_(new TTrack(this)),
      back_(new TqdSpeedButton(this)),
      forward_(new TqdSpeedButton(this)),
      thumb_(new TqdSpeedButton(this)) {
  // The parts already exist here, since a new size can run Resize and so StandUp, which places
  // them.
  SetBounds(0, 0, 200, 20);
  track_->SetParent(this);
  track_->SetBevelStyle(bsGradientInner);
  track_->SetColor(0x404040);
  track_->OnMouseDown = TMouseEvent(this, &TmyScrollBar::TrackDown);
  // As children of the track, the buttons have Left and Top in the same coordinates as the X and Y
  // that TrackDown receives.
  for (TqdSpeedButton* b : {back_, forward_, thumb_}) b->SetParent(track_);
  StyleArrow(back_);
  StyleArrow(forward_);
  back_->OnAutoRepeat = [this](TObject*) { ArrowStep(-1); };
  forward_->OnAutoRepeat = [this](TObject*) { ArrowStep(1); };
  thumb_->KeepMouse = true;
  thumb_->SetColor(0x404040);
  thumb_->SetColorDown(0x404040);
  thumb_->SetColorDisabled(0x202020);
  thumb_->SetShadowOffset(200);
  thumb_->OnMouseDown = TMouseEvent(this, &TmyScrollBar::ThumbDown);
  thumb_->OnMouseMove = TMouseMoveEvent(this, &TmyScrollBar::ThumbMove);
  thumb_->OnMouseUp = TMouseEvent(this, &TmyScrollBar::ThumbUp);
  StandUp();
}

TmyScrollBar::~TmyScrollBar() {
  // The track tells the bar when it loses the mouse, also as its window goes.
  Destroying();
  DestroyHandle();
}

// ---- look ------------------------------------------------------------------------------

void TmyScrollBar::SetColor(TColor Value) {
  for (TqdSpeedButton* b : {back_, forward_, thumb_}) b->SetColor(Value);
}

void TmyScrollBar::SetColorArrow(TColor Value) {
  back_->Font()->SetColor(Value);
  forward_->Font()->SetColor(Value);
}

void TmyScrollBar::SetColorDisabled(TColor Value) {
  for (TqdSpeedButton* b : {back_, forward_, thumb_}) b->SetColorDisabled(Value);
}

void TmyScrollBar::SetColorDisabledArrow(TColor Value) {
  back_->SetFontColorDisabled(Value);
  forward_->SetFontColorDisabled(Value);
}

void TmyScrollBar::SetShadowOffset(int Value) {
  // The constructor gives the thumb a deeper shadow (200) than the arrows (100); the first call
  // here makes them equal.
  for (TqdSpeedButton* b : {back_, forward_, thumb_}) b->SetShadowOffset(Value);
  track_->SetShadowOffset(Value);
}

void TmyScrollBar::SetBevel(int Value) {
  if (StoreChanged(bevel_, Value)) StandUp();
}

void TmyScrollBar::SetKind(TScrollBarKind Value) {
  if (StoreChanged(kind_, Value)) StandUp();
}

// ---- range rules --------------------------------------------------------------------------

void TmyScrollBar::SetMin(int64_t Value) {
  if (!StoreChanged(min_, Value)) return;
  // Min wins over the other values: Max and Position are pushed up, then Length shrinks to fit.
  // With 0..100, position 0 and length 20, SetMin(90) gives position 90 and length 10.
  if (max_ < min_) max_ = min_;
  if (position_ < min_) position_ = min_;
  if (position_ > max_ - length_) length_ = max_ - position_;
  SetPosition();
}

void TmyScrollBar::SetMax(int64_t Value) {
  if (!StoreChanged(max_, Value)) return;
  if (min_ > max_) min_ = max_;
  // Here the position yields first and the length only when that is not enough. From 0..100,
  // position 50, length 20, SetMax(60) moves the position to 40, while SetMax(10) would need -10
  // and so ends at position 0, length 10.
  if (position_ > max_ - length_) position_ = max_ - length_;
  if (position_ < min_) {
    length_ = max_ - min_;
    position_ = min_;
  }
  SetPosition();
}

void TmyScrollBar::SetPos(int64_t Value) {
  // Length never exceeds Max - Min, so the upper bound is not below Min and the second clamp
  // cannot undo the first. An unchanged position fires no event.
  if (Value < min_) Value = min_;
  if (Value > max_ - length_) Value = max_ - length_;
  if (StoreChanged(position_, Value)) SetPosition();
}

void TmyScrollBar::SetPosX(int64_t Value) {
  if (!dragging_) SetPos(Value);
}

void TmyScrollBar::SetDelta(int64_t Delta) {
  int64_t target = 0;
  // Far beyond either end simply means the end.
  if (__builtin_add_overflow(position_, Delta, &target)) target = Delta > 0 ? max_ : min_;
  SetPos(target);
}

void TmyScrollBar::SetLength(int64_t Value) {
  if (Value < 0) Value = 0;
  if (Value > max_ - min_) Value = max_ - min_;
  // The position moves only when Value is larger than the old length, so the length then changes
  // too and SetPosition runs. Example: 0..100 at position 80, length 20; SetLength(50) pulls the
  // position back to 50.
  if (position_ > max_ - Value) position_ = max_ - Value;
  if (StoreChanged(length_, Value)) SetPosition();
}

bool TmyScrollBar::SetRange(int64_t AMin, int64_t AMax) {
  if (AMax < AMin) return false;
  // All four values are replaced together, so no clamping is needed, and the event fires even if
  // they equal the old ones.
  min_ = AMin;
  max_ = AMax;
  length_ = AMax - AMin;
  position_ = AMin;
  SetPosition();
  return true;
}

// ---- layout -------------------------------------------------------------------------------

void TmyScrollBar::StandUp() {
  const int b = bevel_;
  track_->SetBounds(0, 0, Width(), Height());
  track_->SetBevelWidth(b);
  for (TqdSpeedButton* btn : {back_, forward_, thumb_}) btn->SetBevelWidth(b);
  if (kind_ == sbHorizontal) {
    // The arrows are squares filling the space between the bevels: height 20 and bevel 3 give 14.
    // The thumb gets only its cross-axis place here; SetPosition sets the other axis.
    const int s = std::max(0, Height() - 2 * b);
    back_->SetKind(qdbkLeftArrow);
    forward_->SetKind(qdbkRightArrow);
    back_->SetBounds(b, b, s, s);
    forward_->SetBounds(Width() - s - b, b, s, s);
    thumb_->SetBounds(thumb_->Left(), b, thumb_->Width(), s);
  } else {
    const int s = std::max(0, Width() - 2 * b);
    back_->SetKind(qdbkUpArrow);
    forward_->SetKind(qdbkDownArrow);
    back_->SetBounds(b, b, s, s);
    forward_->SetBounds(b, Height() - s - b, s, s);
    thumb_->SetBounds(b, thumb_->Top(), s, thumb_->Height());
  }
  SetPosition();
}

void TmyScrollBar::SetPosition() {
  // The Min == Max case also keeps a zero range out of the divisions below.
  const bool allVisible = (position_ == min_ && position_ + length_ == max_) || min_ == max_;
  thumb_->SetVisible(!allVisible);
  back_->SetEnabled(!allVisible);
  forward_->SetEnabled(!allVisible);
  if (!allVisible) {
    const int along = AxisLength();
    const int arrow = ArrowSize();
    const int64_t track = std::max(0, along - 2 * bevel_ - 2 * arrow);
    const int64_t range = max_ - min_;
    // Both ends are scaled and the size is their difference, so rounding cannot leave a gap at the
    // far end. A 200 wide bar with bevel 3 and arrows of 14 has 166 pixels of track; for 80..100
    // of 0..100 the thumb runs from 132 to 166, which ends exactly at the forward arrow.
    const int64_t start = ScaleInt64(position_ - min_, track, range);
    const int64_t end = ScaleInt64(position_ + length_ - min_, track, range);
    const int minimum = 3 * bevel_;
    int size = static_cast<int>(end - start);
    int from = static_cast<int>(start) + bevel_ + arrow;
    // A tiny span still gets a thumb that can be gripped, 9 pixels at bevel 3. Near the far end it
    // is shifted back so that it does not cover the forward arrow.
    if (size < minimum) {
      size = minimum;
      const int forwardArrow = along - bevel_ - arrow;
      if (from + size > forwardArrow) from = forwardArrow - size;
    }
    if (kind_ == sbHorizontal) thumb_->SetBounds(from, thumb_->Top(), size, thumb_->Height());
    else thumb_->SetBounds(thumb_->Left(), from, thumb_->Width(), size);
    Update();
    track_->Update();
  }
  // Layout changes come through here too, so a handler must expect calls in which the position is
  // the same as before.
  OnPositionChange(this);
}

void TmyScrollBar::Resize() {
  TWinControl::Resize();
  StandUp();
}

// ---- mouse ---------------------------------------------------------------------------------

void TmyScrollBar::ArrowStep(int Dir) {
  // One step is a hundredth of the visible span, but at least 1: length 250000 steps by 2500,
  // length 20 by 1.
  const int64_t step = std::max<int64_t>(length_ / 100, 1);
  SetDelta(Dir * step);
}

void TmyScrollBar::TrackDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !thumb_->Visible()) return;
  // Only within the band between the bevels across the bar.
  const int across = kind_ == sbHorizontal ? Y : X;
  const int width = kind_ == sbHorizontal ? Height() : Width();
  if (across <= bevel_ || across >= width - bevel_) return;
  const int at = Along(X, Y);
  const int thumbStart = Along(thumb_->Left(), thumb_->Top());
  const int thumbEnd = thumbStart + (kind_ == sbHorizontal ? thumb_->Width() : thumb_->Height());
  // A click beside the thumb pages by one visible span; a click between its two ends does nothing.
  if (at < thumbStart) SetDelta(-length_);
  else if (at >= thumbEnd) SetDelta(length_);
}

void TmyScrollBar::ThumbDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  dragging_ = true;
  grip_ = TPoint(X, Y);
}

void TmyScrollBar::ThumbMove(TObject*, TShiftState Shift, int X, int Y) {
  if (!(Shift & ssLeft) || !dragging_) {
    grip_ = TPoint(X, Y);
    return;
  }
  // Coordinates are the thumb's own, and the thumb follows the position, so
  // the distance from the grip is the movement since the last step.
  const int d = Along(X, Y) - Along(grip_.x, grip_.y);
  const int thumbSize = kind_ == sbHorizontal ? thumb_->Width() : thumb_->Height();
  const int64_t room = AxisLength() - 2 * bevel_ - 2 * ArrowSize() - thumbSize;
  // A thumb that fills the whole track has nowhere to go.
  if (room <= 0 || d == 0) return;
  const int64_t span = max_ - min_ - length_;
  // The split avoids overflow in span * d. With span 80, room 133 and d = 10 the position moves by
  // 800 / 133 = 6. grip_ stays put during the drag, so movement lost to truncation still shows in
  // the next d.
  SetDelta(span / room * d + span % room * d / room);
}

void TmyScrollBar::ThumbUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) dragging_ = false;
}

void myScrollBar::Register() { RegisterComponents("QDComponents", {"TmyScrollBar"}); }
