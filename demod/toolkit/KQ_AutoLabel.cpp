/*
 * Measures the label's text during Paint and resizes the window before drawing, so a changed text
 * takes effect at the next paint.
 */
#include "KQ_AutoLabel.h"

KQ_AutoLabel::KQ_AutoLabel(KQ_Window* p, int px, int py, int w, int h, const char* text)
    : KQ_Window(p, px, py, w, h, true, 0) {
  SetText(text ? text : "");
  SetBackgroundColor(0x606060);
  SetFrameColor(0x606060);
  SetFrameStyle(4);
  SetBorderSize(2);
  RemoveStyle(KQWS_QUITONDESTROY);
}

KQ_AutoLabel::~KQ_AutoLabel() = default;

void KQ_AutoLabel::Paint() {
  const int textWidth = TextWidth(name.text), textHeight = TextHeight(name.text);
  const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
  // The frame's share stays; the text decides the rest.
  if (clientWidth != textWidth) SetWidth(textWidth + (width - clientWidth));
  if (clientHeight != textHeight) {
    const int newHeight = textHeight + (height - clientHeight);
    // Moving y by the height difference holds the bottom edge: at y 100 and height 20, a new
    // height of 26 gives y 94.
    MoveResize(x, y + height - newHeight, width, newHeight);
  }
  KQ_Window::Paint();
  SetBkModeOnDC(TRANSPARENT);
  KQ_Window::SetTextColor(labelTextColor);
  DrawTextInRect(&client, name.text, 4);
}
