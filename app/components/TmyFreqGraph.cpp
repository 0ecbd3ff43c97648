/*
 * Plots sampled levels over a frequency axis whose range and view live in the scroll bar, not in
 * fields here. A change of geometry runs GetFontSizes, which measures the margins, picks the grid
 * steps, sizes the layer and ends in DrawGrid. DrawGrid paints background, scales and grid on the
 * image; DrawGraph then renders the lines into the layer and ORs it on top, and DrawTopLabel
 * writes the read-outs. Sample indexes depend on Start and Step, so changing the range or step
 * frees the lines first. While quiet_ is above 0, scroll bar reports draw nothing.
 */
#include "TmyFreqGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>

#include "FreqGraphScale.h"
#include "FrequencyFormat.h"
#include "vcl/Registration.h"
#include "vcl/SysUtils.h"

namespace {

// In Hz. With the initial step of 1000000 the range has 20 steps, so a line added to it gets 21
// sample slots, one for each end included.
constexpr int64_t kStart = 88000000, kStop = 108000000;
const AnsiString kDigits = "0123456789";

int Round(double Value) { return static_cast<int>(std::lround(Value)); }

// Keeps at most 31 bytes of Value; the zero fill guarantees the terminator that TopLabelText
// relies on when it reads the field as a C string.
void CopyName(char (&Field)[32], const AnsiString& Value) {
  std::memset(Field, 0, sizeof Field);
  std::memcpy(Field, Value.data(), std::min(Value.size(), sizeof Field - 1));
}

// A layer pixel: the DIB keeps blue in the low byte.
uint32_t LayerPixel(TColor Color) {
  // A COLORREF has red in the low byte, so red and blue change places: 0x000000FF becomes
  // 0x00FF0000.
  const COLORREF c = ColorToRGB(Color);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

TmyFreqGraph::TmyFreqGraph(TComponent* AOwner)
    : TWinControl(AOwner),
      image_(new TmyImage(this)),
      scrollBar_(new TmyScrollBar(this)),
      layer_(new TBitmap),
      font_(new TFont) {
  image_->SetParent(this);
  scrollBar_->SetParent(this);
  layer_->SetPixelFormat(pf32bit);
  layer_->SetTransparentColor(clWhite);
  // The font is filled in before OnChange is connected, so these steps do not set off a layout
  // while the constructor is still at work.
  font_->Assign(image_->GetCanvas()->Font());
  font_->SetColor(clYellow);
  image_->GetCanvas()->Font()->Assign(font_);
  font_->OnChange = TNotifyEvent(this, &TmyFreqGraph::FontChanged);
  image_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState s, int x, int y) { PointerAt(x, y, s); };
  image_->OnMouseUp = [this](TObject*, TMouseButton, TShiftState s, int x, int y) { PointerAt(x, y, s); };
  image_->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { PointerAt(x, y, s); };
  image_->OnLeaveOver = [this](TObject*) { PointerLeft(); };
  ++quiet_;
  scrollBar_->SetRange(kStart, kStop);
  --quiet_;
  scrollBar_->OnPositionChange = [this](TObject*) {
    if (quiet_ == 0) DrawGrid();
  };
  SetDoubleBuffered(true);
  // Comes last because it runs the first layout, which needs the children, the layer, the font and
  // the scroll range.
  SetBounds(0, 0, 200, 50);
}

TmyFreqGraph::~TmyFreqGraph() {
  // Disconnected first, so that no report during teardown can draw on a half-destroyed plot. The
  // image and scroll bar are not deleted here: they were created with this component as their
  // owner.
  scrollBar_->OnPositionChange = nullptr;
  Destroying();
  DestroyHandle();
  FreeLines();
  delete font_;
  delete layer_;
}

// ---- properties ---------------------------------------------------------------------------

void TmyFreqGraph::SetScrollBarSize(int Value) {
  scrollBar_->SetHeight(Value);
  StandUp();
}

// Setters that affect margins or row heights go through StoreAndLayOut, which measures and draws
// anew even for an equal value. The others only redraw, and only when StoreChanged returns true.
void TmyFreqGraph::SetShowAlterScale(bool Value) { StoreAndLayOut(showAlterScale_, Value); }
void TmyFreqGraph::SetColorBackground(TColor Value) { StoreAndRedraw(colorBackground_, Value); }
void TmyFreqGraph::SetColorGrid(TColor Value) { StoreAndRedraw(colorGrid_, Value); }
void TmyFreqGraph::SetColorAxes(TColor Value) { StoreAndRedraw(colorAxes_, Value); }
void TmyFreqGraph::SetShowGrid(bool Value) { StoreAndRedraw(showGrid_, Value); }
void TmyFreqGraph::SetAltColor(TColor Value) { StoreAndRedraw(altColor_, Value); }
void TmyFreqGraph::SetMarkerColor(TColor Value) { StoreAndRedraw(markerColor_, Value); }
// The value is stored as given; DrawGrid later clamps it to Start..Stop, so MarkerFreq can answer
// something else after a redraw.
void TmyFreqGraph::SetMarkerFreq(int64_t Value) { StoreAndRedraw(markerFreq_, Value); }
void TmyFreqGraph::SetLegendX(const AnsiString& Value) { StoreAndLayOut(legendX_, Value); }
void TmyFreqGraph::SetLegendY(const AnsiString& Value) { StoreAndLayOut(legendY_, Value); }
void TmyFreqGraph::SetShowYlegend(bool Value) { StoreAndLayOut(showYlegend_, Value); }
void TmyFreqGraph::SetShowMarker(bool Value) { StoreAndLayOut(showMarker_, Value); }

void TmyFreqGraph::SetDeltaMode(bool Value) {
  deltaMode_ = Value;
  // Redraws the rows as if there were no cursor. In delta mode this leaves the marker row blank
  // until the pointer moves again, since a difference needs both points.
  DrawTopLabel(-1);
}

void TmyFreqGraph::FontChanged(TObject*) {
  // The layout measures text with the image canvas, so the font has to reach it before
  // GetFontSizes runs.
  image_->GetCanvas()->Font()->Assign(font_);
  GetFontSizes();
}

void TmyFreqGraph::SetStart(int64_t Value) {
  if (Value == Start()) return;
  // Sample i stands for Start + i * Step; with another start the stored samples would belong to
  // wrong frequencies.
  FreeLines();
  ++quiet_;
  scrollBar_->SetMin(Value);
  --quiet_;
  // Fits the view length to the new range at the current zoom and does the one redraw that the
  // quiet section held back.
  SetZoom(zoom_);
}

void TmyFreqGraph::SetEnd(int64_t Value) {
  if (Value == Stop()) return;
  // A line's capacity was fixed from the old range, so lines do not survive a new end either.
  FreeLines();
  ++quiet_;
  scrollBar_->SetMax(Value);
  --quiet_;
  SetZoom(zoom_);
}

void TmyFreqGraph::SetStep(int64_t Value) {
  // Every division by the step relies on a positive one.
  if (Value <= 0) return;
  // Setting the same step again keeps the lines and only repeats the layout.
  if (Value != step_) FreeLines();
  step_ = Value;
  GetFontSizes();
}

// One rule for both ends of both level axes: the other end gives way so
// that the axis keeps a span, and the margin that grew for wide labels is
// measured anew.
void TmyFreqGraph::SetAxisEnd(double& End, double& Other, int& ExtraMargin, double Value, bool IsMin) {
  // lo and hi are references, so they see the value just stored. With an axis of -130 .. -30, a
  // minimum of -20 passes the maximum and moves it to -19; a maximum of -140 moves the minimum to
  // -141. ChangeSample needs this order, as std::clamp requires low <= high.
  End = Value;
  ExtraMargin = 0;
  const double& lo = IsMin ? End : Other;
  const double& hi = IsMin ? Other : End;
  if (lo > hi) Other = IsMin ? Value + 1 : Value - 1;
  GetFontSizes();
}

void TmyFreqGraph::SetMin(double Value) { SetAxisEnd(min_, max_, extraLeft_, Value, true); }
void TmyFreqGraph::SetMax(double Value) { SetAxisEnd(max_, min_, extraLeft_, Value, false); }
void TmyFreqGraph::SetAltMin(double Value) { SetAxisEnd(altMin_, altMax_, extraRight_, Value, true); }
void TmyFreqGraph::SetAltMax(double Value) { SetAxisEnd(altMax_, altMin_, extraRight_, Value, false); }

// ---- view ---------------------------------------------------------------------------------

void TmyFreqGraph::SetZoom(int Value) {
  const int64_t range = Stop() - Start();
  // LimitZoom gets the number of steps in the range, or -1 without a usable step. Its result is a
  // divisor in the next line and must not be 0.
  zoom_ = freqgraph::LimitZoom(Value, step_ > 0 ? range / step_ : -1);
  const int64_t length = range / zoom_;
  // Taken before SetLength, which changes what Length() returns. A view of 88 .. 108 MHz has its
  // centre at 98 MHz; at zoom 4 the length is 5 MHz and the requested position 95.5 MHz.
  const int64_t centre = showMarker_ && markerZoom_ ? markerFreq_ : Position() + Length() / 2;
  ++quiet_;
  scrollBar_->SetLength(length);
  scrollBar_->SetPos(centre - length / 2);
  --quiet_;
  GetFontSizes();
}

void TmyFreqGraph::SetMarkerZoom(bool Value) {
  markerZoom_ = Value;
  // Not wrapped in quiet_: the scroll bar's report is what redraws the plot here, as in
  // SetDisplayTo.
  if (Value && showMarker_) scrollBar_->SetPos(markerFreq_ - Length() / 2);
}

// Puts Freq at the right end of the view.
void TmyFreqGraph::SetDisplayTo(int64_t Freq) { scrollBar_->SetPos(Freq - Length()); }

bool TmyFreqGraph::SetRange(int64_t AStart, int64_t AEnd, int64_t AStep) {
  // An unchanged range counts as success and keeps the lines with their samples.
  if (AStart == Start() && AEnd == Stop() && AStep == step_) return true;
  int64_t span = 0;
  // The order matters: the step is checked before it divides, and span is only valid once the
  // subtraction has not overflowed. A range needs at least two whole steps; a refused one changes
  // nothing.
  if (AStart >= AEnd || AStep <= 0 || __builtin_sub_overflow(AEnd, AStart, &span) || span / AStep < 2) return false;
  FreeLines();
  step_ = AStep;
  zoom_ = 1;
  ++quiet_;
  // The end is cut down to a whole number of steps: 0 .. 1050 with step 100 becomes 0 .. 1000.
  scrollBar_->SetRange(AStart, AStart + span / AStep * AStep);
  --quiet_;
  GetFontSizes();
  return true;
}

// ---- lines and samples --------------------------------------------------------------------

void TmyFreqGraph::FreeLines() {
  // The plot owns the sample arrays through raw pointers, so erasing a line without this delete
  // would leak them. Pointers obtained from GetLine are invalid afterwards. Nothing is redrawn
  // here; that is left to the callers.
  for (TmyGraphLine& line : lines_) delete[] line.Samples;
  lines_.clear();
  hoverIndex_ = -1;
}

namespace {

freqgraph::LineMemoryHook& LineMemory() {
  static freqgraph::LineMemoryHook hook;
  return hook;
}

}  // namespace

freqgraph::LineMemoryHook freqgraph::SetLineMemoryHook(LineMemoryHook Hook) {
  // A moved-from std::function has no specified content, so the slot is assigned right after.
  // Installing an empty hook turns the question in AddGraphLine off.
  LineMemoryHook previous = std::move(LineMemory());
  LineMemory() = std::move(Hook);
  return previous;
}

int TmyFreqGraph::AddGraphLine(const AnsiString& Name, const AnsiString& Text, TColor Color, bool Alt) {
  const int64_t steps = step_ > 0 ? std::max<int64_t>((Stop() - Start()) / step_, 1) : 1;
  // Length is 32 bits wide and can reach steps + 1, which must still fit.
  if (steps >= INT32_MAX) return -1;
  const size_t count = static_cast<size_t>(steps) + 1;
  if (LineMemory() && !LineMemory()(count)) return -1;
  TmyGraphLine line{};
  line.Samples = new (std::nothrow) float[count]();  // zeroed: a saved file holds every slot
  if (!line.Samples) return -1;
  // Until the vector holds the line nobody owns its array, so a failed push_back has to release it
  // here.
  try {
    lines_.push_back(line);
  } catch (const std::bad_alloc&) {
    delete[] line.Samples;
    return -1;
  }
  TmyGraphLine& added = lines_.back();
  added.Color = Color;
  added.Alt = Alt ? 1 : 0;
  added.Capacity = static_cast<int32_t>(steps);
  CopyName(added.Name, Name);
  CopyName(added.Text, Text);
  added.Shown = 1;
  // No redraw: the new line has no samples yet.
  return GetLinesCount() - 1;
}

int TmyFreqGraph::ChangeSample(int Line, int Index, double Value, bool Follow) {
  if (!ValidLine(Line)) return -1;
  // Below -1 there is no sample to write: the array starts at 0.
  if (Index < -1) return -2;
  TmyGraphLine& line = lines_[Line];
  // Lines fill without gaps: an index beyond the end appends. With 5 samples stored, index 9
  // writes slot 5.
  if (Index == -1 || Index > line.Length) Index = line.Length;
  // An append to a full line arrives here with Index equal to Capacity + 1 and is refused;
  // overwriting one of its existing samples still works.
  if (Index > line.Capacity) return -2;
  const bool alt = line.Alt != 0;
  // A value that is no number has no place on the axis: it is kept as the
  // axis minimum, like any value below it.
  const double stored = std::isnan(Value) ? AxisMin(alt) : std::clamp(Value, AxisMin(alt), AxisMax(alt));
  // The clamped level is what is kept, so widening the axis later does not bring back what was cut
  // off.
  line.Samples[Index] = static_cast<float>(stored);
  if (Index == line.Length) ++line.Length;
  if (Follow) FollowSample(Index);
  return 0;
}

int TmyFreqGraph::SetSample(int Line, int64_t Freq, double Value, bool Follow) {
  if (!ValidLine(Line)) return -1;
  // A frequency below the range has no index (it would read as "append").
  if (Freq < Start() || step_ <= 0) return -2;
  // Rounds down to the grid: with Start at 88 MHz and a 1 MHz step, 90.4 MHz gives index 2.
  // ChangeSample turns it into an append if the line is shorter than that.
  const int64_t index = (Freq - Start()) / step_;
  if (index > INT32_MAX) return -2;
  return ChangeSample(Line, static_cast<int>(index), Value, Follow);
}

double TmyFreqGraph::GetSample(int Line, int64_t Freq) const {
  // The answer for a missing sample comes from the main axis, even for a line on the alternative
  // one.
  if (!ValidLine(Line) || step_ <= 0 || Freq < Start()) return min_ - 1;
  const int64_t index = (Freq - Start()) / step_;
  const TmyGraphLine& line = lines_[Line];
  return index < line.Length ? line.Samples[index] : min_ - 1;
}

void TmyFreqGraph::FollowSample(int Index) {
  const int64_t freq = GetFreq(Index);
  // Centres the sample, then holds the view inside the range; Start is applied last and so wins.
  // In 88 .. 108 MHz with a 5 MHz view, a sample at 107 MHz asks for 104.5 and gets 103 MHz.
  int64_t pos = std::min(freq - Length() / 2, Stop() - Length());
  ++quiet_;
  scrollBar_->SetPos(std::max(pos, Start()));
  --quiet_;
  DrawGrid();
  cursorX_ = -1;
  const bool hover = hoverPick_, top = showTopLabel_;
  // Borrows PointerAt to put the cursor on the sample: picking is forced on and the read-out off
  // for this one call, then both settings are restored. OnHoverPick fires as for a real pointer
  // move.
  hoverPick_ = true;
  showTopLabel_ = false;
  PointerAt(x0_ + static_cast<int>(std::trunc(GetX(freq))), 0, TShiftState());
  hoverPick_ = hover;
  showTopLabel_ = top;
}

// For an index without a line these getters answer 0 or false; a colour of 0 therefore cannot be
// told from a black line.
int TmyFreqGraph::GetLineLen(int Line) const { return ValidLine(Line) ? lines_[Line].Length : 0; }
int TmyFreqGraph::GetLinePos(int Line) const { return ValidLine(Line) ? lines_[Line].Pos : 0; }
bool TmyFreqGraph::GetShowLine(int Line) const { return ValidLine(Line) && lines_[Line].Shown != 0; }
TColor TmyFreqGraph::GetLineColor(int Line) const { return ValidLine(Line) ? lines_[Line].Color : 0; }

void TmyFreqGraph::SetLinePos(int Line, int Value) {
  if (ValidLine(Line)) lines_[Line].Pos = Value;
}

void TmyFreqGraph::SetShowLine(int Line, bool Value) {
  if (!ValidLine(Line)) return;
  lines_[Line].Shown = Value ? 1 : 0;
  DrawGrid();
}

void TmyFreqGraph::SetLineColor(int Line, TColor Value) {
  if (!ValidLine(Line)) return;
  lines_[Line].Color = Value;
  DrawGrid();
}

int TmyFreqGraph::ClearGraphLine(int Line) {
  if (!ValidLine(Line)) return -1;
  // The array and the line's index stay; the next appended sample lands in slot 0.
  lines_[Line].Length = 0;
  DrawGrid();
  return 0;
}

void TmyFreqGraph::ClearGraph() {
  // Removes the lines themselves, so their indexes are void, unlike after ClearGraphLine.
  FreeLines();
  DrawGrid();
}

// About three pixels' worth of samples plus one. 20000 visible steps on 600 pixels give 3 * 20000
// / 600 + 1 = 101; without a laid-out plot the reach is 1.
int64_t TmyFreqGraph::VisibleReach() const { return (step_ > 0 && w_ > 0 ? 3 * (Length() / step_) / w_ : 0) + 1; }

int TmyFreqGraph::GetVisibleLocalMax(int Line, int Index) const {
  if (!ValidLine(Line)) return -1;
  const TmyGraphLine& line = lines_[Line];
  if (Index < 0 || Index >= line.Length) return -1;
  const int64_t reach = VisibleReach();
  const int64_t from = std::max<int64_t>(0, Index - reach);
  const int64_t to = std::min<int64_t>(line.Length - 1, Index + reach);
  int64_t best = from;
  for (int64_t i = from; i <= to; ++i)
    if (line.Samples[i] >= line.Samples[best]) best = i;
  return static_cast<int>(best);
}

std::vector<int> TmyFreqGraph::VisibleLocalMaxima(int Line) const {
  if (!ValidLine(Line)) return {};
  const TmyGraphLine& line = lines_[Line];
  const int64_t n = line.Length, reach = VisibleReach();
  std::vector<int> out(static_cast<size_t>(n));
  // The window's candidates, their samples falling: a later sample at
  // least as high replaces earlier ones, so that of equal maxima the last
  // is taken, as GetVisibleLocalMax takes it.
  std::deque<int64_t> window;
  // Moves forward only, so a sample enters the window once and leaves it at most once, which keeps
  // the pass linear. Samples 1, 3, 2, 3 with a reach of 1 give the indexes 1, 1, 3, 3.
  int64_t next = 0;
  for (int64_t i = 0; i < n; ++i) {
    for (const int64_t to = std::min(n - 1, i + reach); next <= to; ++next) {
      while (!window.empty() && line.Samples[window.back()] <= line.Samples[next]) window.pop_back();
      window.push_back(next);
    }
    while (window.front() < i - reach) window.pop_front();
    // The front is the highest candidate. The window cannot be empty, because the newest index
    // pushed is at least i and is not dropped by the test above.
    out[static_cast<size_t>(i)] = static_cast<int>(window.front());
  }
  return out;
}

// ---- coordinates --------------------------------------------------------------------------

double TmyFreqGraph::GetX(int64_t Freq) const {
  if (Length() <= 0) return 0;
  // Not rounded and not limited: a frequency outside the view gives a value below 0 or above w_.
  // In a view of 5 MHz from 95.5 MHz on 500 pixels, 98 MHz lies at 250.
  return static_cast<double>(Freq - Position()) * w_ / static_cast<double>(Length());
}

int TmyFreqGraph::GetY(double Level, bool Alt) const {
  const double lo = AxisMin(Alt), span = AxisMax(Alt) - lo;
  // The negated test also catches a span that is not a number; such an axis puts every level on
  // the bottom line.
  if (!(span > 0)) return y0_ + h_;
  // Rows grow downwards: on -130 .. -30 with y0_ 20 and h_ 200, a level of -80 gives 220 - 100 =
  // 120.
  return y0_ + h_ - static_cast<int>(std::trunc((Level - lo) / span * h_));
}

// ---- layout -------------------------------------------------------------------------------

void TmyFreqGraph::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A zero width or height stores the bounds but skips the layout.
  if (AWidth != 0 && AHeight != 0) StandUp();
}

