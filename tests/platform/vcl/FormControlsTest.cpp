/*
 * Checks the standard form controls against the native windows behind them, and the application's
 * handling of keys, hints and other programs' windows. User actions are imitated with messages:
 * keys are posted to a control and pumped through the application, and selection changes are
 * reported to the parent as Windows would do it. Two tests need more than this process's own
 * state: one starts a second copy of the program that shows a form, and one counts live GDI
 * objects while forms are painted, made and freed.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "GdiCount.h"
#include "MessagePump.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Button.h"
#include "vcl/CheckBox.h"
#include "vcl/ComboBox.h"
#include "vcl/CustomEdit.h"
#include "vcl/CustomLabel.h"
#include "vcl/Form.h"
#include "vcl/GroupBox.h"
#include "vcl/HintWindow.h"
#include "vcl/PageControl.h"
#include "vcl/PaintBox.h"
#include "vcl/Panel.h"
#include "vcl/RadioButton.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

// The parent is also the owner, so a control made here is freed together with it.
template <class T>
T* Add(TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// A form with three edits, a hidden one, a disabled one, and OK/Cancel.
class KeysTest : public ::testing::Test {
 protected:
  // The edits stand at y = 10, 35, 60, 85 and 110. The fourth is hidden and the fifth disabled, so
  // moving the focus must pass over both and go from the third edit to the OK button.
  void SetUp() override {
    form = NewForm<TForm>(nullptr);
    form->SetClientSize(300, 200);
    for (int i = 0; i < 5; ++i) edits.push_back(Add<TCustomEdit>(form, 10, 10 + 25 * i, 100, 21));
    edits[3]->SetVisible(false);
    edits[4]->SetEnabled(false);
    ok = Add<TButton>(form, 120, 160, 75, 25);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    cancel = Add<TButton>(form, 200, 160, 75, 25);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    ok->OnClick = [this](TObject*) { clicks.push_back("ok"); };
    cancel->OnClick = [this](TObject*) { clicks.push_back("cancel"); };
    form->Show();
  }
  // Frees the form after every test; the edits and buttons belong to it and go with it.
  void TearDown() override { form->Free(); }
  // Keys go to a named control: the focus itself may move to another
  // program's window on a busy machine.
  void Press(TWinControl* target, WORD key) {
    // Posted, so that the application's message loop sees the key before the control does.
    // ProcessMessages then handles it before the test goes on.
    PostMessageA(target->Handle(), WM_KEYDOWN, key, 1);
    Application->ProcessMessages();
  }
  TForm* form = nullptr;
  std::vector<TCustomEdit*> edits;
  TButton *ok = nullptr, *cancel = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(KeysTest, TabMovesTheFocusInChildOrderOverControlsThatCanTakeIt) {
  std::vector<TWinControl*> entered;
  for (TWinControl* c : std::initializer_list<TWinControl*>{edits[0], edits[1], edits[2], ok, cancel})
    c->OnEnter = [&entered, c](TObject*) {
      // The form gets the focus back to the same control when another
      // program took it meanwhile: that is no move.
      if (entered.empty() || entered.back() != c) entered.push_back(c);
    };
  // Each Tab goes to the control that was entered last, so the walk follows the form's own choice
  // and does not depend on the system focus.
  TWinControl* at = edits[0];
  for (int i = 0; i < 5; ++i) {
    Press(at, VK_TAB);
    ASSERT_FALSE(entered.empty());
    at = entered.back();
  }
  // The walk starts in the first edit, so that one comes last: five presses pass the other four
  // stops and wrap round to it.
  EXPECT_EQ(entered, (std::vector<TWinControl*>{edits[1], edits[2], ok, cancel, edits[0]}));
  form->SelectNext(edits[0], false);
  EXPECT_EQ(entered.back(), cancel) << "backwards from the first: the last";
}

TEST_F(KeysTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  Press(edits[1], VK_RETURN);
  EXPECT_EQ(form->ModalResult(), mrOk);
  Press(edits[1], VK_ESCAPE);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  ok->SetDefault(false);
  cancel->SetCancel(false);
  Press(edits[0], VK_RETURN);  // no default or cancel button: nothing
  Press(edits[0], VK_ESCAPE);
  // Four keys were pressed but only two clicks are logged, since the last two keys found no button
  // to press.
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
}

class FormControlsTest : public vcltest::HostTest {};

TEST_F(FormControlsTest, CheckBoxAndRadioButtons) {
  auto* check = Place<TCheckBox>(host, 0, 0, 100, 17);
  int checkClicks = 0;
  check->OnClick = [&](TObject*) { ++checkClicks; };
  // BM_CLICK makes the native button act as if the user had clicked it, notification to the parent
  // included.
  SendMessageA(check->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(SendMessageA(check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  check->SetChecked(false);
  check->SetChecked(false);
  // The click and the first SetChecked(false) each change the state. The second SetChecked(false)
  // changes nothing and must not count.
  EXPECT_EQ(checkClicks, 2) << "each change runs OnClick once";

  auto* group = Place<TGroupBox>(host, 0, 20, 150, 100);
  auto* r1 = Place<TRadioButton>(group, 5, 20, 100, 17);
  auto* r2 = Place<TRadioButton>(group, 5, 40, 100, 17);
  // Sits on the host and not in the group box, so the choice made among the group's buttons must
  // not reach it.
  auto* outside = Place<TRadioButton>(host, 0, 130, 100, 17);
  outside->SetChecked(true);
  r1->SetChecked(true);
  int r2Clicks = 0;
  r2->OnClick = [&](TObject*) { ++r2Clicks; };
  SendMessageA(r2->Handle(), BM_CLICK, 0, 0);
  SendMessageA(r2->Handle(), BM_CLICK, 0, 0);  // already checked
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  EXPECT_EQ(SendMessageA(r1->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(outside->Checked()) << "another parent's buttons are left alone";
  // Only the first click changed the state; clicking a button that is already checked runs
  // nothing.
  EXPECT_EQ(r2Clicks, 1);
}

TEST_F(FormControlsTest, ComboBoxItemsSelectionAndChange) {
  auto* combo = Place<TComboBox>(host, 0, 0, 120, 21);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("AM");
  combo->Items()->Add("FM");
  combo->SetItemIndex(1);
  HWND wnd = combo->Handle();
  EXPECT_EQ(SendMessageA(wnd, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "FM");
  EXPECT_LT(combo->Height(), 40) << "the height is that of the closed box";
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  // The user picks the first entry.
  SendMessageA(wnd, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL changes the selection without notifying anyone, so the test sends the parent the
  // message that a user's choice would cause.
  SendMessageA(host->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(wnd));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->Items()->Add("USB");
  EXPECT_EQ(SendMessageA(wnd, CB_GETCOUNT, 0, 0), 3);
  combo->SetItemIndex(7);
  // Index 7 lies beyond the three items, which leaves nothing selected.
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(FormControlsTest, PanelAndGroupBoxAlignChildrenInsideTheirFrames) {
  struct Case {
    TBevelCut outer, inner;
    // The inset is the border width plus one bevel width for each bevel that is not bvNone. In the
    // last case that is 3 + 2 + 2 = 7, so the child fills (7, 7) to (93, 53) of the 100 by 60
    // panel.
    int bevel, border, inset;
  } cases[] = {
      {bvRaised, bvNone, 1, 0, 1},
      {bvNone, bvNone, 1, 0, 0},
      {bvRaised, bvLowered, 2, 3, 7},
  };
  for (const Case& c : cases) {
    auto* panel = Place<TPanel>(host, 0, 0, 100, 60);
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    panel->SetBevelWidth(c.bevel);
    panel->SetBorderWidth(c.border);
    auto* child = Place<TPanel>(panel, 0, 0, 10, 10);
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), TRect(c.inset, c.inset, 100 - c.inset, 60 - c.inset)) << c.inset;
    delete panel;
  }
  auto* group = Place<TGroupBox>(host, 0, 0, 150, 100);
  group->SetCaption("Groups");
  auto* inside = Place<TPanel>(group, 0, 0, 10, 10);
  inside->SetAlign(alClient);
  EXPECT_GT(inside->Top(), 8) << "below the caption";
  EXPECT_LT(inside->BoundsRect().bottom, 100);
}

TEST_F(FormControlsTest, PanelDrawsARaisedBevelAndItsCaption) {
  auto* panel = Place<TPanel>(host, 0, 0, 80, 40);
  panel->SetCaption("Demodulator");
  panel->Font()->SetColor(clRed);
  DibSurface surface(80, 40);
  panel->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The last pixel of the 80 by 40 panel. A raised bevel is light at the top left and dark at the
  // bottom right.
  EXPECT_EQ(surface.at(79, 39), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(surface.at(40, 3), GetSysColor(COLOR_BTNFACE));
  // The caption is the only red thing on the panel. The limit is low because the exact number of
  // pixels depends on the font.
  EXPECT_GT(surface.Count(RGB(255, 0, 0), 0, 0, 80, 40), 10) << "the caption";
}

TEST_F(FormControlsTest, PageControlShowsOneSheetAndReportsTheUsersChoice) {
  auto* pages = Place<TPageControl>(host, 0, 0, 190, 140);
  auto* first = new TTabSheet(host);
  first->SetCaption("Receiver");
  first->SetPageControl(pages);
  auto* second = new TTabSheet(host);
  second->SetCaption("Scope");
  second->SetPageControl(pages);
  auto* hidden = new TTabSheet(host);
  // Hidden before it joins the page control, so it must be counted as a page without ever getting
  // a tab.
  hidden->SetTabVisible(false);
  hidden->SetPageControl(pages);
  HWND tabs = pages->Handle();
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(second->Visible());
  EXPECT_GT(first->Top(), 10) << "the sheet sits below the tabs";
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  pages->SetActivePage(second);
  // A page set from code does not run OnChange; only the user's choice does.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
  // The user clicks the first tab.
  SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
  // TCM_SETCURSEL sends no notification of its own, so the test builds the one a click would cause
  // and sends it to the parent, which has to reflect it.
  NMHDR hdr{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(host->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  EXPECT_FALSE(second->Visible());
  delete first;
  // Of three sheets two are left, but one of them is hidden, so the native control has a single
  // tab.
  EXPECT_EQ(pages->PageCount(), 2);
  // With the active sheet gone, the next one that can be shown takes its place.
  EXPECT_EQ(pages->ActivePage(), second);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(FormControlsTest, TheApplicationShowsAControlsHintAtThePointerAndHidesIt) {
  auto* panel = Place<TPanel>(host, 20, 20, 100, 50);
  panel->SetHint("Groups: 1 ");
  // The hint asks which window lies under the point: keep the windows of
  // other test programs on the shared desktop from covering the host.
  SetWindowPos(host->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // ActivateHint works with screen positions, so the point inside the panel is converted first.
  const TPoint at = panel->ClientToScreen(TPoint(10, 10));
  Application->ActivateHint(at);
  THintWindow* hint = Application->HintWindow();
  ASSERT_TRUE(hint->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  EXPECT_EQ(hint->Caption(), "Groups: 1 ");
  EXPECT_GE(hint->Top(), at.y);
  EXPECT_GE(hint->Width(), hint->Canvas()->TextWidth("Groups: 1 "));
  EXPECT_TRUE(GetWindowLongA(hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  Application->CancelHint();
  EXPECT_FALSE(IsWindowVisible(hint->Handle()));
  // The hide pause ends a hint by itself.
  Application->SetHintHidePause(30);
  Application->ActivateHint(at);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return !IsWindowVisible(hint->Handle()); }, 3000));
  // The application object outlives this test, and a pause of 30 would otherwise stay in force for
  // later ones.
  Application->SetHintHidePause(2500);
  // No hint text there: nothing shows.
  panel->SetHint("");
  Application->ActivateHint(at);
  EXPECT_FALSE(IsWindowVisible(hint->Handle()));
}

}  // namespace

namespace {

// A class of its own, because its name is also the window class name by which the test finds the
// other program's window.
class TForeignProbe : public TForm {
 public:
  explicit TForeignProbe(TComponent* owner) : TForm(owner) {}
};

// Another copy of this program: the same load address, the same property
// names on its windows.
OVK_CHILD(foreign_form) {
  // Runs in the second process: shows the form and keeps pumping messages until the parent sets
  // the event. The wait ends after 20000 at the latest, so the child does not stay behind if the
  // parent dies.
  TForeignProbe form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  form.SetHint("theirs");
  form.Show();
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, arg.c_str());
  // The exit code reaches the parent as RunChild's result, where anything but 0 fails the test.
  if (!done) return 2;
  ovktest::PumpUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }, 20000);
  CloseHandle(done);
  return 0;
}

TEST(ForeignWindows, AnotherProgramsWindowsAreNotTakenForOurControls) {
  // The process id keeps runs at the same time from sharing one event.
  const std::string name = "ovk-vcl-foreign-" + std::to_string(GetCurrentProcessId());
  // Must exist before the child starts, since the child only opens it and gives up when it is
  // missing.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  int result = -1;
  // RunChild waits for the child to end, so it gets a thread of its own while this one looks for
  // the window and keeps its messages moving.
  std::thread child([&] { result = ovktest::RunChild("foreign_form", name); });
  HWND theirs = nullptr;
  EXPECT_TRUE(ovktest::PumpUntil([&] { return (theirs = FindWindowA("TForeignProbe", nullptr)) != nullptr; }, 20000));
  // The other program's window looks like ours by its properties. Taking it for ours would mean
  // using a pointer that belongs to another address space.
  EXPECT_EQ(TWinControl::FindControl(theirs), nullptr);
  RECT r{};
  GetWindowRect(theirs, &r);
  Application->ActivateHint(TPoint(r.left + 10, r.top + 10));  // over their window: no hint
  EXPECT_FALSE(Application->HintWindow()->Active());
  // Set before the join, or the join would last until the child's own wait runs out.
  SetEvent(done);
  child.join();
  CloseHandle(done);
  EXPECT_EQ(result, 0);
}

}  // namespace

// The library's windows give back every GDI object they take: a form
// repainted many times and forms made and freed many times leave the process
// with as many live objects as before.
namespace {

// A form with the usual controls and a paint box that draws with its own
// pen, brush, font and a bitmap, shown and painted once.
TForm* MakeForm() {
  // The caller owns the form and must delete it; the controls added below go with it.
  auto* form = new TForm(nullptr);
  form->SetBounds(150, 100, 320, 220);
  form->SetCaption("Leak check");
  Add<TButton>(form, 10, 10, 80, 24)->SetCaption("Button");
  Add<TCheckBox>(form, 100, 10, 90, 20)->SetCaption("Check");
  Add<TLabel>(form, 200, 10, 90, 20)->SetCaption("Label");
  Add<TCustomEdit>(form, 10, 40, 120, 21)->SetText("text");
  Add<TComboBox>(form, 140, 40, 120, 21)->Items()->Add("item");
  auto* panel = Add<TPanel>(form, 10, 70, 140, 60);
  panel->SetCaption("Panel");
  auto* box = Add<TPaintBox>(form, 160, 70, 120, 100);
  // The pointer is captured by value, because the local variable is gone by the time a later
  // repaint runs this.
  box->OnPaint = [box](TObject*) {
    TCanvas* c = box->Canvas();
    c->Pen()->SetColor(clRed);
    c->Pen()->SetWidth(2);
    c->Brush()->SetColor(clYellow);
    c->Font()->SetSize(12);
    c->Rectangle(5, 5, 60, 40);
    c->TextOut(10, 50, "Text");
    // A local bitmap, made anew on each paint, so every repaint also creates and frees the objects
    // behind it.
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    bitmap.Canvas()->Brush()->SetColor(clBlue);
    bitmap.Canvas()->FillRect(TRect(0, 0, 16, 16));
    c->Draw(70, 10, &bitmap);
  };
  form->Show();
  // Paints at once instead of waiting for the message loop, so the handler above has run before
  // the form is returned.
  form->Update();
  return form;
}

// Marks the whole client area as dirty, background included, and paints it before returning.
void Repaint(TForm* form) {
  InvalidateRect(form->Handle(), nullptr, TRUE);
  form->Update();
}

TEST(GdiObjects, AFormRepaintedAndRemadeLeavesNoObjectBehind) {
  // What a form's end posts is handled before the count is read; a count
  // that is to come back to a figure gets its time to.
  const auto queueDone = [] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; };
  // Only waits and reports nothing itself. If the count does not come back in time, the comparison
  // after it fails and shows both figures.
  const auto countBackTo = [](unsigned figure) {
    return ovktest::PumpUntil([figure] { return ovktest::LiveGdiObjects() == figure; });
  };
  // The first form makes what the library keeps for good (stock fonts,
  // the screen's cached objects).
  delete MakeForm();
  ovktest::PumpUntil(queueDone);

  // Taken after the first form has come and gone, so objects kept on purpose are part of the
  // figure and do not look like a leak.
  const unsigned start = ovktest::LiveGdiObjects();
  ASSERT_GT(start, 0u) << "the count works here";
  TForm* form = MakeForm();
  // One repaint before the figure is taken, so that objects first made by repainting are already
  // in it.
  Repaint(form);
  const unsigned open = ovktest::LiveGdiObjects();
  // Many rounds make even one lost object per paint stand out clearly from the starting figure.
  for (int i = 0; i < 300; ++i) Repaint(form);
  countBackTo(open);
  EXPECT_EQ(ovktest::LiveGdiObjects(), open) << "after 300 repaints";
  delete form;
  countBackTo(start);
  EXPECT_EQ(ovktest::LiveGdiObjects(), start) << "after the form went";

  // Repeats the whole life of a form, which would reveal objects lost when controls are made or
  // freed and not when they are painted.
  for (int i = 0; i < 40; ++i) {
    delete MakeForm();
    ovktest::PumpUntil(queueDone);
  }
  countBackTo(start);
  EXPECT_EQ(ovktest::LiveGdiObjects(), start) << "after 40 forms";
}

}  // namespace
