// The demodulator the settings keep: the one docked last, never one asked
// for that could not be docked; each start in a process of its own, with a
// copy of the test plug-in as the demodulator.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "DockedStart.h"
#include "K7Settings.h"
#include "vcl/MenuItem.h"

namespace {

using formtest::ForgetReceiver;
using formtest::RunPendingStart;
using formtest::RunUntilClosed;
using formtest::Started;

constexpr const char* kSerial = "66666666";
constexpr const char* kDemod = "K751 Demodulator";

AnsiString ReadStoredDemodulator() { return ReadSettings(SETTINGS_FILE, kSerial, "", "").Demodulator; }

void StoreDemodulator(const char* Name) {
  WritePrivateProfileStringA((std::string("Application-") + kSerial).c_str(), "Demodulator", Name, SETTINGS_FILE);
}

// arg "asked": the command line asks for a demodulator that is not there.
// arg "picked": the stored one is not there; the user picks the one that is.
OVK_CHILD(stored_demodulator) {
  StoreDemodulator(arg == "asked" ? kDemod : "Gone");
  {
    Started start;
    TK7formParts& w = start.w();
    if (start.StartFailure()) return 1;
    if (arg == "asked") w.DemodulatorName = "Nowhere";  // as "/dem=Nowhere" leaves it
    start.boxes.Answer(IDOK);                           // "The demodulator not found."
    RunPendingStart(w);
    if (w.DockedWindow || start.boxes.Last().Text != "The demodulator not found.") return 2;
    if (arg == "picked") {
      for (int i = 0; i < w.Demodulators1->Count(); ++i)
        if (w.Demodulators1->Items(i)->Caption() == kDemod) w.Demodulators1->Items(i)->Click();
      if (!w.DockedWindow) return 3;
    }
    RunUntilClosed(&w, true);
  }
  return ReadStoredDemodulator() == kDemod ? 0 : 4;
}

class StoredDemodulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetReceiver(kSerial);
    folder_.Add("demod.qlx", std::string("name=") + kDemod + "\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  }
  void TearDown() override { ForgetReceiver(kSerial); }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(StoredDemodulator, OneAskedForThatCannotBeDockedLeavesTheStoredName) {
  EXPECT_EQ(ovktest::RunChild("stored_demodulator", "asked"), 0);
}

TEST_F(StoredDemodulator, TheOneDockedLastIsStored) { EXPECT_EQ(ovktest::RunChild("stored_demodulator", "picked"), 0); }

}  // namespace
