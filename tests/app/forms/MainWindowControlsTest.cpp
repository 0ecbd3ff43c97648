// The main window's controls as later code and tests find them: by name, with
// the captions, hints, groups, tags and first states of the form.
#include <gtest/gtest.h>

#include "MainWindowParts.h"
#include "StartupChild.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"

namespace {

// The names are gathered first and looked up in one loop at the end, so a control that must stay
// reachable by name is added here by extending a list. Only presence is checked, not type, caption
// or state; the next test reads those for a selection of the controls.
TEST(MainWindowControls, EveryNamedControlIsThere) {
  auto window = formtest::NewMainWindow(nullptr);
  TK7formParts& form = *window;
  std::vector<std::string> names = {
      "qdPanel1",         "qdPanel2",     "qdPanel4",     "qdPanel5",          "qdPanel6",  "qdPanel7",
      "qdPanel9",         "qdPanel10",    "qdPanel14",    "qdPanel15",         "qdPanel16", "qdPanel17",
      "qdPanel18",        "qdPanel21",    "qdKnob1",      "mySmallTuningPad1", "mySMeter",  "myFreqGraph1",
      "qdDateTimePanel2", "qdAlignEdit1", "qdAlignEdit2", "myLabel16",         "myLabel18", "myLabel23",
      "myLabel24",        "ConTimer",     "ScrollTimer",  "SquelchTimer",      "MSMTimer",  "ApplicationEvents1"};
  // Two families share the numbers 1 to 8, so i = 3 adds both myFrequencyEdit3 and myIntEdit3.
  for (int i = 1; i <= 8; ++i) {
    names.push_back("myFrequencyEdit" + std::to_string(i));
    names.push_back("myIntEdit" + std::to_string(i));
  }
  for (int i = 1; i <= 4; ++i) names.push_back("VFObutton" + std::to_string(i));
  // The numbering has gaps: 3, 17 and 19 are not asked for, which is why this is a list and not a
  // counted loop.
  for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20})
    names.push_back("myUpDown" + std::to_string(i));
  // Gaps here too: 37, 38, 40, 41, 70 to 72, 75 and 76 are not asked for.
  for (int i : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 39, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
                53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 73, 74, 77, 78, 79})
    names.push_back("qdSpeedButton" + std::to_string(i));
  // EXPECT lets the loop go on after a miss, so one run reports every absent name.
  for (const std::string& n : names) EXPECT_NE(form.FindComponent(n), nullptr) << n;
}

