// The main window at the keyboard and the mouse of a user, over a simulated
// receiver: real key presses and clicks (SendInput) into the shown window,
// through the application's message loop; and the dialogs it opens, which
// belong to the window they were opened from. Each start runs in a process
// of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ChildProcess.h"
#include "ExclusionsForm.h"
#include "MemoryForm.h"
#include "MemoryList.h"
#include "RecallForm.h"
#include "ScanSetForm.h"
#include "StartedWindow.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdKnob.h"
#include "TqdListBox.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "vcl/Application.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/DibSurface.h"
#include "vcltest/RealBoxAnswer.h"
#include "vcltest/RealInput.h"

namespace {

using formtest::ForgetReceiver;
using vcltest::AppPumpUntil;
using vcltest::ClickAt;
using vcltest::PressKey;
using vcltest::TypeKeys;

constexpr const char* kSerial = "66666661";

// The started window, shown and in front, where the keyboard's keys go.
struct ShownWindow : formtest::Started {
  ShownWindow() : formtest::Started(kSerial) {
    w().Show();
    inFront = vcltest::BringToFront(w().Handle());
    EXPECT_TRUE(inFront);
  }
  bool inFront = false;
};

POINT Middle(TControl* C) { return POINT{C->Width() / 2, C->Height() / 2}; }

// Clicks into the field and waits until it has the keyboard.
bool ClickInto(TWinControl* Field) {
  ClickAt(Field->Handle(), Middle(Field));
  return AppPumpUntil([Field] { return Field->Focused(); });
}

OVK_CHILD(esc_keeps_panels) {
  ShownWindow s;
  TK7formParts& w = s.w();
  if (!s.inFront) return 1;
  w.ApplyScopeLayout(1);
  struct Case {
    TmyFrequencyEdit* field;
    TqdPanel* panel;
  };
  for (const Case& c : {Case{w.myFrequencyEdit1, w.qdPanel3}, Case{w.myFrequencyEdit2, w.qdPanel5},
                        Case{w.myFrequencyEdit3, w.qdPanel18}}) {
    SCOPED_TRACE(c.panel->Name());
    const HWND panel = c.panel->Handle(), field = c.field->Handle();
    EXPECT_TRUE(ClickInto(c.field));
    const std::string text = c.field->Text();
    PressKey(VK_ESCAPE);
    AppPumpUntil([] { return false; }, 100);  // a pause in which no panel may go
    EXPECT_TRUE(IsWindow(panel));
    EXPECT_TRUE(IsWindow(field));
    EXPECT_EQ(c.field->Text(), text);
  }
  return 0;
}

TEST(MainWindowKeys, EscInAFrequencyFieldLeavesItsPanel) {
  EXPECT_EQ(ovktest::RunChild("esc_keeps_panels"), 0);
  ForgetReceiver(kSerial);
}

// The focused main field's one line: where its last digit's middle falls
// and whether its first character lies inside the field.
struct FocusedLine {
  int lines, firstVisible, lastMiddle, firstLeft;
};
FocusedLine LineOf(TmyFrequencyEdit* Field) {
  HWND h = Field->Handle();
  const int length = static_cast<int>(Field->Text().size());
  const LRESULT last = SendMessageA(h, EM_POSFROMCHAR, length - 1, 0);
  const LRESULT first = SendMessageA(h, EM_POSFROMCHAR, 0, 0);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, Field->Font()->Handle());
  SIZE digit{};
  GetTextExtentPoint32A(dc, Field->Text().c_str() + length - 1, 1, &digit);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return {static_cast<int>(SendMessageA(h, EM_GETLINECOUNT, 0, 0)),
          static_cast<int>(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0)),
          static_cast<short>(LOWORD(last)) + digit.cx / 2, static_cast<short>(LOWORD(first))};
}

