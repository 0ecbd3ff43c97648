/*
 * Paints a panel with a bevel in shades of its own or its parent's colour and keeps aligned
 * children inside it. AdjustBevel is the shared measure: painting, child alignment and ContentRect
 * take the width from it, so they agree even on a panel too small for the full bevel. The property
 * setters store through StoreChanged and ask for a repaint only when the stored value really
 * changed.
 */
#include "TqdCustomPanel.h"

#include <algorithm>

#include "BevelLines.h"
#include "StoreChanged.h"
#include "qdGlobal.h"
#include "vcl/Registration.h"

TqdCustomPanel::TqdCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csReplicatable);
  SetBounds(0, 0, 185, 41);
}

void TqdCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A resize repaints through WM_WINDOWPOSCHANGED instead: the class styles
  // would erase the whole panel on every step of a drag.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TqdCustomPanel::SetBevelStyle(TBevelStyle Value) {
  if (StoreChanged(bevelStyle_, Value)) Invalidate();
}

void TqdCustomPanel::SetBevelWidth(int Value) {
  if (!StoreChanged(bevelWidth_, std::max(Value, 0))) return;
  // The children's area depends on the bevel width, so they are aligned again as well as
  // repainted.
  Realign();
  Invalidate();
}

void TqdCustomPanel::SetShadowOffset(int Value) {
  if (StoreChanged(shadowOffset_, std::clamp(Value, 0, 360))) Invalidate();
}

void TqdCustomPanel::SetParentShadow(bool Value) {
  if (StoreChanged(parentShadow_, Value)) Invalidate();
}

void TqdCustomPanel::SetPenWidth(int Value) {
  // Only PaintRound uses the pen; the gradient styles store the new width without a repaint.
  if (StoreChanged(penWidth_, std::max(Value, 0)) && bevelStyle_ == bsRound) Invalidate();
}

int TqdCustomPanel::AdjustBevel() {
  const TRect c = ClientRect();
  // A bevel width of 5 stays 5 on a client 41 high but becomes 4 on one 8 high, so opposite bevels
  // meet without crossing.
  return std::max(0, std::min<int>(bevelWidth_, std::min(c.Width(), c.Height()) / 2));
}

void TqdCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  const int n = AdjustBevel();
  InflateRect(&Rect, -n, -n);
}

TRect TqdCustomPanel::ContentRect(int Indent) {
  TRect r = ClientRect();
  const int n = AdjustBevel();
  // A large Indent can turn the rectangle inside out, so a caller has to test it for emptiness
  // before drawing.
  InflateRect(&r, -(n + Indent), -n);
  return r;
}

TColor TqdCustomPanel::ShadeBase() {
  if (parentShadow_ && Parent()) return Parent()->Brush()->Color();
  return Color();
}

void TqdCustomPanel::Paint() {
  const TRect r = ClientRect();
  const int n = AdjustBevel();
  const TColor base = ShadeBase();
  if (bevelStyle_ == bsRound) PaintRound(r, n, base);
  else PaintGradient(r, n, base);
}

void TqdCustomPanel::PaintRound(const TRect& R, int n, TColor base) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  // The whole area gets the parent's colour first, so what lies outside the rounded corners blends
  // with the surroundings.
  c->Brush()->SetColor(Parent() ? Parent()->Brush()->Color() : Color());
  c->FillRect(R);
  // The line stays thinner than the bevel: with a bevel of 5, a pen width of 10 is cut to 4.
  const int p = n == 0 ? 0 : std::min(penWidth_, n - 1);
  const int corner = 2 * n - 1;
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(p);
  // An etched frame: a light line, then a dark one above and left of it.
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(GetColorShadow(base, shadowOffset_, 1, 1));
  // GDI centres a wide pen on the outline, hence the inset by half the pen width. This first
  // rectangle also fills the panel's face.
  c->RoundRect(R.left + p / 2 + 1, R.top + p / 2 + 1, R.right - p / 2, R.bottom - p / 2, corner, corner);
  // Without the clear brush the second rectangle would paint over the light line just drawn.
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(GetColorShadow(base, shadowOffset_, -1, 1));
  c->RoundRect(R.left + p / 2, R.top + p / 2, R.right - p / 2 - 1, R.bottom - p / 2 - 1, corner, corner);
  c->Pen()->SetWidth(1);
}

void TqdCustomPanel::PaintGradient(const TRect& R, int n, TColor base) {
  TCanvas* c = Canvas();
  TRect inner = R;
  InflateRect(&inner, -n, -n);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(inner);
  // Sunken: the innermost line strongest; raised: the outermost.
  DrawGradientBevel(c, R, n, base, shadowOffset_, bevelStyle_ == bsGradientInner);
}

void TqdCustomPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_PARENTCOLORCHANGED:
      TCustomControl::WndProc(Message);
      // bsRound fills its corners with the parent's colour.
      if (parentShadow_ || bevelStyle_ == bsRound) Invalidate();
      return;
    // Replaces the redraw of the class styles removed in CreateParams; the message still goes on
    // to the base class.
    case WM_WINDOWPOSCHANGED: Invalidate(); break;
  }
  TCustomControl::WndProc(Message);
}

void qdCustomPanel::Register() { RegisterComponents("QDComponents", {"TqdCustomPanel"}); }
