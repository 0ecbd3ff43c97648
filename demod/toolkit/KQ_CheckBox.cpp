/*
 * Draws a check box beside its text and turns mouse input into a checked state. Paint has PlaceBox
 * split the client area into box and text, then narrows client to the box, and OnMouse tests the
 * pointer against that same rectangle. A press sets pressed and captures the mouse, and only a
 * release inside the box changes checked and calls OnClick. Turning a box on, by mouse or by
 * SetChecked, clears the other boxes of its group through UncheckGroup.
 */
#include "KQ_CheckBox.h"

#include "StoreAndRepaint.h"

KQ_CheckBox::KQ_CheckBox(KQ_Window* p, int px, int py, int w, int h, const char* text)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS) {
  SetText(text ? text : "");
  SetBackgroundColor(0x404040);
  font.SetCharSet(DEFAULT_CHARSET);
  font.SetHeight(-11);
  font.SetWeight(FW_NORMAL);
  SetFrameColor(0x404040);
  SetFrameStyle(1);
  SetBorderSize(0);
}

KQ_CheckBox::~KQ_CheckBox() = default;

void KQ_CheckBox::SetAlignment(int32_t value) { StoreAndRepaint(this, alignment, value); }
void KQ_CheckBox::SetBoxColor(COLORREF color) { StoreAndRepaint(this, boxColor, color); }
void KQ_CheckBox::SetGreyBoxColor(COLORREF color) { StoreAndRepaint(this, greyBoxColor, color); }
void KQ_CheckBox::SetMarkColor(COLORREF color) { StoreAndRepaint(this, markColor, color); }
void KQ_CheckBox::SetBoxFrameColor(COLORREF color) { StoreAndRepaint(this, boxFrameColor, color); }
void KQ_CheckBox::SetBoxFrameKind(int32_t value) { StoreAndRepaint(this, boxFrameKind, value); }
void KQ_CheckBox::SetBoxFrameWidth(int32_t value) { StoreAndRepaint(this, boxFrameWidth, value); }
void KQ_CheckBox::SetBoxSize(int32_t value) { StoreAndRepaint(this, boxSize, value); }

COLORREF KQ_CheckBox::SetTextColor(COLORREF color) {
  StoreAndRepaint(this, checkTextColor, color);
  return color;
}

// Changes the state from code, without calling OnClick. UncheckGroup calls back into this method
// with KQ_CHECK_OFF, which fails the KQ_CHECK_ON test, so the recursion stops after one level.
// KQ_CHECK_ON_GREY does not clear the group.
void KQ_CheckBox::SetChecked(int32_t value) {
  if (StoreAndRepaint(this, checked, value) && checked == KQ_CHECK_ON) UncheckGroup();
}

// Other controls share the group field: only check boxes take part.
void KQ_CheckBox::UncheckGroup() {
  // A group number of zero or below means no group, and without a parent there are no siblings to
  // walk.
  if (group <= 0 || !parent) return;
  for (KQ_Window* c = parent->firstChild; c; c = c->nextSibling) {
    auto* box = dynamic_cast<KQ_CheckBox*>(c);
    if (!box || box == this || box->group != group) continue;
    box->SetChecked(KQ_CHECK_OFF);
  }
}

// Expects text to hold the whole client area and only moves the edges that must make room for the
// box. With a client area of 100 x 20, boxSize 14 and alignment 4, the box spans x 0 to 14 and y 3
// to 17, and the text starts at x 16, after a gap of 2.
void KQ_CheckBox::PlaceBox(RECT& box, RECT& text, UINT& format) const {
  const int s = boxSize;
  const RECT& c = client;
  switch (alignment & 3) {
    case 1:
      box.left = (c.left + c.right - s) / 2;
      format = DT_CENTER | DT_VCENTER;
      break;
    case 2:
      box.left = c.right - s;
      text.right = c.right - s - 2;
      format = DT_RIGHT | DT_VCENTER;
      break;
    default:
      box.left = c.left;
      text.left = c.left + s + 2;
      format = DT_VCENTER;
      break;
  }
  box.right = box.left + s;
  const bool centred = (alignment & 3) == 1;
  switch (alignment & 12) {
    case 0:
      box.top = c.top;
      if (centred) text.top = c.top + s + 2;  // text below the box
      break;
    case 8:
      box.top = c.bottom - s;
      if (centred) text.bottom = box.top - 2;  // text above the box
      break;
    default: box.top = (c.top + c.bottom - s) / 2; break;
  }
  box.bottom = box.top + s;
}

