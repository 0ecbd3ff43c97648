#pragma once
// The service dialog "Debug": the receiver controller's registers, the
// EEPROM table, the reference-clock calibration against a known carrier and
// the S-meter calibration words. Not modal; Esc closes it.
#include "DebugFormRules.h"
#include "vcl/CustomLabel.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"
#include "vcl/PageControl.h"
#include "vcl/Timer.h"

class TmyFrequencyEdit;
class TmyIntEdit;
class TmyK7;
class TmyUpDown;
class TqdPanel;
class TqdSpeedButton;

class TDebugForm : public TForm {
 public:
  TDebugForm(TComponent* AOwner, TmyK7* Receiver);
  ~TDebugForm() override;

  // Fills every page from the receiver and shows the dialog; also the
  // refresh after each write.
  void ShowEEPROM();

  TPageControl* PageControl1;
  TTabSheet* TabSheet1;  // PIC registers
  TTabSheet* TabSheet2;  // EEPROM
  TTabSheet* TabSheet3;  // RefClk Calibration
  TTabSheet* TabSheet4;  // S-Meter
  TqdPanel* qdPanel1;    // the registers' panel
  TLabel* PicLabels[kPicRegisterCount];
  TListBox* ListBox1;

  TqdPanel* qdPanel3;                  // calibration panel, centred in its page
  TmyFrequencyEdit* myFrequencyEdit2;  // Stored Reference
  TmyFrequencyEdit* myFrequencyEdit1;  // New Reference
  TmyUpDown* RefSpinners[8];           // 10 MHz down to 1 Hz
  TmyFrequencyEdit* myFrequencyEdit3;  // Test Frequency
  TmyFrequencyEdit* myFrequencyEdit4;  // Error
  TqdSpeedButton* qdSpeedButton6;      // Store New Reference
  TqdSpeedButton* qdSpeedButton7;      // Find Error
  TqdSpeedButton* qdSpeedButton8;      // Auto Calibrate (toggle)
  TTimer* AFCtimer;

  TqdPanel* qdPanel4;              // S-meter panel
  TmyIntEdit* myIntEdit1;          // RX gain
  TmyIntEdit* myIntEdit2;          // AGC start
  TmyIntEdit* myIntEdit3;          // AGC mid
  TmyIntEdit* myIntEdit4;          // AGC end
  TmyIntEdit* myIntEdit5;          // Drop Level
  TmyIntEdit* myIntEdit6;          // Man Gain
  TqdSpeedButton* qdSpeedButton1;  // Write (S-meter words)
  TqdSpeedButton* qdSpeedButton2;  // Write (Man Gain)

  void qdSpeedButton1Click(TObject* Sender);
  void qdSpeedButton2Click(TObject* Sender);
  void qdSpeedButton6Click(TObject* Sender);
  void qdSpeedButton7Click(TObject* Sender);
  void AFCtimerTimer(TObject* Sender);

 private:
  void BuildRegisterPage();
  void BuildEepromPage();
  void BuildCalibrationPage();
  void BuildSMeterPage();
  void ShowRegisters();
  void ShowEepromImage();
  void WriteOlderRecord(const debugform::OlderCalibration& Values);
  void PageControl1Change(TObject* Sender);
  void FitActivePage();
  void CentrePanel(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

  TmyK7* receiver_;
};

extern TDebugForm* DebugForm;
