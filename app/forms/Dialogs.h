#pragma once
// The small windows around the main window's life: the receiver choice,
// the splash window, the About box and the disconnect dialog.
#include "ovk7510api.h"
#include "vcl/CustomLabel.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"
#include "vcl/Image.h"
#include "vcl/Timer.h"

class TMenuItem;
class TqdListBox;
class TqdSpeedButton;
class TqdPanel;
class TmyK7;

// Lets the user pick one of the receivers present.
class TOpenForm : public TForm {
 public:
  explicit TOpenForm(TComponent* AOwner);
  // The chosen row, or -1 when the user leaves without a choice.
  int SelectReceiver(const RADIO_INFO* Records, int Count);

  TqdListBox* qdListBox1;
  TLabel* Label1;
  TqdSpeedButton* qdSpeedButton1;  // Select
  TqdSpeedButton* qdSpeedButton3;  // Exit

 private:
  void ShowDetails(int Row);
  void DrawRow(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void ListClick(TObject* Sender);
  void SelectClick(TObject* Sender);
  void ExitClick(TObject* Sender);
  void ListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

  const RADIO_INFO* records_ = nullptr;
  int count_ = 0;
};

// The window shown while the program starts, with its progress line.
class TSplashForm : public TForm {
 public:
  explicit TSplashForm(TComponent* AOwner);
  void SetProgress(const AnsiString& Text);

  TqdPanel* Image1;
  TLabel* Label1;
};

// Version, receiver model, serial and reference clock.
class TAboutForm : public TForm {
 public:
  TAboutForm(TComponent* AOwner, TmyK7* Receiver);
  // Fills the texts from the program file and the receiver.
  void FillTexts();
  // The service command and display flag that releasing "OK" with Ctrl and
  // Shift held switches on (and releasing it with neither switches off).
  void BindServiceSwitch(TMenuItem* Command, bool* Flag);
  // Whether a key is held now; tests replace it.
  static bool (*KeyHeld)(int VirtualKey);

  TqdPanel* Image1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label7;
  TLabel* Label5;
  TLabel* Label3;
  TLabel* Label4;
  TqdSpeedButton* qdSpeedButton1;  // OK

 private:
  void FormShow(TObject* Sender);
  void OkClick(TObject* Sender);
  void DragMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void OkMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SwitchService(bool On);

  TmyK7* receiver_;
  POINT dragStart_{};
  TMenuItem* serviceCommand_ = nullptr;
  bool* serviceFlag_ = nullptr;
  // The box switched the service command on and has not switched it off.
  bool serviceSwitched_ = false;
};

// Waits for a lost receiver to come back.
class TDiscForm : public TForm {
 public:
  TDiscForm(TComponent* AOwner, TmyK7* Receiver);

  TLabel* Label1;
  TLabel* Label2;
  TqdSpeedButton* qdSpeedButton1;  // Close application
  TTimer* Timer1;

 private:
  void TimerTick(TObject* Sender);
  void CloseClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

  TmyK7* receiver_;
};

// The program's About and disconnect dialogs (nullptr until made).
extern TAboutForm* AboutForm;
extern TDiscForm* DiscForm;
