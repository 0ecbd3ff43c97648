/*
 * Maps a value between minimum and maximum to a thumb position when painting, and mouse positions
 * back to values when dragging. Paint places the arrows, shrinks client to the track between them
 * and stores the thumb rectangle; the mouse code and PagingStep test against those rectangles, so
 * they work with the layout of the last paint. Drags, presses beside the thumb and arrow clicks
 * end in ChangeByUser, which clamps, stores, reports and repaints.
 */
#include "KQ_Slider.h"

#include <algorithm>

#include "StoreAndRepaint.h"

KQ_Slider::KQ_Slider(KQ_Window* p, int px, int py, int w, int h, int32_t orient)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS), orientation(orient) {
  // PagingStep is static, so the slider travels as the callback's context. That bare pointer is
  // why the destructor stops the timer.
  pagingTimer.callback.Set(&KQ_Slider::PagingStep, this);
  SetBackgroundColor(0x404040);
  SetFrameColor(0x606060);
  SetFrameStyle(1);
  SetBorderSize(2);
}

KQ_Slider::~KQ_Slider() { pagingTimer.Stop(); }

// The lower bound is applied last and would win in an inverted range, but SetMaximum and
// SetMinimum keep the range in order.
double KQ_Slider::Clamp(double v) const { return std::max(minimum, std::min(maximum, v)); }

bool KQ_Slider::ChangeByUser(double v) {
  v = Clamp(v);
  // At a limit the clamped value equals the old one, so a step beyond maximum reports nothing.
  if (v == value) return false;
  value = v;
  // The new value is already stored here, so a handler that calls SetValue with the same number
  // stops at the equality test instead of recursing.
  OnValueChanged(this, value);
  Invalidate(true);
  return true;
}

void KQ_Slider::SetValue(double v) {
  v = Clamp(v);
  if (v == value) return;
  value = v;
  // A program change is reported only while the user is moving the slider.
  if (state & (KQSTATE_PAGING | KQSTATE_DRAGGING)) OnValueChanged(this, value);
  Invalidate(true);
}

void KQ_Slider::SetMaximum(double v) {
  if (v == maximum) return;
  maximum = v;
  // Pushes the minimum down to keep the range in order: a maximum of -5 with a minimum of 0 gives
  // a minimum of -6. Equal limits are allowed, and Paint handles them.
  if (maximum < minimum) minimum = maximum - 1;
  // The value follows the limit without a call to OnValueChanged.
  if (maximum < value) value = maximum;
  Invalidate(true);
}

void KQ_Slider::SetMinimum(double v) {
  if (v == minimum) return;
  minimum = v;
  // Mirror of SetMaximum: a minimum of 150 with a maximum of 100 gives a maximum of 151, and a
  // value of 50 becomes 150.
  if (minimum > maximum) maximum = minimum + 1;
  if (minimum > value) value = minimum;
  Invalidate(true);
}

void KQ_Slider::ShowArrows(int32_t flag) {
  // Reduced to 0 or 1 so that a second non-zero flag compares equal and does not create another
  // pair of buttons.
  flag = flag ? 1 : 0;
  if (flag == arrowsShown) return;
  arrowsShown = flag;
  if (flag) {
    for (KQ_Button** arrow : {&firstArrow, &secondArrow}) {
      // Size and glyph are placeholders; PlaceArrows sets both at the next paint.
      auto* b = new KQ_Button(this, 0, 0, 10, 10, static_cast<int32_t>(KQ_GLYPH_NONE));
      b->SetKind(KQ_BUTTON_REPEAT);
      b->firstDelay = 500;
      b->repeatInterval = 100;
      b->OnClick.Set(&KQ_Slider::OnArrowClick, this);
      b->Show(SW_SHOW);
      *arrow = b;
    }
  } else {
    firstArrow->Close();
    secondArrow->Close();
    // PlaceArrows tests these pointers for null, so they must not outlive the closed buttons.
    firstArrow = secondArrow = nullptr;
  }
  Invalidate(true);
}

int32_t KQ_Slider::TrackLength() const {
  const int b = borderSize;
  return arrowsShown ? LongSide() - 2 * ShortSide() + 4 * b : LongSide() - 2 * b;
}

void KQ_Slider::SetThumbLength(int32_t n) {
  const uint32_t frames = 2u * static_cast<uint32_t>(thumbFrameWidth);
  // With a long side of 100 and a frame width of 2, a length of 200 becomes 96 and a length of 1
  // becomes 4. The lower bound comes second and wins on a slider too short for both.
  if (static_cast<uint32_t>(n) + frames > static_cast<uint32_t>(LongSide())) n = LongSide() - static_cast<int>(frames);
  if (static_cast<uint32_t>(n) < frames) n = static_cast<int>(frames);
  StoreAndRepaint(this, thumbLength, n);
}

