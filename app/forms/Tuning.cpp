// The main window's tuning: the frequency fields, the knob, the step and
// digit buttons, the step-size spinner, the tuning pad, auto stepping, the
// VFOs, the band label and the memory keys.
#include <algorithm>
#include <cstdlib>

#include "K7unit1.h"
#include "RecallForm.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySmallTuningPad.h"
#include "TmyUpDown.h"
#include "TqdDateTimePanel.h"
#include "TqdKnob.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "qlx.h"

namespace {

// The demodulator is told of a retune before the receiver tunes.
constexpr const char* kDemodulatorPlugin = "K751 Demodulator";
// The slave link's messages to the master.
constexpr UINT WM_MASTER_FREQUENCY = WM_USER + 4;
constexpr ULONG_PTR kMasterLabelText = 1031;

// Returns a reference into the list's own record and checks no index, so callers bound Index
// first.
const TMemoryRecord& Memory(const TList& List, int Index) { return *static_cast<TMemoryRecord*>(List[Index]); }

// The window drives its own buttons by running their click handlers.
void Press(TqdSpeedButton* Button) { Button->OnClick(Button); }

bool IsArrowKey(WPARAM Key) { return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN; }

}  // namespace

// ---- frequency fields ------------------------------------------------------------

void TK7form::myFrequencyEdit7ValueChange(TObject*) { K7->SetFreq(myFrequencyEdit7->Value()); }

void TK7form::myFrequencyEdit1Enter(TObject*) {
  // Typing a frequency means the user wants exactly that one.
  RememberedAFC = false;
  K7->SetAFC(false);
}

void TK7form::K7K7FreqChanging(TObject*, int64_t& Frequency) {
  // The receiver still has its old frequency here, so an equal value is no retune and the plug-in
  // is not told.
  if (Frequency == K7->GetFreq()) return;
  QLX->NotifyPlugin(kDemodulatorPlugin, QLX_NOTIFY_FREQUENCY, PackFrequency(Frequency), 0, nullptr);
}

void TK7form::PostFrequencyToMaster() {
  // WPARAM carries the low 32 bits of the frequency and LPARAM the mode, so a change of mode needs
  // a new message too.
  PostToMaster(WM_MASTER_FREQUENCY, static_cast<WPARAM>(static_cast<uint32_t>(K7->GetFreq())),
               static_cast<LPARAM>(K7->GetReceiverMode()));
}

// Brings all that follows the tuned frequency into line: both fields, the active VFO, the label
// and, last, the auto step.
void TK7form::OVFreqChange(TObject*) {
  const int64_t f = K7->GetFreq();
  SMeterHistory.Reset();
  if (myFrequencyEdit1->Value() != f) myFrequencyEdit1->SetValue(f);
  // This field's change handler tunes the receiver, so it is written only when it shows something
  // else.
  if (myFrequencyEdit7->Value() != f) myFrequencyEdit7->SetValue(f);
  PostFrequencyToMaster();
  ActiveVFO->Frequency = f;
  ShowTunedLabel();
  qdSpeedButton9Click(this);
  SMeterHistory.Reset();
  // Auto stepping may just have switched the mode, which the first message could not yet carry.
  PostFrequencyToMaster();
}

void TK7form::ShowTunedLabel() {
  const tuning::TTunedLabel label = tuning::LabelAt(Bands, Memories, K7->GetFreq());
  // Goes through ShowMemoryNumber because a plain SetValue would recall the memory and tune again.
  // Off every memory the number is 0.
  if (myIntEdit1->Value() != label.Number) ShowMemoryNumber(label.Number);
  if (myLabel16->Caption() != label.Text) {
    myLabel16->SetCaption(label.Text);
    // Sent only when the text changes; the extra byte is the string's terminator.
    Slave.Send(kMasterLabelText, static_cast<DWORD>(label.Text.size() + 1), label.Text.c_str());
  }
}

// ---- knob --------------------------------------------------------------------------