void TmyFreqGraph::StandUp() {
  const int bar = scrollBar_->Height();
  scrollBar_->SetBounds(0, Height() - bar, Width(), bar);
  image_->SetBounds(0, 0, Width(), std::max(Height() - bar, 0));
  GetFontSizes();
}

void TmyFreqGraph::GetFontSizes() {
  TCanvas* c = image_->GetCanvas();
  // The 7 pixels are the gap DrawLevelScale leaves between label and axis.
  x0_ = std::max(c->TextWidth(FloatToStr(min_)), c->TextWidth(FloatToStr(max_))) + 7;
  if (showYlegend_) x0_ = std::max(x0_, c->TextWidth(legendY_));
  x0_ += extraLeft_;
  rightMargin_ = std::max(c->TextWidth(FloatToStr(altMin_)), c->TextWidth(FloatToStr(altMax_))) + 7 + extraRight_;
  const int t = c->TextHeight(kDigits);
  // A visible marker needs a second read-out row above the plot: a text height of 16 gives 40
  // pixels instead of 24.
  y0_ = showMarker_ ? t * 5 / 2 : t * 3 / 2;
  rowHeight_ = t + 5;
  w_ = image_->Width() - x0_ - c->TextWidth(legendX_);
  if (showAlterScale_) w_ -= rightMargin_;
  h_ = image_->Height() - rowHeight_ - y0_;
  // Without room or a valid range the previous grid steps, layer and picture stay. The calls below
  // need positive sizes.
  if (h_ < 1 || w_ <= 0 || Length() <= 0 || step_ <= 0) return;

  const freqgraph::TFreqGrid grid =
      freqgraph::FrequencyGrid(Length(), Stop(), w_, [c](const AnsiString& s) { return c->TextWidth(s); });
  freqStep_ = grid.Step;
  freqPattern_ = grid.Pattern;
  freqLabelWidth_ = grid.LabelWidth;
  levelStep_ = freqgraph::LevelGridStep(min_, max_, t, h_);
  altStep_ = freqgraph::LevelGridStep(altMin_, altMax_, t, h_);
  levelPattern_ = freqgraph::LevelPattern(levelStep_);
  altPattern_ = freqgraph::LevelPattern(altStep_);
  // DrawGraph draws only when the layer is exactly as wide as the plot, so the layer has to be
  // resized before DrawGrid.
  layer_->SetSize(w_, Height());
  DrawGrid();
}