OVK_CHILD(main_field_width) {
  ShownWindow s;
  TK7formParts& w = s.w();
  if (!s.inFront) return 1;
  TmyFrequencyEdit* field = w.myFrequencyEdit1;
  struct Case {
    TqdSpeedButton* unit;
    int64_t hz;
  };
  // The longest text of the receiver's range, and a 9-character one.
  for (const Case& c : {Case{w.qdSpeedButton45, 14250501}, Case{w.qdSpeedButton46, 14250501},
                        Case{w.qdSpeedButton45, field->Max()}, Case{w.qdSpeedButton46, field->Max()}}) {
    SCOPED_TRACE(std::to_string(c.hz) + (c.unit == w.qdSpeedButton45 ? " in MHz" : " in kHz"));
    c.unit->OnClick(c.unit);
    s.Tune(c.hz);
    EXPECT_TRUE(ClickInto(field));
    const FocusedLine line = LineOf(field);
    EXPECT_EQ(line.lines, 1) << field->Text();
    EXPECT_EQ(line.firstVisible, 0);
    EXPECT_GE(line.firstLeft, 0) << "the whole number lies inside the field";
    // The focused text ends where the painted one does.
    EXPECT_NEAR(line.lastMiddle, field->DigitCentre(0), 1);
    w.qdKnob1->SetFocus();
  }

  // Typed at a human pace, every digit counts.
  w.qdSpeedButton45->OnClick(w.qdSpeedButton45);
  s.Tune(7100000);
  EXPECT_TRUE(ClickInto(field));
  SendMessageA(field->Handle(), EM_SETSEL, 0, -1);
  PressKey(VK_DELETE);
  TypeKeys("14.250501");
  PressKey(VK_RETURN);
  EXPECT_EQ(s.Freq(), 14250501);
  return 0;
}

TEST(MainWindowKeys, TheMainFieldShowsAndTakesTheWholeNumberOnOneLine) {
  EXPECT_EQ(ovktest::RunChild("main_field_width"), 0);
  ForgetReceiver(kSerial);
}

OVK_CHILD(knob_takes_keys_back) {
  ShownWindow s;
  TK7formParts& w = s.w();
  if (!s.inFront) return 1;
  TqdKnob* knob = w.qdKnob1;
  s.Tune(7100000);
  const auto up = [&](int64_t from) {
    return tuning::KnobStep(static_cast<int>(w.K7->GetReceiverMode()), from, true, 0);
  };

  // A click on the knob takes the keys from the field it leaves.
  EXPECT_TRUE(ClickInto(w.myFrequencyEdit1));
  ClickAt(knob->Handle(), POINT{knob->Width() / 2, knob->Height() / 4});
  EXPECT_TRUE(AppPumpUntil([&] { return knob->Focused(); }));
  int64_t before = s.Freq();
  PressKey(VK_UP);
  EXPECT_EQ(s.Freq(), up(before)) << "Up tunes after a click on the knob";

  // Digits typed on the knob go to the field; Enter tunes and gives the keys
  // back to the knob.
  TypeKeys("7050");
  EXPECT_TRUE(w.myFrequencyEdit1->Focused());
  PressKey(VK_RETURN);
  EXPECT_EQ(s.Freq(), 7050000);
  EXPECT_TRUE(knob->Focused());
  before = s.Freq();
  PressKey(VK_UP);
  EXPECT_EQ(s.Freq(), up(before)) << "Up tunes after Enter in the field";

  // Enter in a scope range field gives them back too.
  w.ApplyScopeLayout(1);
  EXPECT_TRUE(ClickInto(w.myFrequencyEdit3));
  PressKey(VK_RETURN);
  EXPECT_TRUE(knob->Focused());
  return 0;
}

TEST(MainWindowKeys, TheKnobTakesTheKeysBackFromTheFields) {
  EXPECT_EQ(ovktest::RunChild("knob_takes_keys_back"), 0);
  ForgetReceiver(kSerial);
}

