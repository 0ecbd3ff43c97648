/*
 * Paints one line of formatted text over the base window's background, with an optional bracket
 * behind it. The setters repaint through StoreAndRepaint, while a bracket change arrives through
 * the style bits.
 */
#include "KQ_Label.h"

#include "StoreAndRepaint.h"

KQ_Label::KQ_Label(KQ_Window* p, int px, int py, int w, int h, const char* text, uint32_t textFormat)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS), format(textFormat) {
  SetText(text ? text : "");
  SetBackgroundColor(0x404040);
  font.SetHeight(-11);
  font.SetWeight(FW_NORMAL);
  SetFrameColor(0x404040);
  SetFrameStyle(0);
  SetBorderSize(0);
}

KQ_Label::~KQ_Label() = default;

void KQ_Label::SetColor(COLORREF value) { StoreAndRepaint(this, color, value); }

void KQ_Label::SetFormat(uint32_t value) { StoreAndRepaint(this, format, value); }

void KQ_Label::SetStyle(uint64_t newStyle) {
  // Compared before the base call, while style still holds the old bits.
  const bool bracketChanged = ((newStyle ^ style) & KQWS_BRACKET) != 0;
  KQ_Window::SetStyle(newStyle);
  if (bracketChanged) Invalidate(true);
}

void KQ_Label::Paint() {
  KQ_Window::Paint();
  const COLORREF dimmed = ColorInterpolate(backgroundColor, color, 2, 1);
  SetBkColor(backgroundColor);
  KQ_Window::SetTextColor(IsEnabledInTree() ? color : dimmed);
  if (style & KQWS_BRACKET) {
    const RECT& c = client;
    // The legs rise at 45 degrees to mid-height: a client 100 wide and 20 high gives points
    // (0,20), (10,10), (89,10) and (99,20).
    const int h = (c.bottom - c.top) / 2;
    pen.SetWidth(1);
    pen.SetStyle(PS_SOLID);
    pen.SetColor(dimmed);
    MoveTo(c.left, c.bottom);
    LineTo(c.left + h, c.bottom - h);
    LineTo(c.right - 1 - h, c.bottom - h);
    LineTo(c.right - 1, c.bottom);
  }
  // Opaque, so the text covers the bracket behind it.
  SetBkModeOnDC(OPAQUE);
  DrawTextInRect(&client, name.text, static_cast<int>(format));
}
