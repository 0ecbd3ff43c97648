/*
 * Builds and runs the modal dialog that edits one memory channel record and puts it into the bound
 * list. A run starts by copying the record into the fields, where the up-down and toggle handlers
 * keep text, colours and enabled states in step; the hotkey and the mode live in the Tag of their
 * read-only fields. OK checks for a number clash, copies the fields back, re-sorts the list,
 * refreshes the hotkey flags and then fires the stored event. The list and the flags belong to the
 * caller and must be bound before the dialog is shown.
 */
#include "MemoryForm.h"

#include <algorithm>
#include <cstring>

#include "DialogFields.h"
#include "FrequencyFormat.h"
#include "MakeControl.h"
#include "MemoryGroups.h"
#include "ModeNames.h"
#include "TK7Facilities.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Font.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

// Indexed by the hotkey value itself: entry 2 is "F2" and entry 12 is "F12".
const char* const HotkeyNames[13] = {"", "None", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
TMemoryForm* MemoryForm = nullptr;

namespace {

constexpr TColor kFace = TColor(0x303030);
constexpr int kPriorityGrowth = 12;
constexpr TColor kToggleFace = TColor(0x505050);
constexpr TColor kToggleDown = TColor(0x181818);

TmyIntEdit* IntField(TComponent* Owner, const AnsiString& Name, int L, int T, int W, int Min, int Max, int Value,
                     const char* Unit) {
  return SetUpIntEdit(DialogField<TmyIntEdit>(Owner, static_cast<TWinControl*>(Owner), Name, L, T, W), Min, Max, Value,
                      Unit);
}

TmyUpDown* Spinner(TComponent* Owner, const AnsiString& Name, int L, int T) {
  return MakeControl<TmyUpDown>(Owner, static_cast<TWinControl*>(Owner), Name, L, T, 14, 22);
}

// Each toggle is a group of its own, its number serving as the group index. With all-up allowed, a
// second click releases it, and no toggle releases another.
TqdSpeedButton* Toggle(TComponent* Owner, TWinControl* Parent, int Number, int L, int T, int W, const char* Text) {
  auto* b = MakeControl<TqdSpeedButton>(Owner, Parent, Numbered("qdSpeedButton", Number), L, T, W, 22);
  b->SetCaption(Text);
  b->SetGroupIndex(Number);
  b->SetAllowAllUp(true);
  // Dark faces, so that a button that is down shows at a glance.
  b->SetColor(kToggleFace);
  b->SetColorDown(kToggleDown);
  b->Font()->SetColor(clSilver);
  b->SetFontColorDown(clLime);
  return b;
}

// The field need not end in a zero: when all Size characters are used, strnlen stops at Size
// instead of reading on into the next field.
AnsiString FixedText(const char* Field, size_t Size) { return AnsiString(Field, strnlen(Field, Size)); }

// Clears the whole field first, so nothing of a longer old text stays behind the new one. At most
// N - 1 characters are copied, which keeps a final zero: an array of 12 takes 11 characters.
template <size_t N>
void CopyText(char (&Field)[N], const AnsiString& Value) {
  std::memset(Field, 0, N);
  std::memcpy(Field, Value.c_str(), std::min(Value.size(), N - 1));
}

}  // namespace

TMemoryForm::TMemoryForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MemoryForm");
  SetCaption("Store frequency");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(380, 300);

  DialogLabel(this, "Label1", 8, 6, 80, "Memory");
  myIntEdit1 = IntField(this, "myIntEdit1", 8, 22, 60, 1, 9999, 1, "");
  myUpDown1 = Spinner(this, "myUpDown1", 70, 22);
  myUpDown1->SetIntEdit(myIntEdit1);
  myIntEdit1->SetUpDownControl(myUpDown1);
  myIntEdit1->OnValueChange = TNotifyEvent(this, &TMemoryForm::myIntEdit1ValueChange);
  DialogLabel(this, "Label2", 96, 6, 100, "Frequency");
  myFrequencyEdit1 = DialogField<TmyFrequencyEdit>(this, this, "myFrequencyEdit1", 96, 22, 170);
  myFrequencyEdit1->SetShowUnit(fuMHz);
  myFrequencyEdit1->SetFixedPoint(fp1Hz);
  myFrequencyEdit1->SetMaxLength(12);
  DialogLabel(this, "Label3", 282, 6, 60, "Hotkey");
  qdAlignEdit3 = DialogField<TqdAlignEdit>(this, this, "qdAlignEdit3", 282, 22, 60);
  qdAlignEdit3->SetReadOnly(true);
  qdAlignEdit3->SetAlignment(taCenter);
  myUpDown2 = Spinner(this, "myUpDown2", 344, 22);
  myUpDown2->OnDirection = TDirectionEvent(this, &TMemoryForm::myUpDown2Direction);

  DialogLabel(this, "Label4", 8, 50, 100, "Callsign");
  qdAlignEdit1 = DialogField<TqdAlignEdit>(this, this, "qdAlignEdit1", 8, 66, 120);
  qdAlignEdit1->SetAlignment(taLeftJustify);
  qdAlignEdit1->SetMaxLength(11);
  DialogLabel(this, "Label5", 136, 50, 100, "Comments");
  qdAlignEdit2 = DialogField<TqdAlignEdit>(this, this, "qdAlignEdit2", 136, 66, 236);
  qdAlignEdit2->SetAlignment(taLeftJustify);
  qdAlignEdit2->SetMaxLength(31);

  DialogLabel(this, "Label6", 8, 94, 100, "Groups");
  qdPanel1 = MakeControl<TqdPanel>(this, this, "qdPanel1", 8, 110, 364, 30);
  qdPanel1->SetColor(kFace);
  // Buttons are 20 wide at a pitch of 22, so group 1 sits at 5, group 2 at 27 and group 3 at 49.
  // Groups count from 1, the array from 0.
  for (int g = 1; g <= MEMORY_GROUPS; ++g) {
    TqdSpeedButton* b = Toggle(this, qdPanel1, g, 5 + (g - 1) * 22, 4, 20, "");
    b->SetCaption(std::to_string(g));
    b->SetFontColorDown(MemoryGroupColor(g, true));
    GroupButtons[g - 1] = b;
  }

  qdSpeedButton17 = Toggle(this, this, 17, 8, 150, 110, "Store mode");
  qdSpeedButton17->OnClick = TNotifyEvent(this, &TMemoryForm::qdSpeedButton17Click);
  qdAlignEdit4 = DialogField<TqdAlignEdit>(this, this, "qdAlignEdit4", 124, 150, 60);
  qdAlignEdit4->SetReadOnly(true);
  qdAlignEdit4->SetAlignment(taCenter);
  myUpDown3 = Spinner(this, "myUpDown3", 186, 150);
  myUpDown3->OnDirection = TDirectionEvent(this, &TMemoryForm::myUpDown3Direction);
  qdSpeedButton18 = Toggle(this, this, 18, 8, 178, 110, "Store squelch");
  qdSpeedButton18->OnClick = TNotifyEvent(this, &TMemoryForm::qdSpeedButton18Click);
  myIntEdit2 = IntField(this, "myIntEdit2", 124, 178, 76, -140, -20, -130, "dBm");
  qdSpeedButton20 = Toggle(this, this, 20, 8, 206, 192, "Memory scan lockout");

  DialogLabel(this, "Label7", 214, 154, 70, "IF shift");
  myIntEdit3 = IntField(this, "myIntEdit3", 286, 150, 86, -3000, 3000, 0, "Hz");
  DialogLabel(this, "Label8", 214, 182, 70, "Bandwidth");
  myIntEdit4 = IntField(this, "myIntEdit4", 286, 178, 86, 0, 15000, 15000, "Hz");
  Label9 = DialogLabel(this, "Label9", 214, 210, 70, "Priority");
  myIntEdit5 = IntField(this, "myIntEdit5", 286, 206, 70, 1, 5, 5, "");
  myUpDown4 = Spinner(this, "myUpDown4", 358, 206);
  myUpDown4->SetIntEdit(myIntEdit5);
  myIntEdit5->SetUpDownControl(myUpDown4);
  // The priority row starts hidden until ShowPriority is called. Its value still passes through
  // the hidden field: ShowStoreDialog loads it and CopyFields writes it back.
  for (TControl* c :
       {static_cast<TControl*>(Label9), static_cast<TControl*>(myIntEdit5), static_cast<TControl*>(myUpDown4)})
    c->SetVisible(false);

  myLabel1 = DialogLabel(this, "myLabel1", 8, 240, 364, "");
  qdSpeedButton19 = MakeControl<TqdSpeedButton>(this, this, "qdSpeedButton19", 196, 264, 84, 26);
  qdSpeedButton19->SetCaption("OK");
  qdSpeedButton19->OnClick = TNotifyEvent(this, &TMemoryForm::qdSpeedButton19Click);
  qdSpeedButton21 = MakeControl<TqdSpeedButton>(this, this, "qdSpeedButton21", 288, 264, 84, 26);
  qdSpeedButton21->SetCaption("Cancel");
  qdSpeedButton21->OnClick = TNotifyEvent(this, &TMemoryForm::qdSpeedButton21Click);
  OnKeyPress = TKeyPressEvent(this, &TMemoryForm::FormKeyPress);
}

