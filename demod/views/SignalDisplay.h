#pragma once
// The plug-in's signal plot: a time trace, an averaged power spectrum or a
// waterfall of the samples it was last fed, with its own FFT.
//
// Fields are public: owners write the callbacks, the label step and the FFT's
// window type directly, and read the right-button flag in their drag
// callback.
#include <atomic>
#include <cstdint>
#include <vector>

#include "DisplayLabels.h"
#include "KQDynamicPixMap.h"
#include "KQFFT2Float.h"
#include "KQ_Callback.h"
#include "KQ_Window.h"
#include "PlotGeometry.h"
#include "SpectrumMath.h"
#include "ovk751rt.h"

enum PlotKind : int32_t { PlotTrace = 0, PlotSpectrum = 1, PlotWaterfall = 2 };

// Marker flags.
constexpr uint8_t DMF_DRAGGABLE = 0x01;
constexpr uint8_t DMF_READOUT = 0x02;
constexpr uint8_t DMF_NUMBERED = 0x04;

struct DisplayMarker {
  float frequency;  // Hz
  uint32_t color;
  uint8_t flags;  // DMF_*
};

struct DisplayBand {
  float low, high;      // Hz, low <= high
  int32_t left, right;  // pixel columns, written by the paint
  uint32_t color;
  uint32_t canvasColor;  // spectrum colour inside the band, written by the paint
};

struct LevelMark {
  float level;  // sample units
  uint32_t color;
};

// Style bits of the display (bits 0 to 6 are the toolkit's).
constexpr uint64_t SDS_HGRID = 1ull << 7;
constexpr uint64_t SDS_YTICKS = 1ull << 8;
constexpr uint64_t SDS_VGRID = 1ull << 9;
constexpr uint64_t SDS_XTICKS = 1ull << 10;
constexpr uint64_t SDS_BOTTOMLABELS = 1ull << 11;
constexpr uint64_t SDS_LEFTLABELS = 1ull << 12;
constexpr uint64_t SDS_READOUT = 1ull << 13;
constexpr uint64_t SDS_DIFFERENCE = 1ull << 14;
constexpr uint64_t SDS_PERSIST = 1ull << 15;
constexpr uint64_t SDS_RELAYOUT = 1ull << 16;
constexpr uint64_t SDS_TRIGRISE = 1ull << 17;
constexpr uint64_t SDS_TRIGFALL = 1ull << 18;
constexpr uint64_t SDS_LINEAR = 1ull << 19;
constexpr uint64_t SDS_THRESHOLD = 1ull << 20;
constexpr uint64_t SDS_SIGNEDFREQ = 1ull << 21;
constexpr uint64_t SDS_PALREVERSE = 1ull << 22;
constexpr uint64_t SDS_PALBLEND = 1ull << 23;
constexpr uint64_t SDS_PALEDIT = 1ull << 24;
constexpr uint64_t SDS_WFRESET = 1ull << 25;
constexpr uint64_t SDS_WFSTACK = 1ull << 26;
constexpr uint64_t SDS_WFSLANT = 1ull << 27;
constexpr uint64_t SDS_WFFADE = 1ull << 28;
constexpr uint64_t SDS_WFPERSPECTIVE = 1ull << 29;
constexpr uint64_t SDS_AVERAGE = 1ull << 30;
constexpr uint64_t SDS_PANES = 1ull << 31;
constexpr uint64_t SDS_SMOOTH = 1ull << 32;
constexpr uint64_t SDS_FREEMARKERS = 1ull << 33;
constexpr uint64_t SDS_RIGHTDRAG = 1ull << 34;

// What the constructor sets: KQWS_RESIZEBUFFER, grids, labels, read-out and
// the two pending requests that make the first paint complete.
constexpr uint64_t SDS_DEFAULT = 0x2013AC0;

// Redraw requests taken by RequestUpdate (the display's AddState).
constexpr uint32_t SDR_NEWSAMPLES = 0x1000;
constexpr uint32_t SDR_REPLOT = 0x2000;
constexpr uint32_t SDR_RELAYOUT = 0x4000;

