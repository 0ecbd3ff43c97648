// The main window's controls, built in code with their names, captions,
// hints, groups and tags. The control panel holds the docked demodulator on
// the left, tuning in the middle and the receiver controls on the right; the
// spectrum scope panel lies below it, outside the window until a layout shows
// it.
#include "K7unit1.h"
#include "MakeControl.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySMeter.h"
#include "TmySmallTuningPad.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdDateTimePanel.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "vcl/ApplicationEvents.h"
#include "vcl/Font.h"

namespace {

// The three colour bytes are equal, so the grey is the same whether the value is read as
// red-green-blue or in the blue-green-red order of TColor.
constexpr TColor kFace = TColor(0x303030);
// The control panel's size; the window's client area is as tall as it while
// the scope is hidden.
constexpr int kPanelWidth = 1004;
// The bottom row of panels starts at 296 and is 30 high, so it ends at 326 and leaves a margin of
// 6. In the same way the right column ends at 998 of 1004. A panel that is moved or grown has to
// stay within both.
constexpr int kPanelHeight = 332;
// The "Demodulator" panel: a docked window of 476 x 276 fits inside its bevel.
constexpr int kDemodWidth = 480;
constexpr int kDemodHeight = 280;
// The bevel takes this much on each side: 480 - 2 * 2 = 476 and 280 - 2 * 2 = 276. A wider bevel
// needs a larger panel too, or the docked window loses its room.
constexpr int kDemodBevel = 2;
// The whole scope panel. The toolbar takes 56 of it and the compact strip takes nothing while its
// height is 0, which leaves 144 for the graph's panel.
constexpr int kScopeHeight = 200;
// The strip's height while it is being filled, and also the starting top of the toolbar, which
// thereby sorts below the strip when both are aligned.
constexpr int kStripHeight = 52;

TqdPanel* Panel(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int L, int T, int W, int H,
                const char* Caption = "") {
  TqdPanel* p = MakeControl<TqdPanel>(Owner, Parent, Name, L, T, W, H);
  p->SetColor(kFace);
  p->SetCaption(Caption);
  return p;
}

// The callers fill this by position, so {"Auto", "Auto stepping", 20} means caption, hint, group.
// Changing the order of the members would mix up the tables below. Group 0 means no group: the
// button springs back when released.
struct ButtonLook {
  const char* Caption = "";
  const char* Hint = "";
  int Group = 0;
  TQDButtonKind Glyph = qdbkNone;
};

// Number goes into the component's name, while the caller picks the field that receives the
// pointer. The two have to agree: 45 belongs in qdSpeedButton45.
TqdSpeedButton* Button(TComponent* Owner, TWinControl* Parent, int Number, int L, int T, int W, int H,
                       const ButtonLook& Look) {
  auto* b = MakeControl<TqdSpeedButton>(Owner, Parent, Numbered("qdSpeedButton", Number), L, T, W, H);
  b->SetCaption(Look.Caption);
  // Tests the first character, so Hint may be empty but must not be null. With an empty hint the
  // button's hint settings stay untouched.
  if (*Look.Hint) {
    b->SetHint(Look.Hint);
    b->SetShowHint(true);
  }
  b->SetKind(Look.Glyph);
  b->SetGroupIndex(Look.Group);
  return b;
}

// A button that stays down until pressed again: a group of its own.
TqdSpeedButton* Toggle(TComponent* Owner, TWinControl* Parent, int Number, int L, int T, int W, int H,
                       const ButtonLook& Look) {
  TqdSpeedButton* b = Button(Owner, Parent, Number, L, T, W, H, Look);
  // Lets the pressed button of a group come up again, which needs a group other than 0. Buttons of
  // one parent with the same group still release each other: the two scan directions share group
  // 1, so one of them or neither is down.
  b->SetAllowAllUp(true);
  return b;
}

TmyUpDown* UpDown(TComponent* Owner, TWinControl* Parent, int Number, int L, int T, int W, int H) {
  return MakeControl<TmyUpDown>(Owner, Parent, Numbered("myUpDown", Number), L, T, W, H);
}

// The limits and the start value are applied before the field is returned. A caller that attaches
// OnValueChange afterwards therefore gets no call for the start value.
TmyIntEdit* IntEdit(TComponent* Owner, TWinControl* Parent, int Number, int L, int T, int W, int H, int Min, int Max,
                    int Value, const char* Unit = "") {
  return SetUpIntEdit(MakeControl<TmyIntEdit>(Owner, Parent, Numbered("myIntEdit", Number), L, T, W, H), Min, Max,
                      Value, Unit);
}

TmyLabel* Label(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int L, int T, int W, int H,
                const char* Caption) {
  auto* l = MakeControl<TmyLabel>(Owner, Parent, Name, L, T, W, H);
  // Without this a label would shrink to its text. Several are made with an empty caption and need
  // to keep their given width for text set later.
  l->SetAutoSize(false);
  l->SetCaption(Caption);
  l->Font()->SetColor(clSilver);
  return l;
}

// The timer comes back stopped, because a TTimer is enabled when created and could otherwise fire
// before the window is complete. Interval is in milliseconds. Owner frees the timer with the
// window's other components.
TTimer* Timer(TComponent* Owner, const char* Name, unsigned Interval) {
  auto* t = new TTimer(Owner);
  t->SetName(Name);
  t->SetEnabled(false);
  t->SetInterval(Interval);
  return t;
}

}  // namespace

