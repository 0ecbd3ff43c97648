#pragma once
// Unit mySmallTuningPad: the strip of eleven coloured step cells of the main
// window. The left button on a cell reports its step up, the right button
// down; holding the button repeats (after 500 ms, then every 100 ms). The
// step of the cell under the pointer is shown above the cells. The pad holds
// no frequency: the owner tunes by the reported steps.
#include "vcl/PaintBox.h"
#include "vcl/WinControl.h"

using TStepNotifyEvent = TClosure<void(TObject* Sender, int Step)>;

class TmySmallTuningPad : public TWinControl {
 public:
  static constexpr int kCells = 11;

  explicit TmySmallTuningPad(TComponent* AOwner);
  ~TmySmallTuningPad() override;

  // Assigns the font and measures the label band again.
  void SetFont(TFont* Value);
  TStepNotifyEvent OnStepNotify;

  static int CellStep(int Index);
  // Cell Index as (left, top, right, bottom) with the right and bottom edges
  // outside the cell; false for an index outside 0..10.
  bool GetRect(int Index, TRect& Rect);
  // The cell's colour by the size of its step (the hovered one is drawn
  // twice as bright).
  static TColor GetRectCol(int Index);
  // The cell under the pointer, -1 for none.
  int HoveredCell();
  // The label over a cell: "+6.25 kHz", "-1 Hz" ...
  static AnsiString CellLabel(int Step, bool Down);
  int LabelHeight();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

 private:
  enum THeld { hNone, hLeft, hRight };
  static constexpr UINT_PTR kRepeatTimer = 1;

  void Draw(TCanvas* Canvas);
  int CellAt(const TPoint& P);
  void Press(THeld Button, const TPoint& P);
  void Tick();
  // Ends a press: repeat, pointer confinement and our capture go.
  void Release();

  TPaintBox* box_;
  int labelHeight_ = -1;
  THeld held_ = hNone;
  bool firstTick_ = false;
  bool confined_ = false;
};

namespace mySmallTuningPad {
void Register();
}
