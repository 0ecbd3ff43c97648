/*
 * Steps a value between two limits with a pair of repeating buttons or by dragging the area
 * between them. Clicks go through Step and drags through DragTo; both use Change, which calls the
 * direction callback before moving the value, and OnValueChanged follows only if the value
 * differs. Paint places the buttons and stores dragArea for the mouse code. Moving over that area
 * sets the capture state, without which a press does not start a drag.
 */
#include "KQ_SpinButton.h"

#include <algorithm>
#include <cstdlib>

#include "StoreAndRepaint.h"

KQ_SpinButton::KQ_SpinButton(KQ_Window* p, int px, int py, int w, int h, int32_t orient)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS), orientation(orient) {
  for (KQ_Button** arrow : {&decreaseButton, &increaseButton}) {
    auto* b = new KQ_Button(this, 0, 0, 10, 10, static_cast<int32_t>(KQ_GLYPH_NONE));
    b->Show(SW_SHOW);
    b->SetKind(KQ_BUTTON_REPEAT);
    b->firstDelay = 500;
    b->repeatInterval = 100;
    b->SetBorderSize(gap);
    b->OnClick.Set(&KQ_SpinButton::OnArrowClick, this);
    *arrow = b;
  }
  // Needs both buttons, since it sets their glyphs without a null test.
  ApplyOrientation();
  SetBackgroundColor(0x606060);
  SetFrameColor(0x606060);
  SetFrameStyle(0);
  SetBorderSize(0);
}

KQ_SpinButton::~KQ_SpinButton() = default;

void KQ_SpinButton::ApplyOrientation() {
  dragCursor = Vertical() ? CursorRowSplit : CursorColumnSplit;
  decreaseButton->SetGlyph(Vertical() ? KQ_GLYPH_DOWN : KQ_GLYPH_RIGHT);
  increaseButton->SetGlyph(Vertical() ? KQ_GLYPH_UP : KQ_GLYPH_LEFT);
}

void KQ_SpinButton::SetStyle(uint64_t newStyle) {
  // Must be taken before the base class replaces style; the exclusive or leaves just the bits that
  // differ.
  const uint64_t changed = style ^ newStyle;
  KQ_Window::SetStyle(newStyle);
  if (changed & KQWS_DRAGAREA) Invalidate(true);
}

double KQ_SpinButton::Clamp(double v) const { return std::max(minimum, std::min(maximum, v)); }

void KQ_SpinButton::SetValue(double v) { StoreAndRepaint(this, value, Clamp(v)); }

void KQ_SpinButton::SetMaximum(double v) {
  maximum = v;
  // The limits are kept apart, even when equal: a maximum of 0 with a minimum of 0 moves the
  // minimum to -1.
  if (minimum >= v) minimum = v - 1;
  value = Clamp(value);
}

void KQ_SpinButton::SetMinimum(double v) {
  if (maximum <= v) maximum = v + 1;
  minimum = v;
  value = Clamp(value);
}

void KQ_SpinButton::Change(int amount) {
  // The callback runs once whatever the size of amount, and even when the value is already at its
  // limit. Value and step are read afterwards, so a handler that alters them affects this change.
  if (amount > 0) OnSpinUp(this);
  if (amount < 0) OnSpinDown(this);
  value = Clamp(value + amount * step);
}

void KQ_SpinButton::Step(int direction, int notify) {
  const double before = value;
  // Only the sign of direction counts; zero calls neither spin callback.
  Change(direction > 0 ? 1 : direction < 0 ? -1 : 0);
  if (notify && value != before) OnValueChanged(this, value);
}

void KQ_SpinButton::OnArrowClick(void* spin, KQ_Window* arrow) {
  auto* self = static_cast<KQ_SpinButton*>(spin);
  self->Step(arrow == self->increaseButton ? 1 : -1, 1);
}

void KQ_SpinButton::SetOrientation(int32_t n) {
  if (n == orientation) return;
  orientation = n;
  ApplyOrientation();
  Invalidate(true);
}

void KQ_SpinButton::SetAreaColor(COLORREF c) { StoreAndRepaint(this, areaColor, c); }

