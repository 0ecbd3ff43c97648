#include "TqdCustomEdit.h"

#include <algorithm>

#include "qdGlobal.h"

TqdCustomEdit::TqdCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TqdCustomEdit::SetDefaultShadow(bool Value) {
  if (Value == defaultShadow_) return;
  defaultShadow_ = Value;
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TqdCustomEdit::SetShadowOffset(int Value) {
  Value = std::clamp(Value, 0, 360);
  if (Value == shadowOffset_) return;
  shadowOffset_ = Value;
  DrawShadowIfOwn();
}

void TqdCustomEdit::DrawShadow() {
  // Without a parent the border takes the shades of the control's own colour.
  const TColor base = Parent() ? Parent()->Brush()->Color() : Color();
  DrawNC(Handle(), base, shadowOffset_);
}

void TqdCustomEdit::DrawShadowIfOwn() {
  // A window is never created just to paint its border.
  if (!defaultShadow_ && HandleAllocated()) DrawShadow();
}

void TqdCustomEdit::WndProc(TMessage& Message) {
  TCustomEdit::WndProc(Message);
  if (Message.Msg == WM_NCPAINT || Message.Msg == CM_PARENTCOLORCHANGED) DrawShadowIfOwn();
}