// ---- drawing ------------------------------------------------------------------------------

bool TmyFreqGraph::Drawable() const {
  // Covers the divisors of the drawing and pointer code: Length, w_ and step_.
  return Length() > 0 && w_ > 0 && h_ > 0 && step_ > 0 && image_->Bitmap()->Width() > 0;
}

void TmyFreqGraph::TextAt(int X, int Y, const AnsiString& Text, TColor Color) {
  TextOn(image_->GetCanvas(), X, Y, Text, Color);
}

void TmyFreqGraph::TextOn(TCanvas* C, int X, int Y, const AnsiString& Text, TColor Color) {
  // Every text lands on the filled background; a clear one keeps the
  // neighbouring labels (the alternative scale's lowest one and LegendX
  // share a corner) from blanking each other.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(Color);
  C->TextOut(X, Y, Text);
  C->Brush()->SetStyle(bsSolid);
}

// Frequency ticks down from Bottom with labels at LabelY, screen and paper
// alike:
// from the grid point at or left of the view, those at or right of it, each
// labelled in MHz and kept inside the plot's right end. Answers the tick
// columns relative to x0.
std::vector<int> TmyFreqGraph::DrawFreqTicks(TCanvas* C, int Bottom, int LabelY) {
  const int64_t end = Position() + Length();
  std::vector<int> columns;
  C->Pen()->SetColor(colorAxes_);
  // From a position of 95.5 MHz with a 1 MHz grid the loop starts at 95 MHz, which the test below
  // skips; the first tick is 96 MHz.
  for (int64_t f = Position() / freqStep_ * freqStep_; f <= end; f += freqStep_) {
    if (f < Position()) continue;
    const int x = static_cast<int>(std::trunc(GetX(f)));
    columns.push_back(x);
    C->MoveTo(x0_ + x, Bottom);
    C->LineTo(x0_ + x, Bottom + 5);
    const AnsiString text = FormatFloat(freqPattern_, static_cast<double>(f) / 1e6);
    const int width = C->TextWidth(text);
    TextOn(C, std::min(x0_ + x - width / 2, x0_ + w_ - 1 - width), LabelY, text, font_->Color());
  }
  return columns;
}

