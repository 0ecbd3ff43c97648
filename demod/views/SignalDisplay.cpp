// Construction, redraw requests, style rules, buffers and the spectrum core
// of the signal display.
#include "SignalDisplay.h"

#include <algorithm>

#include "ExclusionScope.h"
#include "FormatNumber.h"

namespace {

// Builds a mask from bit numbers, so Bits({7, 8}) is 0x180. The shifted one is 64 bits wide
// because some style bits lie at 32.
constexpr uint64_t Bits(std::initializer_list<int> bits) {
  uint64_t mask = 0;
  for (int b : bits) mask |= 1ull << b;
  return mask;
}

// Style bits whose change means the grid and axes must be redrawn.
constexpr uint64_t kGridLookBits = Bits({7, 8, 9, 10, 14, 15});
// Bits that change the labels or the palette bar around the plot.
constexpr uint64_t kLabelLookBits = Bits({19, 20, 22, 23, 26, 27, 31});
// Bits taken over at once, whatever the kind.
constexpr uint64_t kImmediateBits = Bits({11, 12, 21, 22, 23, 24, 26, 27});
// This set and the next are subsets of kImmediateBits, so style already holds their new values
// when SetStyle rebuilds the palette or repaints.
constexpr uint64_t kPaletteBits = Bits({22, 23, 26, 27});
constexpr uint64_t kRepaintBits = Bits({11, 12, 22, 23, 26, 27});
constexpr uint64_t kWaterfallShape = SDS_WFSTACK | SDS_WFSLANT;

}  // namespace

// The order matters: the canvas must be constructed and the key colours filled before
// RebuildPalette, which converts every entry through the canvas.
SignalDisplay::SignalDisplay(KQ_Window* parentWindow, int px, int py, int w, int h)
    : KQ_Window(parentWindow, px, py, w, h, false, 0) {
  SetBackgroundColor(0x000000);
  SetFrameColor(0x404040);
  SetFrameStyle(1);
  SetBorderSize(2);
  KQDynamicPixMap_Construct(&canvas);
  fft = KQFFT2Float_Construct(nullptr);
  KQString_Construct(&text);
  KQString_Construct(&secondText);
  enabledCache = IsEnabledInTree() ? 1 : 0;
  // The weight of white falls from 19/19 at key 0 to 0/19 at key 19.
  for (int i = 0; i < 20; ++i) keyColors[i] = ColorPonderate(0xFFFFFF, 19 - i, 19);
  RebuildPalette();
  SetFftSize(512);
  SetStyle(style | SDS_DEFAULT);
}

SignalDisplay::~SignalDisplay() {
  if (pointLabel) {
    pointLabel->Close();
    pointLabel = nullptr;
  }
  // The FFT object came from a Construct call given nullptr and is destructed with 1; the objects
  // embedded in this class take 0, as their storage goes with the display.
  if (fft) KQFFT_Destruct(fft, 1);
  KQDynamicPixMap_Destruct(&canvas, 0);
  KQString_Destruct(&text, 0);
  KQString_Destruct(&secondText, 0);
}

void SignalDisplay::MoveResize(int newX, int newY, int newWidth, int newHeight) {
  // Requested before the move, so a paint set off by the resize already finds the request pending.
  RequestPlotAndLayout();
  KQ_Window::MoveResize(newX, newY, newWidth, newHeight);
}

void SignalDisplay::RequestUpdate(uint32_t word) {
  // The three redraw requests have flags of their own; other bits are merged into the state under
  // its lock.
  const uint32_t rest = word & ~(SDR_REPLOT | SDR_RELAYOUT | SDR_NEWSAMPLES);
  if (rest) {
    ExclusionScope lock(&stateLock);
    SetState(state | rest);
  }
  // exchange returns the old value, so a request whose flag is still 1 causes no second repaint.
  // The flag must be reset to 0 before that kind of request can repaint again.
  bool repaint = (word & SDR_REPLOT) && replotRequest.exchange(1) == 0;
  // The exchange stands before the earlier result on purpose: with repaint first, the short
  // circuit would skip it and lose the request.
  repaint = ((word & SDR_RELAYOUT) && relayoutRequest.exchange(1) == 0) || repaint;
  repaint = ((word & SDR_NEWSAMPLES) && newSamplesRequest.exchange(1) == 0) || repaint;
  if (!repaint) return;
  // New samples come with every block: they are painted at once where the
  // feeder runs on the display's own thread.
  if (word & SDR_NEWSAMPLES) RedrawNow();
  else Invalidate(true);
}

