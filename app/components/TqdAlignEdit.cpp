/*
 * Turns an alignment into an edit style bit that is applied only when the window is created, so a
 * real change re-creates the window and an equal value leaves it alone.
 */
#include "TqdAlignEdit.h"

#include "vcl/Registration.h"

DWORD AlignmentEditStyle(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify: return ES_RIGHT;
    case taCenter: return ES_CENTER;
    // Left alignment is the edit's zero style.
    default: return 0;
  }
}

TqdAlignEdit::TqdAlignEdit(TComponent* AOwner) : TqdCustomEdit(AOwner) {}

void TqdAlignEdit::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  RecreateWnd();
}

void TqdAlignEdit::CreateParams(TCreateParams& Params) {
  TqdCustomEdit::CreateParams(Params);
  Params.Style |= AlignmentEditStyle(alignment_);
}

void qdAlignEdit::Register() { RegisterComponents("QDComponents", {"TqdAlignEdit"}); }
