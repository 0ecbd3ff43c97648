#pragma once
// Unit myFreqGraph: the spectrum scope plot. Level over frequency with a
// scrolling, zooming frequency axis (the 64-bit scroll bar), a dBm axis and
// an optional alternative axis at the right, a dotted grid, any number of
// float lines on one frequency grid (Start + i * Step), a hover cursor with a
// read-out row and a marker with its own row and a delta mode.
//
// Dense views are drawn one vertical span per pixel column straight into a
// 32-bit layer that is ORed onto the grid, so the cost follows the width of
// the plot, not the number of samples.
#include <cstdint>
#include <functional>
#include <vector>

#include "StoreChanged.h"
#include "TmyImage.h"
#include "TmyScrollBar.h"
#include "vcl/Bitmap.h"
#include "vcl/Printer.h"
#include "vcl/WinControl.h"

// One line of the plot. Sample i belongs to Start + i * Step; the array has
// Capacity + 1 entries of which the first Length are filled.
struct TmyGraphLine {
  TColor Color;
  int32_t Alt;       // 1: samples on the AltMin .. AltMax axis
  int32_t Capacity;  // frequency steps of the range when the line was made
  int32_t Length;
  int32_t Pos;  // kept for the caller
  char Name[32];
  char Text[32];  // shown behind the value
  float* Samples;
  uint8_t Shown;
};

using THoverPickEvent = TClosure<void(TObject* Sender, int64_t Freq, TShiftState Shift)>;

class TmyFreqGraph : public TWinControl {
 public:
  explicit TmyFreqGraph(TComponent* AOwner);
  ~TmyFreqGraph() override;

  // ---- published properties ----
  int Zoom() const { return zoom_; }
  void SetZoom(int Value);
  int TopLabelSpace() const { return topLabelSpace_; }
  void SetTopLabelSpace(int Value) { topLabelSpace_ = Value; }
  int ScrollBarSize() const { return scrollBar_->Height(); }
  void SetScrollBarSize(int Value);
  TColor ScrollBarColor() const { return scrollBar_->Color(); }
  void SetScrollBarColor(TColor Value) { scrollBar_->SetColor(Value); }
  TColor ScrollBarBtnColor() const { return scrollBar_->BackColor(); }
  void SetScrollBarBtnColor(TColor Value) { scrollBar_->SetBackColor(Value); }
  TColor ScrollBarColorArrow() { return scrollBar_->ColorArrow(); }
  void SetScrollBarColorArrow(TColor Value) { scrollBar_->SetColorArrow(Value); }
  TColor ScrollBarColorDisabled() const { return scrollBar_->ColorDisabled(); }
  void SetScrollBarColorDisabled(TColor Value) { scrollBar_->SetColorDisabled(Value); }
  TColor ScrollBarColorArrowDisabled() const { return scrollBar_->ColorDisabledArrow(); }
  void SetScrollBarColorArrowDisabled(TColor Value) { scrollBar_->SetColorDisabledArrow(Value); }
  TColor ColorFreq() const { return colorFreq_; }
  void SetColorFreq(TColor Value) { colorFreq_ = Value; }
  int ScrollBarBevel() const { return scrollBar_->Bevel(); }
  void SetScrollBarBevel(int Value) { scrollBar_->SetBevel(Value); }
  bool ShowAlterScale() const { return showAlterScale_; }
  void SetShowAlterScale(bool Value);
  TColor ColorBackground() const { return colorBackground_; }
  void SetColorBackground(TColor Value);
  TColor ColorGrid() const { return colorGrid_; }
  void SetColorGrid(TColor Value);
  TColor ColorCursor() const { return colorCursor_; }
  void SetColorCursor(TColor Value) { colorCursor_ = Value; }
  TColor ColorAxes() const { return colorAxes_; }
  void SetColorAxes(TColor Value);
  bool ShowGrid() const { return showGrid_; }
  void SetShowGrid(bool Value);
  bool HoverPick() const { return hoverPick_; }
  void SetHoverPick(bool Value) { hoverPick_ = Value; }
  bool ShowTopLabel() const { return showTopLabel_; }
  void SetShowTopLabel(bool Value) { showTopLabel_ = Value; }
  // The plot's font (the image canvas font), yellow at first.
  TFont* Font() { return font_; }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  int64_t Start() const { return scrollBar_->Min(); }
  void SetStart(int64_t Value);
  int64_t Stop() const { return scrollBar_->Max(); }
  void SetEnd(int64_t Value);
  int64_t Position() const { return scrollBar_->Position(); }
  void SetPosition(int64_t Value) { scrollBar_->SetPosX(Value); }
  // The visible width of the view in Hz.
  int64_t Length() const { return scrollBar_->Length(); }
  int64_t Step() const { return step_; }
  void SetStep(int64_t Value);
  double Min() const { return min_; }
  void SetMin(double Value);
  double Max() const { return max_; }
  void SetMax(double Value);
  double AltMin() const { return altMin_; }
  void SetAltMin(double Value);
  double AltMax() const { return altMax_; }
  void SetAltMax(double Value);
  TColor AltColor() const { return altColor_; }
  void SetAltColor(TColor Value);
  const AnsiString& LegendX() const { return legendX_; }
  void SetLegendX(const AnsiString& Value);
  const AnsiString& LegendY() const { return legendY_; }
  void SetLegendY(const AnsiString& Value);
  const AnsiString& FreqLabel() const { return freqLabel_; }
  void SetFreqLabel(const AnsiString& Value) { freqLabel_ = Value; }
  bool ShowYlegend() const { return showYlegend_; }
  void SetShowYlegend(bool Value);
  bool ShowMarker() const { return showMarker_; }
  void SetShowMarker(bool Value);
  bool DeltaMode() const { return deltaMode_; }
  void SetDeltaMode(bool Value);
  TColor MarkerColor() const { return markerColor_; }
  void SetMarkerColor(TColor Value);
  bool MarkerZoom() const { return markerZoom_; }
  void SetMarkerZoom(bool Value);
  int64_t MarkerFreq() const { return markerFreq_; }
  void SetMarkerFreq(int64_t Value);
  THoverPickEvent OnHoverPick;

