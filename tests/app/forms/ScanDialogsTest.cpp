// The scan settings dialog and the dialogs it leads to (groups, exclusions,
// ranges) over a simulated receiver; each start in a process of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ChildProcess.h"
#include "ExclusionForm.h"
#include "ExclusionsForm.h"
#include "GroupForm.h"
#include "NewRangeForm.h"
#include "RangeList.h"
#include "RangesForm.h"
#include "ScanSetForm.h"
#include "StartedWindow.h"
#include "TempDir.h"
#include "TmyIntEdit.h"
#include "TqdEdit.h"
#include "TqdListBox.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"

namespace {

// Plays the user against the real forms: it calls the buttons' handlers, answers each modal dialog
// and message box from a script, and then checks the window's settings, exclusions and ranges. An
// OVK_CHILD body holds one whole start of the window, and the TEST of the same subject runs it by
// name and sees only its exit code. A click that opens a dialog returns after that dialog has
// closed, so dialog scripts nest, and the script or box answer must be set before the click that
// needs it.
constexpr const char* kSerial = "63636363";

void Click(TqdSpeedButton* B) { B->OnClick(B); }
// OnClick is called directly, with no mouse handling to change the button's state, so SetDown goes
// first for handlers that look at it.
void Press(TqdSpeedButton* B) {
  B->SetDown(true);
  Click(B);
}

// A modal run of form class Class answered by the current Act.
template <class Form>
struct Modal {
  // The responder keeps this and a reference to the form pointer, so a Modal must stay where it
  // was built. The pointer is read at each run. Without an Act the dialog is cancelled.
  Modal(const char* Class, Form*& Global)
      : responder(Class, [this, &Global](TCustomForm&) { return Act ? Act(*Global) : int(mrCancel); }) {}
  // Declared before responder, so it outlives it. An Act that returns mrNone leaves the result to
  // the button it clicked; one whose dialog refused to close must return a result itself. Replace
  // it only between runs of its own dialog, as assigning destroys the running closure.
  std::function<int(Form&)> Act;
  vcltest::ModalResponder responder;
};

// Keeps the list's order, so comparing the result checks the sorting as well as the contents.
std::vector<int64_t> Froms(const TList& List) {
  std::vector<int64_t> f;
  for (int i = 0; i < List.Count(); ++i) f.push_back(static_cast<TExclusionRecord*>(List[i])->From);
  return f;
}

OVK_CHILD(scan_settings) {
  formtest::Started s(kSerial);
  TK7formParts& w = s.w();
  Application->CreateForm(ScanSetForm);
  Application->CreateForm(ExclusionsForm);
  Application->CreateForm(ExclusionForm);
  Application->CreateForm(GroupForm);
  Modal<TScanSetForm> settings("TScanSetForm", ScanSetForm);
  Modal<TGroupForm> groups("TGroupForm", GroupForm);
  Modal<TExclusionsForm> exclusions("TExclusionsForm", ExclusionsForm);
  Modal<TExclusionForm> exclusion("TExclusionForm", ExclusionForm);
  w.ScanSettings.MemGroups = 0x0100;

  // Stop and Pause switch the resume rules; Cancel in the groups dialog
  // keeps the word, OK takes the buttons.
  settings.Act = [&](TScanSetForm& f) {
    // The field counts seconds while DelayMs counts milliseconds; the index in ResumeButtons is
    // the rule's number.
    EXPECT_EQ(f.myIntEdit2->Value(), 5);
    EXPECT_TRUE(f.qdSpeedButton1->Down() && f.ResumeButtons[1]->Down());
    Press(f.qdSpeedButton2);
    EXPECT_FALSE(f.qdPanel1->Enabled()) << "Stop leaves no rule to resume by";
    Press(f.qdSpeedButton1);
    EXPECT_TRUE(f.qdPanel1->Enabled());
    Press(f.ResumeButtons[3]);
    f.myIntEdit2->SetValue(7);
    groups.Act = [](TGroupForm& g) {
      EXPECT_TRUE(g.GroupButtons[7]->Down()) << "group 8 is bit 8";
      g.GroupButtons[0]->SetDown(true);
      g.qdSpeedButton17->SetDown(true);
      // Cancel: the two buttons pressed above must not reach the window's settings.
      Click(g.qdSpeedButton19);
      return mrNone;
    };
    Click(f.qdSpeedButton10);
    EXPECT_EQ(w.ScanSettings.MemGroups, 0x0100);
    EXPECT_FALSE(w.ScanSettings.EnableGroups);
    groups.Act = [](TGroupForm& g) {
      g.GroupButtons[7]->SetDown(false);
      g.GroupButtons[0]->SetDown(true);
      g.GroupButtons[15]->SetDown(true);
      g.qdSpeedButton17->SetDown(true);
      Click(g.qdSpeedButton18);
      return mrNone;
    };
    Click(f.qdSpeedButton10);
    // Group g is bit 16 - g: group 8 (0x0100) was released, group 1 gives 0x8000 and group 16
    // gives 0x0001. The word is in the window's settings as soon as the groups dialog closes,
    // before the settings dialog does.
    EXPECT_EQ(w.ScanSettings.MemGroups, 0x8001);
    EXPECT_TRUE(w.ScanSettings.EnableGroups);
    Click(f.qdSpeedButton6);
    return mrNone;
  };
  w.Find<TMenuItem>("Scanning1")->Click();
  EXPECT_EQ(w.ScanSettings.DelayMs, 7000);
  EXPECT_EQ(w.ScanSettings.ResumeRule, 3);
  EXPECT_FALSE(w.ScanSettings.StopOnFound);

  // Shown again as 7 s; Stop with Cancel changes nothing. The exclusions:
  // sorted on adding, From = To refused, removal asked; the switch is the
  // window's.
  settings.Act = [&](TScanSetForm& f) {
    EXPECT_EQ(f.myIntEdit2->Value(), 7);
    EXPECT_TRUE(f.ResumeButtons[3]->Down());
    Press(f.qdSpeedButton2);
    exclusions.Act = [&](TExclusionsForm& x) {
      EXPECT_TRUE(x.qdSpeedButton6->Down());
      x.qdSpeedButton6->SetDown(false);
      auto add = [&](int64_t From, int64_t To) {
        // From and To are captured by value because this Act stays in place after add has
        // returned.
        exclusion.Act = [&, From, To](TExclusionForm& e) {
          // A new exclusion is offered as 1 to 2 MHz each time, whatever was entered before.
          EXPECT_EQ(e.myFrequencyEdit1->Value(), 1000000);
          EXPECT_EQ(e.myFrequencyEdit2->Value(), 2000000);
          e.myFrequencyEdit1->SetValue(From);
          e.myFrequencyEdit2->SetValue(To);
          Click(e.qdSpeedButton1);
          return mrNone;
        };
        Click(x.qdSpeedButton1);
      };
      add(5000000, 6000000);
      add(1000000, 2000000);
      // Added as 5 MHz, then 1 MHz, so only sorting gives this order.
      EXPECT_EQ(Froms(w.Exclusions), (std::vector<int64_t>{1000000, 5000000}));
      EXPECT_EQ(x.qdListBox1->Count(), 2);
      s.boxes.Answer(IDOK);
      exclusion.Act = [&](TExclusionForm& e) {
        e.myFrequencyEdit2->SetValue(e.myFrequencyEdit1->Value());
        Click(e.qdSpeedButton1);
        EXPECT_EQ(e.ModalResult(), mrNone) << "From = To stays open";
        EXPECT_EQ(s.boxes.Last().Text, "From must be smaller than To");
        EXPECT_EQ(s.boxes.Last().Caption, "Invalid range !");
        EXPECT_EQ(s.boxes.Last().Flags, UINT(MB_ICONWARNING | MB_TOPMOST));
        // The refused OK left no result, so the script has to cancel to end the run.
        return mrCancel;
      };
      x.qdListBox1->SetItemIndex(1);
      Click(x.qdSpeedButton3);
      EXPECT_EQ(Froms(w.Exclusions), (std::vector<int64_t>{1000000, 5000000}));
      // Edited below the first: it moves up.
      exclusion.Act = [&](TExclusionForm& e) {
        e.myFrequencyEdit1->SetValue(500000);
        Click(e.qdSpeedButton1);
        return mrNone;
      };
      // Row 1 is still selected after the cancelled edit, so this opens the 5 MHz record again.
      Click(x.qdSpeedButton3);
      EXPECT_EQ(Froms(w.Exclusions), (std::vector<int64_t>{500000, 1000000}));
      // A list too narrow for any text still draws (the shortening stops).
      x.qdListBox1->SetWidth(12);
      TBitmap row;
      row.SetSize(12, 16);
      // There is no value to check here: the test is that the call returns.
      x.DrawExclusionRow(row.Canvas(), 0, 12, 16, false);
      s.boxes.Answer(IDNO).Answer(IDYES);
      x.qdListBox1->SetItemIndex(0);
      Click(x.qdSpeedButton2);
      // The first answer, No, keeps both records and the selection; the second click then removes
      // row 0, the one from 500 kHz.
      EXPECT_EQ(w.Exclusions.Count(), 2);
      Click(x.qdSpeedButton2);
      EXPECT_EQ(s.boxes.Last().Text, "Remove the selected exclusion ?");
      EXPECT_EQ(s.boxes.Last().Caption, "Remove exclusion");
      EXPECT_EQ(Froms(w.Exclusions), (std::vector<int64_t>{1000000}));
      EXPECT_EQ(x.qdListBox1->Count(), 1);
      Click(x.qdSpeedButton4);
      return mrNone;
    };
    Click(f.qdSpeedButton11);
    // Cancel drops the Stop pressed above, but the exclusion switch was already handed to the
    // window when its own dialog closed, so it stays off.
    Click(f.qdSpeedButton7);
    return mrNone;
  };
  w.Find<TMenuItem>("Scanning1")->Click();
  EXPECT_FALSE(w.ScanSettings.StopOnFound);
  EXPECT_EQ(w.ScanSettings.DelayMs, 7000);
  EXPECT_FALSE(w.ExclusionsEnabled);
  // Failed expectations stay in this process; the exit code is what carries them to the parent
  // test.
  return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(ScanDialogs, ScanSettingsGroupsAndExclusions) {
  EXPECT_EQ(ovktest::RunChild("scan_settings"), 0);
  formtest::ForgetReceiver(kSerial);
}

// Makes a range 1 MHz wide. Description is copied whole, so it must fit the record's field with
// its terminator.
TRangeRecord* Range(int64_t Lower, int32_t Squelch, const char* Description) {
  auto* r = new TRangeRecord;
  InitRangeRecord(*r);
  r->Lower = Lower;
  r->Upper = Lower + 1000000;
  r->Step = 5000;
  r->Mode = 1;
  r->Squelch = Squelch;
  std::strcpy(r->Description, Description);
  return r;
}

// The pixel in the middle of a row's check box.
COLORREF CheckMark(TRangesForm& F, int Index) {
  TBitmap row;
  row.SetSize(400, 17);
  F.DrawRangeRow(row.Canvas(), Index, 400, 17, false);
  // The colour is only compared with that of another call, so the test does not depend on the
  // theme's actual colours.
  return GetPixel(row.Canvas()->Handle(), 8, 8);
}

OVK_CHILD(ranges) {
  ovktest::TempDir dir;
  // The range file is written to the current folder, so the test moves to a temporary one first.
  SetCurrentDirectoryA(dir.path().c_str());
  int64_t lowest = 0;
  {
    formtest::Started s(kSerial);
    TK7formParts& w = s.w();
    const TK7Facilities& receiver = w.K7->K7Facilities();
    // Copied because the receiver's data goes away with the window at the end of this block, and
    // the value is needed after it.
    lowest = receiver.MinFrequency;
    // A file from before: "none" as -1 there, as -131 now.
    TList* before = new TList;
    before->Add(Range(7000000, -1, "old"));
    before->Add(Range(14000000, RANGE_SQUELCH_NONE, "new"));
    before->Add(Range(21000000, -90, "set"));
    // Must come before the form is made, which loads this file. SaveRanges takes the list over and
    // sets the pointer to null.
    SaveRanges(w.ListNames(), before);
    RangesForm = new TRangesForm(Application, w.ListNames());
    RangesForm->AfterConstruction();
    Application->CreateForm(NewRangeForm);
    NewRangeForm->BindReceiver(&receiver);
    TRangesForm& f = *RangesForm;
    TList& list = *f.Ranges();
    EXPECT_EQ(f.qdListBox1->Count(), 3);
    EXPECT_EQ(f.CellText(0, 4), "none");
    EXPECT_EQ(f.CellText(1, 4), "none");
    EXPECT_EQ(f.CellText(2, 4), "-90");
    EXPECT_EQ(f.CellText(2, 5), "set");

    // The check box switches a range off and on; a click further right only selects.
    auto click = [&](int Row, int X) {
      // ListClick is given no position and goes by the X of the last mouse down, so that call
      // comes first; the row comes from SetItemIndex.
      f.ListMouseDown(&f, mbLeft, {}, X, 0);
      f.qdListBox1->SetItemIndex(Row);
      f.ListClick(&f);
    };
    const COLORREF on = CheckMark(f, 0);
    click(0, 8);
    EXPECT_EQ(static_cast<TRangeRecord*>(list[0])->Flags, RANGE_OFF);
    EXPECT_NE(CheckMark(f, 0), on) << "the check mark goes";
    click(0, 8);
    EXPECT_EQ(static_cast<TRangeRecord*>(list[0])->Flags, 0u);
    EXPECT_EQ(CheckMark(f, 0), on);
    click(0, 100);
    EXPECT_EQ(static_cast<TRangeRecord*>(list[0])->Flags, 0u);

    // New: the receiver's limits, 1 kHz step, squelch "none"; appended unsorted.
    Modal<TNewRangeForm> entry("TNewRangeForm", NewRangeForm);
    entry.Act = [&](TNewRangeForm& n) {
      EXPECT_EQ(n.myFrequencyEdit1->Value(), receiver.MinFrequency);
      EXPECT_EQ(n.myFrequencyEdit2->Value(), receiver.MaxFrequency);
      EXPECT_EQ(n.myFrequencyEdit3->Value(), 1000);
      EXPECT_EQ(n.myIntEdit1->Value(), RANGE_SQUELCH_NONE);
      n.qdEdit1->SetText("a description longer than thirty-one characters");
      Click(n.qdSpeedButton1);
      return mrNone;
    };
    Click(f.qdSpeedButton1);
    EXPECT_EQ(list.Count(), 4);
    // Stops here because the next line reads the fourth record.
    if (list.Count() != 4) return 1;
    const TRangeRecord& added = *static_cast<TRangeRecord*>(list[3]);
    EXPECT_EQ(added.Lower, receiver.MinFrequency);
    EXPECT_EQ(added.Squelch, RANGE_SQUELCH_NONE);
    EXPECT_EQ(added.Mode, receiver.GetModes(0));
    // The first 31 characters are kept; the rest of the text is cut.
    EXPECT_EQ(std::string(added.Description), "a description longer than thirt");
    EXPECT_EQ(f.qdListBox1->Count(), 4);
    // Edit from the check box does nothing; from the row it edits in place.
    f.qdListBox1->SetItemIndex(2);
    f.ListMouseDown(&f, mbLeft, {}, 5, 0);
    Click(f.qdSpeedButton3);
    // Still the one run made by New: X = 5 lies in the check box, so no dialog opened.
    EXPECT_EQ(entry.responder.Runs(), 1);
    entry.Act = [&](TNewRangeForm& n) {
      EXPECT_EQ(n.myIntEdit1->Value(), -90);
      EXPECT_EQ(n.qdEdit1->Text(), "set");
      n.myIntEdit1->SetValue(-100);
      Click(n.qdSpeedButton1);
      return mrNone;
    };
    f.ListMouseDown(&f, mbLeft, {}, 200, 0);
    Click(f.qdSpeedButton3);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(static_cast<TRangeRecord*>(list[2])->Squelch, -100);

    // Delete asks.
    s.boxes.Answer(IDYES);
    // Removes the 7 MHz range, leaving 14 MHz, 21 MHz and the one added by New, which is now at
    // index 2.
    f.qdListBox1->SetItemIndex(0);
    Click(f.qdSpeedButton2);
    EXPECT_EQ(s.boxes.Last().Text, "Remove range ?");
    EXPECT_EQ(list.Count(), 3);

    // Close refuses reversed auto-store limits only while Auto store is down.
    Modal<TRangesForm> ranges("TRangesForm", RangesForm);
    ranges.Act = [&](TRangesForm& r) {
      Press(r.qdSpeedButton5);
      EXPECT_TRUE(r.qdPanel1->Enabled());
      r.myIntEdit1->SetValue(950);
      r.myIntEdit2->SetValue(900);
      s.boxes.Answer(IDOK);
      Click(r.qdSpeedButton4);
      EXPECT_EQ(r.ModalResult(), mrNone);
      EXPECT_EQ(s.boxes.Last().Text, "Invalid auto store range");
      EXPECT_EQ(s.boxes.Last().Caption, "Range error");
      // The limits stay at 950 and 900; only the released switch lets the next Close through.
      r.qdSpeedButton5->SetDown(false);
      Click(r.qdSpeedButton5);
      EXPECT_FALSE(r.qdPanel1->Enabled());
      Click(r.qdSpeedButton4);
      return mrNone;
    };
    // The script returned mrNone, so mrOk comes from the accepted Close.
    EXPECT_EQ(f.ShowModal(), mrOk);
  }
  // The close wrote the ranges to the receiver's file in the current folder.
  TList* after = new TList;
  LoadRanges(TListFileNames{"", kSerial}, *after);
  EXPECT_EQ(after->Count(), 3);
  if (after->Count() == 3) {
    // Still last though it has the lowest frequency: neither saving nor loading sorts the ranges.
    EXPECT_EQ(static_cast<TRangeRecord*>((*after)[2])->Lower, lowest);
  }
  // Called to dispose of the list; the file it writes lands in the temporary folder.
  SaveRanges(TListFileNames{"", "unused"}, after);
  EXPECT_EQ(after, nullptr);
  // Windows does not remove a folder that is a process's current one, so the test leaves it before
  // dir is destroyed.
  SetCurrentDirectoryA("C:\\");
  return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(ScanDialogs, RangesListEntryAndAutoStore) {
  EXPECT_EQ(ovktest::RunChild("ranges"), 0);
  // Reached even when the child failed, as EXPECT_EQ does not end the test, so the next test does
  // not start from this receiver's leftovers.
  formtest::ForgetReceiver(kSerial);
}

}  // namespace
