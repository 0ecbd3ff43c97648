// The auto-step table and its entry dialog over a simulated receiver,
// opened from the main window's menu; the start runs in a process of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ApplicationTitle.h"
#include "AutoStepList.h"
#include "AutostepForm.h"
#include "ChildProcess.h"
#include "FrequencyFormat.h"
#include "ModeNames.h"
#include "NewStepForm.h"
#include "StartedWindow.h"
#include "TK7Facilities.h"
#include "TmyIntEdit.h"
#include "TmyUpDown.h"
#include "TqdEdit.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"

namespace {

constexpr const char* kSerial = "62626262";
constexpr int64_t kHundredK = 100000;

void Click(TqdSpeedButton* B) { B->OnClick(B); }

const TAutoStepRecord& At(const TList& List, int Index) { return *static_cast<TAutoStepRecord*>(List[Index]); }

std::vector<int64_t> Lowers(const TList& List) {
  std::vector<int64_t> l;
  for (int i = 0; i < List.Count(); ++i) l.push_back(At(List, i).Lower);
  return l;
}

TAutoStepRecord* Band(int64_t Lower, int64_t Upper) {
  auto* r = new TAutoStepRecord;
  InitAutoStepRecord(*r);
  r->Lower = Lower;
  r->Upper = Upper;
  r->Step = 5000;
  r->Squelch = -1;
  return r;
}

OVK_CHILD(autostep_table) {
  formtest::Started s(kSerial);
  TK7formParts& w = s.w();
  Application->CreateForm(AutostepForm);
  Application->CreateForm(NewStepForm);
  const TK7Facilities& fac = w.K7->K7Facilities();
  const int64_t min = fac.MinFrequency, max = fac.MaxFrequency;
  EXPECT_GT(max - min, 10 * kHundredK);
  TList& list = w.AutoSteps;
  FreeAutoSteps(list);

  std::function<void(TAutostepForm&)> table;
  std::function<void(TNewStepForm&)> entry;
  vcltest::ModalResponder tableRuns{"TAutostepForm", [&](TCustomForm&) {
                                      table(*AutostepForm);
                                      return mrCancel;
                                    }};
  vcltest::ModalResponder entryRuns{"TNewStepForm", [&](TCustomForm&) {
                                      entry(*NewStepForm);
                                      return mrNone;
                                    }};
  // Opens the table from the menu and presses New there.
  auto pressNew = [&] {
    table = [](TAutostepForm& t) { Click(t.qdSpeedButton2); };
    w.Find<TMenuItem>("Autostepping1")->Click();
  };

  // An empty table proposes the receiver's whole range, step 1 kHz and no
  // squelch; the fields keep to their limits.
  entry = [&](TNewStepForm& d) {
    EXPECT_EQ(d.Caption(), "Auto-Stepping Range");
    EXPECT_EQ(d.myFrequencyEdit1->Value(), min);
    EXPECT_EQ(d.myFrequencyEdit2->Value(), max);
    EXPECT_EQ(d.myFrequencyEdit3->Value(), 1000);
    EXPECT_EQ(d.myIntEdit1->Value(), -1);
    EXPECT_EQ(d.myIntEdit1->Text(), "none");
    EXPECT_EQ(d.qdEdit2->Text(), ModeNames[fac.GetModes(0)]);
    d.myFrequencyEdit3->SetValue(5000000000);
    EXPECT_EQ(d.myFrequencyEdit3->Value(), 1000000000) << "the step stops at 1 GHz";
    d.myFrequencyEdit3->SetValue(12500);
    d.myIntEdit1->SetValue(-200);
    EXPECT_EQ(d.myIntEdit1->Value(), -140);
    d.myUpDown2->SetControlDir(1);
    EXPECT_EQ(d.qdEdit2->Text(), ModeNames[fac.GetModes(1)]);
    d.myFrequencyEdit2->SetValue(min + 3 * kHundredK);
    d.myFrequencyEdit1->SetValue(min + 2 * kHundredK);
    d.qdEdit1->SetText(AnsiString(40, 'D'));
    Click(d.qdSpeedButton1);
  };
  pressNew();
  EXPECT_EQ(tableRuns.Runs(), 1);
  EXPECT_EQ(list.Count(), 1);
  if (list.Count() != 1) return 1;
  EXPECT_EQ(At(list, 0).Upper, min + 3 * kHundredK);
  EXPECT_EQ(At(list, 0).Step, 12500);
  EXPECT_EQ(At(list, 0).Squelch, -140);
  EXPECT_EQ(At(list, 0).Mode, fac.GetModes(1));
  EXPECT_EQ(AnsiString(At(list, 0).Description), AnsiString(31, 'D')) << "31 characters at most";

  // The space before the first band counts as a gap: it is proposed, and the
  // upper field may not run into the band.
  entry = [&](TNewStepForm& d) {
    EXPECT_EQ(d.myFrequencyEdit1->Value(), min);
    EXPECT_EQ(d.myFrequencyEdit2->Value(), min + 2 * kHundredK);
    EXPECT_EQ(d.myFrequencyEdit2->Max(), min + 2 * kHundredK);
    d.myFrequencyEdit2->SetValue(min + kHundredK);
    Click(d.qdSpeedButton1);
  };
  pressNew();
  // Between two bands: New proposes the gap; a lower frequency typed inside
  // a band moves to that band's end, and the upper field's limits run from
  // the value as entered to the next band.
  entry = [&](TNewStepForm& d) {
    EXPECT_EQ(d.myFrequencyEdit1->Value(), min + kHundredK);
    EXPECT_EQ(d.myFrequencyEdit2->Value(), min + 2 * kHundredK);
    d.myFrequencyEdit1->SetValue(min + kHundredK / 2);
    EXPECT_EQ(d.myFrequencyEdit1->Value(), min + kHundredK);
    EXPECT_EQ(d.myFrequencyEdit2->Min(), min + kHundredK / 2);
    EXPECT_EQ(d.myFrequencyEdit2->Max(), min + 2 * kHundredK);
    d.myFrequencyEdit2->SetValue(min + 2 * kHundredK);
    Click(d.qdSpeedButton1);
  };
  pressNew();
  EXPECT_EQ(Lowers(list), (std::vector<int64_t>{min, min + kHundredK, min + 2 * kHundredK})) << "kept in order";

  // A table that leaves no gap from the minimum refuses New.
  list.Add(Band(min + 3 * kHundredK, max));
  entry = [](TNewStepForm&) { ADD_FAILURE() << "no entry dialog without a free band"; };
  s.boxes.Answer(IDOK);
  pressNew();
  EXPECT_EQ(s.boxes.Last().Text, "No empty ranges");
  EXPECT_EQ(s.boxes.Last().Caption, ApplicationTitle);
  EXPECT_EQ(s.boxes.Last().Flags, UINT(MB_ICONWARNING | MB_TOPMOST));
  EXPECT_EQ(list.Count(), 4);

  // Edit shows the entry and keeps its place; Delete asks, and No keeps it.
  table = [&](TAutostepForm& t) {
    EXPECT_EQ(t.Caption(), "Auto-stepping");
    EXPECT_EQ(t.qdListBox1->Count(), 4);
    t.qdListBox1->SetItemIndex(2);
    entry = [&](TNewStepForm& d) {
      EXPECT_EQ(d.myFrequencyEdit1->Value(), min + 2 * kHundredK) << "its own band does not move it";
      EXPECT_EQ(d.myIntEdit1->Value(), -140);
      EXPECT_EQ(d.qdEdit2->Text(), ModeNames[fac.GetModes(1)]);
      EXPECT_EQ(d.qdEdit1->Text(), AnsiString(31, 'D'));
      d.qdEdit1->SetText("edited");
      Click(d.qdSpeedButton1);
    };
    Click(t.qdSpeedButton4);
    EXPECT_EQ(AnsiString(At(list, 2).Description), "edited");
    EXPECT_EQ(Lowers(list), (std::vector<int64_t>{min, min + kHundredK, min + 2 * kHundredK, min + 3 * kHundredK}));

    // A long description is cut to its column, ending in "..".
    std::strcpy(static_cast<TAutoStepRecord*>(list[1])->Description, std::string(31, 'W').c_str());
    TBitmap bmp;
    bmp.SetSize(10, 10);
    const int width = t.qdListBox1->Width() - 2 - 420;
    const AnsiString cut = TAutostepForm::FitText(bmp.Canvas(), t.CellText(1, TAutostepForm::colDescription), width);
    EXPECT_LT(cut.size(), 31u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "..");
    EXPECT_LE(bmp.Canvas()->TextWidth(cut), width);
    EXPECT_EQ(t.CellText(0, TAutostepForm::colSquelch), "-1");
    EXPECT_EQ(t.CellText(0, TAutostepForm::colLower), Freq2str(min));

    s.boxes.Answer(IDNO).Answer(IDYES);
    t.qdListBox1->SetItemIndex(1);
    Click(t.qdSpeedButton3);
    EXPECT_EQ(s.boxes.Last().Text, "Remove autostep entry ?");
    EXPECT_EQ(s.boxes.Last().Flags, UINT(MB_ICONQUESTION | MB_YESNO | MB_TOPMOST));
    EXPECT_EQ(list.Count(), 4);
    Click(t.qdSpeedButton3);
    EXPECT_EQ(t.qdListBox1->Count(), 3);
  };
  w.Find<TMenuItem>("Autostepping1")->Click();
  EXPECT_EQ(Lowers(list), (std::vector<int64_t>{min, min + 2 * kHundredK, min + 3 * kHundredK}));
  return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(AutoStepTable, NewEditDeleteAndTheBandRules) { EXPECT_EQ(ovktest::RunChild("autostep_table"), 0); }

}  // namespace
