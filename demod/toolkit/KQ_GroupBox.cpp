/*
 * Draws a caption on a filled background inside either the base window's frame or two offset
 * rounded outlines. PaintFrame shrinks client past the rounded outlines, and Paint fills and
 * writes only within client.
 */
#include "KQ_GroupBox.h"

#include "StoreAndRepaint.h"

KQ_GroupBox::KQ_GroupBox(KQ_Window* p, int px, int py, int w, int h, const char* caption)
    : KQ_Window(p, px, py, w, h, false, 0) {
  SetText(caption ? caption : "");
  SetBackgroundColor(0x404040);
  SetFrameColor(0x606060);
  SetFrameStyle(2);
  SetBorderSize(1);
}

KQ_GroupBox::~KQ_GroupBox() = default;

void KQ_GroupBox::SetRadius(int32_t value) { StoreAndRepaint(this, radius, value); }

void KQ_GroupBox::SetFrameKind(int32_t value) { StoreAndRepaint(this, groupFrameKind, value); }

void KQ_GroupBox::PaintFrame() {
  const int b = borderSize, r = radius;
  if (groupFrameKind == 0) {
    KQ_Window::PaintFrame();
    return;
  }
  if (groupFrameKind != 1) return;
  // Fill before client shrinks, or the strip outside the reduced area would stay unpainted.
  FillRect(&client, backgroundColor);
  brush.SetStyle(BS_HOLLOW);
  pen.SetStyle(PS_SOLID);
  pen.SetWidth(b);
  pen.SetColor(ColorPonderate(frameColor, 1, 3));
  DrawRoundRect(b / 2, b / 2, width - b - b / 2, height - b - b / 2, r, r);
  pen.SetColor(frameColor);
  // The second outline sits b pixels right and down: with width 100 and b 1, the first spans 0 to
  // 99 and this one 1 to 100.
  DrawRoundRect(b / 2 + b, b / 2 + b, width - b / 2, height - b / 2, r, r);
  // Keeps content clear of the curved corners: radius 10 and border 1 give 5 pixels.
  const int inset = static_cast<int>(0.4 * r + b);
  InflateRect(&client, -inset, -inset);
}

void KQ_GroupBox::Paint() {
  FillRect(&client, backgroundColor);
  SetBkColor(backgroundColor);
  SetBkModeOnDC(OPAQUE);
  KQ_Window::SetTextColor(IsEnabledInTree() ? captionColor : ColorInterpolate(backgroundColor, captionColor, 2, 1));
  DrawTextInRect(&client, name.text, 1);
}
