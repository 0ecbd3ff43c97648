/*
 * Tests the combo box, its drop-down list and the font and wave device variants built on it. An
 * open list runs its own message loop, so a test cannot simply open it and carry on:
 * DropDownDriver sets a thread timer that performs the test's action from inside that loop, and
 * OpenUntilActed keeps asking for the list until this has happened. The fixture's Open joins the
 * two and returns after the loop has ended. An action must therefore close the list itself, by a
 * pick, a hide or a press outside, and copy out whatever the test wants to check later.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ControlsHarness.h"
#include "KQ_ComboBox.h"
#include "KQ_DeviceComboBoxes.h"
#include "ModalDriver.h"

using namespace kqtest;

// A stand-in sound-card stream that records the device selections.
class RecordingWave : public KQ_WaveDeviceList {
 public:
  // The string lists need explicit construction before the first add, paired with the Destruct
  // calls in the destructor.
  RecordingWave(std::vector<const char*> inputs, std::vector<const char*> outputs) {
    KQStringList_Construct(&inputNames);
    KQStringList_Construct(&outputNames);
    for (const char* n : inputs) KQStringList_Add_String(&inputNames, n);
    for (const char* n : outputs) KQStringList_Add_String(&outputNames, n);
  }
  ~RecordingWave() {
    KQStringList_Destruct(&inputNames, 0);
    KQStringList_Destruct(&outputNames, 0);
  }
  const KQStringList* DeviceNames(bool input) const override { return input ? &inputNames : &outputNames; }
  int32_t CurrentDevice(bool input) const override { return input ? inputDevice : outputDevice; }
  // Calls are recorded but the current device is left alone, so CurrentDevice keeps giving what
  // the test has set.
  void SelectDevice(bool input, int32_t index) override { (input ? inputCalls : outputCalls).push_back(index); }

  KQStringList inputNames{};
  KQStringList outputNames{};
  int32_t inputDevice = 0;
  int32_t outputDevice = 0;
  std::vector<int32_t> inputCalls, outputCalls;
};

namespace {

// Acts on the open drop-down list from inside its loop: a thread timer
// whose callback runs in that loop. A list still open after twenty seconds
// is hidden so a broken build fails instead of hanging (a loaded machine
// takes far less for the one action).
class DropDownDriver {
 public:
  using Action = std::function<void(KQ_ListBox* list)>;
  DropDownDriver(KQ_ComboBox* combo, Action action) : combo_(combo), action_(std::move(action)) {
    // A timer callback gets no user pointer, so the driver is reached through this static. Only
    // one driver can be active at a time.
    current_ = this;
    started_ = GetTickCount();
    timer_ = SetTimer(nullptr, 0, 10, &Tick);
  }
  ~DropDownDriver() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool acted() const { return acted_; }
  bool timedOut() const { return timedOut_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DropDownDriver* self = current_;
    if (!self || !self->combo_) return;
    KQ_ListBox* list = self->combo_->DropDownList();
    // No list is open yet; the next tick looks again.
    if (!list) return;
    // This comes before the acted_ check so that a list which the action left open is hidden as
    // well. The time counts from the driver's construction, not from the opening of the list.
    if (GetTickCount() - self->started_ > 20000) {
      self->timedOut_ = true;
      list->Show(SW_HIDE);
      return;
    }
    if (self->acted_) return;
    // Set before the action runs: the action may pump messages, and a further tick would otherwise
    // run it a second time.
    self->acted_ = true;
    Action action = std::move(self->action_);
    action(list);
  }
  static inline DropDownDriver* current_ = nullptr;
  KQ_ComboBox* combo_;
  Action action_;
  UINT_PTR timer_ = 0;
  DWORD started_ = 0;
  bool acted_ = false;
  bool timedOut_ = false;
};

// Asks the combo box to open and pumps until the driver has acted. Another
// program's window taking the activation closes a drop-down list at once (it
// lost the focus), so a list closed before the driver saw it is asked for
// again.
bool OpenUntilActed(KQ_ComboBox* combo, const DropDownDriver& driver) {
  // The request may take effect only while messages are pumped. The loop makes up to 300 rounds of
  // Pump(10) and asks again on every 20th round, provided that the combo box does not count as
  // dropped down.
  combo->SetDroppedDown(1);
  for (int i = 1; i <= 300 && !driver.acted(); ++i) {
    Pump(10);
    if (i % 20 == 0 && !driver.acted() && !combo->droppedDown) combo->SetDroppedDown(1);
  }
  return driver.acted();
}

// Clicks a row of an open drop-down list through its own handle.
void PickRow(KQ_ListBox* list, int row) {
  // Aims at the middle of the row. With a border of 2 and rows of 15, row 2 gives 2 + 30 + 7 = 39.
  // The row is counted from the top of the visible area, so this fits a list that is not scrolled.
  const int y = list->borderSize + row * list->rowHeight + list->rowHeight / 2;
  Mouse(list->handle, WM_MOUSEMOVE, 0, 20, y);
  Mouse(list->handle, WM_LBUTTONDOWN, MK_LBUTTON, 20, y);
  Mouse(list->handle, WM_LBUTTONUP, 0, 20, y);
}

void CountSelection(void* counter, KQ_ComboBox*) { ++*static_cast<int*>(counter); }

class ComboBoxTest : public testing::Test {
 protected:
  template <typename Combo = KQ_ComboBox>
  Combo* Make(int items) {
    auto* c = new Combo(root.get(), 20, 30, 140, 21);
    for (int i = 0; i < items; ++i) c->AddItem(("item " + std::to_string(i)).c_str());
    // The combo boxes a test makes share this one counter, so a test that makes several has to
    // reset it.
    c->OnItemSelected.Set(&CountSelection, &selections);
    c->Show(SW_SHOW);
    Render(c);
    return c;
  }
  // Opens the list, runs the action inside its loop and returns once the
  // loop has ended.
  void Open(KQ_ComboBox* c, DropDownDriver::Action action) {
    // The driver must exist before the list is asked for, since the list's loop may start within
    // the request and would then have nobody to end it.
    DropDownDriver driver(c, std::move(action));
    ASSERT_TRUE(OpenUntilActed(c, driver)) << "the list never opened";
    EXPECT_FALSE(driver.timedOut());
    PumpPending();
  }
  RootWindow root{300, 300};
  int selections = 0;
};

TEST_F(ComboBoxTest, ListHeightAndScrollBarFollowTheItemCount) {
  struct Case {
    int items;
    int height;
    bool bar;
  } cases[] = {{20, 8 * 15 + 4, true}, {3, 3 * 15 + 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    KQ_ComboBox* combo = Make(c.items);
    // Copied out inside the action, because the combo box has no list any more once the loop has
    // ended.
    int height = 0;
    bool bar = false;
    POINT at{};
    Open(combo, [&](KQ_ListBox* list) {
      height = list->height;
      at = {list->x, list->y};
      Render(list);
      bar = list->scrollBar != nullptr;
      if (bar) {
        EXPECT_EQ(list->scrollBar->width, combo->dropDownButton->width);
      }
      list->Show(SW_HIDE);
    });
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(bar, c.bar);
    // The list is placed in screen coordinates: the combo box's position plus the root's, and
    // below the field by its height of 21.
    EXPECT_EQ(at.x, 20 + root->x);
    EXPECT_EQ(at.y, 30 + 21 + root->y);
    EXPECT_EQ(combo->droppedDown, 0);
    EXPECT_EQ(combo->DropDownList(), nullptr);
    combo->Close();
    PumpPending();
  }
}

// A setup dialog is owned by a panel that need not sit at the screen's
// origin: the dialog's own position is on the screen already, so the list
// opens under the combo box wherever the owner is.
TEST_F(ComboBoxTest, ListOfAnOwnedDialogOpensUnderTheBox) {
  root->MoveResize(100, 100, root->width, root->height);
  KQ_PopupWindow* dialog = NewPopup(root.get(), 400, 300, 200, 120, true);
  dialog->Show(SW_SHOWNOACTIVATE);
  auto* combo = new KQ_ComboBox(dialog, 10, 27, 140, 21);
  for (int i = 0; i < 3; ++i) combo->AddItem(("item " + std::to_string(i)).c_str());
  combo->Show(SW_SHOW);
  Render(dialog);
  POINT at{};
  RECT listRect{}, comboRect{};
  Open(combo, [&](KQ_ListBox* list) {
    at = {list->x, list->y};
    GetWindowRect(list->handle, &listRect);
    GetWindowRect(combo->handle, &comboRect);
    list->Show(SW_HIDE);
  });
  // 400 + 10 across and 300 + 27 + 21 down. Adding the owner's position of 100 as well would give
  // 510 and 448.
  EXPECT_EQ(at.x, 410);
  EXPECT_EQ(at.y, 348);
  EXPECT_EQ(listRect.left, comboRect.left) << "on the screen, too";
  EXPECT_EQ(listRect.top, comboRect.bottom);
  dialog->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, PickSetsTextAndReportsOnlyAChange) {
  struct Case {
    int row;
    int selectedAfter;
    int reports;
    const char* text;
  } cases[] = {
      {2, 2, 1, "item 2"},  // another row
      {1, 1, 0, "item 1"},  // the row already selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    KQ_ComboBox* combo = Make(5);
    combo->SetSelected(1);
    // Cleared so that the count covers the pick alone and not the setup.
    selections = 0;
    Open(combo, [&](KQ_ListBox* list) { PickRow(list, c.row); });
    EXPECT_EQ(combo->selected, c.selectedAfter);
    EXPECT_EQ(selections, c.reports);
    EXPECT_STREQ(combo->name.text, c.text);
    EXPECT_EQ(combo->droppedDown, 0);
    combo->Close();
    PumpPending();
  }
}

TEST_F(ComboBoxTest, PressOutsideClosesWithoutChangingTheSelection) {
  KQ_ComboBox* combo = Make(5);
  combo->SetSelected(3);
  Open(combo, [&](KQ_ListBox* list) {
    // The pointer first rests on a row other than the selected one, so a list that took over the
    // row under the pointer on closing would fail the check for 3.
    Mouse(list->handle, WM_MOUSEMOVE, 0, 20, 20);
    // The coordinates are relative to the list: left of its edge and 10 below its bottom.
    Mouse(list->handle, WM_LBUTTONDOWN, MK_LBUTTON, -5, list->height + 10);
  });
  EXPECT_EQ(combo->selected, 3);
  EXPECT_EQ(selections, 0);
  EXPECT_EQ(combo->droppedDown, 0);
  combo->Close();
  PumpPending();
}

struct DrawnItem {
  bool list;
  int32_t index;
  int32_t highlighted;
};
int RecordDrawing(void* log, KQ_Window* control, int32_t index, RECT*, int32_t highlighted) {
  // The same handler serves the closed field and the list rows; the type of the control passed in
  // tells them apart.
  const bool list = dynamic_cast<KQ_ListBox*>(control) != nullptr;
  static_cast<std::vector<DrawnItem>*>(log)->push_back({list, index, highlighted});
  return 1;
}

TEST_F(ComboBoxTest, OwnerDrawGetsTheFieldAndTheRows) {
  KQ_ComboBox* combo = Make(3);
  std::vector<DrawnItem> drawn;
  combo->AddStyle(KQWS_OWNERDRAW);
  combo->OnDrawItem.Set(&RecordDrawing, &drawn);
  combo->SetSelected(1);
  Render(combo);
  // Painting the closed field calls the handler once, for the selected item.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FALSE(drawn[0].list);
  EXPECT_EQ(drawn[0].index, 1);
  EXPECT_EQ(drawn[0].highlighted, 0);
  // The button sits square at the right end of the field.
  EXPECT_EQ(combo->dropDownButton->width, combo->dropDownButton->height);
  EXPECT_EQ(combo->dropDownButton->x + combo->dropDownButton->width, combo->width - combo->borderSize);
  std::vector<DrawnItem> rows;
  Open(combo, [&](KQ_ListBox* list) {
    list->selected = 2;
    // Drops the rows recorded while the list opened, so that exactly one paint is examined.
    drawn.clear();
    Render(list);
    // Saved before the list is hidden, since later paints would add to drawn.
    rows = drawn;
    list->selected = -1;
    list->Show(SW_HIDE);
  });
  drawn = rows;
  ASSERT_EQ(drawn.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(drawn[i].list);
    EXPECT_EQ(drawn[i].index, i);
    EXPECT_EQ(drawn[i].highlighted, i == 2 ? 1 : 0);
  }
  combo->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, EmptyComboDoesNotOpen) {
  KQ_ComboBox* combo = Make(0);
  combo->SetDroppedDown(1);
  // A pause in which nothing may happen: no list opens.
  Pump(30);
  EXPECT_EQ(combo->droppedDown, 0);
  EXPECT_EQ(combo->DropDownList(), nullptr);
  combo->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, DestroyingTheDialogWhileOpenEndsTheLoop) {
  auto* dialog = new KQ_Window(nullptr, 0, 0, 200, 100, false, 0);
  dialog->RemoveStyle(KQWS_QUITONDESTROY);
  dialog->Show(SW_SHOWNOACTIVATE);
  auto* combo = new KQ_ComboBox(dialog, 10, 10, 120, 21);
  combo->AddItems(nullptr);
  combo->AddItem("a");
  combo->AddItem("b");
  combo->Show(SW_SHOW);
  // The combo box object goes away with its dialog, so the checks afterwards work on saved window
  // handles.
  const HWND comboHandle = combo->handle;
  HWND listHandle = nullptr;
  {
    DropDownDriver driver(combo, [&](KQ_ListBox* list) {
      listHandle = list->handle;
      // Closes the owner from inside the list's own loop, which then has to end although the combo
      // box that started it is going.
      dialog->Close();
    });
    ASSERT_TRUE(OpenUntilActed(combo, driver));
    EXPECT_TRUE(ovktest::PumpUntil([&] { return !IsWindow(comboHandle) && !IsWindow(listHandle); }, 20000));
  }
  // The abort flag is global and outlives this dialog, so it must be back at 0 once the loop has
  // ended.
  EXPECT_EQ(KQ_DropDownAbort, 0);
  EXPECT_FALSE(IsWindow(comboHandle));
  EXPECT_FALSE(IsWindow(listHandle));
}

// An open list that nobody touches must leave the core to others.
TEST_F(ComboBoxTest, OpenListWaitsInsteadOfSpinning) {
  KQ_ComboBox* combo = Make(5);
  FILETIME created, exited, kernelBefore, userBefore, kernelAfter, userAfter;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelBefore, &userBefore);
  const DWORD start = GetTickCount();
  Open(combo, [&](KQ_ListBox* list) {
    const DWORD until = GetTickCount() + 400;
    // A second timer hides the list later; until then the loop is idle.
    static KQ_ListBox* target = nullptr;
    static DWORD deadline = 0;
    target = list;
    deadline = until;
    struct Hide {
      static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) {
        if (GetTickCount() >= deadline && target) {
          target->Show(SW_HIDE);
          target = nullptr;
          KillTimer(nullptr, id);
        }
      }
    };
    // The action returns at once after this, which leaves the list's loop idle for about 400 ms.
    SetTimer(nullptr, 0, 50, &Hide::Proc);
  });
  const DWORD wall = GetTickCount() - start;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelAfter, &userAfter);
  auto ms = [](const FILETIME& f) {
    // FILETIME counts units of 100 ns, so 10000 of them make a millisecond.
    return ((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000;
  };
  const uint64_t busy = ms(kernelAfter) - ms(kernelBefore) + ms(userAfter) - ms(userBefore);
  // The 50 ms below the planned 400 allow for coarse timer ticks. The busy limit of a third is
  // measured against the real wall time, so a slow machine raises both sides.
  EXPECT_GE(wall, 350u);
  EXPECT_LT(busy, wall / 3) << "busy " << busy << " ms of " << wall;
  combo->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, RemoveAndReplaceKeepTheSelectionAndText) {
  struct Case {
    int remove;
    int selectedAfter;
    const char* text;
  } cases[] = {{2, -1, ""}, {0, 1, "item 2"}, {4, 2, "item 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    KQ_ComboBox* combo = Make(5);
    combo->SetSelected(2);
    combo->RemoveItem(c.remove);
    EXPECT_EQ(combo->selected, c.selectedAfter);
    EXPECT_STREQ(combo->name.text, c.text);
    combo->Close();
    PumpPending();
  }
  KQ_ComboBox* combo = Make(3);
  // An index past the end is cut to the last item, here 2; the -5 further down becomes -1, no
  // selection.
  EXPECT_EQ(combo->SetSelected(7), 2);
  combo->ReplaceItem(2, "new");
  EXPECT_STREQ(combo->name.text, "new");
  combo->SetSorted(1);
  combo->AddItem("a first");
  // The sorted insert puts "a first" ahead of "new", so the selected index has to move along with
  // its item.
  EXPECT_STREQ(KQStringList_Get(&combo->items, combo->selected), "new");
  EXPECT_EQ(combo->SetSelected(-5), -1);
  EXPECT_STREQ(combo->name.text, "");
  combo->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, FontComboIsSortedAndUnique) {
  auto* fonts = Make<KQ_FontComboBox>(0);
  EXPECT_EQ(fonts->charSet, 1);
  EXPECT_EQ(fonts->pitch, 0);
  // Installed faces report a fixed or a variable pitch.
  fonts->SetPitch(VARIABLE_PITCH);
  const int32_t n = fonts->Count();
  // Stops here when there are no faces, because item 0 is read below.
  ASSERT_GT(n, 0);
  std::set<std::string> seen;
  for (int32_t i = 0; i < n; ++i) {
    const char* face = KQStringList_Get(&fonts->items, i);
    // insert reports false for a name already in the set. This comparison respects case, while the
    // order check below ignores it.
    EXPECT_TRUE(seen.insert(face).second) << face;
    if (i > 0) {
      EXPECT_LE(_stricmp(KQStringList_Get(&fonts->items, i - 1), face), 0);
    }
  }
  EXPECT_EQ(fonts->selected, 0);
  EXPECT_STREQ(fonts->name.text, KQStringList_Get(&fonts->items, 0));
  fonts->Close();
  PumpPending();
}

TEST_F(ComboBoxTest, WaveComboSelectsOnlyNamesOfItsLists) {
  RecordingWave wave({"Default in", "Mic"}, {"Default out", "Speakers", "Virtual card"});
  // Output device 1 is "Speakers", which the combo box should show as soon as it gets the stream.
  wave.outputDevice = 1;
  auto* combo = Make<KQ_WaveDeviceComboBox>(0);
  combo->RemoveStyle(KQWS_WAVEINPUT);
  combo->SetAudioWave(&wave);
  EXPECT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->selected, 1);
  EXPECT_STREQ(combo->name.text, "Speakers");
  EXPECT_TRUE(wave.outputCalls.empty()) << "showing the current device selects nothing";

  combo->SetText("Mic");  // not an item
  // The rejected text leaves the shown device in place, although "Mic" exists in the input list.
  EXPECT_STREQ(combo->name.text, "Speakers");
  EXPECT_TRUE(wave.outputCalls.empty());
  EXPECT_TRUE(wave.inputCalls.empty());

  Open(combo, [&](KQ_ListBox* list) { PickRow(list, 2); });
  EXPECT_EQ(wave.outputCalls, std::vector<int32_t>{2});
  EXPECT_TRUE(wave.inputCalls.empty());
  // Only the pick was reported; attaching the stream and the rejected text were not.
  EXPECT_EQ(selections, 1);

  // Both sides: a name only in the output list selects no input device.
  combo->AddStyle(KQWS_WAVEINPUT);
  combo->SetAudioWave(&wave);
  EXPECT_STREQ(combo->name.text, "Default in");
  // SetText accepts only items of the combo box, so the name is added first.
  combo->AddItem("Speakers");
  wave.outputCalls.clear();
  combo->SetText("Speakers");
  EXPECT_TRUE(wave.inputCalls.empty());
  // The 1 is the place of "Speakers" in the output list, not its row in the combo box.
  EXPECT_EQ(wave.outputCalls, std::vector<int32_t>{1});

  combo->SetAudioWave(nullptr);
  EXPECT_EQ(combo->Count(), 0);
  EXPECT_STREQ(combo->name.text, "");
  combo->Close();
  PumpPending();
}

}  // namespace
