// The main window's answers to the plug-in host's events: visibility and
// minimising, memory channels and the memory file, settings queries and a
// published capability block; and the calibration file menu command.
#include <algorithm>
#include <cstring>

#include "K7unit1.h"
#include "StartupArgs.h"
#include "TmyFrequencyEdit.h"
#include "TqdSpeedButton.h"
#include "qlx_caps.h"
#include "vcl/Application.h"
#include "vcl/ApplicationEvents.h"
#include "vcl/Dialogs.h"
#include "vcl/Seams.h"

namespace {

// Matches the size of the ModeNames table; mode numbers from a plug-in are checked against it
// before they index the table.
constexpr int kModeCount = 15;
// The most modes of a capability block that are given a button.
constexpr int kModeButtons = 8;
// The main window answers whether it is minimised under this query code.
constexpr DWORD kGetMinimized = 0x4001;

// Does no range check; callers pass an index already found in the list or compared with its count.
TMemoryRecord& MemoryAt(TList& List, int Index) { return *static_cast<TMemoryRecord*>(List[Index]); }

// Copies a text of at most Max characters from a field of Field bytes that
// need not end in a terminator.
template <size_t N, size_t Field>
void CopyText(char (&To)[N], const char (&From)[Field], size_t Max) {
  // N - 1 below would wrap round for an empty target.
  static_assert(N > 0);
  // The scan stops at the source field's end even when no terminator is there.
  const size_t n = strnlen(From, std::min(Field, Max));
  // Clears the whole target, so the text is terminated and no old characters remain behind a
  // shorter one.
  std::memset(To, 0, N);
  std::memcpy(To, From, std::min(n, N - 1));
}

// Starts from a zeroed entry, so fields not set here do not carry old memory contents to the
// plug-in. Just the excluded bit of the channel's flags is passed on.
void FillEntry(const TMemoryRecord& Record, MEMORYENTRY& Entry) {
  std::memset(&Entry, 0, sizeof Entry);
  Entry.Size = QLX_MEMORY_ENTRY_SIZE;
  Entry.Frequency = PackFrequency(Record.Frequency);
  Entry.Mode = Record.Mode;
  Entry.SquelchDbm = Record.Squelch;
  Entry.Groups = Record.Groups;
  Entry.Flags = Record.Flags & QLX_MEMORY_EXCLUDED;
  CopyText(Entry.Callsign, Record.Callsign, sizeof Record.Callsign);
  CopyText(Entry.Comment, Record.Comment, sizeof Record.Comment);
}

// The channel number comes from the command's value, not from the entry.
void TakeEntry(const MEMORYENTRY& Entry, int Number, TMemoryRecord& Record) {
  Record.Number = Number;
  Record.Frequency = UnpackFrequency(Entry.Frequency);
  Record.Mode = Entry.Mode;
  Record.Squelch = Entry.SquelchDbm;
  Record.Groups = Entry.Groups;
  Record.Flags = Entry.Flags;
  CopyText(Record.Callsign, Entry.Callsign, sizeof Record.Callsign - 1);
  CopyText(Record.Comment, Entry.Comment, sizeof Record.Comment - 1);
}

// The size field tells whether the caller's structure has the layout expected here; it is tested
// before an entry is read for a write or filled for a read.
bool WholeEntry(const MEMORYENTRY* Entry) { return Entry && Entry->Size == QLX_MEMORY_ENTRY_SIZE; }

}  // namespace

// Joins two directions: the QLX events ask the window to act or answer, while the application's
// minimise and restore events are broadcast back to the plug-ins. QLX and ApplicationEvents1 must
// exist before this runs.
void TK7form::BindPluginEvents() {
  QLX->OnVisibleChanged = TNotifyEvent(this, &TK7form::QLXVisible);
  QLX->OnMinimizeChanged = TNotifyEvent(this, &TK7form::QLXMinimize);
  QLX->OnMemoryEvent = TQLXMemoryEvent(this, &TK7form::QLXMemoryEvent);
  QLX->OnMemoryFileEvent = TQLXMemoryFileEvent(this, &TK7form::QLXMemoryFileEvent);
  QLX->OnGetSettings = TQLXGetSettingsEvent(this, &TK7form::QLXGetSettings);
  QLX->OnCapabilities = TNotifyEvent(this, &TK7form::QLXCapabilities);
  ApplicationEvents1->OnMinimize = TNotifyEvent(this, &TK7form::ApplicationEvents1Minimize);
  ApplicationEvents1->OnRestore = TNotifyEvent(this, &TK7form::ApplicationEvents1Restore);
  Help2->OnClick = TNotifyEvent(this, &TK7form::Help2Click);
  Calibrationfile1->OnClick = TNotifyEvent(this, &TK7form::Calibrationfile1Click);
}

