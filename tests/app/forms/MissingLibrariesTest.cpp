// Start-up in a program folder without the calibration library.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "StartupChild.h"
#include "vcltest/SeamFakes.h"

namespace {

OVK_CHILD(missing_levelcal) {
  // Only the program's own folder and the system may supply the libraries.
  SetDllDirectoryA("");
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);
  auto r = formtest::CreateMainWindow();
  int fail = r.EventSet ? 0 : 1;
  const auto all = boxes.Boxes();
  if (all.size() != 1 || all[0].Text != "Required DLLs are missing.\nPlease reinstall the software." ||
      all[0].Caption != "" || all[0].Flags != (MB_ICONWARNING | MB_TOPMOST))
    fail |= 2;
  formtest::RunUntilClosed(r.Form, false);
  return fail;
}

TEST(MissingLibraries, TheStartEndsWithTheMessageAndTheEvent) { EXPECT_EQ(ovktest::RunChild("missing_levelcal"), 0); }

}  // namespace
