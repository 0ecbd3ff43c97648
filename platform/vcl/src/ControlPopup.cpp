// The context menu of every control: OnContextPopup first, then PopupMenu.
#include "vcl/Control.h"
#include "vcl/Menu.h"
#include "vcl/WinControl.h"

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) { OnContextPopup(this, MousePos, Handled); }

bool TControl::ContextMenu(TMessage& Message) {
  // lParam holds the screen point, or -1 for the keyboard's menu key.
  const bool byKey = Message.LParam == -1;
  TPoint screen(Message.XPos(), Message.YPos());
  if (byKey) screen = ClientToScreen(TPoint(0, 0));
  const TPoint client = byKey ? TPoint(-1, -1) : ScreenToClient(screen);
  // A windowless child under the pointer gets its own say first.
  if (auto* self = dynamic_cast<TWinControl*>(this); self && !byKey) {
    if (TControl* child = self->ControlAtPos(client, false)) {
      const LRESULT r = child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      if (r) {
        Message.Result = r;
        return true;
      }
    }
  }
  bool handled = false;
  DoContextPopup(client, handled);
  if (!handled && popupMenu_ && popupMenu_->AutoPopup()) {
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(screen.x, screen.y);
    handled = true;
  }
  if (handled) Message.Result = 1;
  return handled;
}
