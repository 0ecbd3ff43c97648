// The main window's memory commands: Store, Recall and the memory file menu
// (New, Open, Save, Save as, Clear).
#include "K7unit1.h"
#include "MemoryForm.h"
#include "RecallForm.h"
#include "RecordFile.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdSpeedButton.h"
#include "qlx.h"
#include "vcl/Dialogs.h"
#include "vcl/MenuItem.h"
#include "vcl/SysUtils.h"

namespace {

constexpr UINT kQuestion = MB_ICONQUESTION | MB_YESNO | MB_TOPMOST;

// The open and save dialogs of memory files share their set-up.
template <class TDialog>
bool ChooseMemoryFile(AnsiString& FileName) {
  static const AnsiString extension("k7m"), filter("Orvantis K7 Memory Files|*.k7m"), folder(".");
  TDialog dialog(nullptr);
  dialog.DefaultExt = extension;
  dialog.Filter = filter;
  dialog.InitialDir = folder;
  dialog.Options = ofHideReadOnly | ofNoChangeDir;
  if (!dialog.Execute()) return false;
  FileName = dialog.FileName;
  return true;
}

}  // namespace

void TK7form::BindMemoryCommands() {
  qdSpeedButton12->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton12Click);
  qdSpeedButton15->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton15Click);
  const struct {
    const char* Name;
    void (TK7form::*Handler)(TObject*);
  } menu[] = {{"New1", &TK7form::New1Click},
              {"Open1", &TK7form::Open1Click},
              {"Save1", &TK7form::Save1Click},
              {"Saveas1", &TK7form::Saveas1Click},
              {"Clear1", &TK7form::Clear1Click}};
  for (const auto& m : menu)
    if (auto* item = Find<TMenuItem>(m.Name)) item->OnClick = TNotifyEvent(this, m.Handler);
}

void TK7form::BindMemoryDialogs() {
  if (MemoryForm) {
    MemoryForm->BindMemoryList(&Memories, &HotkeyInUse, MemoryFileName);
    MemoryForm->BindModes(&K7->K7Facilities());
    MemoryForm->OnStored = TMemoryStoredEvent(this, &TK7form::MemoryStored);
  }
  if (RecallForm) RecallForm->OnRecall = TRecallEvent(this, &TK7form::RecallMemory);
}

void TK7form::UpdateRecallList() {
  if (RecallForm) RecallForm->UpdateRecallList(&Memories, &HotkeyInUse, MemoryFileName);
}

void TK7form::MemoryStored(const TMemoryRecord& Record) {
  // The plug-ins get the channel as the file holds it, sum word included.
  TMemoryRecord written = Record;
  StoreRecordSum(&written, sizeof written, TMemoryRecord::SumOffset);
  QLX->BroadcastNotify(QLX_NOTIFY_MEMORY_WRITTEN, static_cast<uint32_t>(Record.Number), sizeof written, &written);
  myFrequencyEdit1ValueChange(this);
  // The receiver did not retune, so the name of the new channel is shown here.
  ShowTunedLabel();
  Save1Click(this);
}

void TK7form::qdSpeedButton12Click(TObject*) {
  if (!MemoryForm) return;
  auto* record = new TMemoryRecord;
  InitMemoryRecord(*record);
  record->Frequency = K7->GetFreq();
  record->Mode = static_cast<int32_t>(K7->GetReceiverMode());
  record->Squelch = K7->GetSquelch();
  record->IFShift = K7->GetIFshift();
  record->Bandwidth = K7->GetBandwidth();
  record->Hotkey = HOTKEY_NONE;
  BindMemoryDialogs();
  // The dialog frees the record unless it joins the list.
  if (MemoryForm->ShowStoreDialog(record) != mrOk) return;
  UpdateRecallList();
  ShowMemoryNumber(record->Number);
  myFrequencyEdit1ValueChange(this);
}

void TK7form::qdSpeedButton15Click(TObject*) {
  if (!RecallForm) return;
  BindMemoryDialogs();
  UpdateRecallList();
  RecallForm->Show();
}

void TK7form::Save1Click(TObject*) {
  if (!MemoryFileKept) SaveMemories(MemoryFileName, Memories);
}

void TK7form::Saveas1Click(TObject*) {
  AnsiString name;
  if (!ChooseMemoryFile<TSaveDialog>(name)) return;
  MemoryFileName = name;
  MemoryFileKept = false;
  Save1Click(this);
  UpdateRecallList();
}

void TK7form::Open1Click(TObject*) {
  AnsiString name;
  if (!ChooseMemoryFile<TOpenDialog>(name) || !MemoryFileAccepted(name)) return;
  Save1Click(this);
  MemoryFileName = name;
  FreeMemories(Memories);
  LoadMemoryFile();
  UpdateRecallList();
}

void TK7form::New1Click(TObject*) {
  AnsiString path;
  for (;;) {
    AnsiString name;
    // An empty name is no name: the command ends as on Cancel.
    if (!InputQuery(ApplicationTitle, "Enter the name of new memory file", name) || name.empty()) return;
    path = ProgramFolder() + name + ".k7m";
    if (!FileExists(path) || Box("Overwrite existing file ?", kQuestion) == IDYES) break;
  }
  Save1Click(this);
  MemoryFileName = path;
  MemoryFileKept = false;
  Clear1Click(this);
  HotkeyInUse.fill(false);
}

void TK7form::Clear1Click(TObject* Sender) {
  if (Sender != this && Box("Delete all frequencies ?", kQuestion) != IDYES) return;
  FreeMemories(Memories);
  UpdateRecallList();
  // The label may have named a deleted channel; a band's still holds.
  ShowTunedLabel();
  HotkeyInUse.fill(false);
}

bool TK7form::MemoryFileAccepted(const AnsiString& Name) {
  if (CanOpenMemoryFile(Name)) return true;
  // Taking it would write the channels over it at the next save.
  Box("Not a memory file, or it cannot be read:\n" + Name, MB_ICONWARNING | MB_TOPMOST);
  return false;
}

void TK7form::LoadMemoryFile() {
  MemoryFileKept = LoadMemories(MemoryFileName, Memories, HotkeyInUse) == TDiskRead::Unreadable;
  // The receiver may already sit on one of the new channels: no retune
  // would show it.
  ShowTunedLabel();
}