// Limits of the FFT length: a power of two between them.
constexpr uint32_t kMinFftLength = 16;
constexpr uint32_t kMaxFftLength = 65536;

class SignalDisplay : public KQ_Window {
 public:
  SignalDisplay(KQ_Window* parent, int x, int y, int width, int height);
  ~SignalDisplay() override;

  // --- overridden slots ---
  void MoveResize(int newX, int newY, int newWidth, int newHeight) override;
  void SetStyle(uint64_t newStyle) override;
  void AddState(uint32_t mask) override { RequestUpdate(mask); }
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  // Shows or moves the floating read-out at the remembered mouse point.
  void ShowPointReadout();

  // Re-plot, re-layout and new-samples requests coalesce into one paint;
  // other bits go to the window state. Safe from any thread.
  void RequestUpdate(uint32_t word);

  // --- buffers and ranges (under the window lock) ---
  PlotKind SetPlotKind(PlotKind kind);
  float SetSampleRate(float hertz);
  uint32_t SetFftSize(uint32_t n);
  void SetMinFrequency(double hertz);
  void SetMaxFrequency(double hertz);
  void SetFrequencyOffset(double hertz);
  void SetTraceCount(uint32_t n);
  void SetBandCount(uint32_t n);

  // --- markers and bands ---
  void SetMarkerCount(uint32_t n);
  void SetMarker(uint32_t n, float hertz, uint32_t color, int draggable, int readout, int numbered, int redraw);
  void SetMarkerFrequency(uint32_t n, float hertz);
  void SetMarkerColor(uint32_t n, uint32_t color, int redraw);
  void ClampMarkers();
  void SetBand(uint32_t n, float a, float b, int redraw);
  void SetBandColor(uint32_t n, uint32_t color);

  // --- traces and scales ---
  void SetTraceColor(uint32_t n, uint32_t color);
  uint32_t GetTraceColor(uint32_t n) const;
  int32_t SetDrawStyle(int32_t value);
  int32_t SetSampleBits(int32_t bits);
  void SetSmoothing(float hertz);
  int32_t SetGridDivisions(int32_t value);
  int32_t SetLevelDivisions(int32_t value);
  int32_t SetDbFloor(int32_t db);
  void SetThreshold(float fraction);
  void SetLinearTop(float value);
  void SetLinearBottom(float value);
  uint32_t SetGridColor(uint32_t color);
  uint32_t SetLabelColor(uint32_t color);
  uint32_t SetOverlayColor(uint32_t color);
  int32_t SetYTickLength(int32_t value);
  int32_t SetYSubTicks(int32_t value);
  int32_t SetYAxisPosition(int32_t value);
  int32_t SetXTickLength(int32_t value);
  int32_t SetXSubTicks(int32_t value);
  int32_t SetXAxisPosition(int32_t value);
  void SetTraceTop(float value);
  void SetTraceBottom(float value);
  float SetTriggerLevel(float value);

  // --- trace overlays ---
  void SetLevelMarkCount(uint32_t n);
  void SetLevelMark(uint32_t n, float level);
  void SetLevelMarkColor(uint32_t n, uint32_t color);
  int32_t SetTimeCursorCount(int32_t n);
  float SetTimeCursor(int32_t n, float seconds);
  void ClampTimeCursors();
  void SetTimePerDivision(float seconds);
  void SetTimeOffset(float seconds);
  int32_t SetLabelSampleOffset(int32_t value);

  // --- waterfall ---
  void SetRowCursorCount(uint32_t n);
  void SetRowCursor(uint32_t n, int32_t row);
  void SetStackSpacing(int32_t value);
  void SetSlantStepY(int32_t value);
  uint32_t SetPaletteColor(uint32_t n, uint32_t color);
  void RebuildPalette();
  void ResetPalette();

  KQFFT2Float* GetFft() { return fft; }
  void FormatCursorTime(float seconds, KQString* text) const;