void TK7form::QLXVisible(TObject*) {
  // A slave's window belongs to its master program.
  if (Slave.IsSlave()) return;
  SetVisible(QLX->Visible());
}

void TK7form::QLXMinimize(TObject*) {
  if (Slave.IsSlave()) return;
  if (QLX->Minimized()) Application->Minimize();
  else Application->Restore();
}

// The first value is the state: 1 for minimised here, 0 in the restore handler.
void TK7form::ApplicationEvents1Minimize(TObject*) { QLX->BroadcastNotify(QLX_NOTIFY_MINIMIZED, 1, 0, nullptr); }

void TK7form::ApplicationEvents1Restore(TObject*) { QLX->BroadcastNotify(QLX_NOTIFY_MINIMIZED, 0, 0, nullptr); }

// A refused command returns without touching Result, so the caller's preset value stands for
// failure. Recall, write and read set 0 on success, while count and next return a number of their
// own. Sorting comes first because the index, and the order that next walks in, depend on it.
void TK7form::QLXMemoryEvent(TObject*, int Cmd, int Value, MEMORYENTRY* Entry, int& Result) {
  SortMemories(Memories);
  UpdateRecallList();
  const int index = IndexOfMemory(Memories, Value);
  switch (Cmd) {
    case QLX_CMD_MEMORY_RECALL:
      if (index < 0) return;
      RecallMemory(index);
      Result = 0;
      return;
    case QLX_CMD_MEMORY_WRITE: {
      if (!WholeEntry(Entry) || Value < 1 || Value > 9999) return;
      // Writing to a number already in use overwrites that channel in place, so no second record
      // with the number is added.
      TMemoryRecord* record = index >= 0 ? &MemoryAt(Memories, index) : nullptr;
      if (!record) {
        record = new TMemoryRecord;
        InitMemoryRecord(*record);
        Memories.Add(record);
      }
      // Hotkey, IF shift and bandwidth stay as the channel has them.
      TakeEntry(*Entry, Value, *record);
      // A new record was appended at the end, so the order has to be restored before the recall
      // list is rebuilt.
      SortMemories(Memories);
      UpdateRecallList();
      Result = 0;
      return;
    }
    case QLX_CMD_MEMORY_READ:
      if (!WholeEntry(Entry) || index < 0) return;
      FillEntry(MemoryAt(Memories, index), *Entry);
      Result = 0;
      return;
    case QLX_CMD_MEMORY_COUNT: Result = Memories.Count(); return;
    case QLX_CMD_MEMORY_NEXT: {
      // Value -1 starts the walk, and each result is passed in again to get the next. With
      // channels 3, 7 and 12 in the list, -1 gives 3, 3 gives 7, and 12 gives -1 for the end. A
      // number not in the list is refused.
      if (Value != -1 && index < 0) return;
      const int next = Value == -1 ? 0 : index + 1;
      if (next >= Memories.Count()) {
        Result = -1;
        return;
      }
      const TMemoryRecord& m = MemoryAt(Memories, next);
      if (Entry) FillEntry(m, *Entry);
      Result = m.Number;
      return;
    }
    default: return;
  }
}

