/*
 * Draws a disabled label's text itself, in up to two passes with its own colours, and leaves the
 * rest to the plain label. The setters repaint only on a real change.
 */
#include "TmyLabel.h"

#include "StoreChanged.h"
#include "vcl/Registration.h"

TmyLabel::TmyLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

void TmyLabel::SetShowBurried(bool Value) {
  if (StoreChanged(showBurried_, Value)) Invalidate();
}

void TmyLabel::SetDisabledLook(TColor& Field, TColor Value) {
  // An enabled label shows neither colour, so the new value waits until it is disabled.
  if (StoreChanged(Field, Value) && !Enabled()) Invalidate();
}

void TmyLabel::SetDisableColor(TColor Value) { SetDisabledLook(disableColor_, Value); }
void TmyLabel::SetBurriedColor(TColor Value) { SetDisabledLook(burriedColor_, Value); }

void TmyLabel::DoDrawText(TRect& Rect, UINT Flags) {
  // Measuring and the enabled look are the plain label's.
  if (Enabled() || (Flags & DT_CALCRECT)) {
    TCustomLabel::DoDrawText(Rect, Flags);
    return;
  }
  const AnsiString text = Caption();
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  if (showBurried_) {
    // Drawn first, so that the text at the unshifted Rect lies on top.
    TRect engraved = Rect;
    OffsetRect(&engraved, 1, 1);
    c->Font()->SetColor(burriedColor_);
    c->DrawText(text, engraved, Flags);
  }
  c->Font()->SetColor(disableColor_);
  c->DrawText(text, Rect, Flags);
}

void myLabel::Register() { RegisterComponents("QDcomponents", {"TmyLabel"}); }
