/*
 * Lets the system edit handle each message first and then paints the shaded border over its
 * result, provided shadow_ owns the border and the message is one that repaints it.
 */
#include "TqdCustomEdit.h"

#include "qdGlobal.h"

TqdCustomEdit::TqdCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TqdCustomEdit::SetShadowOffset(int Value) {
  if (shadow_.SetShadowOffset(Value)) DrawShadowIfOwn();
}

void TqdCustomEdit::DrawShadow() { DrawNC(Handle(), TBorderShadow::Base(this), shadow_.ShadowOffset()); }

void TqdCustomEdit::DrawShadowIfOwn() {
  if (shadow_.Owns(this)) DrawShadow();
}

void TqdCustomEdit::WndProc(TMessage& Message) {
  TCustomEdit::WndProc(Message);
  if (TBorderShadow::Repaints(Message)) DrawShadowIfOwn();
}
