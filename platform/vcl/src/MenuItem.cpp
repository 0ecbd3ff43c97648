/*
 * Holds the tree behind a menu: each item has its children, its parent and a command number that
 * stays the same for its whole life. A changed property or child list goes through Changed, which
 * climbs to the root item and has the menu there, if any, rebuild its native copy. Parents delete
 * their children, and an item that is deleted directly takes itself out of its parent and out of
 * the command table. Trees not attached to a menu work the same way, only without the rebuild.
 */
#include "vcl/MenuItem.h"

#include <algorithm>
#include <map>

#include "vcl/Menu.h"
#include "vcl/StringList.h"
#include "vcl/SysUtils.h"

namespace {

// Command numbers are unique in the process, so a WM_COMMAND from any menu
// finds its item. They stay below 0xF000, where the system commands begin.
// The table is never freed: items owned by the application object are freed
// while static objects are being destroyed.
std::map<UINT, TMenuItem*>& Commands() {
  static auto* commands = new std::map<UINT, TMenuItem*>;
  return *commands;
}

// Hands out the next free number from 101 to 0xEFFF and enters the item under it. After 0xEFFF the
// count starts again at 101 and skips numbers still held by living items.
UINT NextCommand(TMenuItem* Item) {
  static UINT next = 100;
  for (;;) {
    if (++next >= 0xF000) next = 101;
    if (!Commands().count(next)) break;
  }
  Commands()[next] = Item;
  return next;
}

// Gives the caption as the user sees it: "&File" becomes "File" and "A && B" becomes "A & B". An
// ampersand at the very end has nothing to mark and is kept.
AnsiString StripAmpersands(const AnsiString& s) {
  AnsiString out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(NextCommand(this)) {}

// Destroying comes first so that Remove, called by each child that Clear deletes, skips the
// rebuild. The last step does rebuild the parent's menu, unless the parent is being destroyed too.
TMenuItem::~TMenuItem() {
  Destroying();
  Clear();
  Commands().erase(command_);
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::FindByCommand(UINT Command) {
  auto it = Commands().find(Command);
  return it == Commands().end() ? nullptr : it->second;
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("Menu index out of bounds");
  return items_[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

// Looks at direct children only and ignores case and ampersands, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
  const AnsiString wanted = StripAmpersands(ACaption);
  for (TMenuItem* i : items_)
    if (SameText(StripAmpersands(i->caption_), wanted)) return i;
  return nullptr;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// An index out of range is moved to the nearest end: -3 becomes 0, and 9 among 4 items becomes 4.
// A null item is ignored.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->parent_) throw EInvalidOperation("Menu item already has a parent");
  // The walk starts at this item and goes up, so it catches an item put into itself as well as
  // into one of its descendants; such a loop would keep GetParentMenu from ever reaching a root.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == Item) throw EInvalidOperation("A menu item cannot hold itself");
  Index = std::clamp(Index, 0, Count());
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->parent_ = nullptr;
  if (!InState(csDestroying)) Changed();
}

// The destructor takes the item out of items_, so there is no erase here.
void TMenuItem::Delete(int Index) { delete Items(Index); }

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();  // each takes itself out
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::Changed() {
  if (TMenu* menu = GetParentMenu()) menu->Rebuild();
}

void TMenuItem::SetCaption(const AnsiString& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  if (Value && radioItem_ && parent_)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  Changed();
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == radioItem_) return;
  radioItem_ = Value;
  Changed();
}

void TMenuItem::SetGroupIndex(BYTE Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (Value == shortCut_) return;
  shortCut_ = Value;
  Changed();
}

// Looks only at the item's own flag; TMenu::IsShortCut checks the parents before it calls this.
void TMenuItem::Click() {
  if (enabled_) OnClick(this);
}