TMemoryForm::~TMemoryForm() {
  // The global is cleared only when it points to this form, so destroying another instance leaves
  // it alone.
  if (MemoryForm == this) MemoryForm = nullptr;
}

// The visibility check makes this a one-time change; without it each call would push the lower
// controls down again. The file line goes from 240 to 252, the buttons from 264 to 276 and the
// client height from 300 to 312.
void TMemoryForm::ShowPriority() {
  if (myIntEdit5->Visible()) return;
  for (TControl* c :
       {static_cast<TControl*>(Label9), static_cast<TControl*>(myIntEdit5), static_cast<TControl*>(myUpDown4)})
    c->SetVisible(true);
  // The file line and the buttons move down under the priority row.
  for (TControl* c : {static_cast<TControl*>(myLabel1), static_cast<TControl*>(qdSpeedButton19),
                      static_cast<TControl*>(qdSpeedButton21)})
    c->SetTop(c->Top() + kPriorityGrowth);
  SetClientHeight(ClientHeight() + kPriorityGrowth);
}

// Only the pointers are kept, so the list and the flags must outlive their use here. The file name
// is just shown; writing the file is left to whoever handles OnStored.
void TMemoryForm::BindMemoryList(TList* List, THotkeyInUse* Hotkeys, const AnsiString& FileName) {
  list_ = List;
  hotkeys_ = Hotkeys;
  myLabel1->SetCaption("Current file: " + ExtractFileName(FileName));
}

