#pragma once
// Unit myUpDown: the spinner beside the frequency and integer fields. An up
// arrow, a three-pixel drag strip and a down arrow change the linked field
// by Step per press, per repeat, per wheel message and per pixel dragged.
// A drag on the strip wraps the pointer around the top and bottom of the
// screen, so it can go on without end.
#include "TqdSpeedButton.h"
#include "vcl/WinControl.h"

class TmyFrequencyEdit;
class TmyIntEdit;

using TDirectionEvent = TClosure<void(TObject* Sender, int Val)>;

class TmyUpDown : public TWinControl {
 public:
  explicit TmyUpDown(TComponent* AOwner);
  ~TmyUpDown() override;

  int Step = 1;
  TmyFrequencyEdit* FrequencyEdit() const { return frequencyEdit_; }
  void SetFrequencyEdit(TmyFrequencyEdit* Value);
  TmyIntEdit* IntEdit() const { return intEdit_; }
  void SetIntEdit(TmyIntEdit* Value);

  // The look of the three buttons.
  void SetColor(TColor Value);
  TColor ColorDisabled() const { return colorDisabled_; }
  void SetColorDisabled(TColor Value);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor Value);
  TColor FontColorDisabled() const { return fontColorDisabled_; }
  void SetFontColorDisabled(TColor Value);
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  // The arrows' repeat: every Speed ms once Delay ms have passed. Delay
  // reads 0 until assigned; the arrows keep their own 500 ms until then.
  int Speed() const { return speed_; }
  void SetSpeed(int Value);
  int Delay() const { return delay_; }
  void SetDelay(int Value);
  void SetEnabled(bool Value) override;

  TDirectionEvent OnDirection;
  TNotifyEvent OnMiddleStart;
  TNotifyEvent OnMiddleEnd;

  // One change of the linked fields by Dir * Step.
  virtual void SetControlDir(int Dir);

  TqdSpeedButton* UpButton() const { return up_; }
  TqdSpeedButton* Strip() const { return strip_; }
  TqdSpeedButton* DownButton() const { return down_; }

  void WndProc(TMessage& Message) override;

 protected:
  // Lays the buttons out over the client area; a new size, with or
  // without a window, comes here.
  virtual void WMSize();
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The reference that makes the next pointer position the new one.
  static constexpr int kNoReference = 1000000;

  void StripMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void StripUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void EndDrag();
  void WrapPointer(int Dir);
  template <class F>
  void ForButtons(F Apply) {
    for (TqdSpeedButton* b : {up_, strip_, down_}) Apply(b);
  }

  TqdSpeedButton* up_;
  TqdSpeedButton* strip_;
  TqdSpeedButton* down_;
  TmyFrequencyEdit* frequencyEdit_ = nullptr;
  TmyIntEdit* intEdit_ = nullptr;
  TColor colorDisabled_ = 0x636363;
  TColor fontColor_ = clLime;
  TColor fontColorDisabled_ = 0x808080;
  int shadowOffset_ = 50;
  int bevelWidth_ = 3;
  int speed_ = 100;
  int delay_ = 0;
  int lastY_ = kNoReference;
  bool dragging_ = false;
};

namespace myUpDown {
void Register();
}
