/*
 * Drives forms through the application object and Win32 messages, then compares what the form
 * reports with what the window itself shows. The tests cover frame styles, size and position,
 * showing, modal runs, closing, the choice of main form and the application-wide events. Calls
 * that block, such as ShowModal and Run, are steered from inside by messages posted beforehand,
 * event handlers, a scripted responder or a timer. The application object is shared by all the
 * tests, so the fixture resets its main form and run state around each one, and a test that sets
 * anything else on it puts that back itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Application.h"
#include "vcl/ApplicationEvents.h"
#include "vcl/Button.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/Timer.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/SeamFakes.h"

namespace {

// Lies in the WM_USER range, which Windows leaves to the window class, so no system message is
// mistaken for it.
constexpr UINT kEndRun = WM_USER + 7;

// Lets a test act from within a blocking modal run: the posted kEndRun is handled by the run's own
// loop, where the form samples another window and sets its result.
class TProbeForm : public TForm {
 public:
  explicit TProbeForm(TComponent* owner) : TForm(owner) {}
  std::vector<std::string> Log;
  // Posted to the form, a kEndRun message sets this modal result.
  int ResultOnEnd = mrOk;
  // While this is null, kEndRun takes no sample and only sets the result.
  HWND Watched = nullptr;
  // Starts as true, so a test that expects false also proves the sample was taken.
  bool WatchedEnabledInside = true;

  void WndProc(TMessage& m) override {
    if (m.Msg == kEndRun) {
      if (Watched) WatchedEnabledInside = IsWindowEnabled(Watched) != FALSE;
      SetModalResult(ResultOnEnd);
      return;
    }
    TForm::WndProc(m);
  }
};

// A dialog whose only way to a result of its own is a click on its button. Scripted runs pick the
// form by its class name and the button by the name OkButton, so renaming either breaks them.
class TProbeDialog : public TForm {
 public:
  explicit TProbeDialog(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsDialog);
    ok = new TButton(this);
    ok->SetName("OkButton");
    ok->SetParent(this);
    ok->SetModalResult(mrOk);
  }
  TButton* ok;
};

// Keeps the global application object as the test found it.
class FormTest : public ::testing::Test {
 protected:
  // With no main form set, the first form a test makes through CreateForm becomes the main form.
  void SetUp() override {
    Application->SetMainForm(nullptr);
    Application->Initialize();  // a run ended before leaves Terminated set
  }
  // The queue is drained last, so that messages still waiting, a quit among them, are not met by
  // the next test. A quit taken here sets Terminated, which the next SetUp clears.
  void TearDown() override {
    Application->SetMainForm(nullptr);
    Application->SetShowMainForm(true);
    Application->ProcessMessages();
  }
};

TEST_F(FormTest, WindowClassAndFrameFollowTheProperties) {
  // Each row gives the bits that must all be set and the bits that must all be clear, for the
  // style and the extended style. A zero mask checks nothing.
  struct Case {
    TBorderStyle border;
    TFormStyle style;
    DWORD wantStyle, noStyle, wantEx, noEx;
  } cases[] = {
      {bsSizeable, fsNormal, WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX, WS_POPUP, 0,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST},
      {bsSingle, fsNormal, WS_CAPTION, WS_THICKFRAME, 0, WS_EX_CLIENTEDGE},
      {bsNone, fsNormal, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_TOOLWINDOW},
      {bsDialog, fsNormal, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, 0},
      {bsToolWindow, fsStayOnTop, WS_CAPTION, WS_THICKFRAME, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0},
      {bsSizeToolWin, fsNormal, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_TOOLWINDOW, WS_EX_TOPMOST},
  };
  for (const Case& c : cases) {
    TProbeForm form(nullptr);
    form.SetBorderStyle(c.border);
    form.SetFormStyle(c.style);
    HWND wnd = form.Handle();
    char name[64] = {};
    GetClassNameA(wnd, name, sizeof name);
    EXPECT_STREQ(name, "TProbeForm");
    const DWORD style = GetWindowLongA(wnd, GWL_STYLE), ex = GetWindowLongA(wnd, GWL_EXSTYLE);
    // Compared with the whole mask, not with zero, because WS_CAPTION is itself two bits
    // (WS_BORDER and WS_DLGFRAME), and one of them alone must not pass.
    EXPECT_EQ(style & c.wantStyle, c.wantStyle) << c.border;
    EXPECT_EQ(style & c.noStyle, 0u) << c.border;
    EXPECT_EQ(ex & c.wantEx, c.wantEx) << c.border;
    EXPECT_EQ(ex & c.noEx, 0u) << c.border;
    EXPECT_FALSE(IsWindowVisible(wnd)) << "a form starts hidden";
  }
}

// The handle is asked for again at every check, since a property change may make the window anew
// and a stored HWND would then be stale.
TEST_F(FormTest, BorderAndStayOnTopChangeOnALiveWindow) {
  TProbeForm form(nullptr);
  form.SetClientSize(300, 200);
  form.Show();
  form.SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  form.SetFormStyle(fsNormal);
  EXPECT_FALSE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  form.SetBorderStyle(bsToolWindow);
  EXPECT_TRUE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(IsWindowVisible(form.Handle())) << "a shown form stays shown when its window is made again";
}

// The frame's thickness differs by border style, so the outer size has to be worked out from the
// wanted client size. Nothing before the Handle call in GetClientRect asks for the window.
TEST_F(FormTest, ClientSizeSetBeforeTheWindowExistsIsTheWindowsClientSize) {
  for (TBorderStyle border : {bsSizeable, bsDialog, bsToolWindow, bsNone}) {
    TProbeForm form(nullptr);
    form.SetBorderStyle(border);
    form.SetClientSize(420, 272);
    // A menu given afterwards takes no room from the client area.
    TMainMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetCaption("&File");
    menu.Items()->Add(item);
    form.SetMenu(&menu);
    RECT r;
    GetClientRect(form.Handle(), &r);
    EXPECT_EQ(r.right, 420) << border;
    EXPECT_EQ(r.bottom, 272) << border;
  }
}

TEST_F(FormTest, PositionCentresOnTheScreenOrTheMainForm) {
  TProbeForm main(nullptr);
  main.SetBounds(100, 50, 600, 400);
  // Has to come before the forms are shown. The main form itself is never shown, so centring works
  // from its bounds alone.
  Application->SetMainForm(&main);
  TProbeForm screen(nullptr), onMain(nullptr), designed(nullptr);
  for (TProbeForm* f : {&screen, &onMain, &designed}) f->SetBounds(7, 9, 200, 100);
  screen.SetPosition(poScreenCenter);
  onMain.SetPosition(poMainFormCenter);
  for (TProbeForm* f : {&screen, &onMain, &designed}) f->Show();
  EXPECT_EQ(screen.Left(), (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
  EXPECT_EQ(screen.Top(), (GetSystemMetrics(SM_CYSCREEN) - 100) / 2);
  // Main form at 100, 50 sized 600 x 400, dialog 200 x 100: left is 100 + (600 - 200) / 2 = 300
  // and top is 50 + (400 - 100) / 2 = 200.
  EXPECT_EQ(onMain.Left(), 300);
  EXPECT_EQ(onMain.Top(), 200);
  EXPECT_EQ(designed.Left(), 7);
  EXPECT_EQ(designed.Top(), 9);
}

TEST_F(FormTest, ShowAndHideRunTheirEventsAroundTheWindow) {
  TProbeForm form(nullptr);
  // Starts as true, so the later check for false fails if OnShow never ran.
  bool visibleInOnShow = true;
  form.OnShow = [&](TObject*) {
    form.Log.push_back("show");
    visibleInOnShow = IsWindowVisible(form.Handle()) != FALSE;
  };
  form.OnHide = [&](TObject*) { form.Log.push_back("hide"); };
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_FALSE(visibleInOnShow) << "OnShow runs before the window appears";
  form.Hide();
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(form.Log, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(FormTest, ConstraintsAndCanResizeLimitTheWindow) {
  TProbeForm form(nullptr);
  form.Constraints().MinWidth = 520;
  form.Constraints().MinHeight = 180;
  form.Constraints().MaxHeight = 600;
  form.SetBounds(0, 0, 600, 300);
  MINMAXINFO info{};
  SendMessageA(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 520);
  EXPECT_EQ(info.ptMinTrackSize.y, 180);
  EXPECT_EQ(info.ptMaxTrackSize.y, 600);
  // Below both minimums, so 100 x 100 becomes 520 x 180: bounds set by code are held to the
  // limits, not just dragging by the user.
  form.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(form.Width(), 520);
  EXPECT_EQ(form.Height(), 180);

  form.OnCanResize = [](TObject*, int& w, int& h, bool& resize) {
    if (w > 900) resize = false;
    h = 250;  // a handler may also adjust the size
  };
  // Wider than 900, so the handler refuses and the width stays 520. The next call passes: 700 x
  // 400 becomes 700 x 250, as the handler replaces the height.
  form.SetBounds(0, 0, 1000, 400);
  EXPECT_EQ(form.Width(), 520) << "refused";
  form.SetBounds(0, 0, 700, 400);
  EXPECT_EQ(form.Width(), 700);
  EXPECT_EQ(form.Height(), 250);
}

TEST_F(FormTest, ShowModalRunsItsOwnLoopUntilModalResultAndDisablesTheOtherWindows) {
  TProbeForm other(nullptr);
  other.Show();
  TProbeForm dialog(nullptr);
  dialog.Watched = other.Handle();
  int queries = 0;
  dialog.OnCloseQuery = [&](TObject*, bool& canClose) {
    // The first attempt is refused: the run goes on until the next one.
    canClose = ++queries > 1;
    if (!canClose) PostMessageA(dialog.Handle(), kEndRun, 0, 0);
  };
  dialog.OnClose = [&](TObject*, TCloseAction& action) {
    dialog.Log.push_back("close");
    EXPECT_EQ(action, caHide);
  };
  // OnShow runs before the window appears, so the message is posted and waits for the modal loop.
  // It sets mrRetry, the first close query refuses and posts another, and the second lets the run
  // end: two queries, one close.
  dialog.OnShow = [&](TObject*) { PostMessageA(dialog.Handle(), kEndRun, 0, 0); };
  // Differs from the default mrOk, so the value returned must come from this form's setting.
  dialog.ResultOnEnd = mrRetry;
  EXPECT_EQ(dialog.ShowModal(), mrRetry);
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(dialog.Log, std::vector<std::string>{"close"});
  EXPECT_FALSE(dialog.WatchedEnabledInside) << "other windows are disabled during the run";
  EXPECT_TRUE(IsWindowEnabled(other.Handle())) << "and enabled after it";
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
}

TEST_F(FormTest, ShowModalHookActsInsideTheRunAndEndsIt) {
  TProbeForm other(nullptr);
  other.Show();
  TProbeDialog dialog(nullptr);
  bool enabledInside = true, dialogShown = false;
  vcltest::ModalResponder modal("TProbeDialog", [&](TCustomForm& form) {
    enabledInside = IsWindowEnabled(other.Handle()) != FALSE;
    dialogShown = IsWindowVisible(form.Handle()) != FALSE;
    // A real click on the button, which sets the form's result.
    SendMessageA(form.Find<TButton>("OkButton")->Handle(), BM_CLICK, 0, 0);
    // Gives no answer of its own, so the mrOk set by the click stands.
    return mrNone;
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(modal.Runs(), 1);
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));

  // The hook's answer counts when no button set a result; a refused close
  // ends the scripted run with no result.
  vcltest::ModalResponder cancel("TProbeDialog", [](TCustomForm&) { return mrCancel; });
  // The first responder is still in scope and would have clicked the button, giving mrOk, so
  // mrCancel shows that the newer one answers.
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  dialog.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  EXPECT_EQ(dialog.ShowModal(), mrNone);

  dialog.Show();
  EXPECT_THROW(dialog.ShowModal(), EInvalidOperation) << "a shown form cannot run modally";
}

TEST_F(FormTest, CloseAsksCloseQueryThenOnCloseDecides) {
  struct Case {
    bool canClose;
    TCloseAction action;
    bool visibleAfter;
    bool freed;
  } cases[] = {
      {false, caHide, true, false},    {true, caHide, false, false}, {true, caNone, true, false},
      {true, caMinimize, true, false}, {true, caFree, true, true},
  };
  for (const Case& c : cases) {
    // Made on the heap because the caFree row has the form free itself. The handlers capture this
    // iteration's locals by reference, so the form must be gone before the iteration ends.
    auto* form = NewForm<TProbeForm>(nullptr);
    std::vector<std::string> log;
    bool destroyed = false;
    form->OnCloseQuery = [&](TObject*, bool& can) {
      log.push_back("query");
      can = c.canClose;
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
      log.push_back("close");
      action = c.action;
    };
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->Show();
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    // This one call must deliver the WM_CLOSE and also complete a caFree, since destroyed is read
    // straight after it.
    Application->ProcessMessages();
    EXPECT_EQ(log.size(), c.canClose ? 2u : 1u);
    EXPECT_EQ(destroyed, c.freed) << c.action;
    // After caFree the pointer dangles, so the form is looked at and freed only in the other rows.
    if (!c.freed) {
      EXPECT_EQ(form->Visible(), c.visibleAfter) << c.action;
      if (c.action == caMinimize) {
        EXPECT_EQ(form->WindowState(), wsMinimized);
      }
      form->Free();
    }
  }
}

TEST_F(FormTest, CreateFormMakesTheFirstFormTheMainFormAfterItsOnCreate) {
  struct TCreated : TForm {
    explicit TCreated(TComponent* o) : TForm(o) {
      OnCreate = [this](TObject*) {
        ++creates;
        mainDuringCreate = Application->MainForm();
      };
    }
    int creates = 0;
    // A non-null marker: finding nullptr later proves that OnCreate ran and saw no main form, not
    // that the field was left untouched.
    TWinControl* mainDuringCreate = reinterpret_cast<TWinControl*>(1);
  };
  TCreated* first = nullptr;
  TCreated* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  EXPECT_EQ(first->creates, 1);
  EXPECT_EQ(second->creates, 1);
  EXPECT_EQ(first->mainDuringCreate, nullptr);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_TRUE(first->HandleAllocated());
  EXPECT_EQ(first->Owner(), Application);
  first->Show();  // OnCreate runs only once
  EXPECT_EQ(first->creates, 1);
  second->Free();
  // Freeing the main form ends the program's loop too.
  first->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(FormTest, RunEndsWhenTheMainFormClosesEvenOneNeverShown) {
  for (bool showMain : {false, true}) {
    TProbeForm* main = nullptr;
    Application->CreateForm(main);
    Application->SetShowMainForm(showMain);
    bool sawQuery = false;
    main->OnCloseQuery = [&](TObject*, bool&) { sawQuery = true; };
    // The way start-up gives up: a close request posted before the loop.
    PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
    // Turns a loop that never ends into a failure after ten seconds. It lives on the stack, so it
    // is gone before the next pass.
    TTimer watchdog(nullptr);
    watchdog.SetInterval(10000);
    watchdog.OnTimer = [](TObject*) {
      ADD_FAILURE() << "the loop did not end";
      Application->Terminate();
    };
    Application->Run();
    EXPECT_TRUE(sawQuery);
    EXPECT_TRUE(Application->Terminated());
    // Closing the main form ends the loop but leaves its window as it was: still visible if it was
    // shown.
    EXPECT_EQ(IsWindowVisible(main->Handle()) != FALSE, showMain);
    Application->SetMainForm(nullptr);  // no second quit from freeing it
    main->Free();
  }
}

TEST_F(FormTest, MinimizeAndRestoreReachTheApplicationEvents) {
  TProbeForm* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  TApplicationEvents events(nullptr);
  std::vector<std::string> log;
  Application->OnMinimize = [&](TObject*) { log.push_back("app minimize"); };
  events.OnMinimize = [&](TObject*) { log.push_back("events minimize"); };
  events.OnRestore = [&](TObject*) { log.push_back("events restore"); };
  // The main form's minimize button minimizes the application.
  SendMessageA(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(Application->Minimized());
  EXPECT_TRUE(IsIconic(main->Handle()));
  Application->Minimize();  // already minimized: no second event
  Application->Restore();
  EXPECT_FALSE(IsIconic(main->Handle()));
  EXPECT_EQ(log, (std::vector<std::string>{"app minimize", "events minimize", "events restore"}));
  // The handler captures the local log, while the application object outlives this test, so it
  // must be removed before log goes.
  Application->OnMinimize = nullptr;
  Application->SetMainForm(nullptr);
  main->Free();
}

TEST_F(FormTest, ApplicationEventsSeeMessagesAndCanStopThem) {
  TProbeForm form(nullptr);
  TApplicationEvents events(nullptr);
  int seen = 0;
  events.OnMessage = [&](MSG& msg, bool& handled) {
    // Leaves handled alone for other messages, so they are still dispatched as usual.
    if (msg.message != kEndRun) return;
    ++seen;
    handled = true;
  };
  PostMessageA(form.Handle(), kEndRun, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(seen, 1);
  // Had the message reached WndProc, the result would be mrOk.
  EXPECT_EQ(form.ModalResult(), mrNone) << "a handled message is not dispatched";
}

TEST_F(FormTest, MessageBoxCaptions) {
  vcltest::MessageBoxResponder boxes;
  // One answer for each of the two boxes below, which are recorded in the order they are shown.
  boxes.Answer(IDOK).Answer(IDOK);
  Application->SetTitle("Orvantis K751");
  ShowMessageBox("a", "", MB_OK);
  Application->MessageBox("b", "", MB_OK);
  // The fixture does not restore the title, so it is cleared here. The recorded captions keep what
  // each box showed.
  Application->SetTitle("");
  EXPECT_EQ(boxes.Boxes()[0].Caption, "") << "ShowMessageBox shows the caption it is given";
  EXPECT_EQ(boxes.Boxes()[1].Caption, "Orvantis K751") << "the application's box puts the title in";
}

}  // namespace