  // ---- lines and samples ----
  // The new line's index, or -1 when its samples cannot be had.
  int AddGraphLine(const AnsiString& Name, const AnsiString& Text, TColor Color, bool Alt);
  // 0 done, -1 no such line, -2 the line is full or Index is below -1.
  int ChangeSample(int Line, int Index, double Value, bool Follow);
  int AddSample(int Line, double Value, bool Follow) { return ChangeSample(Line, -1, Value, Follow); }
  int SetSample(int Line, int64_t Freq, double Value, bool Follow);
  // The sample at Freq, or Min - 1 when there is none.
  double GetSample(int Line, int64_t Freq) const;
  double GetSampleIndex(int Line, int Index) const { return GetSample(Line, GetFreq(Index)); }

  // ---- coordinates ----
  int64_t GetFreq(int64_t Index) const { return Start() + Index * step_; }
  // Relative to the plot's left edge.
  double GetX(int64_t Freq) const;
  int GetY(double Level, bool Alt) const;

  // ---- lines ----
  int GetLinesCount() const { return static_cast<int>(lines_.size()); }
  int GetLineLen(int Line) const;
  int GetLinePos(int Line) const;
  bool GetShowLine(int Line) const;
  TColor GetLineColor(int Line) const;
  void SetLinePos(int Line, int Value);
  void SetShowLine(int Line, bool Value);
  void SetLineColor(int Line, TColor Value);
  int ClearGraphLine(int Line);
  void ClearGraph();
  const TmyGraphLine* GetLine(int Line) const { return ValidLine(Line) ? &lines_[Line] : nullptr; }

  // ---- range, axes and view ----
  bool SetRange(int64_t AStart, int64_t AEnd, int64_t AStep);
  void SetDisplayTo(int64_t Freq);
  int GetVisibleLocalMax(int Line, int Index) const;
  // GetVisibleLocalMax of every sample of the line, in one sliding pass:
  // a search that asks at every point costs the line's length, not that
  // times the samples of three pixels.
  std::vector<int> VisibleLocalMaxima(int Line) const;

  // ---- scope files (Block: the caller's 32 bytes, stored and returned unchanged) ----
  bool SaveToFile(const AnsiString& FileName, const void* Block) const;
  bool LoadFromFile(const AnsiString& FileName, void* Block);

  // ---- printing: the whole range in strips of the visible width, on the default printer ----
  bool Print();
  void GetPrintSizes(TPrinter* APrinter, double Scale);
  void PrintDrawGrid(TPrinter* APrinter, int Y);
  void PrintDrawGraph(TPrinter* APrinter, int Y);

  // ---- drawing and layout ----
  void DrawGrid();
  void DrawGraph();
  void DrawMarker();
  void DrawTopLabel(int64_t Freq);
  void ClearTopLabel();
  void GetFontSizes();
  void StandUp();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // The text of a read-out cell (Row 0 or 1, Column 0 for the frequency,
  // 1 + line index for a line) with the cursor at Freq (-1: none); empty
  // when the cell stays blank.
  AnsiString TopLabelText(int Row, int Column, int64_t Freq) const;

