/*
 * Checks the dialogs without anyone at the screen. Responder objects queue answers and record each
 * question, so a test can compare what a dialog asked for with what it handed back. Where the
 * built-in form or a real message box is wanted, the test scripts the modal run or answers the box
 * itself, and reads which window owned it meanwhile. The last test reads the version of the
 * running program.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "vcl/Application.h"
#include "vcl/CustomEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/VersionInfo.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/RealBoxAnswer.h"
#include "vcltest/SeamFakes.h"

namespace {

TEST(Dialogs, InputQueryAndInputBoxTakeScriptedAnswers) {
  vcltest::InputQueryResponder input;
  // Answers are used in the order given: the text goes to the first query, and the two cancels go
  // to the second query and the InputBox.
  input.Enter("night").Cancel().Cancel();
  AnsiString name = "start";
  EXPECT_TRUE(InputQuery("Orvantis K751", "Enter the name of new memory file", name));
  EXPECT_EQ(name, "night");
  EXPECT_FALSE(InputQuery("c", "p", name));
  EXPECT_EQ(name, "night") << "Cancel leaves the text alone";
  // InputBox has no success flag, so a cancel shows only as the default text coming back.
  EXPECT_EQ(InputBox("c", "p", "fallback"), "fallback");
  ASSERT_EQ(input.Questions().size(), 3u);
  EXPECT_EQ(input.Questions()[0].Caption, "Orvantis K751");
  EXPECT_EQ(input.Questions()[0].Prompt, "Enter the name of new memory file");
  EXPECT_EQ(input.Questions()[0].Value, "start");
}

TEST(Dialogs, FileDialogsHandTheirSettingsToTheHookAndTakeTheChoice) {
  vcltest::FileDialogResponder files;
  files.Choose("C:\\mem\\a.k7m").Cancel();
  const AnsiString filter = "Orvantis K7 Memory Files|*.k7m";
  TSaveDialog save(nullptr);
  save.Title = AnsiString("Save as");
  save.DefaultExt = AnsiString("k7m");
  save.Filter = filter;
  save.InitialDir = AnsiString(".");
  save.Options = ofHideReadOnly | ofNoChangeDir;
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "C:\\mem\\a.k7m");
  TOpenDialog open(nullptr);
  open.FileName = "old.k7m";
  EXPECT_FALSE(open.Execute());
  // A cancelled dialog must leave the earlier file name in place.
  EXPECT_EQ(open.FileName, "old.k7m");
  // ASSERT stops here on a wrong count, since the requests are read by index below.
  ASSERT_EQ(files.Requests().size(), 2u);
  const auto& r = files.Requests()[0];
  EXPECT_TRUE(r.Save);
  EXPECT_EQ(r.Title, "Save as");
  EXPECT_EQ(r.DefaultExt, "k7m");
  EXPECT_EQ(r.Filter, filter);
  EXPECT_EQ(r.InitialDir, ".");
  EXPECT_EQ(r.Options, static_cast<unsigned>(ofHideReadOnly | ofNoChangeDir));
  EXPECT_FALSE(files.Requests()[1].Save);
  EXPECT_EQ(files.Requests()[1].FileName, "old.k7m");
}

TEST(Dialogs, PrinterSetupTakesTheScriptedAnswer) {
  vcltest::PrinterSetupResponder setup;
  setup.Answer(true).Answer(false);
  TPrinterSetupDialog dialog(nullptr);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(setup.Count(), 2);
}

TEST(Dialogs, WithoutAFakeEveryDialogFailsTheTestInsteadOfWaiting) {
  AnsiString value;
  // The outer macro wants exactly one nonfatal failure containing the given text. The inner
  // expectation must therefore hold, so the call still returns, as if cancelled, and the one
  // failure is the missing responder's.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(InputQuery("c", "p", value)), "no responder");
  // MB_DEFBUTTON2 makes No the default button, and that is the answer expected here.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ShowMessageBox("t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO), "no responder");
  TOpenDialog open(nullptr);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(open.Execute()), "no responder");
  TPrinterSetupDialog setup(nullptr);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(setup.Execute()), "no responder");
  TPopupMenu menu(nullptr);
  EXPECT_NONFATAL_FAILURE(menu.Popup(1, 2), "no responder");
  // A fake's unused answers fail the test too.
  EXPECT_NONFATAL_FAILURE(
      {
        vcltest::FileDialogResponder f;
        f.Cancel();
      },
      "left unused");
}

TEST(Dialogs, TheBuiltInInputFormRunsModallyAndEnterPressesOk) {
  // Without an input hook the real form runs; its modal run is scripted.
  auto previous = vcl::SetInputQueryHook(nullptr);
  vcltest::ModalResponder modal("TInputQueryForm", [](TCustomForm& form) {
    EXPECT_EQ(form.Caption(), "Title");
    auto* edit = form.Find<TCustomEdit>("Value");
    EXPECT_EQ(edit->Text(), "old");
    edit->SetText("typed");
    // Posted and not sent, so that the key passes through the application's message loop, as a
    // typed key would.
    PostMessageA(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Application->ProcessMessages();
    return mrNone;  // Enter pressed the default button
  });
  AnsiString value = "old";
  EXPECT_TRUE(InputQuery("Title", "Prompt", value));
  EXPECT_EQ(value, "typed");
  vcltest::ModalResponder cancel("TInputQueryForm", [](TCustomForm& form) {
    PostMessageA(form.Find<TCustomEdit>("Value")->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    Application->ProcessMessages();
    return mrNone;
  });
  EXPECT_FALSE(InputQuery("Title", "Prompt", value));
  EXPECT_EQ(value, "typed");
  // The hook is shared by the whole process, so the earlier one must go back for the tests that
  // follow.
  vcl::SetInputQueryHook(previous);
}

class TTopForm : public TForm {
 public:
  TTopForm() : TForm(nullptr) {
    SetBounds(50, 50, 300, 200);
    SetFormStyle(fsStayOnTop);
  }
};
class TOpenedForm : public TForm {
 public:
  TOpenedForm() : TForm(nullptr) { SetBounds(80, 80, 200, 100); }
};

TEST(Dialogs, ModalFormsBoxesAndTheInputBoxBelongToTheActiveWindowWhileTheyRun) {
  TTopForm top;
  top.Show();
  SetActiveWindow(top.Handle());
  // Without an active form the owner checks below would mean nothing, so the test stops here if
  // activation failed.
  ASSERT_EQ(GetActiveWindow(), top.Handle());

  TOpenedForm dialog;
  HWND owner = nullptr;
  {
    vcltest::ModalResponder modal("TOpenedForm", [&](TCustomForm& form) {
      // Read during the modal run, because the owner is gone once ShowModal returns.
      owner = GetWindow(form.Handle(), GW_OWNER);
      return mrOk;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
  }
  EXPECT_EQ(owner, top.Handle()) << "a modal form";
  EXPECT_EQ(GetWindow(dialog.Handle(), GW_OWNER), nullptr) << "the owner goes with the run";

  auto previousInput = vcl::SetInputQueryHook(nullptr);
  // Reset, so that the handle from the first run cannot pass for this one.
  owner = nullptr;
  {
    vcltest::ModalResponder modal("TInputQueryForm", [&](TCustomForm& form) {
      owner = GetWindow(form.Handle(), GW_OWNER);
      return mrCancel;
    });
    AnsiString value;
    EXPECT_FALSE(InputQuery("Title", "Prompt", value));
  }
  vcl::SetInputQueryHook(previousInput);
  EXPECT_EQ(owner, top.Handle()) << "the input box";

  // The form is made active again, as the runs before may have moved the activation and the box
  // takes its owner from it.
  SetActiveWindow(top.Handle());
  vcltest::RealBoxAnswer box;
  EXPECT_EQ(ShowMessageBox("Remove ?", "Title", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST), IDNO);
  EXPECT_TRUE(box.Seen());
  EXPECT_EQ(box.Owner(), top.Handle()) << "a message box";
}

TEST(VersionInfo, ReadsTheFileVersionOfAModule) {
  char path[MAX_PATH];
  // A null module means the running program, so the numbers below come from the test program's own
  // version resource and must change along with it.
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  TFileVersion v;
  ASSERT_TRUE(GetFileVersion(path, v));
  EXPECT_EQ(v.Major, 2);
  EXPECT_EQ(v.Minor, 0);
  EXPECT_EQ(v.Release, 0);
  EXPECT_EQ(v.Build, 5000);
  EXPECT_FALSE(GetFileVersion("C:\\no\\such\\file.exe", v));
}

}  // namespace
