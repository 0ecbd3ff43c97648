#pragma once
// Unit myTuningPad: a step pad whose step grows with the distance of the
// pointer from the centre of its field, with a row of fourteen fixed step
// bars beneath. Holding a button repeats the step (after Delay, then every
// Interval ms). The pad reports steps only; the owner tunes.
#include "TmyImage.h"
#include "vcl/Timer.h"
#include "vcl/WinControl.h"

using TStepEvent = TClosure<void(TObject* Component, int Step)>;

class TmyTuningPad : public TWinControl {
 public:
  static constexpr int kBars = 14;

  explicit TmyTuningPad(TComponent* AOwner);
  ~TmyTuningPad() override;

  TColor PadColor() const { return padColor_; }
  void SetPadColor(TColor Value);
  TColor TicksColor() const { return ticksColor_; }
  void SetTicksColor(TColor Value);
  TColor BarsColor() const { return barsColor_; }
  void SetBarsColor(TColor Value);
  int Interval = 100;
  int Delay = 1000;
  TStepEvent OnStep;

  // The step for pointer x in the pad field; negated while the right
  // button is held.
  int GetStep(int X);
  static int BarStep(int Index);

  TmyImage* Ticks() const { return ticks_; }
  TmyImage* Pad() const { return pad_; }
  TmyImage* Readout() const { return readout_; }
  TmyImage* Bar(int Index) const { return bars_[Index]; }
  TTimer* RepeatTimer() const { return timer_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

 private:
  class TSurface;
  enum THeld { hNone, hLeft, hRight };

  void Layout();
  void Redraw();
  void DrawTicks();
  // The half span of the tick scale.
  int HalfSpan() const { return Width() / 2 / 15 * 15; }
  int BarIndex(TObject* Sender) const;
  void Down(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Move(TObject* Sender, TShiftState Shift, int X, int Y);
  void Up(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Leave(TObject* Sender);
  void TimerTick(TObject* Sender);
  void CursorLine(int X, TColor Color);
  void MoveCursorLine(int X, TColor Color);
  void ShowStep(int CentreX);
  void FillBar(int Index, TColor Color);
  void Confine(TWinControl* Area);
  // Ends a press: repeat, pointer confinement and our capture go.
  void EndPress();

  TmyImage* ticks_;
  TmyImage* pad_;
  TmyImage* readout_;
  TmyImage* bars_[kBars];
  TTimer* timer_;
  TColor padColor_ = clBlack;
  TColor ticksColor_ = static_cast<TColor>(0x0000FF);
  TColor barsColor_ = static_cast<TColor>(0x00FFFF);
  int cursorX_ = -1;
  int step_ = 0;
  THeld held_ = hNone;
  bool pressed_ = false;
  bool confined_ = false;
  HWND captured_ = nullptr;
};

namespace myTuningPad {
void Register();
}