int TMemoryForm::ModeCount() const { return FacilityModeCount(modes_); }

int TMemoryForm::ModeAt(int Index) const { return FacilityModeAt(modes_, Index); }

int TMemoryForm::ShowStoreDialog(TMemoryRecord* Record) {
  if (!list_ || !hotkeys_ || !Record) return mrCancel;
  record_ = Record;
  // Decided before the dialog runs, because after OK a new record is in the list too and could no
  // longer be told from an edited one.
  const bool isNew = list_->IndexOf(Record) < 0;
  if (isNew) {
    // A new channel gets the lowest free number: with 1, 2 and 4 in use it is offered 3.
    int n = 1;
    while (IndexOfMemory(*list_, n) >= 0) ++n;
    Record->Number = n;
  }
  const TMemoryRecord& r = *Record;
  qdSpeedButton17->SetDown(!(r.Flags & MEMORY_NO_MODE));
  qdSpeedButton18->SetDown(!(r.Flags & MEMORY_NO_SQUELCH));
  myIntEdit1->SetValue(r.Number);
  // The colour depends on the list and on record_ as well as on the number, so it is worked out
  // afresh for every run.
  myIntEdit1ValueChange(this);
  myFrequencyEdit1->SetValue(r.Frequency);
  // The Tag holds a position in the receiver's mode list, not a mode number. A mode the list does
  // not hold falls back to position 0.
  int mode = 0;
  for (int i = 0; i < ModeCount(); ++i)
    if (ModeAt(i) == r.Mode) mode = i;
  qdAlignEdit4->SetTag(mode);
  // A step of 0 changes nothing but clamps the Tag and shows its text; the hotkey field below is
  // filled the same way.
  myUpDown3Direction(this, 0);
  myIntEdit2->SetValue(r.Squelch);
  qdSpeedButton17Click(this);
  qdSpeedButton18Click(this);
  for (int g = 1; g <= MEMORY_GROUPS; ++g) GroupButtons[g - 1]->SetDown((r.Groups & MemoryGroupBit(g)) != 0);
  qdAlignEdit1->SetText(FixedText(r.Callsign, sizeof r.Callsign));
  qdAlignEdit2->SetText(FixedText(r.Comment, sizeof r.Comment));
  qdAlignEdit3->SetTag(r.Hotkey);
  myUpDown2Direction(this, 0);
  qdSpeedButton20->SetDown((r.Flags & MEMORY_LOCKOUT) != 0);
  myIntEdit3->SetValue(r.IFShift);
  myIntEdit4->SetValue(r.Bandwidth);
  myIntEdit5->SetValue(MemoryPriority(r));

  // The OK handler runs inside this call, so on mrOk the record is already in the list and
  // OnStored has been fired.
  const int result = ShowModal();
  // Whatever ended the run other than OK (Cancel, Esc, the frame), a new
  // record never joined the list.
  if (result != mrOk && isNew) delete Record;
  // Cleared so that no handler compares against this record, possibly deleted just above, once the
  // run is over.
  record_ = nullptr;
  return result;
}