// Ticks and labels of one level axis; false when a label did not fit and
// the layout was run again with a wider margin.
bool TmyFreqGraph::DrawLevelScale(bool Alt) {
  TCanvas* c = image_->GetCanvas();
  const double lo = AxisMin(Alt), hi = AxisMax(Alt), step = Alt ? altStep_ : levelStep_;
  const int axis = Alt ? x0_ + w_ : x0_;
  const TColor color = Alt ? altColor_ : font_->Color();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(Alt ? altColor_ : colorAxes_);
  // Counting ticks keeps the levels free of summed rounding errors.
  for (int i = 0;; ++i) {
    const double v = lo + i * step;
    if (v > hi) break;
    const int y = GetY(v, Alt);
    const AnsiString text = FormatFloat("0", v);
    const int width = c->TextWidth(text);
    if (Alt ? width > rightMargin_ - 9 : width > x0_ - 5) {
      (Alt ? extraRight_ : extraLeft_) += 5;
      // Lays out and draws everything again with the margin 5 pixels wider, through DrawGrid and
      // back into this method. The recursion ends when the labels fit or the plot has no width
      // left.
      GetFontSizes();
      return false;
    }
    c->MoveTo(axis, y);
    c->LineTo(Alt ? axis + 5 : axis - 5, y);
    // rowHeight_ is the text height plus 5, so this centres the label on its tick.
    TextAt(Alt ? axis + 7 : axis - 7 - width, y - (rowHeight_ - 5) / 2, text, color);
  }
  return true;
}

