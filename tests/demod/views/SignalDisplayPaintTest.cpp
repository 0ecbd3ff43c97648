// The display's paint, read back from a memory DIB at a few pixels for each
// plot kind: the grid, bands, curve and overlays of the spectrum, the
// waterfall's lines and palette bar, the scope's trace and trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SignalDisplay.h"
#include "WindowHarness.h"

using kqtest::RootWindow;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000, kGrid = 0x008000, kOverlay = 0x0000FF;

std::vector<int16_t> Sine(double cyclesPerSample, double amplitude = 32767.0) {
  std::vector<int16_t> s(512);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * cyclesPerSample * i)));
  return s;
}

class DisplayPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    display = new SignalDisplay(root.get(), 10, 10, 260, 150);
    display->Show(SW_SHOW);
    kqtest::Pump(20);
    KQFFT_WindowType(display->GetFft(), KQFFT_WINDOW_RECTANGULAR);
  }
  // Paints the whole display as WM_PAINT would and notes the plot rectangle.
  std::unique_ptr<DibSurface> Picture() {
    display->needsRedraw = 1;
    auto picture = kqtest::Render(display);
    left = display->plotLeft;
    top = display->client.top;
    right = display->client.right;
    bottom = display->plotBottom;
    w = right - left;
    h = bottom - top;
    H = h - 1;  // one pane
    return picture;
  }
  void Feed(const std::vector<int16_t>& s) { display->SetSamples16(s.data(), static_cast<uint32_t>(s.size()), 1); }
  int CountNot(const DibSurface& p, COLORREF c, int x0, int y0, int x1, int y1) {
    return (x1 - x0) * (y1 - y0) - p.Count(c, x0, y0, x1, y1);
  }

  RootWindow root{300, 200};
  SignalDisplay* display = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0, H = 0;
};

// A bin-centred sine over the default range 0 .. 5512 Hz at 11025 Hz.
constexpr double kBin64 = 64.0 / 512.0;

TEST_F(DisplayPaintTest, Spectrum) {
  display->SetPlotKind(PlotSpectrum);
  display->SetBandCount(1);
  display->SetBand(0, 1000, 2000, 1);
  display->SetMarkerCount(1);
  display->SetMarker(0, 4000, 0xFF00FF, 1, 1, 1, 1);
  Feed(Sine(kBin64));
  auto p = Picture();
  ASSERT_GT(w, 100);
  EXPECT_EQ(display->plotBottom, display->client.bottom);
  EXPECT_EQ(bottom, 148 - 13);  // the text row of the default font

  // The peak of bin 64 reaches the top; the rest of the curve lies on the
  // bottom row of the pane.
  const SpectrumBins bins = display->ShownBins();
  const int peak = left + BinColumn(64, bins, w);
  const int32_t peakHeight = display->ScratchRow()[64];
  EXPECT_GE(peakHeight, H - 1);
  EXPECT_EQ(p->at(peak, top + H - peakHeight), kWhite);
  EXPECT_EQ(p->at(left + BinColumn(200, bins, w), top + H), kWhite);

  // Grid: 16 vertical divisions and 10 dB rows; the band fills its columns.
  const int quiet = top + LevelRow(H, 5, 10) + 1;
  EXPECT_EQ(p->at(left + DivisionColumn(w, 12, 16), quiet), kGrid);
  EXPECT_EQ(p->at(left + DivisionColumn(w, 12, 16) + 1, quiet), kBlack);
  EXPECT_EQ(p->at(left + DivisionColumn(w, 12, 16) + 1, top + LevelRow(H, 3, 10)), kGrid);
  const DisplayBand& band = display->bands[0];
  EXPECT_EQ(band.left, FrequencyColumn(1000, 0, 5512, w));
  EXPECT_EQ(band.right, FrequencyColumn(2000, 0, 5512, w));
  int inBand = band.left + 1;
  while (inBand == DivisionColumn(w, inBand * 16 / (w - 1), 16) ||
         inBand == DivisionColumn(w, inBand * 16 / (w - 1) + 1, 16))
    ++inBand;
  EXPECT_EQ(p->at(left + inBand, quiet), 0x606060u);

  // The marker's line; labels left of and under the plot.
  EXPECT_EQ(p->at(left + FrequencyColumn(4000, 0, 5512, w), quiet), 0xFF00FFu);
  EXPECT_GT(CountNot(*p, kBlack, 2, top, left, bottom), 20);
  EXPECT_GT(CountNot(*p, kBlack, left, bottom, right, 148), 20);

  // The threshold raises the quiet bins to its line.
  display->AddStyle(SDS_THRESHOLD);
  display->SetThreshold(0.5f);
  p = Picture();
  const int line = top + static_cast<int>(0.5 * (h - 1));
  EXPECT_EQ(p->at(right - 3, line), kOverlay);
  const int raised = H - static_cast<int>(H * 0.5);
  const uint32_t raisedPixel = KQDynamicPixMap_GetPixel(&display->canvas, BinColumn(200, bins, w), raised);
  EXPECT_EQ(KQDynamicPixMap_ColorFromPalette(&display->canvas, raisedPixel), kWhite);
}