TEST(MainWindowControls, CaptionsHintsGroupsTagsAndFirstStates) {
  auto window = formtest::NewMainWindow(nullptr);
  TK7formParts& form = *window;
  // A group number alone does not make an exclusive set: "0 dB", "Med" and "dBm" are all in group
  // 1 and all expected down at once. Some tags carry the button's value, such as 18 for "18 dB"
  // and 0 for "0 dB".
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Group, Tag;
    bool Down;
  } buttons[] = {
      {"qdSpeedButton1", "On/Off", "Turn the receiver On/Off", -1, 0, true},
      {"qdSpeedButton2", "0 dB", "", 1, 0, true},
      {"qdSpeedButton43", "18 dB", "", 1, 18, false},
      {"qdSpeedButton4", "Slow", "", 1, 1, false},
      {"qdSpeedButton5", "Med", "", 1, 2, true},
      {"qdSpeedButton6", "Fast", "", 1, 3, false},
      {"qdSpeedButton22", "Off", "", 1, 0, false},
      {"qdSpeedButton8", "Def", "Squelch defeat", -1, 0, false},
      {"qdSpeedButton9", "Auto", "Auto stepping", -1, 0, false},
      {"qdSpeedButton10", "Search", "Normal scanning", 10, 0, true},
      {"qdSpeedButton21", "Range", "", 10, 0, false},
      {"qdSpeedButton3", "Memory", "", 10, 0, false},
      {"qdSpeedButton19", "", "Scan to the left", 1, 0, false},
      {"qdSpeedButton20", "", "Scan to the right", 1, 0, false},
      {"qdSpeedButton23", "", "Pause scanning", 2, 0, false},
      {"qdSpeedButton45", "MHz", "", 3, 0, false},
      {"qdSpeedButton46", "kHz", "", 3, 0, true},
      {"qdSpeedButton16", "dBm", "", 1, 0, true},
      {"qdSpeedButton79", "Range", "Peak & min values", 4, 0, false},
      {"qdSpeedButton77", "Avg", "Average value", -1, 0, false},
      {"qdSpeedButton74", "AFC", "Automatic Frequency Control", -1, 0, false},
      {"qdSpeedButton73", "TTP", "Tune to peak", 0, 0, false},
      {"qdSpeedButton30", "", "Start sweeping", 10, 0, false},
      {"qdSpeedButton32", "", "Pause sweeping", 11, 0, false},
      {"qdSpeedButton47", "Avg", "Enable trace averaging", -1, 0, false},
      {"qdSpeedButton44", "x", "Hide the spectrum scope", 0, 0, false},
      {"qdSpeedButton61", "", "", 100, 0, false},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.Name);
    auto* button = form.Find<TqdSpeedButton>(b.Name);
    // The lines below dereference the button, so a missing one ends the whole test here, including
    // the checks after the table.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), b.Caption);
    EXPECT_EQ(button->Hint(), b.Hint);
    // -1: a toggle, alone in its group.
    if (b.Group >= 0) EXPECT_EQ(button->GroupIndex(), b.Group);
    else EXPECT_TRUE(button->GroupIndex() != 0 && button->AllowAllUp());
    EXPECT_EQ(button->Tag(), b.Tag);
    EXPECT_EQ(button->Down(), b.Down);
  }
  // This covers qdSpeedButton61, whose caption and hint the table expects empty, and the seven
  // numbers after it.
  for (int i = 61; i <= 68; ++i) {
    std::string name = "qdSpeedButton";
    name += std::to_string(i);
    EXPECT_FALSE(form.Find<TqdSpeedButton>(name)->Visible());
  }

  // The digit buttons step by their place; the power and scope buttons stay
  // usable while the receiver is off.
  EXPECT_EQ(form.myUpDown5->Tag(), 100000000);
  // From 100000000 on myUpDown5 down to 1 on myUpDown13 there are nine numbers for nine powers of
  // ten; only the two ends are checked.
  EXPECT_EQ(form.myUpDown13->Tag(), 1);
  // Only the sign counts, so the two panels may hold different negative tags.
  EXPECT_LT(form.qdPanel15->Tag(), 0);
  EXPECT_LT(form.qdPanel17->Tag(), 0);
  // The parent matters because the negative tag sits on the panel, not on the button: moved to
  // another panel, the button would lose that mark.
  EXPECT_EQ(form.qdSpeedButton1->Parent(), form.qdPanel15);
  EXPECT_EQ(form.qdSpeedButton24->Parent(), form.qdPanel17);
  EXPECT_EQ(form.qdSpeedButton60->Parent(), form.qdPanel17);
  EXPECT_EQ(form.qdPanel4->Parent(), form.qdPanel1);
  EXPECT_EQ(form.qdPanel7->Parent(), form.qdPanel1);
  EXPECT_EQ(form.myLabel18->Caption(), "Sweep\ninterval");
  // The label, its edit field and its up-down start hidden together.
  EXPECT_FALSE(form.myLabel18->Visible());
  EXPECT_FALSE(form.myIntEdit4->Visible());
  EXPECT_FALSE(form.myUpDown16->Visible());

  // Intervals are in milliseconds, so 300 is a little over three ticks a second and 10 at most a
  // hundred.
  const struct {
    TTimer* Timer;
    unsigned Interval;
  } timers[] = {{form.ConTimer, 300}, {form.ScrollTimer, 10}, {form.SquelchTimer, 100}, {form.MSMTimer, 1000}};
  for (const auto& t : timers) {
    EXPECT_EQ(t.Timer->Interval(), t.Interval) << t.Timer->Name();
    // Having an interval does not start a timer; each must stay idle in a newly built window.
    EXPECT_FALSE(t.Timer->Enabled()) << t.Timer->Name();
  }

  // A docked demodulator window of 476 x 276 fills the panel inside its bevel;
  // the scope lies outside the window until a layout shows it.
  const int bevel = form.qdPanel4->BevelWidth();
  // The bevel takes its width from both sides: with a bevel of 2 the panel would have to be 480
  // wide and 280 high.
  EXPECT_EQ(form.qdPanel4->Width() - 2 * bevel, 476);
  EXPECT_EQ(form.qdPanel4->Height() - 2 * bevel, 276);
  EXPECT_EQ(form.ClientHeight(), form.qdPanel1->Height());
  // Visible rows run from 0 to ClientHeight - 1, so a top equal to the client height is already
  // outside.
  EXPECT_GE(form.qdPanel16->Top(), form.ClientHeight());
}

}  // namespace