void TmyFreqGraph::DrawGrid() {
  if (!Drawable()) return;
  // StoreAndRedraw passes markers unchecked, and a new range can leave the old one outside; the
  // drawing and read-outs below use the limited value.
  markerFreq_ = std::clamp(markerFreq_, Start(), Stop());
  TCanvas* c = image_->GetCanvas();
  const int imageW = image_->Bitmap()->Width(), imageH = image_->Bitmap()->Height();
  c->Pen()->SetMode(pmCopy);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(colorBackground_);
  c->FillRect(TRect(0, 0, imageW, imageH));
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(colorAxes_);
  c->MoveTo(x0_, y0_);
  c->LineTo(x0_, y0_ + h_);
  c->LineTo(x0_ + w_, y0_ + h_);
  TextAt(x0_ + w_, imageH - rowHeight_, legendX_, colorAxes_);
  if (showYlegend_) TextAt(0, 0, legendY_, colorAxes_);

  // The nested layout has already drawn the whole picture; going on would put the lines and the
  // XOR marker on it a second time.
  if (!DrawLevelScale(false)) return;

  const std::vector<int> columns = DrawFreqTicks(c, y0_ + h_, imageH - rowHeight_ + 6);

  if (showGrid_) {
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(colorGrid_);
    for (int x : columns)
      if (x > 0) {
        c->MoveTo(x0_ + x, y0_);
        c->LineTo(x0_ + x, y0_ + h_);
      }
    // Starts at 1 because level 0 of the count is the bottom axis itself.
    for (int i = 1;; ++i) {
      const double v = min_ + i * levelStep_;
      if (v > max_) break;
      const int y = GetY(v, false);
      c->MoveTo(x0_, y);
      c->LineTo(x0_ + w_, y);
    }
    c->Pen()->SetStyle(psSolid);
  }

  if (showAlterScale_) {
    c->Pen()->SetColor(altColor_);
    c->MoveTo(x0_ + w_, y0_);
    c->LineTo(x0_ + w_, y0_ + h_);
    if (!DrawLevelScale(true)) return;
  }

  // The fill above wiped the cursor line. Were the old column kept, PointerAt would XOR it back
  // into view while trying to erase it.
  cursorX_ = -1;
  DrawGraph();
  DrawTopLabel(-1);
}