TEST_F(DisplayPaintTest, GridLinesAtLabelStepsAreBright) {
  // The IF display's axis: -10 kHz .. +10 kHz in 20 divisions, labels every 5 kHz.
  display->SetPlotKind(PlotSpectrum);
  display->SetSampleRate(48000);
  display->SetMinFrequency(2000);
  display->SetMaxFrequency(22000);
  display->SetFrequencyOffset(-12000);
  display->SetGridDivisions(20);
  display->labelStep = 5000;
  auto p = Picture();
  const int quiet = top + LevelRow(H, 5, 10) + 1;
  for (int i = 0; i <= 20; ++i)
    EXPECT_EQ(p->at(left + DivisionColumn(w, i, 20), quiet), i % 5 == 0 ? 0x00FF00u : kGrid) << i;
}

TEST_F(DisplayPaintTest, DisabledDisplayIsDimmed) {
  display->SetPlotKind(PlotSpectrum);
  Feed(Sine(kBin64));
  auto p = Picture();
  const SpectrumBins bins = display->ShownBins();
  const int quiet = top + LevelRow(H, 5, 10) + 1;
  const int peakX = left + BinColumn(64, bins, w), peakY = top + H - display->ScratchRow()[64];
  ASSERT_EQ(p->at(left + DivisionColumn(w, 12, 16), quiet), kGrid);

  display->Enable(false);
  p = Picture();
  EXPECT_EQ(p->at(left + DivisionColumn(w, 12, 16), quiet), 0x004000u);
  EXPECT_EQ(p->at(peakX, peakY), 0x7F7F7Fu);
  display->Enable(true);
  p = Picture();
  EXPECT_EQ(p->at(peakX, peakY), kWhite);
}

TEST_F(DisplayPaintTest, MarkersOutsideTheRangeAreSkipped) {
  display->SetPlotKind(PlotSpectrum);
  display->AddStyle(SDS_FREEMARKERS);
  display->SetMarkerCount(3);
  // Frequencies count in whole hertz: the fractions are cut for the range
  // test, the read-out and the line alike.
  display->SetMarker(0, 1000.75f, 0xFF00FF, 1, 1, 1, 1);
  display->SetMarker(1, 5000, 0xFF00FF, 1, 1, 1, 1);
  display->SetMarker(2, 3000.5f, 0xFF00FF, 1, 1, 1, 1);
  display->SetMaxFrequency(4000);
  Feed(Sine(kBin64, 0));
  struct Hook {
    std::vector<int> seen;
    int answer = 0;
  } hook;
  display->LabelHook.Set(
      [](void* c, SignalDisplay*, int kind, int32_t i, int, int) {
        auto* target = static_cast<Hook*>(c);
        target->seen.push_back(kind * 10 + i);
        return target->answer;
      },
      &hook);
  auto p = Picture();
  EXPECT_EQ(hook.seen, (std::vector<int>{10, 12}));
  EXPECT_STREQ(display->text.text, "1=1000Hz, 3=3000Hz");  // the read-out under the plot
  const int x1 = left + FrequencyColumn(1000, 0, 4000, w), x3 = left + FrequencyColumn(3000, 0, 4000, w);
  EXPECT_EQ(p->at(x1, bottom - 5), 0xFF00FFu);
  EXPECT_EQ(p->at(x3, bottom - 5), 0xFF00FFu);
  // Numbers beside the lines: the hook that draws them itself takes them away.
  const int numbered = p->Count(0xFF00FF, x1 + 2, top + 2, x1 + 12, top + 15);
  EXPECT_GT(numbered, 0);
  hook.answer = 1;
  display->SetMarkerColor(0, 0xFF00FF, 1);
  display->RequestUpdate(SDR_RELAYOUT);
  p = Picture();
  EXPECT_EQ(p->Count(0xFF00FF, x1 + 2, top + 2, x1 + 12, top + 15), 0);
  EXPECT_EQ(p->at(x1, bottom - 5), 0xFF00FFu);
}

