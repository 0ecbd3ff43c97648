#pragma once
// The "Auto-Stepping Range" dialog: one band of the auto-step table, new or
// from the list, put into the list in order of frequency on OK.
#include "ListRecords.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TK7Facilities;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyUpDown;
class TqdEdit;
class TqdSpeedButton;

class TNewStepForm : public TForm {
 public:
  explicit TNewStepForm(TComponent* AOwner);
  ~TNewStepForm() override;

  // The receiver's frequency range and modes.
  void BindReceiver(const TK7Facilities* Facilities) { facilities_ = Facilities; }
  // Fills the dialog with entry Index of the list, or with the first free
  // band when Index is the list's count, and runs it. mrNone when the table
  // leaves no free band (the dialog is not shown then).
  int ShowNewStepDialog(TList* List, int Index);

  TmyFrequencyEdit* myFrequencyEdit1;  // lower
  TmyFrequencyEdit* myFrequencyEdit2;  // upper
  TmyFrequencyEdit* myFrequencyEdit3;  // step
  TmyIntEdit* myIntEdit1;              // squelch, -1 none
  TqdEdit* qdEdit2;                    // mode, mode index in its tag
  TmyUpDown* myUpDown2;
  TqdEdit* qdEdit1;                // description
  TqdSpeedButton* qdSpeedButton1;  // OK
  TqdSpeedButton* qdSpeedButton2;  // Cancel

  void myFrequencyEdit1ValueChange(TObject* Sender);
  void myUpDown2Direction(TObject* Sender, int Val);
  void qdSpeedButton1Click(TObject* Sender);
  void qdSpeedButton2Click(TObject* Sender);

 private:
  void FormKeyPress(TObject* Sender, char& Key);
  TAutoStepRecord* Entry(int Index) const { return static_cast<TAutoStepRecord*>((*list_)[Index]); }
  int ModeCount() const;
  int ModeAt(int Index) const;
  // Lower and upper end of the first band no entry covers; false when the
  // table covers everything from the receiver's minimum.
  bool FirstFreeBand(int64_t& Lower, int64_t& Upper) const;
  void SetUpperLimits(int64_t Min, int64_t Max);

  const TK7Facilities* facilities_ = nullptr;
  TList* list_ = nullptr;
  int index_ = 0;
  TAutoStepRecord* edited_ = nullptr;
  bool updating_ = false;
};

extern TNewStepForm* NewStepForm;