void TmyFreqGraph::DrawGraph() {
  if (!Drawable() || layer_->Width() != w_ || layer_->Height() <= 0) return;
  // Zero pixels leave the grid untouched when the layer is ORed onto it.
  for (int row = 0; row < layer_->Height(); ++row) std::memset(layer_->ScanLine(row), 0, static_cast<size_t>(w_) * 4);
  // The sample at or left of the view's edge, while last goes one past the right end, so strokes
  // run out of the plot instead of stopping short. For a view of 95.5 .. 100.5 MHz, Start 88 MHz
  // and 1 MHz steps these are 7 and 13.
  const int64_t first = (Position() - Start()) / step_;
  const int64_t last = (Position() + Length() - Start()) / step_ + 1;
  const double perSample = static_cast<double>(step_) * w_ / static_cast<double>(Length());
  const bool dense = Length() / step_ > w_;
  for (const TmyGraphLine& line : lines_) {
    // Also guarantees that the first index passed on is filled and not above lastIndex, which both
    // drawing methods rely on.
    if (!line.Shown || line.Length <= first) continue;
    const int lastIndex = static_cast<int>(std::min<int64_t>(last, line.Length - 1));
    const double x = GetX(Start()) + static_cast<double>(first) * perSample;
    if (dense) DrawDense(line, static_cast<int>(first), lastIndex, x, perSample);
    else DrawPolyline(line, static_cast<int>(first), lastIndex, x, perSample);
  }
  TCanvas* c = image_->GetCanvas();
  // ORing keeps the grid visible between the lines. It only adds to the picture, so old lines
  // vanish only through DrawGrid's background fill.
  c->SetCopyMode(SRCPAINT);
  c->CopyRect(TRect(x0_, 0, x0_ + w_, layer_->Height()), layer_->Canvas(), TRect(0, 0, w_, layer_->Height()));
  c->SetCopyMode(SRCCOPY);
  if (showMarker_) DrawMarker();
}