void TK7form::QLXMemoryFileEvent(TObject*, int Cmd, int Size, char* Buffer, int& Result) {
  // A negative size would turn into a huge one in the cast to size_t below.
  if (Size < 0) return;
  // Counts the terminator, so a name of 5 characters needs 6 bytes. A missing or smaller buffer
  // gets this number as the result, and the caller can ask again with enough room.
  const int needed = static_cast<int>(MemoryFileName.size()) + 1;
  switch (Cmd) {
    case QLX_CMD_MEMORY_GET_FILE:
      if (!Buffer || Size < needed) {
        Result = needed;
        return;
      }
      std::memcpy(Buffer, MemoryFileName.c_str(), needed);
      Result = 0;
      return;
    case QLX_CMD_MEMORY_SET_FILE: {
      if (!Buffer) return;
      // No name is no file: the channels stored after it would never be saved.
      const AnsiString name(Buffer, strnlen(Buffer, static_cast<size_t>(Size)));
      if (name.empty() || !MemoryFileAccepted(name)) return;
      // The order matters: the channels are saved while MemoryFileName still has the old name,
      // then cleared, and the new file is loaded into the emptied list.
      Save1Click(this);
      Clear1Click(this);
      MemoryFileName = name;
      LoadMemoryFile();
      UpdateRecallList();
      Result = 0;
      return;
    }
    default: return;
  }
}

// Codes not known here leave Result as it came in.
void TK7form::QLXGetSettings(TObject*, DWORD Code, int, void*, DWORD& Result) {
  if (Code == QLX_GET_VISIBLE) Result = Visible() ? 1 : 0;
  else if (Code == kGetMinimized) Result = Application->Minimized() || IsIconic(Handle()) ? 1 : 0;
}

void TK7form::QLXCapabilities(TObject*) {
  const RADIODEVCAPS* caps = QLX->Capabilities();
  // Only what lies inside the block is read.
  if (!caps || !QlxCapsBlockValid(caps, caps->Size)) return;
  // Hides the whole row first, so buttons from an earlier block do not stay when the new one has
  // fewer modes.
  for (TqdSpeedButton* b : ModeButtons) b->SetVisible(false);
  // The count is limited while still unsigned, so a very large one cannot turn negative in the
  // cast. A block without a mode table gives 0.
  const int modes = caps->Modes ? static_cast<int>(std::min<uint32_t>(caps->ModeCount, kModeButtons)) : 0;
  for (int i = 0; i < modes; ++i) {
    const int mode = caps->Modes[i].Mode;
    // A mode without a name is skipped and its button stays hidden; later modes keep their
    // positions. Modes 2, 20 and 4 show the first and third buttons.
    if (mode < 0 || mode >= kModeCount) continue;
    TqdSpeedButton* b = ModeButtons[i];
    b->SetCaption(ModeNames[mode]);
    b->SetTag(mode);
    b->OnClick = TNotifyEvent(this, &TK7form::OnModePressed);
    b->SetVisible(true);
  }
  const bool demodulator = (caps->Features & QLX_FEATURE_DEMODULATOR) != 0;
  qdSpeedButton74->SetEnabled(demodulator);  // AFC
  qdSpeedButton73->SetEnabled(demodulator);  // TTP
  if (caps->Ranges && caps->RangeCount > 0) {
    // The block gives kHz and the facilities hold Hz: 1500 becomes 1500000. The first range alone
    // sets the limits.
    const int64_t low = UnpackFrequency(caps->Ranges[0].LowKHz) * 1000;
    const int64_t high = UnpackFrequency(caps->Ranges[0].HighKHz) * 1000;
    // An empty or reversed range would pin the tuning to one end of it.
    if (0 < low && low < high) {
      // Works on a copy of the current facilities, so everything but the two limits is kept when
      // it is handed back.
      TK7Facilities facilities;
      facilities.Assign(K7->K7Facilities());
      facilities.MinFrequency = low;
      facilities.MaxFrequency = high;
      K7->SetK7Facilities(facilities);
      // The entry fields have to follow the receiver's new limits.
      SetFieldLimits();
    }
  }
  SetCaption(startup::FinalCaption(ApplicationTitle, K7->GetSerialNum(), AliasText));
}

void TK7form::Calibrationfile1Click(TObject*) {
  TOpenDialog dialog(nullptr);
  dialog.Title = "Open Calibration File";
  if (dialog.Execute()) {
    K7->SetCalFile(dialog.FileName);
    CalFileSetting = dialog.FileName;
  }
  // Runs after a cancelled dialog too, then with the file already set. An empty file name
  // afterwards is taken as failure and brings up the warning.
  K7->Calibrate(0, int64_t(0));
  if (K7->CalibrationFile().empty())
    Box("The calibration file is missing or corrupt.\nPlease select the right calibration file in the File menu.",
        MB_ICONWARNING | MB_TOPMOST);
}
