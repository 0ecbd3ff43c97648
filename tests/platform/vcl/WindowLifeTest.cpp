/*
 * Checks that controls and their Win32 windows stay in step while windows are re-created, closed,
 * given a parent or destroyed. The tests build controls on a host from the shared fixture, trigger
 * a change through the control or a message, then ask Windows itself about handles, styles, focus
 * and order. Handles are read before the change, since comparing them afterwards tells a kept
 * window from a new one. The last test uses a form that reports to a record outside itself, which
 * can still be read once the form is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vcl/CustomEdit.h"
#include "vcl/CustomListBox.h"
#include "vcltest/ControlTestHelpers.h"

namespace {

using vcltest::THost;
using WindowLifeTest = vcltest::HostTest;

// The names of the host's child windows, top of the z-order first.
std::string ZOrder(THost* host) {
  std::string order;
  // Walks the real windows rather than the host's own list of controls, so the result shows what
  // Windows has. A child window that belongs to no control is skipped.
  for (HWND w = GetWindow(host->Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (TWinControl* c = TWinControl::FindControl(w)) order += c->Name();
  return order;
}

TEST_F(WindowLifeTest, RecreateKeepsThePlaceAmongSiblingsAndBringToFrontKeepsTheWindow) {
  THost* panels[3];
  for (int i = 0; i < 3; ++i) {
    // The panels start at x = 0, 10 and 20 and are 40 wide, so the point (25, 5) lies in all
    // three. ControlAtPos must then choose by z-order: A at first, C once it is in front.
    panels[i] = Place<THost>(host, 10 * i, 0, 40, 40);
    panels[i]->SetName(std::string(1, static_cast<char>('A' + i)));
  }
  host->HandleNeeded();
  ASSERT_EQ(ZOrder(host), "ABC");
  EXPECT_EQ(host->ControlAtPos(TPoint(25, 5), false, true), panels[0]);
  // B is the middle one, so a new window simply put at the top or the bottom would show up as a
  // changed order.
  panels[1]->RecreateWnd();
  EXPECT_EQ(ZOrder(host), "ABC");
  HWND c = panels[2]->Handle();
  panels[2]->BringToFront();
  EXPECT_EQ(panels[2]->Handle(), c);
  EXPECT_EQ(ZOrder(host), "CAB");
  EXPECT_EQ(host->ControlAtPos(TPoint(25, 5), false, true), panels[2]);
  // The parent's own re-creation rebuilds the same order.
  host->RecreateWnd();
  EXPECT_EQ(ZOrder(host), "CAB");
}

TEST_F(WindowLifeTest, AWmCloseLeavesAControlAndItsChildrenInPlace) {
  // A multi-line edit in a dialog's ways sends its parent a WM_CLOSE on Esc.
  THost* panel = Place<THost>(host, 10, 10, 100, 60);
  auto* edit = Place<TCustomEdit>(panel, 5, 5, 80, 21);
  const HWND panelWindow = panel->Handle(), editWindow = edit->Handle(), hostWindow = host->Handle();
  // SendMessageA returns only after the message has been handled, so the checks can follow at
  // once. The default window procedure answers WM_CLOSE by destroying the window, so the controls
  // have to keep the message from it.
  for (HWND target : {panelWindow, hostWindow}) SendMessageA(target, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hostWindow)) << "a top-level control that is no form";
  EXPECT_TRUE(IsWindow(panelWindow));
  EXPECT_TRUE(IsWindow(editWindow));
  // The same handle shows that the control still holds its first window and has not quietly made
  // another.
  EXPECT_EQ(panel->Handle(), panelWindow);
}

TEST_F(WindowLifeTest, WindowMadeBeforeItsParentBecomesItsChild) {
  auto* edit = new TCustomEdit(host);
  edit->SetSelStart(0);  // makes the window while there is no parent
  HWND wnd = edit->Handle();
  ASSERT_TRUE(GetWindowLongA(wnd, GWL_STYLE) & WS_POPUP);
  edit->SetParent(host);
  edit->SetBounds(5, 6, 80, 21);
  EXPECT_EQ(GetParent(wnd), host->Handle());
  // The Win32 SetParent call leaves WS_POPUP and WS_CHILD as they are, so the control has to swap
  // the two styles itself.
  const LONG style = GetWindowLongA(wnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_POPUP);
  RECT r;
  GetWindowRect(wnd, &r);
  // Turns the screen rectangle into the host's client coordinates, in which SetBounds was given.
  // The RECT is passed as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, host->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
}

TEST_F(WindowLifeTest, RecreateKeepsFocusSelectionAndTimers) {
  const struct {
    const char* name;
    std::function<void(TCustomEdit*)> change;
  } rows[] = {
      {"CharCase", [](TCustomEdit* e) { e->SetCharCase(ecUpperCase); }},
      {"PasswordChar", [](TCustomEdit* e) { e->SetPasswordChar('*'); }},
      {"Ctl3D", [](TCustomEdit* e) { e->SetCtl3D(false); }},
      {"BorderStyle", [](TCustomEdit* e) { e->SetBorderStyle(bsNone); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto* edit = Place<TCustomEdit>(host, 10, 10, 120, 21);
    edit->SetText("receiver one");
    edit->SetFocus();
    edit->SetSelStart(2);
    edit->SetSelLength(5);
    // A minute is far longer than the test needs, so the timer is there to be found again, not to
    // fire.
    edit->StartTimer(7, 60000);
    HWND before = edit->Handle();
    int exits = 0;
    // Set only after the edit has the focus. Destroying a focused window takes the focus away, and
    // that loss must not reach the user's handler as an exit.
    edit->OnExit = [&](TObject*) { ++exits; };
    row.change(edit);
    EXPECT_NE(edit->Handle(), before) << "not re-created";
    EXPECT_EQ(GetFocus(), edit->Handle());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 5);
    // KillTimer succeeds only if the window has a timer with this number, which proves that timer
    // 7 was started again on the new window.
    EXPECT_TRUE(KillTimer(edit->Handle(), 7));
    edit->Free();
  }

  auto* list = new TListBox(host);
  // The texts run from "row 100" to "row 139" and are already in order. Sorting moves none of
  // them, so index 25 still means the same row afterwards.
  for (int i = 0; i < 40; ++i) list->Items()->Add("row " + std::to_string(100 + i));
  list->SetParent(host);
  list->SetBounds(10, 40, 100, 60);
  list->SetItemIndex(25);
  list->SetTopIndex(20);
  list->SetSorted(true);
  EXPECT_EQ(list->ItemIndex(), 25);
  EXPECT_EQ(list->TopIndex(), 20);
}

// A form whose handlers and overrides are its own methods.
struct FormLife {
  bool alive = true;
  int lateHandlers = 0;
  bool windowSaved = false;
};

// Records what still reaches the form while it is being destroyed. FormLife is held by reference
// and has to outlive the form.
class TMyForm : public THost {
 public:
  explicit TMyForm(FormLife& life) : THost(nullptr), life_(life) {
    OnExit = TNotifyEvent(this, &TMyForm::FormEvent);
    OnEnter = TNotifyEvent(this, &TMyForm::FormEvent);
    OnResize = TNotifyEvent(this, &TMyForm::FormEvent);
  }
  // This body runs before the base class destructors, so an event raised by their cleanup finds
  // alive already false and counts as late.
  ~TMyForm() override { life_.alive = false; }
  void FormEvent(TObject*) {
    if (!life_.alive) ++life_.lateHandlers;
  }

 protected:
  // Reached only while the object is still a TMyForm. Once its destructor has finished, a virtual
  // call from a base destructor goes to the base version, and windowSaved stays false.
  void DestroyWnd() override {
    life_.windowSaved = true;
    THost::DestroyWnd();
  }

 private:
  FormLife& life_;
};

TEST_F(WindowLifeTest, DestroyedFormRunsNoHandlersAndFreeDestroysItsWindowFirst) {
  for (bool useFree : {false, true}) {
    for (bool focusEdit : {false, true}) {
      SCOPED_TRACE(std::string(useFree ? "Free" : "delete") + (focusEdit ? ", edit focused" : ", form focused"));
      FormLife life;
      auto* form = new TMyForm(life);
      form->SetBounds(0, 0, 100, 80);
      ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
      auto* edit = new TCustomEdit(form);
      edit->SetParent(form);
      edit->SetAlign(alClient);
      edit->OnExit = TNotifyEvent(form, &TMyForm::FormEvent);
      TWinControl* focused = focusEdit ? static_cast<TWinControl*>(edit) : form;
      focused->SetFocus();
      ASSERT_EQ(GetFocus(), focused->Handle());
      if (useFree) form->Free();
      else delete form;
      EXPECT_EQ(life.lateHandlers, 0);
      // Free has to destroy the window while the override can still run; a plain delete gets to
      // the window too late for it.
      EXPECT_EQ(life.windowSaved, useFree);
    }
  }
}

}  // namespace
