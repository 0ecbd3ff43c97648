/*
 * Draws a panel as nested layers from the outside in: outer bevel, plain border, inner bevel, then
 * the caption in the space left. FrameWidth adds up the same layers, and AdjustClientRect uses the
 * sum to keep child controls off the frame. A setter that alters the frame goes through
 * FrameChanged, because the children must be aligned again as well as the panel repainted.
 */
#include "vcl/Panel.h"

namespace {

// Draws one bevel of Width pixels inside R and shrinks R by it.
void DrawBevel(HDC DC, TRect& R, TBevelCut Cut, int Width) {
  if (Cut == bvNone) return;
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  // The light falls from the upper left: a raised bevel is light there and dark at the lower
  // right, and any other cut is drawn the opposite way.
  const COLORREF topLeft = Cut == bvRaised ? light : dark, bottomRight = Cut == bvRaised ? dark : light;
  for (int i = 0; i < Width; ++i) {
    HBRUSH tl = CreateSolidBrush(topLeft), br = CreateSolidBrush(bottomRight);
    // The top and left strips stop one pixel short, which leaves the upper right and lower left
    // corners to the bottom and right strips.
    RECT top{R.left, R.top, R.right - 1, R.top + 1}, left{R.left, R.top, R.left + 1, R.bottom - 1};
    RECT bottom{R.left, R.bottom - 1, R.right, R.bottom}, right{R.right - 1, R.top, R.right, R.bottom};
    FillRect(DC, &top, tl);
    FillRect(DC, &left, tl);
    FillRect(DC, &bottom, br);
    FillRect(DC, &right, br);
    DeleteObject(tl);
    DeleteObject(br);
    // The next round, and the caller's next layer, start one pixel further in; a bevel of width 2
    // takes 4 pixels off both the width and the height.
    R = TRect(R.left + 1, R.top + 1, R.right - 1, R.bottom - 1);
  }
}

}  // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque holds because Paint fills the whole client area before it draws anything else.
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks);
  SetBounds(0, 0, 185, 41);
  SetParentColor(false);
  SetColor(clBtnFace);
}

// A bevel counts only when it is drawn: two bevels of width 1 and a border of 3 give 1 + 1 + 3 = 5
// pixels on each side.
int TCustomPanel::FrameWidth() const {
  return (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0) + borderWidth_;
}

void TCustomPanel::FrameChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (Value == bevelOuter_) return;
  bevelOuter_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (Value == bevelInner_) return;
  bevelInner_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBevelWidth(int Value) {
  // A width below 1 is ignored; a bevel is switched off with bvNone instead. The border width, in
  // contrast, may be 0.
  if (Value < 1 || Value == bevelWidth_) return;
  bevelWidth_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBorderWidth(int Value) {
  if (Value < 0 || Value == borderWidth_) return;
  borderWidth_ = Value;
  FrameChanged();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  // The caption moves but the frame keeps its size, so the children need no new alignment.
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  const int f = FrameWidth();
  Rect = TRect(Rect.left + f, Rect.top + f, Rect.right - f, Rect.bottom - f);
}

void TCustomPanel::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  HDC dc = Canvas()->Handle();
  DrawBevel(dc, r, bevelOuter_, bevelWidth_);
  r = TRect(r.left + borderWidth_, r.top + borderWidth_, r.right - borderWidth_, r.bottom - borderWidth_);
  DrawBevel(dc, r, bevelInner_, bevelWidth_);
  const AnsiString text = Caption();
  if (text.empty()) return;
  // Indexed by alignment_, so the entries must stay in the order of TAlignment.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  Canvas()->Font()->Assign(Font());
  // DT_NOPREFIX draws an ampersand in the caption as it is, not as an underline.
  Canvas()->DrawText(text, r, align[alignment_] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TCustomPanel::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  if (Message.Msg == CM_TEXTCHANGED) Invalidate();
}