void KQ_Slider::SetThumbFrameWidth(int32_t n) {
  // Half of each side is the most that opposite frame edges can take without overlapping.
  StoreAndRepaint(this, thumbFrameWidth, std::min({n, width / 2, height / 2}));
}

void KQ_Slider::SetTrackFrameWidth(int32_t n) {
  StoreAndRepaint(this, trackFrameWidth, std::min({n, width / 2, height / 2}));
}

void KQ_Slider::SetTrackWidth(int32_t n) {
  if (n + 2 * trackFrameWidth > ShortSide()) n = ShortSide() - 2 * trackFrameWidth;
  StoreAndRepaint(this, trackWidth, n);
}

void KQ_Slider::SetOrientation(int32_t n) {
  if (n == orientation) return;
  orientation = n;
  // The short side depends on orientation, so the track width is fitted again after the change. A
  // width reduced here is not restored by turning back.
  SetTrackWidth(trackWidth);
  Invalidate(true);
}

void KQ_Slider::SetThumbColor(COLORREF c) { StoreAndRepaint(this, thumbColor, c); }
void KQ_Slider::SetThumbFrameColor(COLORREF c) { StoreAndRepaint(this, thumbFrameColor, c); }
void KQ_Slider::SetThumbFrameKind(int32_t n) { StoreAndRepaint(this, thumbFrameKind, n); }
void KQ_Slider::SetTrackColor(COLORREF c) { StoreAndRepaint(this, trackColor, c); }
void KQ_Slider::SetTrackFrameColor(COLORREF c) { StoreAndRepaint(this, trackFrameColor, c); }
void KQ_Slider::SetTrackFrameKind(int32_t n) { StoreAndRepaint(this, trackFrameKind, n); }

// --- paint ---

// Puts the arrows at the two ends and shrinks the client by them.
void KQ_Slider::PlaceArrows() {
  if (!firstArrow || !secondArrow) return;
  // A reference, so the shrinking stays in client for Paint and the mouse code. Each call takes
  // off two more arrow sides, so client must be back at full size before the next one.
  RECT& c = client;
  if (Vertical()) {
    const int side = c.right - c.left;
    firstArrow->SetGlyph(KQ_GLYPH_UP);
    secondArrow->SetGlyph(KQ_GLYPH_DOWN);
    firstArrow->MoveResize(c.left, c.top, side, side);
    secondArrow->MoveResize(c.left, c.bottom - side, side, side);
    c.top += side;
    c.bottom -= side;
  } else {
    const int side = c.bottom - c.top;
    firstArrow->SetGlyph(KQ_GLYPH_LEFT);
    secondArrow->SetGlyph(KQ_GLYPH_RIGHT);
    firstArrow->MoveResize(c.left, c.top, side, side);
    secondArrow->MoveResize(c.right - side, c.top, side, side);
    c.left += side;
    c.right -= side;
  }
}

void KQ_Slider::Paint() {
  KQ_Window::Paint();
  if (arrowsShown) PlaceArrows();
  const RECT& c = client;
  RECT track = c;
  if (Vertical()) {
    // Centres the track: a client from 0 to 20 with a track width of 4 gives 8 and 12.
    track.left = static_cast<LONG>(static_cast<uint32_t>(c.left + c.right - trackWidth) / 2);
    track.right = static_cast<LONG>(static_cast<uint32_t>(c.left + c.right + trackWidth) / 2);
  } else {
    track.top = static_cast<LONG>(static_cast<uint32_t>(c.top + c.bottom - trackWidth) / 2);
    track.bottom = static_cast<LONG>(static_cast<uint32_t>(c.top + c.bottom + trackWidth) / 2);
  }
  Draw3DFrame(trackFrameKind, trackFrameWidth, trackFrameColor, &track);
  FillRect(&track, trackColor);

  // Equal limits would divide by zero; the thumb then goes to the maximum's end.
  const float f = maximum == minimum ? 1.0f : static_cast<float>((value - minimum) / (maximum - minimum));
  const int t = thumbLength;
  // A client shorter than the thumb leaves no free length: the thumb then
  // sits at the maximum's end.
  const int free = std::max(0, static_cast<int>(Vertical() ? c.bottom - c.top : c.right - c.left) - t);
  // Distance from the minimum's end. For value 25 of 0 to 100, a client from 0 to 108 and a thumb
  // of 8, free is 100 and shift 25: the thumb spans 25 to 33 in orientation 2, and 75 to 83 in
  // orientation 0.
  const int shift = static_cast<int>(static_cast<float>(free) * f);
  thumb = c;
  switch (orientation) {
    case 0:
      thumb.right = c.right - shift;
      thumb.left = thumb.right - t;
      break;
    case 1:
      thumb.bottom = c.bottom - shift;
      thumb.top = thumb.bottom - t;
      break;
    case 2:
      thumb.left = c.left + shift;
      thumb.right = thumb.left + t;
      break;
    default:
      thumb.top = c.top + shift;
      thumb.bottom = thumb.top + t;
      break;
  }
  // The frame is drawn on a copy, so that thumb keeps its full rectangle for hit tests.
  RECT inside = thumb;
  Draw3DFrame(thumbFrameKind, thumbFrameWidth, thumbFrameColor, &inside);
  FillRect(&inside, thumbColor);
}