// One vertical span per pixel column. Each span covers its column's samples
// and the first sample of the next column, and is stretched to touch the
// previous span, so a steep edge stays one connected stroke.
void TmyFreqGraph::DrawDense(const TmyGraphLine& Line, int First, int Last, double X, double PerSample) {
  const bool alt = Line.Alt != 0;
  const uint32_t colour = LayerPixel(Line.Color);
  const int rows = layer_->Height();
  const float* s = Line.Samples;
  double high = s[First], low = s[First];
  int column = Round(X);
  int prevTop = GetY(s[First], alt), prevBottom = prevTop;
  auto drawSpan = [&]() {
    // The higher level has the smaller row, so high gives the top.
    int top = GetY(high, alt), bottom = GetY(low, alt);
    // After a span on rows 40 to 50, one on 70 to 80 is stretched up to start at 51, and one on 10
    // to 20 is stretched down to end at 39.
    if (prevBottom < top) top = prevBottom + 1;
    if (bottom < prevTop) bottom = prevTop - 1;
    top = std::clamp(top, 0, rows - 1);
    bottom = std::clamp(bottom, 0, rows - 1);
    if (column >= 0 && column < w_)
      for (int y = top; y <= bottom; ++y) static_cast<uint32_t*>(layer_->ScanLine(y))[column] = colour;
    prevTop = top;
    prevBottom = bottom;
  };
  for (int j = First + 1; j <= Last; ++j) {
    // X still belongs to sample j - 1 here. That lag is how a span comes to include the first
    // sample of the next column.
    if (Round(X) > column) {
      drawSpan();
      // Reversed limits, so the next sample within the axis replaces both.
      high = AxisMin(alt);
      low = AxisMax(alt);
      column = Round(X);
    }
    high = std::max<double>(high, s[j]);
    low = std::min<double>(low, s[j]);
    X += PerSample;
  }
  // The last column has no next one to trigger it.
  drawSpan();
}

void TmyFreqGraph::DrawPolyline(const TmyGraphLine& Line, int First, int Last, double X, double PerSample) {
  const bool alt = Line.Alt != 0;
  std::vector<TPoint> points;
  points.reserve(static_cast<size_t>(Last - First + 1));
  for (int j = First; j <= Last; ++j, X += PerSample)
    points.emplace_back(static_cast<int>(std::trunc(X)), GetY(Line.Samples[j], alt));
  TCanvas* c = layer_->Canvas();
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(Line.Color);
  c->Polyline(points.data(), static_cast<int>(points.size()));
}

// XOR drawing undoes itself: a second call with the same column and colour restores the picture,
// so the cursor can move without a redraw. The pen returns to pmCopy for the other drawing code.
void TmyFreqGraph::XorLine(int X, TColor Color) {
  TCanvas* c = image_->GetCanvas();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(Color);
  c->Pen()->SetMode(pmXor);
  c->MoveTo(X, y0_);
  c->LineTo(X, y0_ + h_);
  c->Pen()->SetMode(pmCopy);
}

void TmyFreqGraph::DrawMarker() {
  if (!Drawable()) return;
  const int x = x0_ + Round(GetX(markerFreq_));
  // The view's right end lies one pixel past the plot's last column: a
  // marker there is drawn in that column so that it stays visible.
  if (x >= x0_ && x <= x0_ + w_) XorLine(std::min(x, x0_ + w_ - 1), markerColor_);
}

// ---- pointer ------------------------------------------------------------------------------

