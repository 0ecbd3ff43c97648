/*
 * Checks the replacements that tests use for message boxes, beeps and the tick count. A responder
 * hands out scripted answers in order and keeps what each box was given. It fails the test when a
 * box has no answer or an answer is left over. The replacements last as long as the object that
 * installs them, so each is created in the scope that needs it.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Application.h"
#include "vcl/Seams.h"
#include "vcltest/SeamFakes.h"

namespace {

TEST(Seams, ResponderAnswersScriptedBoxesAndLogsThem) {
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDYES).Answer(IDCANCEL);
  EXPECT_EQ(ShowMessageBox("Delete?", "Orvantis K751", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST), IDYES);
  // Application's own MessageBox goes through the same responder and takes the second answer.
  EXPECT_EQ(Application->MessageBox("Two plugins", "QLX server", MB_ICONINFORMATION | MB_OKCANCEL), IDCANCEL);
  const auto log = boxes.Boxes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Text, "Delete?");
  EXPECT_EQ(log[0].Caption, "Orvantis K751");
  EXPECT_EQ(log[0].Flags, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO | MB_TOPMOST));
  EXPECT_EQ(log[1].Caption, "QLX server");
}

TEST(Seams, AnUnscriptedBoxFailsTheTestAtOnce) {
  // The expected failure is caught by the macro. The box still returns a value, its default
  // button, which MB_DEFBUTTON2 makes Cancel.
  EXPECT_NONFATAL_FAILURE(
      {
        vcltest::MessageBoxResponder boxes;
        EXPECT_EQ(ShowMessageBox("Surprise", "x", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
      },
      "Unexpected message box");
  // The unused answer is reported when the responder goes out of scope, so it has to live inside
  // the block.
  EXPECT_NONFATAL_FAILURE(
      {
        vcltest::MessageBoxResponder boxes;
        boxes.Answer(IDOK);
      },
      "left unused");
}

TEST(Seams, DefaultButtons) {
  struct Case {
    UINT flags;
    int button;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first one
  };
  // The flags are printed in hex to identify the failing row.
  for (const auto& c : cases) EXPECT_EQ(vcl::DefaultButton(c.flags), c.button) << std::hex << c.flags;
}

TEST(Seams, BeepAndTickHooks) {
  {
    vcltest::BeepRecorder beeps;
    vcltest::FakeTicks ticks(5000);
    SoundBeep(MB_ICONWARNING);
    // The fake clock moves by request alone: 5000 + 250 gives the 5250 below.
    ticks.Advance(250);
    EXPECT_EQ(TickCount(), 5250u);
    EXPECT_EQ(beeps.Beeps(), std::vector<UINT>{MB_ICONWARNING});
  }
  const DWORD real = GetTickCount();
  EXPECT_LE(real - TickCount(), 1000u);  // real source again
}

}  // namespace