// The control panel has to be built before the scope panel, because the strip's frequency field
// there takes qdKnob1 as its exit control. The client size then ends exactly where the scope panel
// begins, at 332.
void TK7form::BuildControls() {
  SetColor(kFace);
  ApplicationEvents1 = new TApplicationEvents(this);
  ApplicationEvents1->SetName("ApplicationEvents1");
  ApplicationEvents1->OnMessage = TMessageEvent(this, &TK7form::ApplicationEvents1Message);
  BuildControlPanel();
  BuildScopePanel();
  BindMemoryCommands();
  SetClientSize(kPanelWidth, kPanelHeight);

  // All four timers stay stopped here, and only SquelchTimer is given its handler in this method.
  // They differ widely in pace, from 10 ms for ScrollTimer to a full second for MSMTimer.
  ConTimer = Timer(this, "ConTimer", 300);
  ScrollTimer = Timer(this, "ScrollTimer", 10);
  SquelchTimer = Timer(this, "SquelchTimer", 100);
  SquelchTimer->OnTimer = TNotifyEvent(this, &TK7form::SquelchTimerTimer);
  MSMTimer = Timer(this, "MSMTimer", 1000);
}

// Positions are relative to the direct parent, so a panel can be moved as a whole without touching
// its contents. The columns run from 6 to 486, 492 to 792 and 798 to 998, with gaps of 6. Most
// control values are set before the handlers are attached.
void TK7form::BuildControlPanel() {
  qdPanel1 = Panel(this, this, "qdPanel1", 0, 0, kPanelWidth, kPanelHeight);
  qdPanel1->OnResize = TNotifyEvent(this, &TK7form::qdPanel1Resize);

  // Left: the docked demodulator.
  qdPanel4 = Panel(this, qdPanel1, "qdPanel4", 6, 8, kDemodWidth, kDemodHeight);
  qdPanel4->SetBevelWidth(kDemodBevel);
  qdPanel4->SetCaption("Demodulator");
  qdPanel4->Font()->SetColor(clSilver);

  // Middle: frequency, VFOs, steps, memories and the knob.
  qdPanel3 = Panel(this, qdPanel1, "qdPanel3", 492, 8, 300, 104);
  myFrequencyEdit1 = MakeControl<TmyFrequencyEdit>(this, qdPanel3, "myFrequencyEdit1", 8, 5, 277, 48);
  // 24 points leave room on one line for the longest number of the range,
  // 1 GHz to the hertz ("1000000.000" kHz), beside the widest unit.
  myFrequencyEdit1->Font()->SetSize(24);
  // Unit and resolution have to match the digit buttons' places below and the kHz button that
  // starts down. They are also set before OnValueChange is attached.
  myFrequencyEdit1->SetShowUnit(fukHz);
  myFrequencyEdit1->SetFixedPoint(fp1Hz);
  myFrequencyEdit1->OnValueChange = TNotifyEvent(this, &TK7form::myFrequencyEdit1ValueChange);
  myFrequencyEdit1->OnEnter = TNotifyEvent(this, &TK7form::myFrequencyEdit1Enter);
  // The digit buttons, under their digits in the kHz display with Hz
  // resolution.
  TmyUpDown** digits[] = {&myUpDown5,  &myUpDown6,  &myUpDown7,  &myUpDown8, &myUpDown9,
                          &myUpDown10, &myUpDown11, &myUpDown12, &myUpDown13};
  // The weight of the leftmost digit in hertz, divided by ten per button. Button myUpDown5 gets
  // tag 100000000 and digit place 8, myUpDown6 gets 10000000 and place 7, and myUpDown13 gets 1
  // and place 0. One handler serves all nine, so the tag is what tells the digits apart.
  int step = 100000000;
  for (int i = 0; i < 9; ++i, step /= 10) {
    *digits[i] = UpDown(this, qdPanel3, 5 + i, tuning::DigitButtonLeft(8 - i, false), 55, 18, 20);
    (*digits[i])->SetTag(step);
    (*digits[i])->OnDirection = TDirectionEvent(this, &TK7form::myUpDown5Direction);
  }
  qdSpeedButton45 = Button(this, qdPanel3, 45, 206, 55, 42, 20, {"MHz", "", 3});
  qdSpeedButton46 = Button(this, qdPanel3, 46, 250, 55, 42, 20, {"kHz", "", 3});
  qdSpeedButton45->OnClick = qdSpeedButton46->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton45Click);
  qdSpeedButton46->SetDown(true);
  myLabel16 = Label(this, qdPanel3, "myLabel16", 8, 78, 284, 18, "");

  qdPanel13 = Panel(this, qdPanel1, "qdPanel13", 492, 116, 300, 30);
  // A pitch of 72 with buttons 68 wide puts them at 6, 78, 150 and 222, and the last one ends at
  // 290 of 300. Group 1 without AllowAllUp keeps one VFO chosen once the first is set down.
  for (int i = 0; i < 4; ++i) {
    auto* b = MakeControl<TqdSpeedButton>(this, qdPanel13, Numbered("VFObutton", i + 1), 6 + i * 72, 4, 68, 22);
    b->SetCaption(Numbered("VFO ", i + 1));
    b->SetGroupIndex(1);
    b->OnClick = TNotifyEvent(this, &TK7form::VFObutton1Click);
    vfoButtons_[i] = b;
  }
  // The named fields and vfoButtons_ point to the same four buttons, with index i standing for VFO
  // i + 1. The array owns nothing; a change to one set has to be made in the other as well.
  VFObutton1 = vfoButtons_[0];
  VFObutton2 = vfoButtons_[1];
  VFObutton3 = vfoButtons_[2];
  VFObutton4 = vfoButtons_[3];
  VFObutton1->SetDown(true);

  qdPanel5 = Panel(this, qdPanel1, "qdPanel5", 492, 150, 172, 90);
  myFrequencyEdit2 = MakeControl<TmyFrequencyEdit>(this, qdPanel5, "myFrequencyEdit2", 8, 6, 94, 22);
  myFrequencyEdit2->SetHint("Step size");
  myUpDown1 = UpDown(this, qdPanel5, 1, 104, 6, 14, 22);
  myUpDown1->OnDirection = TDirectionEvent(this, &TK7form::myUpDown1Direction);
  qdSpeedButton9 = Toggle(this, qdPanel5, 9, 122, 6, 42, 22, {"Auto", "Auto stepping", 20});
  qdSpeedButton9->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton9Click);
  qdSpeedButton26 = Button(this, qdPanel5, 26, 8, 30, 37, 20, {"", "10 steps left", 0, qdbkRewind});
  qdSpeedButton29 = Button(this, qdPanel5, 29, 47, 30, 37, 20, {"", "Step left", 0, qdbkLeftArrow});
  qdSpeedButton28 = Button(this, qdPanel5, 28, 86, 30, 37, 20, {"", "Step right", 0, qdbkRightArrow});
  qdSpeedButton27 = Button(this, qdPanel5, 27, 125, 30, 39, 20, {"", "10 steps right", 0, qdbkFastForward});
  // These handlers are named for a click but hang on the auto-repeat event, so a button held down
  // can go on stepping. No OnClick is attached to the four here.
  qdSpeedButton26->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton26Click);
  qdSpeedButton29->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton29Click);
  qdSpeedButton28->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton28Click);
  qdSpeedButton27->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton27Click);
  mySmallTuningPad1 = MakeControl<TmySmallTuningPad>(this, qdPanel5, "mySmallTuningPad1", 8, 54, 156, 30);
  mySmallTuningPad1->OnStepNotify = TStepNotifyEvent(this, &TK7form::mySmallTuningPad1StepNotify);

  qdPanel6 = Panel(this, qdPanel1, "qdPanel6", 492, 244, 172, 50);
  // The number starts at 0 while neither change handler is attached yet, so building the window
  // cannot set off a recall of memory 0.
  myIntEdit1 = IntEdit(this, qdPanel6, 1, 8, 4, 52, 20, 0, 9999, 0);
  myIntEdit1->SetHint("Memory");
  myIntEdit1->OnValueChanging = TOnChanging(this, &TK7form::myIntEdit1ValueChanging);
  myIntEdit1->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit1ValueChange);
  myUpDown2 = UpDown(this, qdPanel6, 2, 62, 4, 14, 20);
  myUpDown2->OnDirection = TDirectionEvent(this, &TK7form::myUpDown2Direction);
  qdSpeedButton12 = Button(this, qdPanel6, 12, 80, 4, 40, 20, {"Store", "Store frequency"});
  qdSpeedButton15 = Button(this, qdPanel6, 15, 122, 4, 42, 20, {"Recall", "Recall frequency"});
  qdSpeedButton11 = Button(this, qdPanel6, 11, 8, 26, 37, 18, {"", "10 memories to the left", 0, qdbkRewind});
  qdSpeedButton13 = Button(this, qdPanel6, 13, 47, 26, 37, 18, {"", "Previous memory", 0, qdbkLeftArrow});
  qdSpeedButton14 = Button(this, qdPanel6, 14, 86, 26, 37, 18, {"", "Next memory", 0, qdbkRightArrow});
  qdSpeedButton25 = Button(this, qdPanel6, 25, 125, 26, 39, 18, {"", "10 memories to the right", 0, qdbkFastForward});
  qdSpeedButton11->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton11AutoRepeat);
  qdSpeedButton13->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton13AutoRepeat);
  qdSpeedButton14->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton14AutoRepeat);
  qdSpeedButton25->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton25AutoRepeat);

  // The knob has to exist before the two SetExitControl calls that name it, the one just below and
  // the one for the strip's field in BuildScopePanel.
  qdKnob1 = MakeControl<TqdKnob>(this, qdPanel1, "qdKnob1", 672, 150, 112, 112);
  qdKnob1->OnUpDown = TUpDownEvent(this, &TK7form::qdKnob1UpDown);
  qdKnob1->OnMouseWheel = TMouseWheelEvent(this, &TK7form::qdKnob1MouseWheel);
  qdKnob1->OnKeyMessage = TmyMsgEvent(this, &TK7form::qdKnob1KeyMessage);
  // Enter and Esc in the frequency field give the keys back to tuning.
  myFrequencyEdit1->SetExitControl(qdKnob1);
  qdSpeedButton74 = Toggle(this, qdPanel1, 74, 668, 266, 60, 22, {"AFC", "Automatic Frequency Control", 24});
  qdSpeedButton73 = Button(this, qdPanel1, 73, 732, 266, 60, 22, {"TTP", "Tune to peak"});
  qdSpeedButton74->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton74Click);
  qdSpeedButton73->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton73Click);

  // Right: S-meter, squelch, IF gain, attenuator, AGC.
  qdPanel7 = Panel(this, qdPanel1, "qdPanel7", 798, 8, 200, 170);
  mySMeter = MakeControl<TmySMeter>(this, qdPanel7, "mySMeter", 5, 5, 190, 96);
  // The meter spans 120 dB, the same -140 to -20 as the squelch field below, so a threshold can be
  // compared with the needle. The position starts at the bottom end.
  mySMeter->SetMin(-140);
  mySMeter->SetMax(-20);
  mySMeter->SetPosition(-140);
  mySMeter->OnDebugString = TDebugStringEvent(this, &TK7form::mySMeterDebugString);
  qdSpeedButton16 = Button(this, qdPanel7, 16, 5, 104, 44, 18, {"dBm", "", 1});
  qdSpeedButton17 = Button(this, qdPanel7, 17, 51, 104, 44, 18, {"S-units", "", 1});
  // B5 is the micro sign in the Windows Latin code page. A hex escape takes in every hex digit
  // that follows it; V is not one, so the escape ends where it should. A following letter from A
  // to F would become part of it.
  qdSpeedButton18 = Button(this, qdPanel7, 18, 97, 104, 44, 18, {"\xB5V", "", 1});
  qdSpeedButton16->SetDown(true);
  for (TqdSpeedButton* b : {qdSpeedButton16, qdSpeedButton17, qdSpeedButton18})
    b->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton16Click);
  qdSpeedButton77 = Toggle(this, qdPanel7, 77, 145, 104, 50, 18, {"Avg", "Average value", 21});
  qdSpeedButton77->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton77Click);
  qdSpeedButton39 = Button(this, qdPanel7, 39, 5, 124, 44, 18, {"Peak", "", 4});
  qdSpeedButton78 = Button(this, qdPanel7, 78, 51, 124, 44, 18, {"RMS", "", 4});
  qdSpeedButton79 = Button(this, qdPanel7, 79, 97, 124, 44, 18, {"Range", "Peak & min values", 4});
  qdSpeedButton39->SetDown(true);
  for (TqdSpeedButton* b : {qdSpeedButton39, qdSpeedButton78, qdSpeedButton79})
    b->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton79Click);
  myIntEdit7 = IntEdit(this, qdPanel7, 7, 145, 124, 34, 18, 1, 99, 1, "s");
  myUpDown20 = UpDown(this, qdPanel7, 20, 181, 124, 14, 18);
  myUpDown20->SetIntEdit(myIntEdit7);
  // The Avg button starts up, so the averaging time and its arrows both start disabled to match
  // it.
  myIntEdit7->SetEnabled(false);
  myUpDown20->SetEnabled(false);
  myLabel23 = Label(this, qdPanel7, "myLabel23", 5, 146, 40, 18, "Level");
  myLabel24 = Label(this, qdPanel7, "myLabel24", 47, 146, 100, 18, "");

  qdPanel9 = Panel(this, qdPanel1, "qdPanel9", 798, 182, 98, 52);
  Label(this, qdPanel9, "SquelchLabel", 6, 4, 54, 18, "Squelch");
  qdSpeedButton8 = Toggle(this, qdPanel9, 8, 62, 4, 30, 18, {"Def", "Squelch defeat", 22});
  qdSpeedButton8->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton8Click);
  myIntEdit3 = IntEdit(this, qdPanel9, 3, 6, 25, 70, 22, -140, -20, -130, "dBm");
  myUpDown4 = UpDown(this, qdPanel9, 4, 78, 25, 14, 22);
  myIntEdit3->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit3ValueChange);
  myUpDown4->SetIntEdit(myIntEdit3);
  myUpDown4->OnMiddleStart = TNotifyEvent(this, &TK7form::myUpDown4MiddleStart);
  myUpDown4->OnMiddleEnd = TNotifyEvent(this, &TK7form::myUpDown4MiddleEnd);
  qdPanel10 = Panel(this, qdPanel1, "qdPanel10", 900, 182, 98, 52);
  Label(this, qdPanel10, "IFGainLabel", 6, 4, 86, 18, "IF gain");
  myIntEdit2 = IntEdit(this, qdPanel10, 2, 6, 25, 86, 22, 0, 120, 60, "dB");
  myIntEdit2->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit2ValueChange);

  qdPanel11 = Panel(this, qdPanel1, "qdPanel11", 798, 238, 98, 50);
  qdSpeedButton2 = Button(this, qdPanel11, 2, 6, 6, 86, 18, {"0 dB", "", 1});
  qdSpeedButton43 = Button(this, qdPanel11, 43, 6, 26, 86, 18, {"18 dB", "", 1});
  // The tag carries the attenuation in dB, apart from the caption. Both buttons share one handler,
  // so a further step needs its value in the tag and a place in group 1.
  qdSpeedButton2->SetTag(0);
  qdSpeedButton43->SetTag(18);
  qdSpeedButton2->SetDown(true);
  for (TqdSpeedButton* b : {qdSpeedButton2, qdSpeedButton43})
    b->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton2Click);
  qdPanel12 = Panel(this, qdPanel1, "qdPanel12", 900, 238, 98, 50);
  // Each row names the window field to fill, the button's number, its tag, its place and its
  // caption. The tags run from 0 for Off to 3 for Fast and do not follow the button numbers, so
  // they must not be derived from them.
  const struct {
    TqdSpeedButton** Field;
    int Number, Tag, L, T;
    const char* Caption;
  } agc[] = {{&qdSpeedButton4, 4, 1, 6, 6, "Slow"},
             {&qdSpeedButton5, 5, 2, 50, 6, "Med"},
             {&qdSpeedButton6, 6, 3, 6, 26, "Fast"},
             {&qdSpeedButton22, 22, 0, 50, 26, "Off"}};
  for (const auto& a : agc) {
    *a.Field = Button(this, qdPanel12, a.Number, a.L, a.T, 42, 18, {a.Caption, "", 1});
    (*a.Field)->SetTag(a.Tag);
    (*a.Field)->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton4Click);
  }
  // Med has tag 2, and the strip starts with the text "Med" and the tag 2 on myUpDown18. A
  // different starting AGC has to be changed in all three places.
  qdSpeedButton5->SetDown(true);

  // Bottom row: scanner, clock, power, scope layouts.
  qdPanel14 = Panel(this, qdPanel1, "qdPanel14", 6, 296, 336, 30);
  qdSpeedButton19 = Toggle(this, qdPanel14, 19, 6, 4, 30, 22, {"", "Scan to the left", 1, qdbkRewind});
  qdSpeedButton7 = Button(this, qdPanel14, 7, 38, 4, 30, 22, {"", "Stop scanning", 0, qdbkStop});
  qdSpeedButton23 = Toggle(this, qdPanel14, 23, 70, 4, 30, 22, {"", "Pause scanning", 2, qdbkPause});
  qdSpeedButton20 = Toggle(this, qdPanel14, 20, 102, 4, 30, 22, {"", "Scan to the right", 1, qdbkFastForward});
  // The three scan kinds share group 10 and are plain buttons, not toggles, so pressing the chosen
  // one again does not release it. Search is the starting choice.
  qdSpeedButton21 = Button(this, qdPanel14, 21, 140, 4, 60, 22, {"Range", "", 10});
  qdSpeedButton10 = Button(this, qdPanel14, 10, 202, 4, 60, 22, {"Search", "Normal scanning", 10});
  qdSpeedButton3 = Button(this, qdPanel14, 3, 264, 4, 60, 22, {"Memory", "", 10});
  qdSpeedButton10->SetDown(true);

  qdDateTimePanel2 = MakeControl<TqdDateTimePanel>(this, qdPanel1, "qdDateTimePanel2", 346, 296, 200, 30);
  qdDateTimePanel2->SetColor(kFace);
  qdDateTimePanel2->Font()->SetColor(clSilver);
  qdPanel19 = Panel(this, qdPanel1, "qdPanel19", 550, 296, 110, 30);
  qdSpeedButton42 = Button(this, qdPanel19, 42, 6, 4, 48, 22, {"UTC", "", 5});
  qdSpeedButton41 = Button(this, qdPanel19, 41, 56, 4, 48, 22, {"Local", "", 5});
  qdSpeedButton42->SetDown(true);
  qdSpeedButton42->OnClick = qdSpeedButton41->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton42Click);
  // Runs the handler once with the window as the sender, not a button. It has to come after both
  // buttons and the clock panel exist and after UTC is set down.
  qdSpeedButton42Click(this);

  // Power and the scope buttons stay usable while the receiver is off.
  qdPanel15 = Panel(this, qdPanel1, "qdPanel15", 664, 296, 128, 30);
  // Of the panels built here only this one and qdPanel17 carry the tag -1.
  qdPanel15->SetTag(-1);
  qdSpeedButton1 = Toggle(this, qdPanel15, 1, 6, 4, 116, 22, {"On/Off", "Turn the receiver On/Off", 1});
  qdSpeedButton1->SetDown(true);
  qdSpeedButton1->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton1Click);
  qdPanel17 = Panel(this, qdPanel1, "qdPanel17", 798, 296, 200, 30);
  qdPanel17->SetTag(-1);
  // The two arrows are in different groups, so pressing one does not release the other by itself.
  qdSpeedButton24 = Toggle(this, qdPanel17, 24, 6, 4, 92, 22, {"", "Show the spectrum scope", 1, qdbkDownArrow});
  qdSpeedButton60 = Toggle(this, qdPanel17, 60, 102, 4, 92, 22, {"", "", 2, qdbkUpArrow});
}

