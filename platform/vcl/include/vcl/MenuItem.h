#pragma once
// One entry of a menu: a command, a check or radio item, a separator ("-")
// or a submenu holding further items. The real menu is built from the items
// by their TMenu; the system menu has no hidden state, so a hidden item is
// left out and the menu is built again whenever an item changes.
#include <windows.h>

#include <vector>

#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/ShortCut.h"

class TMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  bool Checked() const { return checked_; }
  // Checking a radio item clears the other radio items of its group under
  // the same parent.
  void SetChecked(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool Value);
  BYTE GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(BYTE Value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& Value) { hint_ = Value; }
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* operator[](int Index) const { return Items(Index); }
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  int IndexOf(TMenuItem* Item) const;
  // The direct child with this caption (ignoring '&' and case), or nullptr.
  TMenuItem* Find(const AnsiString& ACaption) const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  // Frees the child at Index.
  void Delete(int Index);
  // Frees every child.
  void Clear();

  // The menu this item belongs to (through its parents), or nullptr.
  TMenu* GetParentMenu() const;
  // The command number the real menu reports for this item.
  UINT Command() const { return command_; }
  static TMenuItem* FindByCommand(UINT Command);

  // Runs OnClick when the item is enabled.
  virtual void Click();

  TNotifyEvent OnClick;

 private:
  friend class TMenu;
  void Changed();
  void Unlink();

  AnsiString caption_;
  AnsiString hint_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool radioItem_ = false;
  BYTE groupIndex_ = 0;
  TShortCut shortCut_ = scNone;
  UINT command_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item only
  std::vector<TMenuItem*> items_;
};
