#pragma once
// The "Exclusion" dialog: one excluded frequency range, From below To.
#include "vcl/Form.h"

class TmyFrequencyEdit;
class TmyUpDown;
class TqdSpeedButton;

class TExclusionForm : public TForm {
 public:
  explicit TExclusionForm(TComponent* AOwner);
  ~TExclusionForm() override;

  TmyFrequencyEdit* myFrequencyEdit1;  // From
  TmyFrequencyEdit* myFrequencyEdit2;  // To
  TmyUpDown* myUpDown1;
  TmyUpDown* myUpDown2;
  TqdSpeedButton* qdSpeedButton1;  // OK
  TqdSpeedButton* qdSpeedButton2;  // Cancel

  void OkClick(TObject* Sender);
  void CancelClick(TObject* Sender);

 private:
  void FormKeyPress(TObject* Sender, char& Key);
};

extern TExclusionForm* ExclusionForm;