  // --- feeders: clear, copy, request re-plot and new samples ---
  void SetSamples16(const int16_t* source, uint32_t count, uint32_t stride);
  void SetSamples16Stereo(const int16_t* a, const int16_t* b, uint32_t count, uint32_t stride);
  void SetSamples32(const int32_t* source, uint32_t count, uint32_t stride);
  void SetSamplesFloat(const float* source, uint32_t count, uint32_t stride);
  void SetSamplesDouble(const double* source, uint32_t count, uint32_t stride);

  // The spectrum's bins for the current range, rate and FFT length.
  SpectrumBins ShownBins() const;
  // Bar heights of one trace for a pane of the given height into the scratch
  // row, at the indices of ShownBins(); updates the trace's averages and
  // calls the spectrum hook. The paint calls it under the window lock.
  void ComputeTraceSpectrum(uint32_t trace, int32_t paneHeight);
  // What the axes show, for the layout: the frequency axis, the width its
  // labels may use in a plot of the given size, and the trace's start and
  // end times.
  FrequencyAxis LabelAxis() const;
  int32_t LabelWidth(int32_t plotWidth, int32_t plotHeight) const;
  std::vector<std::string> TimeLabelTexts() const;
  int32_t* ScratchRow() { return samples.data() + static_cast<size_t>(fftLength) * traceCount; }

  // --- fields, in declaration order ---
  KQDynamicPixMap canvas{};
  int32_t plotLeft = 0, plotBottom = 10;
  float averagingWeight = 0.5f;
  float thresholdFraction = 0.0f;
  int32_t sampleBits = 16;
  std::vector<int32_t> samples;  // N x (T + 1): interleaved traces, then the scratch row
  uint32_t fftLength = kMinFftLength;
  int32_t dragItem = -1;
  KQFFT2Float* fft = nullptr;
  std::vector<float> averages;  // T x N/2
  double minFrequency = 0.0, maxFrequency = 5512.0;
  double labelOffset = 0.0;
  double labelStep = 0.0;
  float linearTop = 1.0f, linearBottom = 0.0f;
  std::vector<DisplayMarker> markers;
  uint32_t gridColor = 0x008000;
  std::vector<DisplayBand> bands;
  uint32_t defaultBandColor = 0x606060;
  int32_t levelDivisions = 8;
  int32_t yTickLength = 2, ySubTicks = 5, yAxisPosition = 0;
  uint32_t labelColor = 0x00FF00;
  int32_t enabledCache = 1;
  uint32_t overlayColor = 0x0000FF;
  int32_t dbFloor = -100;
  PlotKind plotKind = PlotTrace;
  int32_t rightButton = 0;
  int32_t labelSampleOffset = 0;
  float sampleRate = 11025.0f;
  std::vector<LevelMark> levelMarks;
  KQ_Callback<void(SignalDisplay*, uint32_t)> OnLevelMarkDrag;
  float traceTop = 32767.0f, traceBottom = -32768.0f;
  std::atomic<uint8_t> replotRequest{1}, relayoutRequest{1}, newSamplesRequest{1};
  int32_t triggered = 0;
  float timeCursors[2] = {0.0f, 0.0f};
  float timeOffset = 0.0f;
  int32_t timeCursorCount = 0;
  float timePerDivision = 0.001f;
  KQ_Window* pointLabel = nullptr;
  int32_t pointLabelX = -1, pointLabelY = -1;
  uint32_t defaultTraceColor = 0xFFFFFF;
  std::vector<uint32_t> traceColors{0xFFFFFF};
  int32_t drawStyle = 1;
  uint32_t traceCount = 1;
  float triggerLevel = 0.0f;
  int32_t divisions = 16;
  int32_t xTickLength = 2, xSubTicks = 5, xAxisPosition = 0;
  float smoothingFrequency = 1000.0f;
  int32_t stackShift = 6, stackSpacing = 12;
  int32_t slantStepX = 1, slantStepY = 1;
  uint32_t keyColors[20]{};
  uint32_t palette[256]{};
  std::vector<int32_t> history;
  int32_t historyCount = 0;
  int32_t rowCursorCount = 0;
  int32_t rowCursors[2] = {0, 0};
  int32_t columnCursor = 0;
  KQString text{}, secondText{};
  KQ_Callback<void(SignalDisplay*, float*, uint32_t)> SpectrumHook;
  KQ_Callback<uint32_t(SignalDisplay*, uint32_t, uint32_t)> BandColorCallback;
  KQ_Callback<void(SignalDisplay*, int32_t)> OnDrag;
  KQ_Callback<int(SignalDisplay*, int, int32_t, int, int)> LabelHook;
  KQ_Callback<char*(SignalDisplay*, float, float)> PointReadout;

