#pragma once
// The "New range" dialog: one scan range, new or from the list.
#include "ListRecords.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TK7Facilities;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyUpDown;
class TqdEdit;
class TqdSpeedButton;

class TNewRangeForm : public TForm {
 public:
  explicit TNewRangeForm(TComponent* AOwner);
  ~TNewRangeForm() override;

  // The receiver whose limits and modes the dialog offers.
  void BindReceiver(const TK7Facilities* Facilities) { facilities_ = Facilities; }
  // Runs the dialog for the range at Index; List's count makes a new one,
  // appended on OK.
  int ShowNewRangeDialog(TList* List, int Index);

  TmyFrequencyEdit* myFrequencyEdit1;  // lower
  TmyFrequencyEdit* myFrequencyEdit2;  // upper
  TmyFrequencyEdit* myFrequencyEdit3;  // step
  TmyIntEdit* myIntEdit1;              // squelch
  TqdEdit* qdEdit2;                    // mode, mode index in its tag
  TmyUpDown* myUpDown2;
  TqdEdit* qdEdit1;                // description
  TqdSpeedButton* qdSpeedButton1;  // OK
  TqdSpeedButton* qdSpeedButton2;  // Cancel

  void OkClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void myUpDown2Direction(TObject* Sender, int Val);

 private:
  void FormKeyPress(TObject* Sender, char& Key);
  int ModeCount() const;
  int ModeAt(int Index) const;

  const TK7Facilities* facilities_ = nullptr;
  TList* list_ = nullptr;
  int index_ = 0;
  TRangeRecord* edited_ = nullptr;
  bool updating_ = false;
};

extern TNewRangeForm* NewRangeForm;