void TMemoryForm::myUpDown2Direction(TObject*, int Val) {
  const int value = std::clamp(qdAlignEdit3->Tag() + Val, HOTKEY_NONE, HOTKEY_LAST);
  qdAlignEdit3->SetTag(value);
  qdAlignEdit3->SetText(HotkeyNames[value]);
  // The record's own key has its flag set too, so it is left out: a channel stored on F5 sees F5
  // in lime, but F6 in red if that flag is set. Red only warns; on OK, TakeHotkey moves the key.
  const bool taken = value != HOTKEY_NONE && hotkeys_ && (*hotkeys_)[value] && (!record_ || value != record_->Hotkey);
  qdAlignEdit3->Font()->SetColor(taken ? clRed : clLime);
}

void TMemoryForm::myUpDown3Direction(TObject*, int Val) {
  // The inner max keeps the upper bound at 0 when there are no modes, since std::clamp needs a low
  // bound no greater than the high one.
  const int index = std::clamp(qdAlignEdit4->Tag() + Val, 0, std::max(ModeCount() - 1, 0));
  qdAlignEdit4->SetTag(index);
  const int mode = ModeAt(index);
  qdAlignEdit4->SetText(mode >= 0 && mode < 15 ? ModeNames[mode] : "");
}

void TMemoryForm::myIntEdit1ValueChange(TObject*) {
  const int at = list_ ? IndexOfMemory(*list_, myIntEdit1->Value()) : -1;
  // Lime means the number is free or already belongs to the edited record; red means OK will ask
  // before replacing another channel.
  myIntEdit1->Font()->SetColor(at < 0 || (*list_)[at] == record_ ? clLime : clRed);
  myIntEdit1->Invalidate();
}

// Only the controls are disabled. CopyFields still writes the mode, and the MEMORY_NO_MODE flag
// records that it is not to be used.
void TMemoryForm::qdSpeedButton17Click(TObject*) {
  const bool on = qdSpeedButton17->Down();
  qdAlignEdit4->SetEnabled(on);
  myUpDown3->SetEnabled(on);
}

void TMemoryForm::qdSpeedButton18Click(TObject*) { myIntEdit2->SetEnabled(qdSpeedButton18->Down()); }

// Skips the edited record, so keeping its own number is no clash. Returns a list position, or -1
// when the number is free.
int TMemoryForm::OtherWithNumber(int Number) const {
  for (int i = 0; i < list_->Count(); ++i)
    if ((*list_)[i] != record_ && static_cast<TMemoryRecord*>((*list_)[i])->Number == Number) return i;
  return -1;
}