void KQ_SpinButton::SetGap(int32_t n) {
  // The gap doubles as the buttons' border size, so a changed gap is passed on to both.
  if (!StoreAndRepaint(this, gap, n)) return;
  increaseButton->SetBorderSize(n);
  decreaseButton->SetBorderSize(n);
}

void KQ_SpinButton::SetDragging(int32_t flag) { StoreAndRepaint(this, dragging, flag ? 1 : 0); }

void KQ_SpinButton::Paint() {
  KQ_Window::Paint();
  const int b = borderSize;
  const bool area = (style & KQWS_DRAGAREA) != 0;
  const int g = area ? gap : 0;
  if (Vertical()) {
    // With height 40, border 0 and gap 2, the upper button covers 0 to 18, the drag area 18 to 22
    // and the lower button 22 to 40. An odd height leaves its spare pixel in the middle.
    const int w = width - 2 * b, h = height / 2 - b;
    const int decreaseY = height - b - h;
    increaseButton->MoveResize(b, b, w, h - g);
    decreaseButton->MoveResize(b, decreaseY + g, w, h - g);
    dragArea = RECT{b, b + h - g, b + w, decreaseY + g};
  } else {
    const int w = width / 2 - b, h = height - 2 * b;
    const int decreaseX = width - width / 2;
    increaseButton->MoveResize(b, b, w - g, h);
    decreaseButton->MoveResize(decreaseX + g, b, w - g, h);
    dragArea = RECT{b + w - g, b, decreaseX + g, b + h};
  }
  if (!area) return;
  RECT r = dragArea;
  Draw3DFrame(dragging ? 2 : 1, gap, areaColor, &r);
  FillRect(&r, backgroundColor);
}

// Walks pixel by pixel to c so that every multiple of the drag pixels counts,
// however fast the mouse moved.
void KQ_SpinButton::DragTo(int c) {
  // At least 1, because the remainders below divide by it.
  const int pixels = std::max(dragPixels, 1);
  const double before = value;
  while (dragPosition < c) {
    ++dragPosition;
    // With 3 pixels, moving down or right lowers the value at counts 3 and 6.
    if (++dragCounter % pixels == 0) Change(-dragSteps);
  }
  while (dragPosition > c) {
    --dragPosition;
    // Going back from count 3 to 2 meets the remainder 2 and reverses the change made at 3.
    if (std::abs(--dragCounter) % pixels == pixels - 1) Change(dragSteps);
  }
  // One report for each mouse move, however many steps it made.
  if (value != before) OnValueChanged(this, value);
}

void KQ_SpinButton::OnMouse(int event, unsigned keys, int mx, int my) {
  const int c = Vertical() ? my : mx;
  const bool captured = (state & KQSTATE_CAPTURE) != 0;
  switch (event) {
    case KQ_MOUSE_LDOWN:
    case KQ_MOUSE_LDBLCLK:
      if (!captured) break;
      SetDragging(1);
      if (dragCursor) SetCursorShape(dragCursor->handle);
      // Counting starts afresh from the pressed position, so pixels left over from an earlier drag
      // do not count.
      dragPosition = c;
      dragCounter = 0;
      return;
    case KQ_MOUSE_MOVE: {
      const POINT p{mx, my};
      // A drag in progress continues outside the area; otherwise the pointer must be over it.
      if ((style & KQWS_DRAGAREA) && (dragging || PtInRect(&dragArea, p))) {
        AddState(KQSTATE_CAPTURE);
        if (dragCursor) SetCursorShape(dragCursor->handle);
        if (dragging) DragTo(c);
      } else {
        ClearState(KQSTATE_CAPTURE);
        SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
      }
      return;
    }
    case KQ_MOUSE_LUP:
      if (!captured) break;
      SetDragging(0);
      // A release inside the control keeps the capture state, so the next press can start a drag
      // without a mouse move first.
      if (mx < 0 || my < 0 || mx >= width || my >= height) ClearState(KQSTATE_CAPTURE);
      return;
    default: break;
  }
  KQ_Window::OnMouse(event, keys, mx, my);
}
