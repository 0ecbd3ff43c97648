#pragma once
// The "Scan settings" dialog: delay time, pause or stop on a signal, the
// resume rule, and the way to the groups and exclusions dialogs.
#include "ScanSettings.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TmyIntEdit;
class TqdPanel;
class TqdSpeedButton;

class TScanSetForm : public TForm {
 public:
  explicit TScanSetForm(TComponent* AOwner);
  ~TScanSetForm() override;

  // Fills the dialog from the record and runs it; OK writes it back.
  int ShowScanSettings(TScanSettings& Record);
  // The list the "Exclusions" button hands to the exclusions dialog.
  void BindExclusions(TList* List) { exclusions_ = List; }

  TmyIntEdit* myIntEdit2;            // delay time, s
  TqdSpeedButton* qdSpeedButton1;    // Pause
  TqdSpeedButton* qdSpeedButton2;    // Stop
  TqdPanel* qdPanel1;                // the resume rules, enabled with Pause
  TqdSpeedButton* ResumeButtons[4];  // by rule: qdSpeedButton3, 4, 8, 5
  TqdSpeedButton* qdSpeedButton6;    // OK
  TqdSpeedButton* qdSpeedButton7;    // Cancel
  TqdSpeedButton* qdSpeedButton9;    // Ranges
  TqdSpeedButton* qdSpeedButton10;   // Groups
  TqdSpeedButton* qdSpeedButton11;   // Exclusions

  void PauseStopClick(TObject* Sender);
  void OkClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void RangesClick(TObject* Sender);
  void GroupsClick(TObject* Sender);
  void ExclusionsClick(TObject* Sender);

 private:
  void FormKeyPress(TObject* Sender, char& Key);

  TScanSettings* record_ = nullptr;
  TList* exclusions_ = nullptr;
};

extern TScanSetForm* ScanSetForm;