void TK7form::qdKnob1UpDown(TObject*, bool Direction, TShiftState State) {
  // Turning the knob by dragging takes the coarse steps.
  const int mode = (State & (ssLeft | ssRight)) ? 1 : static_cast<int>(K7->GetReceiverMode());
  // Mode 1 is one of KnobStep's coarse modes, so a drag without a modifier moves 500 Hz even where
  // the receiver's own mode would give 10.
  K7->SetFreq(tuning::KnobStep(mode, K7->GetFreq(), Direction, State));
}

void TK7form::qdKnob1MouseWheel(TObject*, TShiftState Shift, int WheelDelta, TPoint, bool& Handled) {
  // One detent is WHEEL_DELTA (120): a delta of -240 makes two steps down, and anything under 120
  // makes none.
  for (int n = std::abs(WheelDelta) / WHEEL_DELTA; n > 0; --n) qdKnob1->Step(WheelDelta > 0, Shift, true);
  Handled = true;
}

void TK7form::qdKnob1KeyMessage(TObject*, TMessage& Msg, bool& Handled) {
  // A digit typed on the knob starts a frequency entry.
  if (Msg.WParam < '0' || Msg.WParam > '9') return;
  myFrequencyEdit1->SetFocus();
  // The digit was sent to the knob, so it is passed on by hand or the entry would lose its first
  // character. Focus moves first so that the following digits go to the field by themselves.
  Msg.Result = SendMessageA(myFrequencyEdit1->Handle(), Msg.Msg, Msg.WParam, Msg.LParam);
  Handled = true;
}

// ---- steps -------------------------------------------------------------------------

void TK7form::myUpDown5Direction(TObject* Sender, int Val) {
  // The button's Tag is the amount of one click, which lets one handler serve buttons of different
  // weight: Tag 1000 with Val -1 takes off 1000 Hz.
  const int64_t digit = static_cast<TmyUpDown*>(Sender)->Tag();
  myFrequencyEdit1->SetValue(myFrequencyEdit1->Value() + Val * digit);
  myFrequencyEdit1->Update();
}

int64_t TK7form::StepFrequency(int64_t F, bool Up) {
  const int64_t step = myFrequencyEdit2->Value();
  int64_t g = Up ? F + step : F - step;
  // Exclusions are jumped only while a scan runs in the direction of this step and qdSpeedButton10
  // is down. A step against the scan, or without one, may land inside an exclusion.
  if (qdSpeedButton10->Down() && Scanner.IsRunning() && Scanner.Direction() == (Up ? 1 : -1))
    g = tuning::SkipExclusions(g, Up, Exclusions);
  return g;
}

void TK7form::qdSpeedButton28Click(TObject*) {
  myFrequencyEdit1->SetValue(StepFrequency(myFrequencyEdit1->Value(), true));
}

void TK7form::qdSpeedButton29Click(TObject*) {
  myFrequencyEdit1->SetValue(StepFrequency(myFrequencyEdit1->Value(), false));
}

// Adds ten steps directly rather than through StepFrequency, so exclusions are not jumped here
// even during a scan.
void TK7form::qdSpeedButton27Click(TObject*) {
  myFrequencyEdit1->SetValue(myFrequencyEdit1->Value() + 10 * myFrequencyEdit2->Value());
}

void TK7form::qdSpeedButton26Click(TObject*) {
  myFrequencyEdit1->SetValue(myFrequencyEdit1->Value() - 10 * myFrequencyEdit2->Value());
}

void TK7form::myUpDown1Direction(TObject*, int Val) {
  myFrequencyEdit2->SetValue(tuning::StepSizeMove(static_cast<int>(myFrequencyEdit2->Value()), Val));
}

void TK7form::mySmallTuningPad1StepNotify(TObject*, int Step) { K7->SetFreq(K7->GetFreq() + Step); }

