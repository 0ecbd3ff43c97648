/*
 * Draws a caption inside the label's rectangle and, while autoSize_ is on, fits the bounds to that
 * caption. DoDrawText does both jobs: with DT_CALCRECT it measures, without it paints, so
 * AdjustBounds and Paint share the same text, font and flags. Setters and text or font messages
 * lead back to AdjustBounds, Invalidate or both. The accelerator in the caption passes the focus
 * on to focusControl_.
 */
#include "vcl/CustomLabel.h"

#include "DCGuards.h"

using vcl::detail::ScreenDC;

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
  SetBounds(0, 0, 65, 17);
}

UINT TCustomLabel::DrawTextFlags() const {
  // Indexed by the alignment's enum value, so the entries must stay in the enum's order: left,
  // right, centre.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT flags = DT_EXPANDTABS | align[alignment_];
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  AnsiString text = Caption();
  // Measuring nothing, or a lone "&" that is taken as a prefix, would give no height, so a blank
  // is measured to keep one line's height.
  if ((Flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  if (!Enabled() && !(Flags & DT_CALCRECT)) {
    // Disabled: an engraved look, highlight below right, shadow on top.
    TRect r = Rect;
    // The highlight is drawn in a shifted copy because the shadow pass below still needs Rect
    // where it was.
    OffsetRect(&r, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    c->DrawText(text, r, Flags);
    c->Font()->SetColor(clBtnShadow);
  }
  c->DrawText(text, Rect, Flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
  }
  c->Brush()->SetStyle(bsClear);
  TRect rect = ClientRect();
  const UINT flags = DrawTextFlags();
  if (layout_ != tlTop) {
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    // The spare height moves the top edge down: 40 high with 16 of text leaves 24, so bottom
    // layout starts at 24 and centre at 12.
    const int offset = rect.Height() - calc.Height();
    rect.top += layout_ == tlBottom ? offset : offset / 2;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || InState(csLoading)) return;
  // With word wrap the current width is the limit for breaking lines and the height grows. Without
  // it the measurement widens the empty rectangle as far as the text needs.
  TRect r(0, 0, wordWrap_ ? Width() : 0, 0);
  TCanvas* canvas = Canvas();
  if (canvas->HandleAllocated()) {
    // Measured on the DC the canvas holds (it may be drawing on it).
    DoDrawText(r, DrawTextFlags() | DT_CALCRECT);
  } else {
    ScreenDC screen;
    canvas->SetHandle(screen.DC());
    // Declared after screen, so it is destroyed first: the canvas lets go of the DC before
    // ScreenDC releases it, also when measuring throws.
    struct Detach {
      TCanvas* c;
      ~Detach() { c->SetHandle(nullptr); }
    } detach{canvas};
    DoDrawText(r, DrawTextFlags() | DT_CALCRECT);
  }
  // Keeps the aligned edge in place. At left 10 and width 100, text 60 wide moves a
  // right-justified label to 50 and a centred one to 30.
  int left = Left();
  if (alignment_ == taRightJustify) left += Width() - r.Width();
  else if (alignment_ == taCenter) left += (Width() - r.Width()) / 2;
  SetBounds(left, Top(), r.Width(), r.Height());
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  // Alignment moves the text but leaves its measured size alone, so a repaint is enough.
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == layout_) return;
  layout_ = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == wordWrap_) return;
  wordWrap_ = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == showAccelChar_) return;
  showAccelChar_ = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  SetControlStyle(Value ? (ControlStyle() & ~csOpaque) : (ControlStyle() | csOpaque));
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while csLoading is set, so the size is settled here, after the
  // inherited step.
  AdjustBounds();
}

void TCustomLabel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<WORD>(Message.WParam), Caption()) &&
          focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        Message.Result = 1;
      }
      return;
  }
  TGraphicControl::WndProc(Message);
}
