/*
 * Draws a caption over the base panel's own painting and hands Enabled down to the child controls;
 * the caption setters store a value and invalidate only if it changed, and Paint reads the fields
 * back.
 */
#include "TqdPanel.h"

#include <algorithm>

#include "StoreChanged.h"
#include "TextPlacement.h"
#include "vcl/Registration.h"

TqdPanel::TqdPanel(TComponent* AOwner) : TqdCustomPanel(AOwner) {
  SetControlStyle(ControlStyle() | csSetCaption);
  SetDoubleBuffered(true);
}

void TqdPanel::SetAbbreviate(bool Value) {
  if (StoreChanged(abbreviate_, Value)) Invalidate();
}

void TqdPanel::SetAlignment(TAlignment Value) {
  if (StoreChanged(alignment_, Value)) Invalidate();
}

void TqdPanel::SetIndent(int Value) {
  if (StoreChanged(indent_, std::max(Value, 0))) Invalidate();
}

void TqdPanel::SetLayout(TTextLayout Value) {
  if (StoreChanged(layout_, Value)) Invalidate();
}

void TqdPanel::SetEnabled(bool Value) {
  TqdCustomPanel::SetEnabled(Value);
  if (!Enable4All) return;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (child->Tag() >= 0) child->SetEnabled(Value);
  }
}

void TqdPanel::Paint() {
  TqdCustomPanel::Paint();
  TRect r = ContentRect(indent_);
  // A large indent or a small panel can leave no room, and then no caption is drawn.
  if (r.IsEmpty()) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  c->DrawText(Caption(), r, CaptionTextFlags(alignment_, layout_, abbreviate_));
}

void TqdPanel::WndProc(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED) {
    // Only Paint shows the caption, so a new text needs a repaint; the base does not get this
    // message.
    Invalidate();
    return;
  }
  TqdCustomPanel::WndProc(Message);
}

void qdPanel::Register() { RegisterComponents("QDComponents", {"TqdPanel"}); }
