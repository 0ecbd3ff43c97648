// A small program's life scripted end to end: a main form with a menu (a
// hidden item, a radio group, a shortcut), a timer and a modal child, run by
// Application->Run with every dialog answered by the test's fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/Timer.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/SeamFakes.h"

namespace {

class TChildDialog : public TForm {
 public:
  explicit TChildDialog(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    auto* ok = new TButton(this);
    ok->SetName("OkButton");
    ok->SetParent(this);
    ok->SetModalResult(mrOk);
  }
};

class TStationForm : public TForm {
 public:
  explicit TStationForm(TComponent* owner) : TForm(owner) {
    auto* menu = new TMainMenu(this);
    auto* file = Item(menu->Items(), "File1", "&File");
    exit = Item(file, "Exit1", "E&xit");
    exit->SetShortCut(ShortCut('X', ssAlt));
    exit->OnClick = [this](TObject*) { Close(); };
    debug = Item(menu->Items(), "Debug1", "&Debug");
    debug->SetVisible(false);
    auto* demods = Item(menu->Items(), "Demodulators1", "De&modulators");
    for (const char* name : {"First", "Second"}) {
      TMenuItem* d = Item(demods, "", name);
      d->SetRadioItem(true);
      d->SetGroupIndex(1);
      d->OnClick = [this](TObject* s) {
        static_cast<TMenuItem*>(s)->SetChecked(true);
        Log.push_back(static_cast<TMenuItem*>(s)->Caption());
      };
    }
    SetMenu(menu);
    timer = new TTimer(this);
    timer->SetInterval(10);
    timer->OnTimer = [this](TObject*) { TimerTick(); };
    OnCloseQuery = [this](TObject*, bool& canClose) {
      canClose = ShowMessageBox("Quit?", "Station", MB_YESNO | MB_ICONQUESTION) == IDYES;
      Log.push_back(canClose ? "quit" : "stay");
    };
    OnCreate = [this](TObject*) { Log.push_back("create"); };
  }

  void TimerTick() {
    timer->SetEnabled(false);
    child = new TChildDialog(this);
    std::string entry = "child ";
    entry += std::to_string(child->ShowModal());
    Log.push_back(entry);
    // Next: the second demodulator from the menu, then Alt+X twice (the
    // first is refused by the question).
    PostMessageA(Handle(), WM_COMMAND, Menu()->Items()->Items(2)->Items(1)->Command(), 0);
    for (int i = 0; i < 2; ++i) PostMessageA(Handle(), WM_SYSKEYDOWN, 'X', 1 | (1 << 29));
  }

  TMenuItem* Item(TMenuItem* parent, const char* name, const char* caption) {
    auto* i = new TMenuItem(this);
    i->SetName(name);
    i->SetCaption(caption);
    parent->Add(i);
    return i;
  }

  TMenuItem *exit, *debug;
  TTimer* timer;
  TChildDialog* child = nullptr;
  std::vector<std::string> Log;
};

TEST(FormScenario, AProgramRunsToItsEndScriptedByTheHooks) {
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDNO).Answer(IDYES);
  bool mainDisabledInChild = false;
  vcltest::ModalResponder modal("TChildDialog", [&](TCustomForm& form) {
    mainDisabledInChild = !IsWindowEnabled(Application->MainForm()->Handle());
    SendMessageA(form.Find<TButton>("OkButton")->Handle(), BM_CLICK, 0, 0);
    return mrNone;
  });
  TStationForm* station = nullptr;
  Application->SetMainForm(nullptr);
  Application->CreateForm(station);
  HMENU bar = GetMenu(station->Handle());
  EXPECT_EQ(GetMenuItemCount(bar), 2) << "the hidden Debug item is not in the menu bar";

  TTimer watchdog(nullptr);
  watchdog.SetInterval(10000);
  watchdog.OnTimer = [](TObject*) {
    ADD_FAILURE() << "the program did not end";
    Application->Terminate();
  };
  Application->Run();

  EXPECT_EQ(station->Log, (std::vector<std::string>{"create", "child 1", "Second", "stay", "quit"}));
  EXPECT_TRUE(mainDisabledInChild);
  EXPECT_TRUE(station->Menu()->Items()->Items(2)->Items(1)->Checked());
  EXPECT_FALSE(station->Menu()->Items()->Items(2)->Items(0)->Checked());
  EXPECT_EQ(boxes.Count(), 2u);
  Application->SetMainForm(nullptr);
  station->Free();
  Application->Initialize();
}

// Forms the application owns are freed with it while the process ends,
// after other static objects: their menus must still be sound then.
OVK_CHILD(form_left_to_the_application) {
  TStationForm* station = nullptr;
  Application->CreateForm(station);
  station->Show();
  return 7;
}

TEST(FormScenario, FormsLeftToTheApplicationAreFreedCleanlyAtExit) {
  EXPECT_EQ(ovktest::RunChild("form_left_to_the_application"), 7);
}

}  // namespace
