#pragma once
// The audio filter editor: designs an FIR filter (AudioFirDesign), draws the
// magnitude response of its taps on a 0 to -80 dB scale with the ideal
// response (the mask), an optional live spectrum, a grid and labels, and
// lets the user drag the cut-off edges or the whole band.
#include <cstdint>
#include <vector>

#include "AudioFirDesign.h"
#include "KQDynamicPixMap.h"
#include "KQFFT2Float.h"
#include "KQ_Callback.h"
#include "KQ_Window.h"

// The response must be recalculated before the next paint draws it.
constexpr uint32_t FILTERVIEW_RECALC = 0x1000;

class KQ_FilterView : public KQ_Window {
 public:
  ~KQ_FilterView() override;

  int SetWidth(int value) override;
  void SetState(uint32_t newState) override;
  int SetBorderSize(int pixels) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  // Exactly TapsNum() values; the base class has no filter and writes zeros.
  virtual void GetTaps16(int16_t* out);
  virtual void GetTaps32(int32_t* out);

  // Filter settings: each designs again with the current slope, except the
  // sampling rate, which only redraws.
  void SetFirType(int32_t type);
  void SetCutOffLow(float hz);
  void SetCutOffHigh(float hz);
  void SetTapsNum(uint32_t taps);
  void SetSampleRate(float hz);
  void SetDeemphasis(float slope);
  void DesignFromResponse();

  // Look settings.
  void SetCoefficientBits(int32_t bits);
  void SetColumnStep(uint32_t step);
  void SetSpectrumSource(int32_t source);
  void SetGridColor(COLORREF color);
  void SetHorizontalGrid(bool on);
  void SetDbDivisions(uint32_t divisions);
  void SetDbLabelStep(uint32_t step);
  void SetFrequencyLabels(bool on);
  void SetDbLabels(bool on);
  void SetMaskColor(COLORREF color);
  void SetMargin(int32_t pixels);
  void SetResponseColor(COLORREF color);
  void SetResponseCurve(bool on);
  void SetClickTolerance(int32_t pixels);
  void SetSpectrumColor(COLORREF color);
  void SetVerticalGrid(bool on);
  void SetVerticalDivisions(uint32_t divisions);

  // Distance of the drawn response from the ideal one (1 in the pass band;
  // a low-pass wants 0 above its cut-off).
  float ResponseError();

  KQFIR* Fir() const { return design.Fir(); }
  uint32_t TapsNum() const { return design.TapsNum(); }
  float Deemphasis() const { return design.Deemphasis(); }
  float* DesiredMagnitude() { return design.DesiredMagnitude(); }
  const std::vector<float>& Response() const { return response; }

  KQ_Callback<void(KQ_FilterView*)> OnCutOffHighChanged;
  KQ_Callback<void(KQ_FilterView*)> OnCutOffLowChanged;

  int32_t coefficientBits = 16;
  uint32_t columnStep = 1;
  uint32_t spectrumDivider = 1;
  int32_t analyseOnly = 0;
  int32_t dragState = 0;  // 0 idle; -1/1 high edge, -2/2 low edge, -3/3 band (hover/drag)
  int32_t lastDragX = 0;
  int32_t spectrumSource = 0;  // 0 none, 1 filter input, 2 filter output
  COLORREF gridColor = 0x008000;
  bool horizontalGrid = true;
  uint32_t dbDivisions = 4;
  uint32_t dbLabelStep = 1;
  uint32_t blockCounter = 0;
  bool frequencyLabels = true;
  bool dbLabels = true;
  COLORREF maskColor = 0x0000FF;
  int32_t margin = 2;
  COLORREF responseColor = 0xFFFF00;
  bool responseCurve = true;
  int32_t clickTolerance = 2;
  COLORREF spectrumColor = 0xFFFFFF;
  bool verticalGrid = true;
  uint32_t verticalDivisions = 10;
  KQFFT2Float* fft = nullptr;  // the live spectrum, window type 4, its own length

 protected:
  KQ_FilterView(KQ_Window* parent, int x, int y, int width, int height, uint32_t tapBits);
  void RequestRecalc() { AddState(FILTERVIEW_RECALC); }
  void Repaint() { Invalidate(true); }
  void SpectrumReady();
  using FirProcess = uint32_t (*)(KQFIR*, int16_t*, const int16_t*, uint32_t, uint32_t, uint32_t);
  // Filters one block and feeds the live spectrum. With keepHistory the
  // spectrum sees the last FFT-length samples, otherwise the block alone.
  void ProcessBlock(FirProcess process, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                    bool keepHistory);

  audiofir::Designer design;
  std::vector<int16_t> inputHistory;
  std::vector<int16_t> outputHistory;
  std::vector<int16_t> blockSamples;

 private:
  template <typename T>
  void SetLook(T& member, T value, bool recalc);
  template <typename... Args>
  void Designed(void (audiofir::Designer::*op)(Args...), Args... args);
  void RecalculateResponse(int plotWidth);
  void PaintLabels();
  void PaintPlot(int w, int h);
  void PaintSpectrum(int w, int h, uint32_t pixel);
  void PaintResponse(int w, int h, uint32_t pixel);
  void PaintMask(int w, int h, uint32_t pixel);
  void EndDrag();
  void SetDragCursor(int32_t state);
  bool InStopBand(int x, int xL, int xH) const;

  std::vector<float> response;
  std::vector<int32_t> taps32;
  KQDynamicPixMap* pixmap = nullptr;
  KQString labelText{};
};

// The editor of a filter with 16-bit taps.
class KQ_FilterView16 : public KQ_FilterView {
 public:
  KQ_FilterView16(KQ_Window* parent, int x, int y, int width, int height);
  void GetTaps16(int16_t* out) override;
  void GetTaps32(int32_t* out) override;
  // Filters count samples of which every step-th is the channel's and feeds
  // the live spectrum from the input or the output.
  void Process(int16_t* out, const int16_t* in, uint32_t count, uint32_t step);
};

// The editor of a filter with 32-bit taps, with a search for better
// quantised taps.
class KQ_FilterView32 : public KQ_FilterView {
 public:
  KQ_FilterView32(KQ_Window* parent, int x, int y, int width, int height);
  void GetTaps16(int16_t* out) override;
  void GetTaps32(int32_t* out) override;
  void Process(int16_t* out, const int16_t* in, uint32_t count, uint32_t step);
  void OptimizeQuantizedTaps();
};