// Selects the style bits whose change replots the current kind: bit 16 replots a trace but not a
// spectrum. The waterfall's shape is taken from the requested style, so a change of shape is
// judged by the new one.
uint64_t SignalDisplay::KindStyleMask(uint64_t requested) const {
  switch (plotKind) {
    case PlotTrace: return Bits({7, 8, 9, 10, 14, 15, 16, 17, 18, 31});
    case PlotSpectrum: return Bits({7, 8, 9, 10, 19, 20, 30, 31, 32});
    case PlotWaterfall:
      // The stacked waterfall draws levels and fading; the others do not.
      return (requested & kWaterfallShape) == SDS_WFSTACK ? Bits({25, 19, 20, 28, 29}) : SDS_WFRESET;
    default: return SDS_PANES;
  }
}

void SignalDisplay::SetStyle(uint64_t requested) {
  ExclusionScope lock(&styleLock);
  uint64_t changed = style ^ requested;
  if (changed & kGridLookBits) requested |= SDS_RELAYOUT;
  if (changed & kWaterfallShape) requested |= SDS_WFRESET;
  // Judged by the new style: with bottom and left labels both off, a label change needs no layout.
  if ((requested & (SDS_BOTTOMLABELS | SDS_LEFTLABELS)) && (changed & kLabelLookBits)) RequestUpdate(SDR_RELAYOUT);

  // Computed again because the lines above may have added bits to the request.
  changed = style ^ requested;
  if (!changed) return;
  const uint64_t old = style;

  // Levels kept in another unit, or no longer averaged, must start afresh.
  if ((changed & (SDS_LINEAR | SDS_AVERAGE)) && (old & SDS_AVERAGE)) {
    std::fill(averages.begin(), averages.end(), 0.0f);
    historyCount = 0;
  }
  const uint64_t kindBits = changed & KindStyleMask(requested);
  if (kindBits) {
    style = (style & ~kindBits) | (requested & kindBits);
    RequestUpdate(SDR_REPLOT);
  }
  const uint64_t immediate = changed & kImmediateBits;
  style = (style & ~immediate) | (requested & immediate);
  if (changed & kPaletteBits) RebuildPalette();

  const bool repaint = (changed & kRepaintBits) || ((changed & SDS_SIGNEDFREQ) && plotKind != PlotTrace) ||
                       ((changed & (SDS_TRIGRISE | SDS_TRIGFALL)) && plotKind == PlotTrace);
  if (repaint) Repaint();
  // Bits that are neither immediate nor relevant to this kind have not been merged yet; the base
  // class gets the whole requested word.
  if (style != requested) KQ_Window::SetStyle(requested);
}

void SignalDisplay::RebuildPalette() {
  const bool blend = style & SDS_PALBLEND;
  const bool reverse = style & SDS_PALREVERSE;
  // Unblended, each key covers 13 entries, except key 19, which gets the last 9 (247 to 255).
  // Blended, only keys 0 and 19 count and the entries run between them.
  for (int i = 0; i < 256; ++i) {
    uint32_t c;
    if (blend)
      c = reverse ? ColorInterpolate(keyColors[19], keyColors[0], 255, i)
                  : ColorInterpolate(keyColors[0], keyColors[19], 255, i);
    else c = keyColors[reverse ? 19 - i / 13 : i / 13];
    palette[i] = KQDynamicPixMap_ColorToPalette(&canvas, c);
  }
  if (plotKind == PlotWaterfall) RequestUpdate(SDR_RELAYOUT);
}

void SignalDisplay::ResetPalette() {
  for (int i = 0; i < 20; ++i) keyColors[i] = ColorPonderate(0xFFFFFF, 19 - i, 19);
  RebuildPalette();
}

uint32_t SignalDisplay::SetPaletteColor(uint32_t n, uint32_t color) {
  // An index past the 20 keys is ignored, and the caller still gets its colour back.
  if (n >= 20) return color;
  keyColors[n] = color;
  RebuildPalette();
  return color;
}

namespace {

// The power of two a request is raised to, kept where every /N and N/2 of
// the paint stays meaningful and the buffers stay allocatable.
uint32_t FftLengthFor(uint32_t n) {
  // Doubling starts at the minimum, so a request of 0 gives kMinFftLength, and one beyond
  // kMaxFftLength stops there.
  uint32_t p = kMinFftLength;
  while (p < n && p < kMaxFftLength) p <<= 1;
  return p;
}

}  // namespace

void SignalDisplay::ClearSamples() { std::fill_n(samples.begin(), static_cast<size_t>(fftLength) * traceCount, 0); }

void SignalDisplay::ReallocateBuffers() {
  // Interleaved samples fill the first fftLength * traceCount values. The extra fftLength values
  // lie beyond what ClearSamples zeroes.
  samples.assign(static_cast<size_t>(fftLength) * (traceCount + 1), 0);
  averages.assign(static_cast<size_t>(traceCount) * (fftLength / 2), 0.0f);
}

