/*
 * Draws a row of coloured cells and reports the signed step of the cell under the pointer, once on
 * the press and then from a timer. WndProc turns messages into Press, Tick and Release, which
 * share held_, firstTick_ and confined_. Painting and repeating both ask HoveredCell for the
 * current pointer position instead of remembering a cell. GetRect is the one source of cell
 * geometry, for drawing, hit testing and confining the pointer.
 */
#include "TmySmallTuningPad.h"

#include <algorithm>

#include "PointerSeam.h"
#include "vcl/Bitmap.h"
#include "vcl/FormatSettings.h"
#include "vcl/Registration.h"
#include "vcl/SysUtils.h"

namespace {
// Steps in Hz, one per cell from left to right; ascending order keeps cells of one colour from
// GetRectCol next to each other.
constexpr int kSteps[TmySmallTuningPad::kCells] = {1, 10, 100, 1000, 5000, 6250, 8330, 9000, 10000, 12500, 25000};
}  // namespace

TmySmallTuningPad::TmySmallTuningPad(TComponent* AOwner) : TWinControl(AOwner), box_(new TPaintBox(this)) {
  SetDoubleBuffered(true);
  TWinControl::SetColor(clBlack);
  box_->SetParent(this);
  // The paint box has no window of its own, so mouse messages arrive in the pad's WndProc.
  box_->OnPaint = [this](TObject*) { Draw(box_->Canvas()); };
  SetBounds(0, 0, 150, 30);
}

TmySmallTuningPad::~TmySmallTuningPad() {
  // A pad that goes while held must not leave the pointer confined. The
  // window goes while the pad still paints as itself.
  held_ = hNone;
  if (confined_) ConfinePointer(nullptr);
  confined_ = false;
  Destroying();
  DestroyHandle();
}

void TmySmallTuningPad::SetFont(TFont* Value) {
  Font()->Assign(Value);
  labelHeight_ = -1;
  LabelHeight();
}

void TmySmallTuningPad::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  box_->SetBounds(0, 0, Width(), Height());
}

// ---- geometry -------------------------------------------------------------------

int TmySmallTuningPad::CellStep(int Index) { return Index >= 0 && Index < kCells ? kSteps[Index] : 0; }

int TmySmallTuningPad::LabelHeight() {
  if (labelHeight_ < 0) {
    // Measuring on a one-pixel bitmap needs no window, so the height is available before the pad
    // has a handle. It is cached until a font change sets it back to -1.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(Font());
    labelHeight_ = probe.Canvas()->TextHeight(AnsiString(1, DecimalSeparator) + "0123456789 kHz");
  }
  return labelHeight_;
}

bool TmySmallTuningPad::GetRect(int Index, TRect& Rect) {
  if (Index < 0 || Index >= kCells) return false;
  const int w = Width() / kCells;
  // Pixels left over by the division are shared between both sides. Width 150 gives cells of 13
  // with 7 over, so cell 0 starts at 3 and cell 1 at 16; the edge at left + w - 1 leaves a
  // one-pixel gap between them.
  const int left = Width() % kCells / 2 + Index * w;
  Rect = TRect(left, LabelHeight(), left + w - 1, Height() - 1);
  return true;
}

TColor TmySmallTuningPad::GetRectCol(int Index) {
  const int step = CellStep(Index);
  if (step < 1000) return static_cast<TColor>(RGB(0, 119, 0));
  if (step < 10000) return static_cast<TColor>(RGB(119, 119, 0));
  return static_cast<TColor>(RGB(119, 0, 0));
}

int TmySmallTuningPad::CellAt(const TPoint& P) {
  TRect r;
  for (int i = 0; i < kCells; ++i)
    if (GetRect(i, r) && r.Contains(P)) return i;
  // The label band, the gaps and the side margins belong to no cell.
  return -1;
}

int TmySmallTuningPad::HoveredCell() {
  POINT p{};
  // Client coordinates need a window, so without a handle nothing is hovered.
  if (!HandleAllocated() || !PointerPos(p)) return -1;
  return CellAt(ScreenToClient(TPoint(p.x, p.y)));
}

AnsiString TmySmallTuningPad::CellLabel(int Step, bool Down) {
  const AnsiString sign = Down ? "-" : "+";
  if (Step < 1000) return sign + IntToStr(Step) + " Hz";
  // The format drops trailing zeros: 1000 gives "1 kHz" and 6250 gives "6.25 kHz", with the
  // decimal separator in use.
  return sign + FormatFloat("0.###", Step / 1000.0) + " kHz";
}

