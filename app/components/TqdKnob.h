#pragma once
// Unit qdKnob: the rotary tuning knob. It holds no frequency: every click,
// every auto-repeat tick while a button is held and every Step turns it by
// one step and fires OnUpDown; the lower and upper halves turn it in
// opposite directions, and the cursor shows which. Key messages are offered
// to OnKeyMessage first.
#include "vcl/Bitmap.h"
#include "vcl/CustomControl.h"

using TUpDownEvent = TClosure<void(TObject* Sender, bool Direction, TShiftState State)>;
using TmyMsgEvent = TClosure<void(TObject* Sender, TMessage& Msg, bool& Handled)>;

// The numbers of the knob's cursors in the screen's cursor table: the lower
// half ("DOWN", turns up with the left button) and the upper half ("UP").
constexpr TCursor crKnobLower = 1;
constexpr TCursor crKnobUpper = 2;

// The knob's window timers: 1 turns down, 2 turns up.
constexpr UINT_PTR kKnobTimerDown = 1;
constexpr UINT_PTR kKnobTimerUp = 2;

// Whether the buttons of Shift held over a knob half (its cursor) call for
// the repeat timer Timer: turning down belongs to the left button in the
// upper half and the right button in the lower half, turning up to the
// other two.
bool KnobTimerWanted(UINT_PTR Timer, TCursor Cursor, TShiftState Shift);

// Whether one of the mouse buttons of Shift (ssLeft, ssRight) is down on
// the device now, whichever window its press or release went to.
bool KnobButtonHeld(TShiftState Shift);

class TqdKnob : public TCustomControl {
 public:
  explicit TqdKnob(TComponent* AOwner);
  ~TqdKnob() override;

  void Step(bool Up, TShiftState Shift, bool Notify);

  double Angle() const { return angle_; }
  void SetAngle(double Value);
  int KnobPercent() const { return knobPercent_; }
  void SetKnobPercent(int Value);
  TColor KnobColor() const { return knobColor_; }
  void SetKnobColor(TColor Value);
  int KnobBevelWidth() const { return knobBevelWidth_; }
  void SetKnobBevelWidth(int Value);
  int KnobShadowOffset() const { return knobShadowOffset_; }
  void SetKnobShadowOffset(int Value);
  int TickNumber() const { return tickNumber_; }
  void SetTickNumber(int Value);
  int TickBevelWidth() const { return tickBevelWidth_; }
  void SetTickBevelWidth(int Value);
  int TickBevelPercent() const { return tickBevelPercent_; }
  void SetTickBevelPercent(int Value);
  int TickShadowOffset() const { return tickShadowOffset_; }
  void SetTickShadowOffset(int Value);
  int TickStartPercent() const { return tickStartPercent_; }
  void SetTickStartPercent(int Value);
  int TickStopPercent() const { return tickStopPercent_; }
  void SetTickStopPercent(int Value);
  int SmallKnobPercent() const { return smallKnobPercent_; }
  void SetSmallKnobPercent(int Value);
  int SmallKnobStopPercent() const { return smallKnobStopPercent_; }
  void SetSmallKnobStopPercent(int Value);
  TColor SmallKnobColor() const { return smallKnobColor_; }
  void SetSmallKnobColor(TColor Value);
  int SmallKnobBevelWidth() const { return smallKnobBevelWidth_; }
  void SetSmallKnobBevelWidth(int Value);
  int SmallKnobShadowOffset() const { return smallKnobShadowOffset_; }
  void SetSmallKnobShadowOffset(int Value);

  // Plain fields: the repeat period and delay in ms, and steps per turn.
  int Speed = 100;
  int Delay = 500;
  int StepCount = 240;

  TUpDownEvent OnUpDown;
  TmyMsgEvent OnKeyMessage;

  // The drawn parts, for whoever needs to see them: the shaded body (the
  // control's largest centred square), its place, and the dimple.
  TBitmap* BodyBitmap() const { return body_; }
  TPoint BodyOffset() const { return bodyOffset_; }
  TBitmap* DimpleBitmap() const { return dimple_; }
  int DimpleSize() const { return dimpleSize_; }
  TPoint DimplePos() const { return dimplePos_; }

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  void AdjustBmp();
  void AdjustSmallKnob();
  void SetSmallKnobPos();
  void PrepareSmallKnob();

 private:
  // The cursor a point of the client area calls for.
  TCursor CursorAt(int X, int Y);
  void RunTimer(UINT_PTR Id, bool Wanted);
  void StopTimer(UINT_PTR Id);
  // Ends the auto-repeat: the press that drove it is over.
  void StopRepeat();
  bool PointerOnKnob();
  void InvalidateDimple();
  // What a property change rebuilds: the body bitmap, the dimple's size,
  // place and bitmap, its bitmap only or its place only.
  enum : unsigned { kBody = 1, kDimple = 2, kDimpleBitmap = 4, kDimplePos = 8 };
  void Rebuild(unsigned Parts);
  void SetClamped(int& Field, int Value, int Lo, int Hi, unsigned Parts);

  TBitmap* body_;
  TBitmap* buffer_;
  TBitmap* dimple_;
  TPoint bodyOffset_;
  int bodySide_ = 0;
  int dimpleSize_ = 0;
  TPoint dimplePos_;
  TShiftState pressShift_ = 0;
  // The buttons held by the move that keeps the repeat running.
  TShiftState repeatButtons_ = 0;
  bool timerRunning_[3] = {false, false, false};
  DWORD timerStart_ = 0;

  double angle_ = 0;
  int knobPercent_ = 80;
  TColor knobColor_ = clBtnFace;
  int knobBevelWidth_ = 8;
  int knobShadowOffset_ = 100;
  int tickNumber_ = 24;
  int tickBevelWidth_ = 1;
  int tickBevelPercent_ = 100;
  int tickShadowOffset_ = 50;
  int tickStartPercent_ = 87;
  int tickStopPercent_ = 95;
  int smallKnobPercent_ = 8;
  int smallKnobStopPercent_ = 65;
  TColor smallKnobColor_ = clBtnFace;
  int smallKnobBevelWidth_ = 4;
  int smallKnobShadowOffset_ = 100;
};

namespace qdKnob {
void Register();
}