TEST_F(DisplayPaintTest, WaterfallAddsALinePerSpectrum) {
  display->SetPlotKind(PlotWaterfall);
  Feed(Sine(kBin64));
  auto p = Picture();
  const SpectrumBins bins = display->ShownBins();
  const int peak = left + static_cast<int>(64 * w / bins.span);
  // The strongest signal takes palette entry 0 (white), no signal the last
  // entries (black).
  EXPECT_EQ(p->at(peak, top), kWhite);
  EXPECT_EQ(p->at(left + 5, top), kBlack);
  EXPECT_EQ(p->at(peak, top + 1), kBlack);

  Feed(Sine(kBin64, 0));
  p = Picture();
  EXPECT_EQ(p->at(peak, top), kBlack);
  EXPECT_EQ(p->at(peak, top + 1), kWhite);  // the picture moved down a row

  // A paint without new samples adds no line.
  display->RequestUpdate(SDR_REPLOT);
  p = Picture();
  EXPECT_EQ(p->at(peak, top + 1), kWhite);
  EXPECT_EQ(p->at(peak, top + 2), kBlack);

  // The palette bar left of the plot: entry 0 at the top.
  const int bar = left - 15 + 4;
  const auto entry = [&](int row) {
    return KQDynamicPixMap_ColorFromPalette(&display->canvas, display->palette[(row * 256) / h]);
  };
  EXPECT_EQ(p->at(bar, top), kWhite);
  EXPECT_EQ(p->at(bar, top + h / 2), entry(h / 2));
  EXPECT_EQ(p->at(bar, bottom - 1), entry(h - 1));
  EXPECT_NE(entry(h / 2), kWhite);
}

TEST_F(DisplayPaintTest, StackedWaterfallDrawsTheTraceLines) {
  display->SetPlotKind(PlotWaterfall);
  display->AddStyle(SDS_WFSTACK);
  Feed(Sine(kBin64));
  auto p = Picture();
  EXPECT_EQ(display->historyCount, 1);
  const SpectrumBins bins = display->ShownBins();
  const StackLine newest = StackLineGeometry(0, 1, w, H, 6, 12, false);
  const int x = left + static_cast<int>(200 * (newest.end - newest.offset) / bins.span);
  EXPECT_EQ(p->at(x, top + H), kWhite);  // the quiet part of the newest line
  Feed(Sine(kBin64, 0));
  p = Picture();
  EXPECT_EQ(display->historyCount, 2);
  // The older line is lifted by the spacing and shifted right.
  const StackLine older = StackLineGeometry(0, 2, w, H, 6, 12, false);
  EXPECT_EQ(
      p->at(left + older.offset + static_cast<int>(200 * (older.end - older.offset) / bins.span), top + H - older.rise),
      kWhite);

  // A longer transform makes the kept lines useless: they are dropped, also
  // by a paint without new samples.
  display->SetFftSize(2048);
  display->RequestUpdate(SDR_REPLOT);
  p = Picture();
  EXPECT_EQ(display->historyCount, 0);
}

TEST_F(DisplayPaintTest, ScopeTraceAndTrigger) {
  std::vector<int16_t> level(512, 16384);
  Feed(level);
  auto p = Picture();
  EXPECT_EQ(left, 2);  // the trace gets no level labels
  const int row = top + TraceRow(16384, 32767, -32768, H);
  EXPECT_EQ(p->at(left + 10, row), kWhite);
  EXPECT_EQ(display->triggered, 1);

  // A rising trigger at 0 that a constant never crosses: only the grid.
  display->AddStyle(SDS_TRIGRISE);
  display->SetTriggerLevel(0);
  p = Picture();
  EXPECT_EQ(display->triggered, 0);
  EXPECT_EQ(p->Count(kWhite, left, top, right, bottom), 0);
  // The trigger mark: a triangle pointing at the level from the left edge.
  const int y0 = top + static_cast<int>(32767.0 * h / 65535.0);
  EXPECT_EQ(p->at(left + 4, y0), kOverlay);

  Feed(Sine(1.0 / 50.3));  // crossings between samples
  p = Picture();
  EXPECT_EQ(display->triggered, 1);
  EXPECT_GT(p->Count(kWhite, left, top, right, bottom), 50);

  // A time cursor at half the span.
  display->SetTimeCursorCount(1);
  display->SetTimeCursor(0, 0.008f);
  p = Picture();
  EXPECT_EQ(p->at(left + (w - 1) / 2, top + 3), kOverlay);
}

}  // namespace