// --- mouse ---

double KQ_Slider::ValueAt(int mx, int my) const {
  // The pointer is taken as the thumb's centre, wherever in the thumb it was pressed.
  const int h = thumbLength / 2;
  const int pos = Vertical() ? my : mx;
  const int first = Vertical() ? client.top : client.left;
  const int last = Vertical() ? client.bottom : client.right;
  const double span = maximum - minimum;
  const int free = (last - first) - thumbLength;
  // Along the axis from the first end: the fraction of the way.
  double fraction;
  // With a client from 0 to 108 and a thumb of 8, positions up to 4 give 0, positions from 104
  // give 1, and 54 gives 0.5. Testing free here also keeps the division below away from zero.
  if (pos <= first + h) fraction = 0.0;
  else if (pos >= last - h || free <= 0) fraction = 1.0;
  else fraction = static_cast<double>(pos - first - h) / free;
  return MaximumLast() ? minimum + span * fraction : maximum - span * fraction;
}

void KQ_Slider::OnMouse(int event, unsigned keys, int mx, int my) {
  switch (event) {
    case KQ_MOUSE_LDOWN:
    // A double click counts as a press, so the second of two quick presses pages too.
    case KQ_MOUSE_LDBLCLK: {
      if (!IsEnabledInTree()) return;
      const bool onThumb = mx >= thumb.left && mx <= thumb.right && my >= thumb.top && my <= thumb.bottom;
      if (onThumb) {
        AddState(KQSTATE_DRAGGING | KQSTATE_CAPTURE);
      } else if (mx >= client.left && mx <= client.right && my >= client.top && my <= client.bottom) {
        // PagingStep reads the stored position, so it must be set before the first call.
        mouseX = mx;
        mouseY = my;
        AddState(KQSTATE_PAGING | KQSTATE_CAPTURE);
        // The first step comes at once; the timer supplies the later ones while the button is
        // held.
        PagingStep(this, &pagingTimer);
        pagingTimer.SetInterval(250);
        pagingTimer.Start();
      }
      return;
    }
    case KQ_MOUSE_MOVE:
      if (state & KQSTATE_DRAGGING) {
        ChangeByUser(ValueAt(mx, my));
      } else if (state & KQSTATE_PAGING) {
        // Only the target moves here; the timer does the stepping.
        mouseX = mx;
        mouseY = my;
      }
      return;
    case KQ_MOUSE_LUP:
      if (state & KQSTATE_DRAGGING) {
        ClearState(KQSTATE_DRAGGING | KQSTATE_CAPTURE);
      } else if (state & KQSTATE_PAGING) {
        ClearState(KQSTATE_PAGING | KQSTATE_CAPTURE);
        pagingTimer.Stop();
      }
      return;
    default: KQ_Window::OnMouse(event, keys, mx, my); return;
  }
}

void KQ_Slider::PagingStep(void* context, KQ_Timer*) {
  auto* s = static_cast<KQ_Slider*>(context);
  const int pos = s->Vertical() ? s->mouseY : s->mouseX;
  const int start = s->Vertical() ? s->thumb.top : s->thumb.left;
  const int end = s->Vertical() ? s->thumb.bottom : s->thumb.right;
  // Paging rests once the thumb is under the pointer, but the timer keeps running, so moving the
  // pointer away resumes it.
  if (pos >= start && pos <= end) return;
  // Before the thumb lies the maximum's end unless the maximum is last.
  const bool before = pos < start;
  // A press above the thumb in orientation 1 raises the value; a press left of it in orientation 2
  // lowers it.
  const double step = (before != s->MaximumLast()) ? s->pageStep : -s->pageStep;
  s->ChangeByUser(s->value + step);
}

void KQ_Slider::OnArrowClick(void* context, KQ_Window* arrow) {
  auto* s = static_cast<KQ_Slider*>(context);
  const bool first = arrow == s->firstArrow;
  // Same rule as in PagingStep: the first arrow raises the value unless the maximum is last.
  const double step = (first != s->MaximumLast()) ? s->arrowStep : -s->arrowStep;
  s->ChangeByUser(s->value + step);
}