// Runs on a click and again from OVFreqChange at each retune, so it must give the same result when
// repeated on the same frequency.
void TK7form::qdSpeedButton9Click(TObject*) {
  const bool automatic = qdSpeedButton9->Down();
  myUpDown1->SetEnabled(!automatic);
  myFrequencyEdit2->SetEnabled(!automatic);
  if (!automatic) return;
  // Handing in the present values means that a frequency no entry covers gets the same step, mode
  // and squelch written back.
  const tuning::TAutoStep current{myFrequencyEdit2->Value(), static_cast<int>(K7->GetReceiverMode()), K7->GetSquelch()};
  const tuning::TAutoStep chosen = tuning::AutoStepAt(AutoSteps, K7->GetFreq(), current);
  myFrequencyEdit2->SetValue(chosen.Step);
  K7->SetReceiverMode(chosen.Mode);
  K7->SetSquelch(chosen.Squelch);
}

// ---- VFOs --------------------------------------------------------------------------

void TK7form::StoreActiveVfo() {
  // What nothing has given the receiver (no demodulator started, no
  // recall) stays as the VFO had it.
  const TmyReceiver::TGiven& given = K7->Given();
  ActiveVFO->Frequency = K7->GetFreq();
  if (given.Mode) ActiveVFO->Mode = static_cast<int>(K7->GetReceiverMode());
  if (given.Bandwidth) ActiveVFO->Bandwidth = K7->GetBandwidth();
  if (given.IFShift) ActiveVFO->IFShift = K7->GetIFshift();
}

void TK7form::VFObutton1Click(TObject* Sender) {
  const int n = static_cast<TqdSpeedButton*>(Sender)->Tag();
  if (n < 1 || n > 4) return;
  // Must come before the switch: afterwards the old tuning would be written into the newly chosen
  // VFO.
  StoreActiveVfo();
  // OVFreqChange writes the tuned frequency through ActiveVFO, so the pointer moves before the new
  // record is applied. ApplyVfo gets a copy, which such writes cannot alter halfway.
  ActiveVFO = &Vfo[n - 1];
  // An empty VFO keeps the tuning and is filled by the next changes.
  ApplyVfo(TVfoRecord(*ActiveVFO));
}

// ---- memories ----------------------------------------------------------------------

void TK7form::ShowMemoryNumber(int Number) {
  // Without the flag, setting the number would recall that memory, and the check in
  // myIntEdit1ValueChanging would refuse a number that no memory has. The flag is not a counter:
  // it is true after the call, whatever it was before.
  MemoryRecallEnabled = false;
  myIntEdit1->SetValue(Number);
  MemoryRecallEnabled = true;
}

int TK7form::ShownMemoryIndex() { return IndexOfMemory(Memories, myIntEdit1->Value()); }

void TK7form::RecallMemory(int Index) {
  if (Index < 0 || Index >= Memories.Count()) return;
  // Copied, so that handlers run by the setters below cannot change the values midway.
  const TMemoryRecord m = Memory(Memories, Index);
  // The frequency goes first because a retune can start auto stepping, which sets mode and
  // squelch. Set afterwards, the memory's own values win; where a flag leaves one out, the auto
  // step's choice or the earlier value stays.
  K7->SetFreq(m.Frequency);
  if (!(m.Flags & MEMORY_NO_MODE)) K7->SetReceiverMode(m.Mode);
  if (!(m.Flags & MEMORY_NO_SQUELCH)) K7->SetSquelch(m.Squelch);
  if (RecallForm) RecallForm->SelectRow(Index);
  // When several memories share this frequency, the label update shows the last one's number; this
  // puts back the number of the one recalled.
  ShowMemoryNumber(m.Number);
  K7->SetIFshift(m.IFShift);
  K7->SetBandwidth(m.Bandwidth);
}

