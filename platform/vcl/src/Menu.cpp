/*
 * Turns a tree of TMenuItem objects into a Win32 menu and brings the user's choice back to the
 * item's Click. The native menu is built on the first call of Handle; from then on Rebuild empties
 * and refills it when items report a change. Choices arrive as command numbers that are unique
 * across all menus, so a menu checks that the item found is its own before it clicks it. Shortcuts
 * are found by walking the item tree instead.
 */
#include "vcl/Menu.h"

#include "vcl/Seams.h"

namespace {

void Append(HMENU Target, TMenuItem* Item);

// A hidden item is left out together with its whole submenu. Fill and Append call each other, one
// round for each level of the tree.
void Fill(HMENU Target, TMenuItem* Parent) {
  for (int i = 0; i < Parent->Count(); ++i)
    if (Parent->Items(i)->Visible()) Append(Target, Parent->Items(i));
}

void Append(HMENU Target, TMenuItem* Item) {
  AnsiString text = Item->Caption();
  const AnsiString keys = ShortCutToText(Item->ShortCut());
  // Windows draws the text after a tab in a column of its own, where users expect the shortcut.
  if (!keys.empty()) text += "\t" + keys;
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
  mi.fType = Item->IsLine() ? MFT_SEPARATOR : MFT_STRING;
  if (Item->RadioItem()) mi.fType |= MFT_RADIOCHECK;
  mi.fState = (Item->Enabled() ? MFS_ENABLED : MFS_GRAYED) | (Item->Checked() ? MFS_CHECKED : MFS_UNCHECKED);
  mi.wID = Item->Command();
  mi.dwTypeData = text.data();
  if (Item->Count() > 0) {
    // The submenu belongs to the menu it is inserted into and is destroyed with it, so its handle
    // is not kept.
    mi.hSubMenu = CreatePopupMenu();
    Fill(mi.hSubMenu, Item);
  }
  InsertMenuItemA(Target, GetMenuItemCount(Target), TRUE, &mi);
}

// Searches depth first: an item is tested before its children, and the children before its next
// sibling. Hidden items are found too.
TMenuItem* FindShortCutIn(TMenuItem* Parent, TShortCut Value) {
  for (int i = 0; i < Parent->Count(); ++i) {
    TMenuItem* item = Parent->Items(i);
    if (item->ShortCut() == Value) return item;
    if (TMenuItem* found = FindShortCutIn(item, Value)) return found;
  }
  return nullptr;
}

}  // namespace

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  Destroying();
  // With the link cut, items that leave the tree during the delete find no menu to rebuild.
  items_->menu_ = nullptr;
  delete items_;
  if (handle_) DestroyMenu(handle_);
}

HMENU TMenu::Handle() {
  if (!handle_) {
    handle_ = CreateMenuHandle();
    Fill(handle_, items_);
  }
  return handle_;
}

void TMenu::Rebuild() {
  if (!handle_ || InState(csDestroying)) return;
  // In place, so the window keeps its menu handle; DeleteMenu frees the
  // submenus with their items.
  while (GetMenuItemCount(handle_) > 0) DeleteMenu(handle_, 0, MF_BYPOSITION);
  Fill(handle_, items_);
  MenuChanged();
}

TMenuItem* TMenu::FindShortCut(TShortCut Value) const {
  // An item without a shortcut holds scNone, so a search for scNone would return the first of
  // those.
  return Value == scNone ? nullptr : FindShortCutIn(items_, Value);
}

bool TMenu::IsShortCut(const MSG& Msg) {
  TMenuItem* item = FindShortCut(ShortCutFromMessage(Msg));
  if (!item) return false;
  // A disabled parent menu disables its shortcuts too; hiding does not.
  for (TMenuItem* i = item; i && i != items_; i = i->Parent())
    if (!i->Enabled()) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchCommand(UINT Command) {
  TMenuItem* item = TMenuItem::FindByCommand(Command);
  if (!item || item->GetParentMenu() != this) return false;
  item->Click();
  return true;
}

void TMainMenu::MenuChanged() {
  if (window_ && IsWindow(window_)) DrawMenuBar(window_);
}

void TPopupMenu::Popup(int X, int Y) {
  // Runs before Handle is called, so items changed by the handler show up in the menu that opens.
  OnPopup(this);
  TMenuItem* chosen = nullptr;
  if (auto hook = vcl::CurrentPopupMenuHook()) {
    chosen = hook(*this, X, Y);
  } else {
    // The menu needs a window of this thread to report to; the foreground
    // switch lets a click elsewhere close it.
    HWND owner = GetActiveWindow();
    if (!owner) owner = GetForegroundWindow();
    SetForegroundWindow(owner);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(Handle(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, X, Y, 0, owner, nullptr));
    // An empty message makes the owner's thread switch tasks after tracking; without it the next
    // popup may close as soon as it opens.
    PostMessageA(owner, WM_NULL, 0, 0);
    // Zero means that nothing was chosen; item commands start at 101, so the two cannot be
    // confused.
    chosen = command ? TMenuItem::FindByCommand(command) : nullptr;
  }
  if (chosen && chosen->GetParentMenu() == this) chosen->Click();
}