uint32_t SignalDisplay::SetFftSize(uint32_t n) {
  // Compares the request, not its rounded length: at length 512 a request for 511 rounds back to
  // 512 yet still reallocates. SetTraceCount depends on this.
  if (n == fftLength) return n;
  {
    // Length and buffers change under one lock, so a holder of childrenLock never sees a new
    // length with old buffers.
    ExclusionScope lock(&childrenLock);
    fftLength = FftLengthFor(n);
    ReallocateBuffers();
  }
  Repaint();
  // Returns the request; the length in use may be larger or capped.
  return n;
}

void SignalDisplay::SetTraceCount(uint32_t n) {
  if (n == 0) n = 1;
  if (n == traceCount) return;
  {
    // SetFftSize enters childrenLock again inside this scope, so the lock must allow the same
    // thread to take it twice.
    ExclusionScope lock(&childrenLock);
    // Existing traces keep their colours and added ones get the default.
    traceColors.resize(n, defaultTraceColor);
    traceCount = n;
    SetFftSize(fftLength - 1);  // same length, buffers for the new count
  }
  AddStyle(SDS_RELAYOUT | SDS_WFRESET);
  RequestUpdate(SDR_RELAYOUT);
}

SpectrumBins SignalDisplay::ShownBins() const {
  return SpectrumBinRange(minFrequency, maxFrequency, sampleRate, fftLength);
}

void SignalDisplay::ComputeTraceSpectrum(uint32_t trace, int32_t paneHeight) {
  if (trace >= traceCount) return;
  const uint32_t n = fftLength, half = n / 2;
  const SpectrumBins bins = ShownBins();
  int32_t* scratch = ScratchRow();
  // Picks one trace out of the interleaved samples: with 3 traces, sample 2 of trace 1 is at index
  // 7. The scratch row holds samples here and pixel heights later.
  for (uint32_t k = 0; k < n; ++k) scratch[k] = samples[static_cast<size_t>(k) * traceCount + trace];
  SpectrumPowers(fft, scratch, n, bins, SpectrumPowerScale(sampleBits, n));
  // The hook runs before the heights are computed, so changes it makes to the powers reach the
  // picture.
  SpectrumHook(this, fft->power, half);

  SpectrumScale scale;
  scale.linear = style & SDS_LINEAR;
  scale.average = style & SDS_AVERAGE;
  scale.weight = averagingWeight;
  scale.dbFloor = dbFloor;
  scale.linearBottom = linearBottom;
  scale.linearTop = linearTop;
  scale.height = paneHeight;
  // Each trace has its own half-length slice of averages, which lasts from one call to the next.
  SpectrumHeights(fft->power, bins, scale, averages.data() + static_cast<size_t>(trace) * half, scratch);
  // Smoothing works on the heights in scratch, so the stored averages stay unsmoothed.
  if (style & SDS_SMOOTH) SmoothHeights(scratch, bins, SmoothingCoefficient(smoothingFrequency, sampleRate));
}

FrequencyAxis SignalDisplay::LabelAxis() const {
  FrequencyAxis axis;
  axis.minimum = minFrequency;
  axis.maximum = maxFrequency;
  axis.offset = labelOffset;
  axis.step = labelStep;
  axis.divisions = divisions;
  axis.signedLabels = style & SDS_SIGNEDFREQ;
  axis.markersExist = !markers.empty();
  // Markers count as shown only if some exist and both the bottom labels and the readout are on.
  axis.markersShown = axis.markersExist && (style & SDS_BOTTOMLABELS) && (style & SDS_READOUT);
  return axis;
}

int32_t SignalDisplay::LabelWidth(int32_t plotWidth, int32_t plotHeight) const {
  if (plotKind != PlotWaterfall || (style & SDS_WFPERSPECTIVE)) return plotWidth;
  // The stacked and slanted pictures shift older lines sideways: the axis
  // belongs to the newest one.
  const uint64_t shape = style & kWaterfallShape;
  // Width 600, height 200, spacing 10 and shift 4 leave 600 - 20 * 4 = 520 columns. The spacing
  // test also prevents a division by zero.
  if (shape == SDS_WFSTACK && stackSpacing > 0) return plotWidth - (plotHeight / stackSpacing) * stackShift;
  if (shape == SDS_WFSLANT && slantStepY > 0) return plotWidth - (plotHeight / slantStepY) * slantStepX;
  return plotWidth;
}

std::vector<std::string> SignalDisplay::TimeLabelTexts() const {
  const double start = labelSampleOffset / static_cast<double>(sampleRate) + timeOffset;
  const double end = start + static_cast<double>(divisions) * timePerDivision;
  std::vector<std::string> texts;
  // Only the two ends of the time axis get a text, the start first.
  for (double t : {start, end}) {
    KQString label{};
    KQString_Construct(&label);
    FormatTime(&label, RoundToHundredthsOfDivision(t, timePerDivision));
    // The text is copied into a std::string before the label is destructed; a null text becomes an
    // empty string.
    texts.emplace_back(label.text ? label.text : "");
    KQString_Destruct(&label, 0);
  }
  return texts;
}