 private:
  // The plot rectangle of one paint with its panes.
  struct PlotArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width = 0, height = 0;  // of the canvas
    PaneLayout panes;
    int32_t PaneTop(uint32_t trace) const { return panes.count > 1 ? static_cast<int32_t>(trace) * panes.pitch : 0; }
  };
  // --- paint steps (SignalDisplayPaint.cpp), all under the window lock ---
  uint32_t PaneCount() const;
  uint32_t Shade(uint32_t color) const;
  uint32_t CanvasColor(uint32_t color) const;
  void LayOut(uint32_t panes);
  void PaintLevelLabels(uint32_t panes);
  void PaintPaletteBar();
  void PaintAxisLabels();
  void PaintGrid(const PlotArea& a);
  void PaintTrace(const PlotArea& a);
  void PaintSpectra(const PlotArea& a);
  void DrawSpectrum(const PlotArea& a, uint32_t trace, const SpectrumBins& bins);
  void DrawWaterfallLine(const PlotArea& a, uint32_t trace, const SpectrumBins& bins, bool fresh);
  void DrawWaterfallStack(const PlotArea& a, uint32_t trace, const SpectrumBins& bins, bool fresh);
  int32_t ShownHeight(int32_t height, int32_t paneHeight) const;
  uint32_t BandPixelAt(int32_t column, uint32_t otherwise) const;
  void PaintTraceOverlays(const PlotArea& a);
  void PaintMarkers(const PlotArea& a);
  void PaintRowCursors(const PlotArea& a);
  void PaintThreshold(const PlotArea& a);
  void DrawTextRightAligned(int32_t right, int32_t top, const char* text);
  void DrawReadout(const PlotArea& a, const char* text);

  // --- mouse steps (SignalDisplayMouse.cpp) ---
  void SelectItem(int32_t item, HCURSOR cursor);
  void DropItem();
  bool KeepTraceItem(bool held, int x, int y);
  bool HitTraceItem(int x, int y);
  bool KeepSpectrumItem(bool press, bool held, int x, int y);
  bool KeepWaterfallItem(bool press, bool held, int x, int y);
  bool HitSpectrumItem(int x, int y);
  void OnFreeArea(bool held, int x, int y);
  void EditPaletteKey(int32_t segment);
  int32_t TimeCursorColumn(int32_t i) const;
  int32_t LevelRowOffset(float level) const;
  int32_t MarkerColumn(uint32_t i) const;
  bool NearThreshold(int x, int y) const;
  bool NearColumnCursor(int x, int y) const;
  bool HasPaletteBar() const;

  bool IsKind(PlotKind kind) const { return plotKind == kind; }
  bool IsPlainWaterfall() const { return plotKind == PlotWaterfall && !(style & (SDS_WFSTACK | SDS_WFSLANT)); }
  void Repaint() { Invalidate(true); }
  // Re-plot and re-layout, the request of every range change.
  void RequestPlotAndLayout() { RequestUpdate(SDR_REPLOT | SDR_RELAYOUT); }
  void RequestUnlessTrace(uint32_t word) {
    if (plotKind != PlotTrace) RequestUpdate(word);
  }
  float ClampToRange(float hertz) const;
  float ClampToTraceRange(float value) const;
  void ReallocateBuffers();
  void ClearSamples();
  void StoreSamples(uint32_t count, uint32_t stride, int32_t (*read)(const void*, size_t), const void* source);
  template <typename T>
  void StoreScaled(const T* source, uint32_t count, uint32_t stride);
  uint64_t KindStyleMask(uint64_t requested) const;
};