void KQ_CheckBox::Paint() {
  KQ_Window::Paint();
  RECT box{}, text = client;
  UINT format = DT_VCENTER;
  PlaceBox(box, text, format);
  // The mouse tests against the box until the next paint.
  client = box;

  const bool inEnabledTree = IsEnabledInTree();
  SetBkColor(backgroundColor);
  SetBkModeOnDC(TRANSPARENT);
  // The base version is called by name because the override would store the dimmed colour as
  // checkTextColor.
  KQ_Window::SetTextColor(inEnabledTree ? checkTextColor : ColorInterpolate(backgroundColor, checkTextColor, 2, 1));
  DrawTextInRect(&text, name.text, static_cast<int>(format));

  RECT inside = box;
  Draw3DFrame(boxFrameKind, boxFrameWidth, boxFrameColor, &inside);
  // A held button also greys the box, while the mark keeps showing the old state until the
  // release.
  const bool grey = checked == KQ_CHECK_INDETERMINATE || checked == KQ_CHECK_ON_GREY || !inEnabledTree || pressed;
  FillRect(&inside, grey ? greyBoxColor : boxColor);
  if (checked == KQ_CHECK_ON || checked == KQ_CHECK_ON_GREY) DrawMark(inside);
}

// Draws a tick as three copies of one two-part line, each a pixel lower. With the default size 14
// and frame width 2, n is 8, so the first copy runs from (1, 4) through (3, 6) to (9, 0), relative
// to inside.
void KQ_CheckBox::DrawMark(const RECT& inside) {
  const int n = boxSize - 2 * boxFrameWidth - 2;
  const int px = inside.left, py = inside.top;
  pen.SetWidth(1);
  pen.SetStyle(PS_SOLID);
  pen.SetColor(markColor);
  for (int i = 0; i < 3; ++i) {
    MoveTo(px + 1, py + 3 * n / 8 + 1 + i);
    LineTo(px + 1 + n / 4, py + 5 * n / 8 + 1 + i);
    LineTo(px + 1 + n, py + i);
  }
}

void KQ_CheckBox::OnMouse(int event, unsigned keys, int mx, int my) {
  const bool inside = mx >= client.left && mx < client.right && my >= client.top && my < client.bottom;
  switch (event) {
    case KQ_MOUSE_LDOWN:
    case KQ_MOUSE_LDBLCLK:
      if (!inside) return;
      pressed = 1;
      Invalidate(true);
      AddState(KQSTATE_CAPTURE);
      return;
    case KQ_MOUSE_MOVE:
      // Only a drag that began in the box counts. Leaving the box lifts pressed and coming back
      // sets it again, so the user can still cancel.
      if (!(keys & MK_LBUTTON) || !(state & KQSTATE_CAPTURE)) return;
      if (inside) {
        pressed = 1;
        Invalidate(true);
      } else if (pressed) {
        pressed = 0;
        Invalidate(true);
      }
      return;
    case KQ_MOUSE_LUP:
      ClearState(KQSTATE_CAPTURE);
      if (!inside) return;
      // Both marked states go to off, while off and indeterminate go to on. The new state is
      // stored before OnClick, so the handler already reads it.
      if (pressed && (checked == KQ_CHECK_ON || checked == KQ_CHECK_ON_GREY)) {
        pressed = 0;
        checked = KQ_CHECK_OFF;
        Invalidate(true);
        OnClick(this);
      } else if (pressed) {
        pressed = 0;
        checked = KQ_CHECK_ON;
        Invalidate(true);
        // The others of the group lose their mark without a click of their own.
        UncheckGroup();
        OnClick(this);
      } else {
        pressed = 0;
        Invalidate(true);
      }
      return;
    default: KQ_Window::OnMouse(event, keys, mx, my); return;
  }
}