void TK7form::StepMemory(int Dir) {
  const int count = Memories.Count();
  if (count == 0) {
    if (Scanner.IsRunning() && Scanner.Direction() == 1) Scanner.Stop();
    return;
  }
  // Locked-out and unselected memories are passed over only in the direction of a running scan
  // with qdSpeedButton3 down. Stepping by hand reaches each entry.
  const bool skipping = Scanner.IsRunning() && qdSpeedButton3->Down() && Scanner.Direction() == Dir;
  const bool groups = ScanSettings.EnableGroups;
  const unsigned selected = static_cast<unsigned>(ScanSettings.MemGroups);
  const tuning::TMemoryStep step = tuning::StepMemory(count, ShownMemoryIndex(), Dir, skipping, [&](int i) {
    return tuning::MemoryScannable(Memory(Memories, i), groups, selected);
  });
  if (step.StopScan) Scanner.Stop();
  // Only the number is set here; the tuning follows from myIntEdit1ValueChange, which recalls the
  // memory. A scan that has come round to its start is stopped and still shows that entry.
  if (step.Index >= 0) myIntEdit1->SetValue(Memory(Memories, step.Index).Number);
}

void TK7form::StepTenMemories(int Dir) {
  const int count = Memories.Count();
  if (count == 0) return;
  // Stops at the ends where StepMemory wraps: ten back from index 3 gives 0. When the shown number
  // is no memory the index is -1, so ten forward gives index 9.
  const int index = std::clamp(ShownMemoryIndex() + 10 * Dir, 0, count - 1);
  myIntEdit1->SetValue(Memory(Memories, index).Number);
}

void TK7form::qdSpeedButton13AutoRepeat(TObject*) { StepMemory(-1); }
void TK7form::qdSpeedButton14AutoRepeat(TObject*) { StepMemory(1); }
void TK7form::qdSpeedButton11AutoRepeat(TObject*) { StepTenMemories(-1); }
void TK7form::qdSpeedButton25AutoRepeat(TObject*) { StepTenMemories(1); }

void TK7form::myUpDown2Direction(TObject*, int Val) {
  const int dir = Val < 0 ? -1 : 1;
  // Val is split into tens and ones: 23 makes two moves of ten and three single steps, -12 one
  // move of ten and two single steps back.
  const int n = std::abs(Val);
  for (int i = 0; i < n / 10; ++i) StepTenMemories(dir);
  for (int i = 0; i < n % 10; ++i) StepMemory(dir);
}

void TK7form::myIntEdit1ValueChanging(TObject*, int Value, bool& Allow) {
  // Refuses a number that no memory has, so that typing or stepping cannot leave the field on an
  // entry that does not exist.
  if (MemoryRecallEnabled) Allow = FindMemory(Memories, Value) >= 0;
}

void TK7form::myIntEdit1ValueChange(TObject*) {
  // Numbers written by ShowMemoryNumber end here; those typed or set by stepping go on and tune
  // the receiver.
  if (!MemoryRecallEnabled) return;
  UpdateRecallList();
  RecallMemory(IndexOfMemory(Memories, myIntEdit1->Value()));
}

// ---- keys --------------------------------------------------------------------------

void TK7form::FormKeyPress(TObject*, char& Key) {
  if (Key == 'S' || Key == 's') Press(qdSpeedButton12);
  else if (Key == 'R' || Key == 'r') Press(qdSpeedButton15);
}

void TK7form::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (Shift & (ssShift | ssCtrl | ssAlt)) return;
  if (Key == VK_F1) {
    Help2->Click();
    return;
  }
  if (Key < VK_F2 || Key > VK_F12) return;
  // The subtraction turns F2 into 2 and F12 into 12. With no memory on that key the index is -1,
  // which RecallMemory ignores.
  RecallMemory(tuning::HotkeyMemory(Memories, Key - (VK_F1 - 1)));
}