// Pixels of the field's unit, as the screen shows the field, that are not
// its background.
int UnitInk(TmyIntEdit* Field) {
  AppPumpUntil([] { return false; }, 100);  // the paints that are due
  const int w = Field->ClientWidth(), h = Field->ClientHeight();
  DibSurface shown(w, h);
  HDC dc = GetDC(Field->Handle());
  BitBlt(shown.dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
  ReleaseDC(Field->Handle(), dc);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, Field->Font()->Handle());
  SIZE unit{};
  GetTextExtentPoint32A(screen, Field->Unit().c_str(), static_cast<int>(Field->Unit().size()), &unit);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const COLORREF background = ColorToRGB(Field->Color());
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = std::max(0, w - static_cast<int>(unit.cx)); x < w; ++x) n += shown.at(x, y) != background;
  return n;
}

// The squelch field's unit shows whenever the field does not have the keys.
OVK_CHILD(squelch_unit_after_focus) {
  ShownWindow s;
  TK7formParts& w = s.w();
  if (!s.inFront) return 1;
  TmyIntEdit* squelch = w.myIntEdit3;
  EXPECT_EQ(squelch->Unit(), "dBm");
  EXPECT_GT(UnitInk(squelch), 0) << "before";
  EXPECT_TRUE(ClickInto(squelch));
  ClickAt(w.qdKnob1->Handle(), POINT{w.qdKnob1->Width() / 2, w.qdKnob1->Height() / 4});
  EXPECT_TRUE(AppPumpUntil([&] { return w.qdKnob1->Focused(); }));
  EXPECT_GT(UnitInk(squelch), 0) << "after a click into the field and one on the knob";
  return 0;
}

TEST(MainWindowKeys, TheSquelchUnitShowsOnceTheFieldLosesTheKeys) {
  EXPECT_EQ(ovktest::RunChild("squelch_unit_after_focus"), 0);
  ForgetReceiver(kSerial);
}

TMemoryRecord* Channel(int Number, int64_t F) {
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = F;
  return m;
}

OVK_CHILD(dialog_owners) {
  ShownWindow s;
  TK7formParts& w = s.w();
  Application->CreateForm(RecallForm);
  Application->CreateForm(MemoryForm);
  Application->CreateForm(ScanSetForm);
  Application->CreateForm(ExclusionsForm);
  w.Memories.Add(Channel(1, 7000000));
  w.Memories.Add(Channel(2, 7050000));

  // From the Recall window, which stays on top: Edit and Delete.
  w.qdSpeedButton15->OnClick(w.qdSpeedButton15);
  TRecallForm& r = *RecallForm;
  EXPECT_TRUE(r.Visible());
  EXPECT_TRUE(GetWindowLongA(r.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetActiveWindow(r.Handle());
  r.qdListBox1->SetItemIndex(1);
  HWND owner = nullptr;
  {
    vcltest::ModalResponder store("TMemoryForm", [&](TCustomForm& f) {
      owner = GetWindow(f.Handle(), GW_OWNER);
      return mrCancel;
    });
    r.qdSpeedButton2->OnClick(r.qdSpeedButton2);
  }
  EXPECT_EQ(owner, r.Handle()) << "Recall > Edit";
  {
    SetActiveWindow(r.Handle());
    vcltest::RealBoxAnswer box;
    r.qdSpeedButton3->OnClick(r.qdSpeedButton3);
    EXPECT_TRUE(box.Seen());
    EXPECT_EQ(box.Owner(), r.Handle()) << "Recall > Delete";
  }
  EXPECT_EQ(w.Memories.Count(), 2) << "No keeps the channel";
  r.Close();

  // Options > Scanning from the main window, which stays on top.
  w.Find<TMenuItem>("Stayontop1")->Click();
  SetActiveWindow(w.Handle());
  owner = nullptr;
  {
    vcltest::ModalResponder settings("TScanSetForm", [&](TCustomForm& f) {
      owner = GetWindow(f.Handle(), GW_OWNER);
      return mrCancel;
    });
    w.Find<TMenuItem>("Scanning1")->Click();
  }
  EXPECT_EQ(owner, w.Handle()) << "Options > Scanning";
  return 0;
}

TEST(MainWindowDialogs, DialogsAndBoxesBelongToTheWindowTheyWereOpenedFrom) {
  EXPECT_EQ(ovktest::RunChild("dialog_owners"), 0);
  ForgetReceiver(kSerial);
}

}  // namespace
