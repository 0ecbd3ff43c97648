#pragma once
// Menus: the form's menu bar (TMainMenu) and the context menu (TPopupMenu),
// each a tree of TMenuItem under Items().
#include <windows.h>

#include <functional>

#include "vcl/MenuItem.h"

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  TMenuItem* Items() const { return items_; }
  // The real menu, built on first use.
  HMENU Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }

  // Runs the item whose shortcut the key-down message is: true when an
  // enabled item (with enabled parents) took it.
  bool IsShortCut(const MSG& Msg);
  // The item anywhere in the tree whose shortcut is Value, or nullptr.
  TMenuItem* FindShortCut(TShortCut Value) const;
  // Runs the item of a WM_COMMAND number: true when it is one of ours.
  bool DispatchCommand(UINT Command);

 protected:
  virtual HMENU CreateMenuHandle() = 0;
  // Called after the real menu was built again.
  virtual void MenuChanged() {}

 private:
  friend class TMenuItem;
  void Rebuild();

  TMenuItem* items_;
  HMENU handle_ = nullptr;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  // The window whose menu bar shows this menu (set by the form).
  void SetWindow(HWND Wnd) { window_ = Wnd; }

 protected:
  HMENU CreateMenuHandle() override { return CreateMenu(); }
  void MenuChanged() override;

 private:
  HWND window_ = nullptr;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool Value) { autoPopup_ = Value; }
  // The control whose right click opened the menu.
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* Value) { popupComponent_ = Value; }

  // Shows the menu at the screen point and runs the chosen item. Runs
  // OnPopup first.
  void Popup(int X, int Y);

  TNotifyEvent OnPopup;

 protected:
  HMENU CreateMenuHandle() override { return CreatePopupMenu(); }

 private:
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
};