  // ---- layout state, for the owner's printing and read-outs ----
  int PlotLeft() const { return x0_; }
  int PlotTop() const { return y0_; }
  int PlotWidth() const { return w_; }
  int PlotHeight() const { return h_; }
  int RowHeight() const { return rowHeight_; }
  int64_t FreqGridStep() const { return freqStep_; }
  double LevelGridStep() const { return levelStep_; }
  double AltGridStep() const { return altStep_; }
  const AnsiString& FreqPattern() const { return freqPattern_; }
  const AnsiString& LevelPattern() const { return levelPattern_; }
  const AnsiString& AltPattern() const { return altPattern_; }
  int CursorX() const { return cursorX_; }
  int64_t HoverFreq() const { return hoverFreq_; }
  int64_t HoverIndex() const { return hoverIndex_; }
  TmyImage* Image() const { return image_; }
  TmyScrollBar* ScrollBar() const { return scrollBar_; }
  TBitmap* Layer() const { return layer_; }

  // The pointer over the image at X, Y (image coordinates).
  void PointerAt(int X, int Y, TShiftState Shift);
  // The pointer left the image.
  void PointerLeft();

 private:
  bool ValidLine(int Line) const { return Line >= 0 && Line < GetLinesCount(); }
  void FreeLines();
  void SetAxisEnd(double& End, double& Other, int& ExtraMargin, double Value, bool IsMin);
  // How many samples either side of a point GetVisibleLocalMax looks at.
  int64_t VisibleReach() const;
  double AxisMin(bool Alt) const { return Alt ? altMin_ : min_; }
  double AxisMax(bool Alt) const { return Alt ? altMax_ : max_; }
  bool Drawable() const;
  void FollowSample(int Index);
  void XorLine(int X, TColor Color);
  void DrawDense(const TmyGraphLine& Line, int First, int Last, double X, double PerSample);
  void DrawPolyline(const TmyGraphLine& Line, int First, int Last, double X, double PerSample);
  void TextAt(int X, int Y, const AnsiString& Text, TColor Color);
  void TextOn(TCanvas* C, int X, int Y, const AnsiString& Text, TColor Color);
  std::vector<int> DrawFreqTicks(TCanvas* C, int Bottom, int LabelY);
  bool DrawLevelScale(bool Alt);
  void FontChanged(TObject* Sender);
  template <class T>
  void StoreAndRedraw(T& Field, T Value) {
    if (StoreChanged(Field, Value)) DrawGrid();
  }
  template <class T>
  void StoreAndLayOut(T& Field, T Value) {
    Field = Value;
    GetFontSizes();
  }

  TmyImage* image_;
  TmyScrollBar* scrollBar_;
  TBitmap* layer_;
  TFont* font_;
  std::vector<TmyGraphLine> lines_;

  int zoom_ = 1;
  int topLabelSpace_ = 10;
  TColor colorFreq_ = clAqua;
  bool showAlterScale_ = false;
  TColor colorBackground_ = clBlack;
  TColor colorGrid_ = clGreen;
  TColor colorCursor_ = clRed;
  TColor colorAxes_ = clWhite;
  bool showGrid_ = true;
  bool hoverPick_ = true;
  bool showTopLabel_ = false;
  int64_t step_ = 1000000;
  double min_ = -130, max_ = -30;
  double altMin_ = 0, altMax_ = 160;
  TColor altColor_ = clPurple;
  AnsiString legendX_, legendY_;
  AnsiString freqLabel_ = "Frequency";
  bool showYlegend_ = false;
  bool showMarker_ = false;
  bool deltaMode_ = false;
  TColor markerColor_ = clBlue;
  bool markerZoom_ = false;
  int64_t markerFreq_ = 0;

  // Layout state.
  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0, rowHeight_ = 0;
  int extraLeft_ = 0, extraRight_ = 0, rightMargin_ = 0, freqLabelWidth_ = 0;
  int64_t freqStep_ = 0;
  double levelStep_ = 10, altStep_ = 10;
  AnsiString freqPattern_ = "0", levelPattern_ = "0", altPattern_ = "0";
  int cursorX_ = -1;
  int64_t hoverFreq_ = -1, hoverIndex_ = -1;
  // Scroll-bar reports caused by the plot itself draw nothing.
  int quiet_ = 0;
};

namespace myFreqGraph {
void Register();
}

namespace freqgraph {
// Lets tests make a line's memory run out: while set, the hook is asked
// before each line's samples are allocated (false: none to be had).
using LineMemoryHook = std::function<bool(size_t Count)>;
LineMemoryHook SetLineMemoryHook(LineMemoryHook Hook);
}  // namespace freqgraph
