#pragma once
// The "Memory scan groups" dialog: which memory groups a memory scan visits.
#include "vcl/Form.h"

class TqdPanel;
class TqdSpeedButton;

class TGroupForm : public TForm {
 public:
  explicit TGroupForm(TComponent* AOwner);
  ~TGroupForm() override;

  TqdPanel* qdPanel1;                // the group buttons
  TqdSpeedButton* GroupButtons[16];  // qdSpeedButton1..16, captions "1".."16"
  TqdSpeedButton* qdSpeedButton17;   // Enable group restriction
  TqdSpeedButton* qdSpeedButton18;   // OK
  TqdSpeedButton* qdSpeedButton19;   // Cancel

 private:
  void OkClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
};

extern TGroupForm* GroupForm;
