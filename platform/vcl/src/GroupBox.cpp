/*
 * Draws a captioned, etched frame and keeps child controls inside it. CaptionHeight feeds both the
 * client area and the painting, so a font change needs a realign as well as a repaint.
 */
#include "vcl/GroupBox.h"

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
  SetBounds(0, 0, 185, 105);
}

int TGroupBox::CaptionHeight() {
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextHeight("0");
}

void TGroupBox::AdjustClientRect(TRect& Rect) {
  Rect.top += CaptionHeight();
  Rect.left += 2;
  Rect.right -= 2;
  Rect.bottom -= 2;
}

void TGroupBox::Paint() {
  const TRect client = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(client);
  const int h = CaptionHeight();
  // Starting at half the caption height runs the top edge through the middle of the text.
  RECT frame{0, h / 2, client.right, client.bottom};
  DrawEdge(Canvas()->Handle(), &frame, EDGE_ETCHED, BF_RECT);
  const AnsiString text = Caption();
  if (text.empty()) return;
  TRect r(8, 0, client.right - 8, h);
  // DT_CALCRECT only measures, fitting r to the text; the fill then clears the edge behind it
  // before the text is drawn.
  Canvas()->DrawText(text, r, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
  Canvas()->FillRect(TRect(r.left - 2, r.top, r.right + 2, r.bottom));
  Canvas()->DrawText(text, r, DT_LEFT | DT_SINGLELINE);
}

void TGroupBox::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
    Invalidate();
    if (Message.Msg == CM_FONTCHANGED) Realign();
  }
}