void TK7form::BuildScopePanel() {
  // Below the control panel, outside the client area while the scope is hidden.
  qdPanel16 = Panel(this, this, "qdPanel16", 0, kPanelHeight, kPanelWidth, kScopeHeight, "Spectrum Scope");
  // A disabled panel also keeps its children from getting input, so the Tab key cannot lead into
  // controls that lie outside the window.
  qdPanel16->SetEnabled(false);

  // The compact strip, as tall as its layout needs only while it is shown.
  qdPanel21 = Panel(this, qdPanel16, "qdPanel21", 0, 0, kPanelWidth, kStripHeight);
  myFrequencyEdit7 = MakeControl<TmyFrequencyEdit>(this, qdPanel21, "myFrequencyEdit7", 6, 6, 190, 40);
  myFrequencyEdit7->Font()->SetSize(16);
  myFrequencyEdit7->OnValueChange = TNotifyEvent(this, &TK7form::myFrequencyEdit7ValueChange);
  myFrequencyEdit7->SetExitControl(qdKnob1);
  // Eight buttons, numbers 61 to 68, at 202, 248 and so on to 524. They are blank and hidden at
  // first, and their shared group 100 lets only one be down.
  for (int i = 0; i < 8; ++i) {
    ModeButtons[i] = Button(this, qdPanel21, 61 + i, 202 + i * 46, 5, 44, 20, {"", "", 100});
    ModeButtons[i]->SetVisible(false);
    ModeButtons[i]->OnClick = TNotifyEvent(this, &TK7form::OnModePressed);
  }
  qdSpeedButton58 = Toggle(this, qdPanel21, 58, 202, 27, 44, 20, {"Atten", "", 1});
  qdSpeedButton59 = Toggle(this, qdPanel21, 59, 248, 27, 44, 20, {"Mute", "", 2});
  qdSpeedButton58->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton58Click);
  qdSpeedButton59->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton59Click);
  qdAlignEdit1 = MakeControl<TqdAlignEdit>(this, qdPanel21, "qdAlignEdit1", 298, 27, 60, 20);
  qdAlignEdit1->SetReadOnly(true);
  qdAlignEdit1->SetText("Med");
  qdAlignEdit1->SetHint("AGC");
  myUpDown18 = UpDown(this, qdPanel21, 18, 360, 27, 14, 20);
  myUpDown18->SetTag(2);
  myUpDown18->OnDirection = TDirectionEvent(this, &TK7form::myUpDown18Direction);
  myIntEdit5 = IntEdit(this, qdPanel21, 5, 380, 27, 60, 20, 0, 120, 60, "dB");
  myIntEdit5->SetHint("IF gain");
  // Shares its handler with myIntEdit2 on the control panel. Both fields have the range 0 to 120
  // and start at 60, and a change to one range needs the same change to the other.
  myIntEdit5->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit2ValueChange);
  myIntEdit6 = IntEdit(this, qdPanel21, 6, 446, 27, 50, 20, 0, 31, 0);
  myIntEdit6->SetHint("Volume");
  myIntEdit6->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit6ValueChange);
  qdPanel21->SetAlign(alTop);
  // Done last, once the children have their places. At height 0 the aligned strip takes no room,
  // and the toolbar moves up to the top of the scope panel.
  qdPanel21->SetHeight(0);

  // The toolbar: range fields on the first row, the buttons on the second.
  // Below the strip: aligned controls keep the order of their tops.
  qdPanel18 = Panel(this, qdPanel16, "qdPanel18", 0, kStripHeight, kPanelWidth, 56);
  qdPanel18->SetAlign(alTop);
  struct Range {
    TmyFrequencyEdit** Field;
    int Number, L;
    const char* Hint;
  };
  for (const Range& r : {Range{&myFrequencyEdit3, 3, 6, "Start"}, Range{&myFrequencyEdit4, 4, 118, "End"},
                         Range{&myFrequencyEdit5, 5, 230, "Center"}, Range{&myFrequencyEdit6, 6, 342, "Span"}}) {
    *r.Field = MakeControl<TmyFrequencyEdit>(this, qdPanel18, Numbered("myFrequencyEdit", r.Number), r.L, 5, 110, 22);
    (*r.Field)->SetHint(r.Hint);
    (*r.Field)->SetShowHint(true);
  }
  myFrequencyEdit8 = MakeControl<TmyFrequencyEdit>(this, qdPanel18, "myFrequencyEdit8", 458, 5, 80, 22);
  // The limits go in before the value, so that 10000, the top of the range, is set against the new
  // limits.
  myFrequencyEdit8->SetMin(0);
  myFrequencyEdit8->SetMax(10000);
  myFrequencyEdit8->SetValue(10000);
  myFrequencyEdit8->SetHint("VBW");
  myUpDown14 = UpDown(this, qdPanel18, 14, 540, 5, 14, 22);
  qdAlignEdit2 = MakeControl<TqdAlignEdit>(this, qdPanel18, "qdAlignEdit2", 560, 5, 76, 22);
  qdAlignEdit2->SetReadOnly(true);
  qdAlignEdit2->SetText("15.625 Hz");
  qdAlignEdit2->SetHint("RBW");
  myUpDown15 = UpDown(this, qdPanel18, 15, 638, 5, 14, 22);
  myIntEdit8 = IntEdit(this, qdPanel18, 8, 658, 5, 60, 22, 0, 120, 40, "dB");
  myIntEdit8->SetHint("Gain");
  // The sweep interval is kept in the settings but not offered.
  myLabel18 = Label(this, qdPanel18, "myLabel18", 724, 2, 60, 26, "");
  myLabel18->SetVisible(false);
  myIntEdit4 = IntEdit(this, qdPanel18, 4, 786, 5, 50, 22, 0, 3600, 0, "s");
  myIntEdit4->SetVisible(false);
  // This handler and the two middle-button ones below also serve the squelch field and its arrows.
  // They are called for either control, so Sender is what tells which one has changed.
  myIntEdit4->OnValueChange = TNotifyEvent(this, &TK7form::myIntEdit3ValueChange);
  myUpDown16 = UpDown(this, qdPanel18, 16, 838, 5, 14, 22);
  myUpDown16->SetVisible(false);
  myUpDown16->OnMiddleStart = TNotifyEvent(this, &TK7form::myUpDown4MiddleStart);
  myUpDown16->OnMiddleEnd = TNotifyEvent(this, &TK7form::myUpDown4MiddleEnd);
  qdSpeedButton44 = Button(this, qdPanel18, 44, kPanelWidth - 30, 5, 24, 22, {"x", "Hide the spectrum scope"});

  // The order of the rows is the order on the toolbar from left to right. Each toggle has a group
  // number of its own, 10 to 19, so none releases another.
  const struct {
    TqdSpeedButton** Field;
    int Number;
    ButtonLook Look;
    bool Toggles;
  } tools[] = {
      {&qdSpeedButton30, 30, {"", "Start sweeping", 10, qdbkRightArrow}, true},
      {&qdSpeedButton32, 32, {"", "Pause sweeping", 11, qdbkPause}, true},
      {&qdSpeedButton31, 31, {"", "Stop sweeping", 0, qdbkStop}, false},
      {&qdSpeedButton33, 33, {"Cont", "Continuous sweeping", 12}, true},
      {&qdSpeedButton34, 34, {"Min", "", 13}, true},
      {&qdSpeedButton35, 35, {"Max", "", 14}, true},
      {&qdSpeedButton36, 36, {"Diff", "", 15}, true},
      {&qdSpeedButton47, 47, {"Avg", "Enable trace averaging", 16}, true},
      {&qdSpeedButton37, 37, {"-", "Zoom out"}, false},
      {&qdSpeedButton38, 38, {"+", "Zoom in"}, false},
      {&qdSpeedButton40, 40, {"Clear", "Clear graph"}, false},
      {&qdSpeedButton48, 48, {"Mkr", "Show marker", 17}, true},
      {&qdSpeedButton49, 49, {"Delta", "Marker delta mode", 18}, true},
      {&qdSpeedButton50, 50, {"MZ", "Marker zoom", 19}, true},
      {&qdSpeedButton69, 69, {"Tune", "Tune to marker"}, false},
      {&qdSpeedButton56, 56, {"Peak", "Find maximum peak"}, false},
      {&qdSpeedButton54, 54, {"Next", "Find next peak"}, false},
      {&qdSpeedButton57, 57, {"", "Find peak left", 0, qdbkShortLeftArrow}, false},
      {&qdSpeedButton55, 55, {"", "Find peak right", 0, qdbkShortRightArrow}, false},
      {&qdSpeedButton51, 51, {"Open", "Read spectrum from file"}, false},
      {&qdSpeedButton52, 52, {"Save", "Save spectrum to file"}, false},
      {&qdSpeedButton53, 53, {"Print", "Print graph"}, false},
  };
  // Buttons 40 wide at a pitch of 42 put the 22 tools at 6, 48 and so on to 888, ending at 928 of
  // 1004. One more fits, ending at 970; a second would run to 1012, past the edge.
  int left = 6;
  for (const auto& t : tools) {
    *t.Field = (t.Toggles ? Toggle : Button)(this, qdPanel18, t.Number, left, 30, 40, 21, t.Look);
    left += 42;
  }

  // The size given here is only a start, since alClient takes whatever the aligned strip and
  // toolbar leave. With the strip at height 0 that is 200 - 56 = 144.
  qdPanel2 = Panel(this, qdPanel16, "qdPanel2", 0, 0, kPanelWidth, kScopeHeight - 56);
  qdPanel2->SetAlign(alClient);
  // A margin of 5 on each side makes the graph 994 by 134 at the start. The 56 is the toolbar's
  // height and has to change along with it.
  myFreqGraph1 =
      MakeControl<TmyFreqGraph>(this, qdPanel2, "myFreqGraph1", 5, 5, kPanelWidth - 10, kScopeHeight - 56 - 10);
}