void TmyFreqGraph::PointerAt(int X, int, TShiftState Shift) {
  const int x = X - x0_;
  if (!Drawable() || x < 0 || x >= w_) return;
  const int64_t start = Start();
  // Both edges of the pixel column are snapped to the sample grid, so the divisions by step_ below
  // give exact indexes.
  int64_t f = freqgraph::SnapToGrid(Position() + ScaleInt64(x, Length(), w_), start, step_);
  const int64_t fEnd = freqgraph::SnapToGrid(Position() + ScaleInt64(x + 1, Length(), w_), start, step_);
  // The fourth line (the sweep's peak line) picks the highest sample of
  // the pixel column.
  if (lines_.size() > 3) {
    const TmyGraphLine& peak = lines_[3];
    // In a sparse view both edges can snap to the same sample; the search is then empty and f
    // stays as it is. Of equal peaks the first is taken, unlike in GetVisibleLocalMax.
    const int64_t to = std::min<int64_t>((fEnd - start) / step_, peak.Length);
    int64_t best = -1;
    for (int64_t i = (f - start) / step_; i < to; ++i)
      if (i >= 0 && (best < 0 || peak.Samples[i] > peak.Samples[best])) best = i;
    if (best >= 0) f = start + best * step_;
  }
  hoverFreq_ = f;
  hoverIndex_ = (f - start) / step_;
  if (hoverPick_) {
    // The old line is XORed away before the new one is drawn; -1 means that there is none on the
    // image.
    if (cursorX_ != -1) XorLine(cursorX_, colorCursor_);
    cursorX_ = x0_ + Round(GetX(f));
    XorLine(cursorX_, colorCursor_);
    DrawTopLabel(f);
  }
  // Fires after the hover state is stored, and also when hoverPick_ is off and no cursor is drawn.
  OnHoverPick(this, f, Shift);
}

void TmyFreqGraph::PointerLeft() {
  if (!hoverPick_ || cursorX_ == -1) return;
  XorLine(cursorX_, colorCursor_);
  DrawTopLabel(-1);
  cursorX_ = -1;
  hoverFreq_ = -1;
  hoverIndex_ = -1;
}

// ---- read-out rows ------------------------------------------------------------------------

void TmyFreqGraph::ClearTopLabel() {
  if (w_ <= 0 || y0_ <= 0) return;
  TCanvas* c = image_->GetCanvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(colorBackground_);
  // Only the plot's width is cleared, which leaves the Y legend at the left alone.
  c->FillRect(TRect(x0_, 0, x0_ + w_, y0_));
}

AnsiString TmyFreqGraph::TopLabelText(int Row, int Column, int64_t Freq) const {
  const bool cursor = Freq != -1;
  // A Freq of -1 means no cursor: row 0 then stays blank, and row 1 can only show the plain
  // marker.
  if (Row == 0 && !cursor) return "";
  if (Row == 1 && (!showMarker_ || (!cursor && deltaMode_))) return "";
  if (Column == 0) {
    if (Row == 0) return freqLabel_ + "=" + Freq2str(Freq);
    return freqLabel_ + "=" + Freq2str(deltaMode_ ? Freq - markerFreq_ : markerFreq_);
  }
  if (!ValidLine(Column - 1) || step_ <= 0) return "";
  const TmyGraphLine& line = lines_[Column - 1];
  // Division truncates towards zero, so a frequency half a step below Start would otherwise pass
  // as index 0.
  auto indexOf = [&](int64_t f) { return f < Start() ? int64_t{-1} : (f - Start()) / step_; };
  auto filled = [&](int64_t i) { return i >= 0 && i < line.Length; };
  const AnsiString head = AnsiString(line.Name) + "=";
  const AnsiString tail = AnsiString(" ") + line.Text;
  if (Row == 0) {
    const int64_t i = indexOf(Freq);
    return head + (filled(i) ? FormatFloat("0.0", line.Samples[i]) + tail : AnsiString("?"));
  }
  // Without a cursor, index 0 is filled whenever the marker's index is, so the marker alone
  // decides.
  const int64_t ci = cursor ? indexOf(Freq) : 0, mi = indexOf(markerFreq_);
  if (!filled(ci) || !filled(mi)) return head + "?";
  // With -40 under the cursor and -70 at the marker, delta mode shows 30.0.
  const double value = deltaMode_ ? line.Samples[ci] - line.Samples[mi] : line.Samples[mi];
  return head + FormatFloat("0.0", value) + tail;
}

void TmyFreqGraph::DrawTopLabel(int64_t Freq) {
  // Clearing comes before the test, so a read-out that was switched off disappears at the next
  // call.
  ClearTopLabel();
  if (!showTopLabel_ || !Drawable()) return;
  const int start = x0_ + topLabelSpace_;
  // One column for the frequency plus one for each line, so the divisor is at least 1. With 800
  // pixels and three lines a column is 200 wide.
  const int columnWidth = (image_->Bitmap()->Width() - start) / (GetLinesCount() + 1);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column <= GetLinesCount(); ++column) {
      const AnsiString text = TopLabelText(row, column, Freq);
      if (text.empty()) continue;
      TColor color = row == 1 ? markerColor_ : column == 0 ? colorFreq_ : lines_[column - 1].Color;
      TextAt(start + column * columnWidth, row * rowHeight_, text, color);
    }
}

void myFreqGraph::Register() { RegisterComponents("QDComponents", {"TmyFreqGraph"}); }