// ---- drawing ----------------------------------------------------------------------

void TmySmallTuningPad::Draw(TCanvas* Canvas) {
  LabelHeight();
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color());
  Canvas->FillRect(TRect(0, 0, Width(), Height()));
  const int hovered = HoveredCell();
  TRect r;
  for (int i = 0; i < kCells; ++i) {
    GetRect(i, r);
    const COLORREF c = ColorToRGB(GetRectCol(i));
    // Doubling works because the channels in GetRectCol are 0 or 119, so at most 238; a channel
    // above 127 would no longer fit its byte.
    Canvas->Brush()->SetColor(i == hovered
                                  ? static_cast<TColor>(RGB(GetRValue(c) * 2, GetGValue(c) * 2, GetBValue(c) * 2))
                                  : static_cast<TColor>(c));
    Canvas->FillRect(r);
  }
  if (hovered < 0) return;
  Canvas->Font()->Assign(Font());
  Canvas->Brush()->SetStyle(bsClear);
  const AnsiString text = CellLabel(CellStep(hovered), held_ == hRight);
  const int w = Canvas->TextWidth(text);
  GetRect(hovered, r);
  // The text is centred on the cell, then kept inside the pad; if it is wider than the pad, the
  // outer max keeps its beginning visible.
  const int x = std::max(0, std::min(static_cast<int>((r.left + r.right) / 2) - w / 2, Width() - w));
  Canvas->TextOut(x, 0, text);
}

// ---- pressing and repeating -------------------------------------------------------

void TmySmallTuningPad::Press(THeld Button, const TPoint& P) {
  const int cell = CellAt(P);
  if (cell < 0) return;
  held_ = Button;
  StartTimer(kRepeatTimer, 500);
  firstTick_ = true;
  TRect r;
  GetRect(cell, r);
  const TPoint topLeft = ClientToScreen(TPoint(r.left, r.top));
  // Confined to the cell, the pointer keeps repeating the step it was pressed on. ConfinePointer
  // takes screen coordinates.
  const RECT screen{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
  confined_ = ConfinePointer(&screen);
  // The right button holds the mouse too, so that losing it ends the press.
  if (Button == hRight) SetCapture(Handle());
  Repaint();
  // The owner is told last, when the timer, the confinement and the picture already match the
  // press.
  OnStepNotify(this, Button == hRight ? -CellStep(cell) : CellStep(cell));
}

void TmySmallTuningPad::Tick() {
  if (held_ == hNone) return;
  const int cell = HoveredCell();
  if (cell >= 0) OnStepNotify(this, held_ == hRight ? -CellStep(cell) : CellStep(cell));
  // The first repeat comes after 500 ms; only then is the same timer restarted at 100 ms, giving
  // steps at about 0, 500, 600 and 700 ms.
  if (firstTick_) {
    firstTick_ = false;
    StartTimer(kRepeatTimer, 100);
  }
}

void TmySmallTuningPad::Release() {
  if (held_ == hNone) return;
  const bool right = held_ == hRight;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back into WndProc; the
  // nested Release then finds hNone and returns.
  held_ = hNone;
  StopTimer(kRepeatTimer);
  if (confined_) ConfinePointer(nullptr);
  confined_ = false;
  if (right && GetCapture() == Handle()) ReleaseCapture();
  Repaint();
}

void TmySmallTuningPad::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Draw fills the whole area, so erasing first would only add flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_TIMER:
      if (Message.WParam == kRepeatTimer) {
        Tick();
        return;
      }
      break;
  }
  TWinControl::WndProc(Message);
  const TPoint at(Message.XPos(), Message.YPos());
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case CM_MOUSELEAVE:
      // Draw looks up the hovered cell itself, so a repaint is enough to move the highlight and
      // the label.
      Repaint();
      Message.Result = 0;
      break;
    case WM_LBUTTONDOWN: Press(hLeft, at); break;
    case WM_RBUTTONDOWN: Press(hRight, at); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS: Release(); break;
    case CM_FONTCHANGED: labelHeight_ = -1; break;
  }
}

void mySmallTuningPad::Register() { RegisterComponents("QDcomponents", {"TmySmallTuningPad"}); }
