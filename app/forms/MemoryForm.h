#pragma once
// The "Store frequency" dialog: edits one memory channel, new or from the
// list, and puts it into the memory list on OK.
#include "ListRecords.h"
#include "MemoryList.h"
#include "vcl/Closure.h"
#include "vcl/Form.h"

class TK7Facilities;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyLabel;
class TmyUpDown;
class TqdAlignEdit;
class TqdPanel;
class TqdSpeedButton;

// The hotkey texts by hotkey value: 0 none shown, 1 "None", 2..12 "F2".."F12".
extern const char* const HotkeyNames[13];

using TMemoryStoredEvent = TClosure<void(const TMemoryRecord& Record)>;

class TMemoryForm : public TForm {
 public:
  explicit TMemoryForm(TComponent* AOwner);
  ~TMemoryForm() override;

  // The list the dialog stores into, its hotkey table and the file they
  // belong to (shown as "Current file: " and the name without folder).
  void BindMemoryList(TList* List, THotkeyInUse* Hotkeys, const AnsiString& FileName);
  // The receiver's modes, offered by index.
  void BindModes(const TK7Facilities* Facilities) { modes_ = Facilities; }
  // Fills the dialog from the record and runs it. A record that is not in
  // the list is a new one: it belongs to the list after OK and is freed
  // otherwise (also when the window's frame closes the dialog).
  int ShowStoreDialog(TMemoryRecord* Record);
  // Shows the priority field (grows the dialog), for the link to a master.
  void ShowPriority();

  // After OK has put the record into the (sorted) list.
  TMemoryStoredEvent OnStored;

  TmyIntEdit* myIntEdit1;  // number
  TmyUpDown* myUpDown1;
  TmyFrequencyEdit* myFrequencyEdit1;
  TqdAlignEdit* qdAlignEdit1;        // callsign
  TqdAlignEdit* qdAlignEdit2;        // comments
  TqdPanel* qdPanel1;                // the group buttons
  TqdSpeedButton* GroupButtons[16];  // qdSpeedButton1..16
  TqdSpeedButton* qdSpeedButton17;   // Store mode
  TqdSpeedButton* qdSpeedButton18;   // Store squelch
  TqdSpeedButton* qdSpeedButton20;   // Memory scan lockout
  TqdAlignEdit* qdAlignEdit3;        // hotkey, value in its tag
  TmyUpDown* myUpDown2;
  TqdAlignEdit* qdAlignEdit4;  // mode, mode index in its tag
  TmyUpDown* myUpDown3;
  TmyIntEdit* myIntEdit2;  // squelch
  TmyIntEdit* myIntEdit3;  // IF shift
  TmyIntEdit* myIntEdit4;  // bandwidth
  TmyIntEdit* myIntEdit5;  // priority
  TmyUpDown* myUpDown4;
  TmyLabel* Label9;                 // "Priority"
  TmyLabel* myLabel1;               // current file
  TqdSpeedButton* qdSpeedButton19;  // OK
  TqdSpeedButton* qdSpeedButton21;  // Cancel

 private:
  void myUpDown2Direction(TObject* Sender, int Val);
  void myUpDown3Direction(TObject* Sender, int Val);
  void myIntEdit1ValueChange(TObject* Sender);
  void qdSpeedButton17Click(TObject* Sender);
  void qdSpeedButton18Click(TObject* Sender);
  void qdSpeedButton19Click(TObject* Sender);
  void qdSpeedButton21Click(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  int ModeCount() const;
  int ModeAt(int Index) const;
  // The list index of another channel with that number, -1 when none.
  int OtherWithNumber(int Number) const;
  bool ReplaceConfirmed(const TMemoryRecord& Other);
  void CopyFields(TMemoryRecord& R);
  void TakeHotkey(TMemoryRecord& R, int Chosen);

  TList* list_ = nullptr;
  THotkeyInUse* hotkeys_ = nullptr;
  const TK7Facilities* modes_ = nullptr;
  TMemoryRecord* record_ = nullptr;
};

extern TMemoryForm* MemoryForm;
