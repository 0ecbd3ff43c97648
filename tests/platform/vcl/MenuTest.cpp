/*
 * Checks that a tree of menu items stays in step with the native Windows menu, and that commands,
 * shortcuts and right clicks reach the right handler. A form with a main menu and an edit writes
 * each click and key to one log, so the order of entries shows who saw a key first. Keys are
 * posted and pumped through Application, while menu commands are sent straight to the form. The
 * popup tests use a plain host and a scripted responder in place of a menu the user would have to
 * close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vcl/Application.h"
#include "vcl/CustomEdit.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/Panel.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DialogFakes.h"

namespace {

// Reads the captions from the native menu by position, so entries that open a submenu are
// included. A caption longer than 63 characters would be cut to fit the buffer.
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

// The item belongs to the owner but is shown under the parent, which are different objects in the
// calls below. Several callers pass an empty name for items they find by position or pointer.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const char* name, const char* caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// Gives entries such as "edit key 88" for the X key; the tests compare these strings exactly.
std::string KeyEntry(const char* who, WORD key) {
  std::string entry = who;
  entry += " key ";
  entry += std::to_string(key);
  return entry;
}

// A form with File (Open, Calibration file, Exit Alt+X), Debug (F5),
// Options with a radio group of demodulators, and an edit.
class TMenuForm : public TForm {
 public:
  explicit TMenuForm(TComponent* owner) : TForm(owner) {
    menu = new TMainMenu(this);
    file = NewItem(this, menu->Items(), "File1", "&File");
    NewItem(this, file, "Open1", "&Open");
    calibration = NewItem(this, file, "Calibrationfile1", "&Calibration file");
    exitItem = NewItem(this, file, "Exit1", "E&xit");
    exitItem->SetShortCut(ShortCut('X', ssAlt));
    debug = NewItem(this, menu->Items(), "Debug1", "&Debug");
    debug->SetShortCut(ShortCut(VK_F5, 0));
    demods = NewItem(this, menu->Items(), "Demodulators1", "De&modulators");
    // The three items share group index 1, which is what makes them exclude each other.
    for (const char* name : {"K751 Demodulator", "Other", "Third"}) {
      TMenuItem* d = NewItem(this, demods, "", name);
      d->SetRadioItem(true);
      d->SetGroupIndex(1);
    }
    SetMenu(menu);
    edit = new TCustomEdit(this);
    edit->SetParent(this);
    // The cast in the handler holds because it is assigned to menu items alone.
    for (TMenuItem* i : {exitItem, debug, calibration})
      i->OnClick = [this](TObject* s) { Log.push_back(static_cast<TMenuItem*>(s)->Name()); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
      Log.push_back(KeyEntry("form", key));
      // Setting the key to 0 uses it up, so the edit's handler does not log it.
      if (key == 'Q') key = 0;
    };
    edit->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { Log.push_back(KeyEntry("edit", key)); };
  }
  TMainMenu* menu;
  TMenuItem *file, *calibration, *exitItem, *debug, *demods;
  TCustomEdit* edit;
  std::vector<std::string> Log;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The form has no owner, so TearDown has to free it.
    form = NewForm<TMenuForm>(nullptr);
    form->Show();
  }
  void TearDown() override { form->Free(); }
  // Posts the key to the edit and pumps the queue. A sent message would go straight to the edit's
  // window procedure and skip the message loop. The 1 in the last parameter is the repeat count,
  // and callers add bit 29 to say that Alt is down.
  void Key(UINT msg, WPARAM key, LPARAM extra = 0) {
    PostMessageA(form->edit->Handle(), msg, key, 1 | extra);
    Application->ProcessMessages();
  }
  TMenuForm* form = nullptr;
};

TEST_F(MenuTest, HiddenItemsAreLeftOutOfTheRealMenuAndComeBackInPlace) {
  HMENU bar = GetMenu(form->Handle());
  ASSERT_EQ(bar, form->menu->Handle());
  HMENU fileMenu = GetSubMenu(bar, 0);
  EXPECT_EQ(MenuTexts(fileMenu), (std::vector<std::string>{"&Open", "&Calibration file", "E&xit\tAlt+X"}));
  form->calibration->SetVisible(false);
  form->debug->SetVisible(false);
  // The submenu is fetched from the bar again, so the check does not depend on the old submenu
  // handle still being in use.
  EXPECT_EQ(MenuTexts(GetSubMenu(bar, 0)), (std::vector<std::string>{"&Open", "E&xit\tAlt+X"}));
  EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"&File", "De&modulators"}));
  form->calibration->SetVisible(true);
  form->debug->SetVisible(true);
  // Index 1 shows that the item came back between Open and Exit and was not appended at the end.
  EXPECT_EQ(MenuTexts(GetSubMenu(bar, 0))[1], "&Calibration file");
  EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"&File", "&Debug\tF5", "De&modulators"}));
  EXPECT_EQ(GetMenu(form->Handle()), bar) << "the window keeps its menu";

  // Runtime Add, as the plug-in menus are filled.
  TMenuItem* added = NewItem(form, form->demods, "", "Fourth");
  // With Debug visible again the demodulators are at position 2 of the bar; while it was hidden
  // they were at 1.
  EXPECT_EQ(MenuTexts(GetSubMenu(bar, 2)).back(), "Fourth");
  EXPECT_EQ(form->demods->Count(), 4);
  // The search ignores case: "fourth" finds "Fourth".
  EXPECT_EQ(form->demods->Find("fourth"), added);
  // Deleting the item must also remove it from the native menu, which goes from four entries back
  // to three.
  delete added;
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 2)), 3);
}

TEST_F(MenuTest, RadioItemsOfAGroupExcludeEachOther) {
  TMenuItem* a = form->demods->Items(0);
  TMenuItem* b = form->demods->Items(1);
  TMenuItem* other = NewItem(form, form->demods, "", "Other group");
  other->SetRadioItem(true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  // Checking b after a has to clear a, while the item in group 2 was checked earlier and must stay
  // so.
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked()) << "another group is left alone";
  HMENU sub = GetSubMenu(form->menu->Handle(), 2);
  MENUITEMINFOA mi{};
  // Windows uses cbSize to tell which layout of the structure it was given, so it is set before
  // the call. TRUE in the calls below means that the item is looked up by position.
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE;
  GetMenuItemInfoA(sub, 1, TRUE, &mi);
  EXPECT_TRUE(mi.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mi.fState & MFS_CHECKED);
  GetMenuItemInfoA(sub, 0, TRUE, &mi);
  EXPECT_FALSE(mi.fState & MFS_CHECKED);
}

TEST_F(MenuTest, AMenuCommandRunsItsItem) {
  // The command is sent once while the item is enabled and once after it is disabled. The single
  // log entry shows that the second one did nothing.
  SendMessageA(form->Handle(), WM_COMMAND, form->exitItem->Command(), 0);
  form->exitItem->SetEnabled(false);
  SendMessageA(form->Handle(), WM_COMMAND, form->exitItem->Command(), 0);
  EXPECT_EQ(form->Log, std::vector<std::string>{"Exit1"});
}

TEST_F(MenuTest, ShortcutsGoBeforeTheKeyPreviewAndPreviewGoesBeforeTheControl) {
  // With preview on, the form's key handler would log any key that a shortcut let through, so its
  // silence for Alt+X and F5 proves that the shortcuts came first.
  form->SetKeyPreview(true);
  Key(WM_SYSKEYDOWN, 'X', 1 << 29);  // Alt+X
  Key(WM_KEYDOWN, VK_F5);
  EXPECT_EQ(form->Log, (std::vector<std::string>{"Exit1", "Debug1"})) << "shortcuts used the keys up";
  form->Log.clear();
  Key(WM_KEYDOWN, 'A');
  Key(WM_KEYDOWN, 'Q');  // swallowed by the form's handler
  // 65 is A and 81 is Q. A is seen by the form and then by the edit, but Q stops at the form.
  EXPECT_EQ(form->Log, (std::vector<std::string>{"form key 65", "edit key 65", "form key 81"}));
}

TEST_F(MenuTest, ShortcutsOfDisabledItemsOrMenusDoNothing) {
  struct Case {
    bool itemEnabled, parentEnabled, itemVisible;
    bool clicks;
  } cases[] = {
      {true, true, true, true},
      {false, true, true, false},
      {true, false, true, false},
      {true, true, false, true},  // hiding leaves the shortcut working
  };
  for (const Case& c : cases) {
    // Every row sets all three flags and clears the log, so no row depends on the state left by
    // the one before.
    form->exitItem->SetEnabled(c.itemEnabled);
    form->file->SetEnabled(c.parentEnabled);
    form->exitItem->SetVisible(c.itemVisible);
    form->Log.clear();
    Key(WM_SYSKEYDOWN, 'X', 1 << 29);
    const bool clicked = std::count(form->Log.begin(), form->Log.end(), "Exit1") == 1;
    // The three flags are streamed into the failure message, so 101 points to the row with a
    // disabled parent.
    EXPECT_EQ(clicked, c.clicks) << c.itemEnabled << c.parentEnabled << c.itemVisible;
    // A key no shortcut takes goes on to the control.
    EXPECT_EQ(std::count(form->Log.begin(), form->Log.end(), "edit key 88"), c.clicks ? 0 : 1);
  }
}

TEST(ShortCut, Texts) {
  struct Case {
    TShortCut value;
    const char* text;
  } cases[] = {
      {ShortCut('X', ssAlt), "Alt+X"},
      {ShortCut(VK_F5, 0), "F5"},
      {ShortCut(VK_F12, ssCtrl | ssShift), "Shift+Ctrl+F12"},
      {ShortCut(VK_DELETE, 0), "Del"},
      {scNone, ""},
  };
  // Shift comes before Ctrl in the text, although the flags are combined the other way round.
  for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.value), c.text);
}

class PopupTest : public vcltest::HostTest {};

TEST_F(PopupTest, ARightClickShowsThePopupMenuUnlessOnContextPopupHandlesIt) {
  // The menu is a local, so it is destroyed before the fixture takes down the host and the panel
  // that refers to it.
  TPopupMenu menu(nullptr);
  auto* copy = new TMenuItem(&menu);
  copy->SetCaption("Copy");
  menu.Items()->Add(copy);
  int copies = 0;
  copy->OnClick = [&](TObject*) { ++copies; };
  auto* panel = Place<TPanel>(host, 10, 10, 100, 80);
  panel->SetPopupMenu(&menu);
  // Steers the handler below: true reports the request as handled, which suppresses the menu, and
  // false lets it open.
  bool handle = true;
  std::vector<TPoint> asked;
  panel->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
    asked.push_back(p);
    handled = handle;
  };
  vcltest::PopupMenuResponder popups;
  // A real right button release: the default procedure asks for the menu.
  SendMessageA(panel->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  EXPECT_EQ(popups.Count(), 0);
  handle = false;
  popups.Choose(copy);
  SendMessageA(panel->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  EXPECT_EQ(popups.Count(), 1);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(menu.PopupComponent(), panel);
  const TPoint screen = panel->ClientToScreen(TPoint(5, 6));
  EXPECT_EQ(popups.LastPoint().x, screen.x);
  // The handler was asked at both releases, including the one that opened no menu.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], TPoint(5, 6));

  // A windowless control with a menu of its own, under the pointer.
  auto* box = Place<vcltest::TBox>(panel, 40, 40, 20, 20);
  TPopupMenu boxMenu(nullptr);
  auto* boxItem = new TMenuItem(&boxMenu);
  boxMenu.Items()->Add(boxItem);
  box->SetPopupMenu(&boxMenu);
  popups.Choose(nullptr);  // closed without a choice
  // WM_CONTEXTMENU carries screen coordinates, so the point is converted first. (45, 45) lies
  // inside the box, which covers 40 to 60 of the panel both ways.
  const TPoint onBox = panel->ClientToScreen(TPoint(45, 45));
  SendMessageA(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()),
               MAKELPARAM(onBox.x, onBox.y));
  EXPECT_EQ(popups.Count(), 2);
  EXPECT_EQ(boxMenu.PopupComponent(), box);
  EXPECT_EQ(copies, 1);

  // A freed menu is forgotten by the control.
  {
    // The inner scope destroys the menu while the box still refers to it, and the box has to drop
    // its pointer.
    TPopupMenu gone(nullptr);
    box->SetPopupMenu(&gone);
  }
  EXPECT_EQ(box->PopupMenu(), nullptr);
}

}  // namespace