void TK7form::ApplicationEvents1Message(MSG& Msg, bool& Handled) {
  ScopeEdgeMessage(Msg, Handled);
  if (Handled) return;
  const bool keyDown = Msg.message == WM_KEYDOWN;
  // The docked window's controls are recognised by the module instance that created them, whatever
  // their class or depth.
  if ((keyDown || Msg.message == WM_KEYUP) && IsArrowKey(Msg.wParam) && DockedInstance &&
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(Msg.hwnd, GWLP_HINSTANCE)) == DockedInstance) {
    // The docked demodulator's own controls take the arrow keys.
    SendMessageA(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
    // Marks the message as done, so that the arrow is not also used for moving between this
    // window's controls.
    Handled = true;
    return;
  }
  // From here on only keys pressed on the knob in the active main window count, so edit fields
  // keep their own arrow and page keys.
  if (!keyDown || !qdKnob1->HandleAllocated() || Msg.hwnd != qdKnob1->Handle() || GetActiveWindow() != Handle()) return;
  const TShiftState keys = KeyboardShiftState();
  switch (Msg.wParam) {
    case VK_PRIOR:
    case VK_NEXT: {
      // Shift is tested before Ctrl, so both together give 10. With a step of 2500, Ctrl and Page
      // Up move 250000 Hz.
      const int64_t times = (keys & ssShift) ? 10 : (keys & ssCtrl) ? 100 : 1;
      const int64_t step = times * myFrequencyEdit2->Value();
      K7->SetFreq(K7->GetFreq() + (Msg.wParam == VK_PRIOR ? step : -step));
      break;
    }
    case VK_UP:
    case VK_DOWN: qdKnob1->Step(Msg.wParam == VK_UP, keys, true); break;
    case VK_LEFT:
    case VK_RIGHT: K7->SetReceiverVolume(K7->GetReceiverVolume() + (Msg.wParam == VK_RIGHT ? 1 : -1)); break;
    // Other keys leave Handled false and take their normal way.
    default: return;
  }
  // Windows delivers paint messages only when no others wait, so a held key would leave the
  // display behind the tuning. Both windows are therefore painted at once.
  myFrequencyEdit1->Update();
  if (DockedWindow) UpdateWindow(DockedWindow);
  Handled = true;
}

// ---- the window --------------------------------------------------------------------

void TK7form::FormActivate(TObject*) {
  // The keys in ApplicationEvents1Message work only with the focus on the knob, so it is given
  // back whenever the window becomes active.
  if (qdKnob1->Enabled() && qdKnob1->CanFocus()) qdKnob1->SetFocus();
}

void TK7form::FormCanResize(TObject*, int&, int&, bool& Resize) { Resize = true; }

void TK7form::qdSpeedButton42Click(TObject*) {
  qdDateTimePanel2->SetTimeSource(qdSpeedButton42->Down() ? tsUTC : tsLocal);
}

void TK7form::qdSpeedButton45Click(TObject* Sender) {
  // The sender goes down first because the unit is then read from qdSpeedButton45, whichever
  // button was clicked.
  static_cast<TqdSpeedButton*>(Sender)->SetDown(true);
  const bool mhz = qdSpeedButton45->Down();
  myFrequencyEdit1->SetShowUnit(mhz ? fuMHz : fukHz);
  // Comes after the unit change, since the decimal point moves and the digits with it.
  PlaceDigitButtons();
}

void TK7form::PlaceDigitButtons() {
  // Each button sits under the digit it steps, measured from the field's
  // drawn text (its font decides where the digits fall); the fixed layout
  // serves until the field has a window.
  const bool mhz = qdSpeedButton45->Down();
  // The order is the mapping: the first button steps the 100 MHz digit (power 8) and the last the
  // 1 Hz digit (power 0).
  TmyUpDown* buttons[] = {myUpDown5,  myUpDown6,  myUpDown7,  myUpDown8, myUpDown9,
                          myUpDown10, myUpDown11, myUpDown12, myUpDown13};
  int power = 8;
  for (TmyUpDown* b : buttons) {
    const int centre = myFrequencyEdit1->DigitCentre(power);
    // Half the button's width is taken off so that its middle meets the digit: field at 10, centre
    // 85 and width 20 put the left edge at 85.
    b->SetLeft(centre < 0 ? tuning::DigitButtonLeft(power, mhz) : myFrequencyEdit1->Left() + centre - b->Width() / 2);
    --power;
  }
}

// Each call inverts the check mark, so code that wants a definite state must look at it first, as
// FoldForSlave does.
void TK7form::Stayontop1Click(TObject*) {
  Stayontop1->SetChecked(!Stayontop1->Checked());
  SetWindowPos(Handle(), Stayontop1->Checked() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