bool TMemoryForm::ReplaceConfirmed(const TMemoryRecord& Other) {
  const int mode = Other.Mode;
  AnsiString text = "Replace the existing memory entry ?\n\nFrequency=" + Freq2str(Other.Frequency) +
                    "\nMode=" + (mode >= 0 && mode < 15 ? ModeNames[mode] : "");
  const AnsiString callsign = FixedText(Other.Callsign, sizeof Other.Callsign);
  const AnsiString comment = FixedText(Other.Comment, sizeof Other.Comment);
  if (!callsign.empty()) text += "\nCallsign: " + callsign;
  if (!comment.empty()) text += "\nComments: " + comment;
  return ShowMessageBox(text, "Memory number exists", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDYES;
}

void TMemoryForm::TakeHotkey(TMemoryRecord& R, int Chosen) {
  // Values outside HOTKEY_FIRST to HOTKEY_LAST have no flag and give nullptr, so choosing no key
  // ends after the old key is released.
  auto flag = [&](int h) -> bool* { return h >= HOTKEY_FIRST && h <= HOTKEY_LAST ? &(*hotkeys_)[h] : nullptr; };
  // The old key must be released before R.Hotkey is overwritten. Moving from F3 to an F5 held by
  // another channel clears the F3 flag, takes F5 from that channel and leaves the F5 flag set.
  if (Chosen != R.Hotkey)
    if (bool* old = flag(R.Hotkey)) *old = false;
  R.Hotkey = Chosen;
  bool* chosen = flag(Chosen);
  if (!chosen) return;
  // One channel per function key: the key moves to this channel.
  if (*chosen)
    for (int i = 0; i < list_->Count(); ++i) {
      auto* other = static_cast<TMemoryRecord*>((*list_)[i]);
      if (other != &R && other->Hotkey == Chosen) other->Hotkey = HOTKEY_NONE;
    }
  *chosen = true;
}

void TMemoryForm::CopyFields(TMemoryRecord& R) {
  // Only the three bits this dialog edits are cleared; the other bits in Flags keep their values.
  R.Flags &= ~(MEMORY_LOCKOUT | MEMORY_NO_MODE | MEMORY_NO_SQUELCH);
  if (qdSpeedButton20->Down()) R.Flags |= MEMORY_LOCKOUT;
  if (!qdSpeedButton17->Down()) R.Flags |= MEMORY_NO_MODE;
  if (!qdSpeedButton18->Down()) R.Flags |= MEMORY_NO_SQUELCH;
  // TakeHotkey sets R.Hotkey itself, because it needs the old value to release that key.
  TakeHotkey(R, qdAlignEdit3->Tag());
  R.Groups = 0;
  for (int g = 1; g <= MEMORY_GROUPS; ++g)
    if (GroupButtons[g - 1]->Down()) R.Groups |= MemoryGroupBit(g);
  CopyText(R.Callsign, qdAlignEdit1->Text());
  CopyText(R.Comment, qdAlignEdit2->Text());
  R.Number = myIntEdit1->Value();
  R.Frequency = myFrequencyEdit1->Value();
  R.Mode = ModeAt(qdAlignEdit4->Tag());
  R.Squelch = myIntEdit2->Value();
  R.IFShift = myIntEdit3->Value();
  R.Bandwidth = myIntEdit4->Value();
  SetMemoryPriority(R, myIntEdit5->Value());
}

void TMemoryForm::qdSpeedButton19Click(TObject*) {
  if (!record_ || !list_) return;
  // Focus leaves the fields, so that a number typed but not entered counts.
  if (HandleAllocated() && IsChild(Handle(), GetFocus())) ::SetFocus(Handle());
  // The clash is looked for and confirmed before anything is changed, so answering No leaves the
  // list and the record as they were and the dialog open.
  const int other = OtherWithNumber(myIntEdit1->Value());
  if (other >= 0 && !ReplaceConfirmed(*static_cast<TMemoryRecord*>((*list_)[other]))) return;
  TMemoryRecord* replaced = other >= 0 ? static_cast<TMemoryRecord*>((*list_)[other]) : nullptr;
  // The edited channel is found by its record: a plug-in may have written
  // channels (and re-sorted the list) while the dialog was open.
  if (list_->IndexOf(record_) >= 0) list_->Remove(record_);
  CopyFields(*record_);
  // The new record takes the replaced one's slot, looked up by pointer because removing the edited
  // record may have shifted positions. The old record is deleted only after it has left the list.
  if (replaced) {
    list_->SetItems(list_->IndexOf(replaced), record_);
    delete replaced;
  } else {
    list_->Add(record_);
  }
  // The number may have changed, and an added record goes in at the end, so the order is restored
  // here.
  SortMemories(*list_);
  // A replaced channel's function key is free again.
  MarkHotkeysInUse(*list_, *hotkeys_);
  SetModalResult(mrOk);
  // Fired last, when the list, its order and the hotkey flags are final: the main window's handler
  // broadcasts the channel and saves the list from here.
  OnStored(*record_);
}

// Only ends the modal run; ShowStoreDialog does the clean-up, so closing by the frame takes the
// same path.
void TMemoryForm::qdSpeedButton21Click(TObject*) { SetModalResult(mrCancel); }

// Key preview brings Enter and Esc here before the focused field sees them. Setting Key to 0
// swallows them; other characters go on to the field.
void TMemoryForm::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') qdSpeedButton19Click(this);
  else if (Key == '\x1b') qdSpeedButton21Click(this);
  else return;
  Key = 0;
}
