// The signal display's data model: setters with their clamps and redraw
// requests, the feeders, request coalescing, the style rules and the
// spectrum of fed samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "SignalDisplay.h"
#include "WindowHarness.h"

using kqtest::Pump;
using kqtest::RootWindow;

namespace {

// Checks the display's stored state against worked-out values, along with the request bytes it
// raises, how often it paints and the spectrum it computes. A subclass counts the paints, and the
// fixture shows one such display in a root window and pumps messages until it is quiet. Tests that
// look at requests first clear the pending ones, then make one call and read the bytes, since a
// paint would take them away. Samples go in through the feeders, and the spectrum tests read the
// averages and the scratch row afterwards, computed either by a direct call or by a paint. The
// last test lets a second thread hold the window lock to show that setters wait for it.
class CountingDisplay : public SignalDisplay {
 public:
  using SignalDisplay::SignalDisplay;
  void Paint() override {
    // Counted before the base class draws, so a paint that has begun already shows in the number.
    ++paints;
    SignalDisplay::Paint();
  }
  // Atomic, so that counting on one thread and reading on another is no data race; one test sends
  // its requests from a feeder thread.
  std::atomic<int> paints{0};
};

class DisplayTest : public testing::Test {
 protected:
  // Settling here takes the first paints out of the way, so a test starts with a quiet display and
  // the paints it counts are its own.
  void SetUp() override {
    display = new CountingDisplay(root.get(), 10, 10, 260, 150);
    display->Show(SW_SHOW);
    Settle();
  }
  // Pumps until the display has painted everything it asked for.
  void Settle() {
    // Quiet means that a whole round brought no paint and no redraw is pending. Either sign alone
    // can mislead: a request may still wait after a round without paints, and a paint just made
    // may be followed by another. After 20 rounds the loop gives up without failing, so a display
    // that keeps painting cannot hang the test.
    for (int i = 0; i < 20; ++i) {
      const int before = display->paints;
      Pump(30);
      if (display->paints == before && display->needsRedraw.load() == 0) return;
    }
  }
  // Forgets every pending request, so a call shows the ones it makes.
  void ForgetRequests() {
    // The style goes first because removing a style can raise requests of its own, as StyleRules
    // shows for SDS_HGRID. The bytes cleared after it then really end at zero.
    display->RemoveStyle(SDS_RELAYOUT | SDS_WFRESET);
    display->replotRequest = 0;
    display->relayoutRequest = 0;
    display->newSamplesRequest = 0;
    display->needsRedraw = 0;
  }
  RootWindow root{300, 200};
  CountingDisplay* display = nullptr;
};

TEST_F(DisplayTest, Defaults) {
  // The two masked bits mark pending work that comes and goes with requests and paints, so their
  // state after SetUp says nothing about the defaults.
  EXPECT_EQ(display->style & SDS_DEFAULT & ~(SDS_RELAYOUT | SDS_WFRESET), SDS_DEFAULT & ~(SDS_RELAYOUT | SDS_WFRESET));
  EXPECT_EQ(display->fftLength, 512u);
  // One row of 512 for the single trace and one scratch row of the same length behind it, 1024
  // values in all.
  EXPECT_EQ(display->samples.size(), 512u * 2);
  // A transform of 512 real samples gives 256 bins, and the averages have no scratch row.
  EXPECT_EQ(display->averages.size(), 256u);
  EXPECT_EQ(display->backgroundColor, 0x000000u);
  EXPECT_EQ(display->frameKind, 1);
  EXPECT_EQ(display->borderSize, 2);
  // Keys 0 and 19 are the two ends of the key colours; index 20 is already refused, as the setter
  // table shows.
  EXPECT_EQ(display->keyColors[0], 0xFFFFFFu);
  EXPECT_EQ(display->keyColors[19], 0x000000u);

  // A black plot inside a two-pixel sunken frame; its first grid line stands
  // on the plot's left edge.
  const auto picture = kqtest::Render(display);
  // Coordinates count from the display's own corner, so this is the middle of its 260 by 150
  // pixels.
  EXPECT_EQ(picture->at(130, 75), 0x000000u);
  EXPECT_EQ(picture->at(3, 75), 0x000000u);
  EXPECT_EQ(picture->at(2, 75), 0x008000u);
  // The frame's exact shades are left open; the two columns just have to differ from the plot's
  // black.
  EXPECT_NE(picture->at(0, 75), 0x000000u);
  EXPECT_NE(picture->at(1, 75), 0x000000u);
}

// What a setter asked for: re-plot byte, re-layout byte, a repaint.
enum Redraw : int { None = 0, Plot = 1, Layout = 2, Repaint = 4 };
// What most range setters ask for in a kind that shows the range: both request bytes and the
// repaint.
constexpr int PlotLayout = Plot | Layout | Repaint;

// One row of the setter table. What prepare asks for is wiped before act runs, so redraw describes
// the tested call alone, as an exact sum of Redraw bits.
struct SetterCase {
  const char* name;
  // The kind is part of the case because the same setter may ask for different things: a threshold
  // change re-plots a spectrum, but in the trace kind it is stored without any redraw.
  PlotKind kind;
  std::function<void(SignalDisplay&)> prepare;
  std::function<double(SignalDisplay&)> act;   // the setter; answers what it returned, or NAN
  std::function<double(SignalDisplay&)> read;  // the stored value
  double expectedReturn;                       // NAN: not checked
  double expectedStored;
  int redraw;
};

// Setters round and clamp in their own ways. SetFftSize(3000) returns the 3000 asked for but
// stores 4096, the next power of two, and its length stays within 16 to 65536. The dB floor moves
// down to a multiple of 20: -101 becomes -120, and -90 becomes -100, which is already stored, so
// that case expects no redraw.
TEST_F(DisplayTest, SettersClampAndRequestTheirRedraw) {
  // For cases that start from the display's defaults.
  const auto noPrep = [](SignalDisplay&) {};
  // Range ends push each other. With the maximum at 3000, a minimum of 4000 moves it to 5102.5, a
  // tenth of the 11025 Hz rate higher; a maximum of 1000 under a minimum of 2000 moves the minimum
  // to 999. Some readers pack two fields into one number: 2130 means two row cursors and a column
  // cursor at 130, half the width of 260, and for a linear top of 0 the 1 fits a top of 1e-9 over
  // a bottom of 0.
  const std::vector<SetterCase> cases = {
      // clang-format off
      {"fft 3000", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetFftSize(3000)); },
       [](SignalDisplay& d) { return double(d.fftLength); }, 3000, 4096, Repaint},
      {"fft 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetFftSize(0)); },
       [](SignalDisplay& d) { return double(d.fftLength); }, 0, 16, Repaint},
      {"fft 2^31", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetFftSize(0x80000000u)); },
       [](SignalDisplay& d) { return double(d.fftLength); }, double(0x80000000u), 65536, Repaint},
      {"dB floor -90", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetDbFloor(-90)); },
       [](SignalDisplay& d) { return double(d.dbFloor); }, -100, -100, None},
      {"dB floor -101", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetDbFloor(-101)); },
       [](SignalDisplay& d) { return double(d.dbFloor); }, -120, -120, Repaint},
      {"dB floor 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetDbFloor(0)); },
       [](SignalDisplay& d) { return double(d.dbFloor); }, -20, -20, Repaint},
      {"min -5", PlotSpectrum, [](SignalDisplay& d) { d.SetMinFrequency(100); },
       [](SignalDisplay& d) { d.SetMinFrequency(-5); return NAN; }, [](SignalDisplay& d) { return d.minFrequency; },
       NAN, 0, PlotLayout},
      {"min in trace kind", PlotTrace, noPrep, [](SignalDisplay& d) { d.SetMinFrequency(100); return NAN; },
       [](SignalDisplay& d) { return d.minFrequency; }, NAN, 100, None},
      {"min above max", PlotSpectrum, [](SignalDisplay& d) { d.SetMaxFrequency(3000); },
       [](SignalDisplay& d) { d.SetMinFrequency(4000); return NAN; }, [](SignalDisplay& d) { return d.maxFrequency; },
       NAN, 4000 + 1102.5, PlotLayout},
      {"max below min", PlotSpectrum, [](SignalDisplay& d) { d.SetMinFrequency(2000); },
       [](SignalDisplay& d) { d.SetMaxFrequency(1000); return NAN; }, [](SignalDisplay& d) { return d.minFrequency; },
       NAN, 999, PlotLayout},
      {"max 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { d.SetMaxFrequency(0); return NAN; },
       [](SignalDisplay& d) { return d.maxFrequency; }, NAN, 0.001, PlotLayout},
      {"rate 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetSampleRate(0)); },
       [](SignalDisplay& d) { return double(d.sampleRate); }, double(0.001f), double(0.001f), PlotLayout},
      {"sample bits 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetSampleBits(0)); },
       [](SignalDisplay& d) { return double(d.sampleBits); }, 1, 1, Repaint},
      {"sample bits 40", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetSampleBits(40)); },
       [](SignalDisplay& d) { return double(d.sampleBits); }, 32, 32, Repaint},
      {"threshold 2", PlotSpectrum, noPrep, [](SignalDisplay& d) { d.SetThreshold(2); return NAN; },
       [](SignalDisplay& d) { return double(d.thresholdFraction); }, NAN, 1, PlotLayout},
      {"threshold in trace kind", PlotTrace, noPrep, [](SignalDisplay& d) { d.SetThreshold(0.5f); return NAN; },
       [](SignalDisplay& d) { return double(d.thresholdFraction); }, NAN, 0.5, None},
      {"linear top 0", PlotSpectrum, [](SignalDisplay& d) { d.SetLinearBottom(0.5f); },
       [](SignalDisplay& d) { d.SetLinearTop(0); return NAN; },
       [](SignalDisplay& d) { return double(d.linearTop) * 1e9 + d.linearBottom; }, NAN, 1, PlotLayout},
      {"linear top 5", PlotSpectrum, [](SignalDisplay& d) { d.SetLinearTop(0.5f); },
       [](SignalDisplay& d) { d.SetLinearTop(5); return NAN; }, [](SignalDisplay& d) { return double(d.linearTop); },
       NAN, 1, PlotLayout},
      {"linear bottom 1 refused", PlotSpectrum, noPrep, [](SignalDisplay& d) { d.SetLinearBottom(1); return NAN; },
       [](SignalDisplay& d) { return double(d.linearBottom); }, NAN, 0, None},
      {"linear bottom above top", PlotSpectrum, [](SignalDisplay& d) { d.SetLinearTop(0.25f); },
       [](SignalDisplay& d) { d.SetLinearBottom(0.5f); return NAN; },
       [](SignalDisplay& d) { return double(d.linearTop); }, NAN, 1, PlotLayout},
      {"level divisions 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetLevelDivisions(0)); },
       [](SignalDisplay& d) { return double(d.levelDivisions); }, 1, 1, Repaint},
      {"grid divisions -3", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetGridDivisions(-3)); },
       [](SignalDisplay& d) { return double(d.divisions); }, 1, 1, Repaint},
      {"time per division 0", PlotTrace, noPrep, [](SignalDisplay& d) { d.SetTimePerDivision(0); return NAN; },
       [](SignalDisplay& d) { return double(d.timePerDivision); }, NAN, double(1e-9f), Layout | Repaint},
      {"time offset -1", PlotTrace, [](SignalDisplay& d) { d.SetTimeOffset(1); },
       [](SignalDisplay& d) { d.SetTimeOffset(-1); return NAN; }, [](SignalDisplay& d) { return double(d.timeOffset); },
       NAN, 0, Layout | Repaint},
      {"y sub-ticks 0", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetYSubTicks(0)); },
       [](SignalDisplay& d) { return double(d.ySubTicks); }, 1, 1, Repaint},
      {"x tick length -3", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetXTickLength(-3)); },
       [](SignalDisplay& d) { return double(d.xTickLength); }, 0, 0, Repaint},
      {"x ticks in trace kind re-plot", PlotTrace, noPrep,
       [](SignalDisplay& d) { return double(d.SetXAxisPosition(3)); },
       [](SignalDisplay& d) { return double(d.xAxisPosition); }, 3, 3, Plot | Repaint},
      {"label sample offset -4", PlotSpectrum, [](SignalDisplay& d) { d.SetLabelSampleOffset(4); },
       [](SignalDisplay& d) { return double(d.SetLabelSampleOffset(-4)); },
       [](SignalDisplay& d) { return double(d.labelSampleOffset); }, 0, 0, Repaint},
      {"trace count 0", PlotSpectrum, [](SignalDisplay& d) { d.SetTraceCount(3); },
       [](SignalDisplay& d) { d.SetTraceCount(0); return NAN; }, [](SignalDisplay& d) { return double(d.traceCount); },
       NAN, 1, Layout | Repaint},
      {"trigger above top", PlotTrace, noPrep, [](SignalDisplay& d) { return double(d.SetTriggerLevel(1e6f)); },
       [](SignalDisplay& d) { return double(d.triggerLevel); }, 32767, 32767, Plot | Repaint},
      {"time cursors 7", PlotTrace, noPrep, [](SignalDisplay& d) { return double(d.SetTimeCursorCount(7)); },
       [](SignalDisplay& d) { return double(d.timeCursorCount); }, 2, 2, Layout | Repaint},
      {"time cursor beyond the span", PlotTrace, [](SignalDisplay& d) { d.SetTimeCursorCount(1); },
       [](SignalDisplay& d) { return double(d.SetTimeCursor(0, 5.0f)); },
       [](SignalDisplay& d) { return double(d.timeCursors[0]); }, double(16 * 0.001f), double(16 * 0.001f),
       Layout | Repaint},
      {"row cursors 5", PlotWaterfall, noPrep, [](SignalDisplay& d) { d.SetRowCursorCount(5); return NAN; },
       [](SignalDisplay& d) { return double(d.rowCursorCount * 1000 + d.columnCursor); }, NAN, 2000 + 130,
       Repaint},
      {"row cursor -4", PlotWaterfall, [](SignalDisplay& d) { d.SetRowCursorCount(1); d.SetRowCursor(0, 9); },
       [](SignalDisplay& d) { d.SetRowCursor(0, -4); return NAN; },
       [](SignalDisplay& d) { return double(d.rowCursors[0]); }, NAN, 0, Repaint},
      {"stack spacing -1", PlotWaterfall, noPrep, [](SignalDisplay& d) { d.SetStackSpacing(-1); return NAN; },
       [](SignalDisplay& d) { return double(d.stackSpacing); }, NAN, 0, None},
      {"palette colour 20", PlotWaterfall, noPrep,
       [](SignalDisplay& d) { d.SetPaletteColor(20, 0x123456); return NAN; },
       [](SignalDisplay& d) { return double(d.keyColors[19]); }, NAN, 0, None},
      {"palette colour 0", PlotWaterfall, noPrep,
       [](SignalDisplay& d) { return double(d.SetPaletteColor(0, 0x0000FF)); },
       [](SignalDisplay& d) { return double(KQDynamicPixMap_ColorFromPalette(&d.canvas, d.palette[12])); },
       double(0x0000FF), double(0x0000FF), Layout | Repaint},
      // Repainted without coalescing: the needs-redraw byte is not taken.
      {"overlay colour", PlotSpectrum, noPrep, [](SignalDisplay& d) { return double(d.SetOverlayColor(0x00FFFF)); },
       [](SignalDisplay& d) { return double(d.overlayColor); }, double(0x00FFFF), double(0x00FFFF), None},
      {"grid colour in spectrum", PlotSpectrum, noPrep,
       [](SignalDisplay& d) { return double(d.SetGridColor(0x00FFFF)); },
       [](SignalDisplay& d) { return double(d.gridColor); }, double(0x00FFFF), double(0x00FFFF), Plot | Repaint},
      {"band colour in waterfall", PlotWaterfall, [](SignalDisplay& d) { d.SetBandCount(1); },
       [](SignalDisplay& d) { d.SetBandColor(0, 0xFF); return NAN; },
       [](SignalDisplay& d) { return double(d.bands[0].color); }, NAN, double(0xFF), None},
      // clang-format on
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host and display for each case, so no clamp or request carries over into the next one.
    RootWindow host(300, 200);
    // This display is not shown and no messages are pumped, so the bytes a setter raises are still
    // there when they are read.
    auto* d = new SignalDisplay(host.get(), 10, 10, 260, 150);
    d->SetPlotKind(c.kind);
    c.prepare(*d);
    // The same clearing as ForgetRequests, in the same order, for a display that is not the
    // fixture's.
    d->RemoveStyle(SDS_RELAYOUT | SDS_WFRESET);
    d->replotRequest = 0;
    d->relayoutRequest = 0;
    d->newSamplesRequest = 0;
    d->needsRedraw = 0;
    const double returned = c.act(*d);
    // NAN is unequal even to itself, so a case without a return value has to be told apart with
    // isnan.
    if (!std::isnan(c.expectedReturn)) {
      EXPECT_DOUBLE_EQ(returned, c.expectedReturn);
    }
    // Many fields are floats, so the tolerance grows with the value: about 0.005 at 5102.5. An
    // expected 0 leaves just 1e-12, which means a real zero.
    EXPECT_NEAR(c.read(*d), c.expectedStored, std::fabs(c.expectedStored) * 1e-6 + 1e-12);
    // Folds the three request bytes into the bits of Redraw.
    const int asked =
        (d->replotRequest ? Plot : 0) | (d->relayoutRequest ? Layout : 0) | (d->needsRedraw ? Repaint : 0);
    // Compared for equality, so a needless request fails the case just as a forgotten one does.
    EXPECT_EQ(asked, c.redraw);
  }
}

// The size asked for decides whether the buffers are kept, not the rounded length: 512 again keeps
// them, while 511 also gives a length of 512 but clears them.
TEST_F(DisplayTest, FftSizeKeepsOrClearsTheSamples) {
  const std::vector<int16_t> ones(512, 7);
  display->SetSamples16(ones.data(), 512, 1);
  // Written by hand so that the clearing below has something to remove.
  display->averages[3] = -40.0f;
  EXPECT_EQ(display->SetFftSize(512), 512u);
  EXPECT_EQ(display->samples[100], 7);
  EXPECT_EQ(display->SetFftSize(511), 511u);  // same length, buffers cleared
  EXPECT_EQ(display->fftLength, 512u);
  EXPECT_EQ(display->samples[100], 0);
  EXPECT_EQ(display->averages[3], 0.0f);
  display->SetTraceCount(3);
  // Three trace rows and the scratch row, 2048 values.
  EXPECT_EQ(display->samples.size(), 512u * 4);
  EXPECT_EQ(display->averages.size(), 3u * 256);
  EXPECT_EQ(display->GetTraceColor(2), 0xFFFFFFu);
  // With three traces, index 3 lies past the last one and answers the default colour.
  EXPECT_EQ(display->GetTraceColor(3), display->defaultTraceColor);
}

TEST_F(DisplayTest, MarkersAndBands) {
  display->SetPlotKind(PlotSpectrum);
  display->SetMarkerCount(2);
  EXPECT_EQ(display->markers[1].frequency, 0.0f);
  EXPECT_EQ(display->markers[1].color, display->overlayColor);
  // A new marker starts with these three flags set, at frequency 0 and in the overlay colour.
  EXPECT_EQ(display->markers[1].flags, DMF_DRAGGABLE | DMF_READOUT | DMF_NUMBERED);
  // Sets the frequency and the flags in one call. The range ends at 5512 Hz, so 9000 is pulled
  // down to it, and the two zeros leave DMF_DRAGGABLE as the one flag set.
  display->SetMarker(0, 9000.0f, 0xFF, 1, 0, 0, 1);
  EXPECT_EQ(display->markers[0].frequency, 5512.0f);  // nearest end of the range
  EXPECT_EQ(display->markers[0].flags, DMF_DRAGGABLE);
  display->SetMarkerFrequency(5, 100.0f);  // bad index: ignored

  display->AddStyle(SDS_FREEMARKERS);
  // With SDS_FREEMARKERS set, a frequency outside the range is stored as given.
  display->SetMarkerFrequency(1, 9000.0f);
  EXPECT_EQ(display->markers[1].frequency, 9000.0f);
  display->RemoveStyle(SDS_FREEMARKERS);
  // Brings the marker set while the style was on back into the range.
  display->ClampMarkers();
  EXPECT_EQ(display->markers[1].frequency, 5512.0f);

  display->SetBandCount(1);
  // The ends come in the wrong order on purpose; they are stored sorted, and the band keeps its
  // default colour.
  display->SetBand(0, 5000.0f, 3000.0f, 1);
  EXPECT_EQ(display->bands[0].low, 3000.0f);
  EXPECT_EQ(display->bands[0].high, 5000.0f);
  EXPECT_EQ(display->bands[0].color, 0x606060u);
}

// Top and bottom may not meet or cross: the end being set wins and the other one moves 1 beyond
// it. The trigger level is then pulled into the new range.
TEST_F(DisplayTest, TraceRangeKeepsTheTriggerInside) {
  display->SetTriggerLevel(100.0f);
  // The new top lies under the old bottom, so the bottom goes to -40001, and the trigger at 100
  // falls to the top.
  display->SetTraceTop(-40000.0f);
  EXPECT_EQ(display->traceTop, -40000.0f);
  EXPECT_EQ(display->traceBottom, -40001.0f);
  EXPECT_EQ(display->triggerLevel, -40000.0f);

  // The other way round: a bottom of 10 lifts the top to 11, and the trigger rises from -40000 to
  // 10.
  display->SetTraceBottom(10.0f);
  EXPECT_EQ(display->traceBottom, 10.0f);
  EXPECT_EQ(display->traceTop, 11.0f);
  EXPECT_EQ(display->triggerLevel, 10.0f);
}

TEST_F(DisplayTest, Feeders) {
  std::vector<int16_t> ramp(10000);
  // Values start at 1, so a 0 found in the buffer means cleared and cannot be a copied sample.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);

  // Far more values than the row holds: the first 512 are taken and the rest are dropped.
  display->SetSamples16(ramp.data(), 10000, 1);
  EXPECT_EQ(display->samples[511], 512);
  EXPECT_EQ(display->samples[512], 0);  // the scratch row is not written

  // A short block also clears the remainder of the row; without that, index 100 would still hold
  // 101 from the block before.
  display->SetSamples16(ramp.data(), 100, 1);
  EXPECT_EQ(display->samples[99], 100);
  EXPECT_EQ(display->samples[100], 0);

  // The count is that of the source values, so 100 values at a step of 2 fill 50 places and index
  // 50 is 0.
  display->SetSamples16(ramp.data(), 100, 2);  // every second value
  EXPECT_EQ(display->samples[0], 1);
  EXPECT_EQ(display->samples[1], 3);
  EXPECT_EQ(display->samples[50], 0);

  // Values far beyond 16 bits arrive whole, since the buffer holds 32-bit integers.
  const std::vector<int32_t> big = {-2000000000, 2000000000};
  display->SetSamples32(big.data(), 2, 1);
  EXPECT_EQ(display->samples[0], -2000000000);

  const std::vector<float> floats = {0.5f, -0.5f, 1.0f, 1.5f, -2.0f};
  // Floats are scaled by the full scale of the sample bits and cut towards zero: 0.5 * 32767 =
  // 16383.5 gives 16383, and -0.5 gives -16383.
  display->SetSamplesFloat(floats.data(), 5, 1);
  EXPECT_EQ(display->samples[0], 16383);
  EXPECT_EQ(display->samples[1], -16383);
  EXPECT_EQ(display->samples[2], 32767);
  // At 32 bits the full scale is 2147483647, so 1.5 and -2.0 no longer fit the integer and have to
  // stop at its limits.
  display->SetSampleBits(32);
  display->SetSamplesFloat(floats.data(), 5, 1);
  EXPECT_EQ(display->samples[2], 2147483647);
  EXPECT_EQ(display->samples[3], INT32_MAX);  // saturated, not wrapped
  EXPECT_EQ(display->samples[4], INT32_MIN);
  const std::vector<double> doubles = {0.25};
  display->SetSampleBits(16);
  display->SetSamplesDouble(doubles.data(), 1, 1);
  // 0.25 * 32767 = 8191.75, cut to 8191.
  EXPECT_EQ(display->samples[0], 8191);
}

TEST_F(DisplayTest, StereoNeedsTwoTraces) {
  const std::vector<int16_t> a = {1, 2, 3}, b = {-1, -2, -3};
  // A value that appears in neither channel, to show that the refused call left the buffer alone.
  const std::vector<int16_t> old = {9};
  display->SetSamples16(old.data(), 1, 1);
  Settle();
  // Cleared so that the zero requests checked below can be blamed on the stereo call.
  ForgetRequests();
  display->SetSamples16Stereo(a.data(), b.data(), 3, 1);
  EXPECT_EQ(display->samples[0], 9);
  EXPECT_EQ(display->replotRequest.load(), 0);
  EXPECT_EQ(display->newSamplesRequest.load(), 0);

  // A second trace makes room for both channels. Its own paints are settled before the count is
  // taken.
  display->SetTraceCount(2);
  Settle();
  const int before = display->paints.load();
  display->SetSamples16Stereo(a.data(), b.data(), 3, 1);
  // The traces lie interleaved, one value of each in turn, and the place after the third pair is
  // cleared.
  EXPECT_EQ((std::vector<int32_t>(display->samples.begin(), display->samples.begin() + 7)),
            (std::vector<int32_t>{1, -1, 2, -2, 3, -3, 0}));
  // Both channels together cost a single paint, made inside the call, as nothing has pumped
  // messages since.
  EXPECT_EQ(display->paints.load(), before + 1);

  // Two traces from one interleaved source.
  const std::vector<int16_t> pairs = {10, 20, 11, 21};
  // Here the count is in pairs: 2 takes all four values, and index 4 is cleared.
  display->SetSamples16(pairs.data(), 2, 1);
  EXPECT_EQ((std::vector<int32_t>(display->samples.begin(), display->samples.begin() + 5)),
            (std::vector<int32_t>{10, 20, 11, 21, 0}));
}

// Samples come with every block: on the display's own thread they are
// painted at once, with nothing left for a WM_PAINT; a hidden display keeps
// the request for when it shows again.
TEST_F(DisplayTest, SamplesFedOnItsOwnThreadArePaintedAtOnce) {
  const std::vector<int16_t> s = {1, 2, 3};
  Settle();
  // Reset after settling, so the counts below are exact.
  display->paints = 0;
  display->SetSamples16(s.data(), 3, 1);
  EXPECT_EQ(display->paints.load(), 1);
  EXPECT_EQ(display->needsRedraw.load(), 0);
  EXPECT_EQ(display->newSamplesRequest.load(), 0);
  // No update region is left, so Windows has no reason to send a WM_PAINT for the same samples.
  EXPECT_FALSE(GetUpdateRect(display->handle, nullptr, FALSE));

  display->Show(SW_HIDE);
  display->SetSamples16(s.data(), 3, 1);
  // Still the one paint from before: feeding a hidden display draws nothing.
  EXPECT_EQ(display->paints.load(), 1);
  EXPECT_EQ(display->newSamplesRequest.load(), 1);
  display->Show(SW_SHOW);
  Settle();
  // Showing the display and the kept request together bring one more paint, not two.
  EXPECT_EQ(display->paints.load(), 2);
  EXPECT_EQ(display->newSamplesRequest.load(), 0);
}

// Requests are flags, not a queue, so a hundred of them merge into one paint that serves them all.
TEST_F(DisplayTest, RequestsFromAnotherThreadGiveOnePaint) {
  display->paints = 0;
  std::thread feeder([this] {
    for (int i = 0; i < 100; ++i) display->RequestUpdate(SDR_REPLOT | SDR_RELAYOUT | SDR_NEWSAMPLES);
  });
  // This thread pumps nothing while it joins, so all hundred requests are made before the paint is
  // dispatched. It also means that RequestUpdate must not wait for the display's thread, or the
  // join would never return.
  feeder.join();
  // Returns with the first paint; the limit just keeps a lost request from blocking the test.
  EXPECT_TRUE(ovktest::PumpUntil([&] { return display->paints.load() >= 1; }, 5000));
  // A pause in which no second paint may come: the requests gave one.
  Pump(100);
  // Exactly one, after the extra pumping, and the paint has taken all three request bytes with it.
  EXPECT_EQ(display->paints.load(), 1);
  EXPECT_EQ(display->replotRequest.load(), 0);
  EXPECT_EQ(display->relayoutRequest.load(), 0);
  EXPECT_EQ(display->newSamplesRequest.load(), 0);

  // Other bits are window state, not requests.
  display->RequestUpdate(0x10000);
  EXPECT_TRUE(display->state & 0x10000);
}

TEST_F(DisplayTest, StyleRules) {
  display->SetPlotKind(PlotSpectrum);
  Settle();

  // A grid look change asks for a new grid.
  ForgetRequests();
  // The change shows up in two places, the SDS_RELAYOUT style bit and the re-plot byte.
  display->RemoveStyle(SDS_HGRID);
  EXPECT_TRUE(display->style & SDS_RELAYOUT);
  EXPECT_EQ(display->replotRequest.load(), 1);

  // Leaving averaging forgets the averages and the history.
  display->AddStyle(SDS_AVERAGE);
  // Set by hand as marks: whether they survive the next style change is what the checks read.
  display->averages[5] = -33.0f;
  display->historyCount = 4;
  // SDS_LINEAR drops both although SDS_AVERAGE stays on, so averages from one level scale are not
  // carried into the other.
  display->AddStyle(SDS_LINEAR);
  EXPECT_EQ(display->averages[5], 0.0f);
  EXPECT_EQ(display->historyCount, 0);
  display->averages[5] = -33.0f;
  display->RemoveStyle(SDS_AVERAGE);
  EXPECT_EQ(display->averages[5], 0.0f);
  display->averages[5] = -33.0f;
  display->AddStyle(SDS_AVERAGE);  // turning it on keeps them
  EXPECT_EQ(display->averages[5], -33.0f);

  // A new waterfall shape clears the picture and rebuilds the palette.
  display->keyColors[0] = 0x0000FF;
  ForgetRequests();
  display->AddStyle(SDS_WFSTACK);
  EXPECT_TRUE(display->style & SDS_WFRESET);
  EXPECT_TRUE(display->style & SDS_WFSTACK);
  // The key colour was written straight into the field, so it reaches the palette through a
  // rebuild and not by the assignment itself.
  EXPECT_EQ(KQDynamicPixMap_ColorFromPalette(&display->canvas, display->palette[0]), 0x0000FFu);
  EXPECT_EQ(display->needsRedraw.load(), 1);

  // Bits of the toolkit still reach the base window.
  display->RemoveStyle(KQWS_RESIZEBUFFER);
  // A bit the display has no rule for must be passed on and stored, not swallowed by the style
  // handling.
  display->AddStyle(KQWS_TOPMOST);
  EXPECT_TRUE(display->style & KQWS_TOPMOST);
}

TEST_F(DisplayTest, PaletteOrders) {
  display->ResetPalette();
  // Palette entries are pixel values of the canvas, so they are turned back into colours before
  // comparing.
  const auto entry = [&](int i) { return KQDynamicPixMap_ColorFromPalette(&display->canvas, display->palette[i]); };
  // 256 entries for 20 key colours make about 12.8 for each, so entry 12 still shows the first key
  // and entry 247 the last.
  EXPECT_EQ(entry(12), 0xFFFFFFu);
  EXPECT_EQ(entry(247), 0x000000u);
  display->AddStyle(SDS_PALREVERSE);
  EXPECT_EQ(entry(0), 0x000000u);
  // Added on top of SDS_PALREVERSE: the order stays reversed, and blending leaves the two end
  // entries at the pure key colours.
  display->AddStyle(SDS_PALBLEND);
  EXPECT_EQ(entry(255), 0xFFFFFFu);
  EXPECT_EQ(entry(0), 0x000000u);
}

constexpr double kPi = 3.14159265358979323846;

// A full-scale sine centred on bin 64 of 512.
std::vector<int16_t> BinCentredSine() {
  std::vector<int16_t> s(512);
  // 64 whole cycles fit into 512 samples, 8 samples to a cycle, so the power does not leak into
  // other bins through a cut cycle. Sample 2 stands at a quarter cycle and gives the full 32767,
  // which still fits 16 bits.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(32767.0 * std::sin(2 * kPi * 64 * i / 512)));
  return s;
}

TEST_F(DisplayTest, SpectrumOfABinCentredSine) {
  const auto sine = BinCentredSine();
  // A Hann window halves the amplitude of such a sine, and 20 * log10(0.5) = -6.02 dB. Over a
  // floor of -100 dB that is 93.98 percent of the height, row 93; the rectangular window keeps 0
  // dB and reaches 99, the top row when counting from 0.
  struct Case {
    int window;
    float db;
    int32_t height;  // of 100 rows, dB floor -100
  } cases[] = {{KQFFT_WINDOW_HANN, -6.02f, 93}, {KQFFT_WINDOW_RECTANGULAR, 0.0f, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    KQFFT_WindowType(display->GetFft(), c.window);
    display->SetSamples16(sine.data(), 512, 1);
    // Called directly for trace 0 and 100 rows, so the result does not depend on a plot kind or a
    // paint.
    display->ComputeTraceSpectrum(0, 100);
    EXPECT_NEAR(display->averages[64], c.db, 0.02);
    EXPECT_EQ(display->ScratchRow()[64], c.height);
    // A bin far from the sine holds little more than the rounding of the samples to 16 bits, hence
    // a loose limit instead of a value.
    EXPECT_LT(display->averages[100], -60.0f);
  }

  // Zero power: -300 dB and no bar.
  display->SetSamples16(sine.data(), 0, 1);
  // The count of 0 cleared the row. The logarithm of zero power would be minus infinity, so the
  // averages hold a finite -300 dB, far below the floor, and the bar height is 0.
  display->ComputeTraceSpectrum(0, 100);
  EXPECT_FLOAT_EQ(display->averages[64], -300.0f);
  EXPECT_EQ(display->ScratchRow()[64], 0);
}

// The hook runs once for each trace computed, after the scaling, so a full-scale sine arrives as
// power 1.0. The display stays in its default trace kind, whose paint adds no hook call of its own
// when the samples are fed.
TEST_F(DisplayTest, SpectrumHookSeesScaledPowersOfEachTrace) {
  struct Seen {
    std::vector<float> peak;
  } seen;
  display->SetTraceCount(2);
  display->SpectrumHook.Set(
      [](void* context, SignalDisplay*, float* powers, uint32_t count) {
        // A wrong bin count is recorded as -1, which fails both power checks below.
        static_cast<Seen*>(context)->peak.push_back(count == 256 ? powers[64] : -1.0f);
      },
      &seen);
  KQFFT_WindowType(display->GetFft(), KQFFT_WINDOW_RECTANGULAR);
  const auto sine = BinCentredSine();
  std::vector<int16_t> b(512, 0);
  display->SetSamples16Stereo(sine.data(), b.data(), 512, 1);
  display->ComputeTraceSpectrum(0, 100);
  display->ComputeTraceSpectrum(1, 100);
  // An assertion that ends the test, because the lines after it index both entries.
  ASSERT_EQ(seen.peak.size(), 2u);
  EXPECT_NEAR(seen.peak[0], 1.0f, 0.001f);
  EXPECT_EQ(seen.peak[1], 0.0f);
}

TEST_F(DisplayTest, PaintComputesTheSpectrumAndClearsTheRequests) {
  display->SetPlotKind(PlotSpectrum);
  KQFFT_WindowType(display->GetFft(), KQFFT_WINDOW_RECTANGULAR);
  const auto sine = BinCentredSine();
  display->SetSamples16(sine.data(), 512, 1);
  Settle();
  // Nothing here calls ComputeTraceSpectrum: the value comes from the paint of the fed samples.
  EXPECT_NEAR(display->averages[64], 0.0f, 0.02);
  // The paint must take the reset mark with it, or the next one would start over again.
  EXPECT_FALSE(display->style & SDS_WFRESET);
  EXPECT_EQ(display->newSamplesRequest.load(), 0);
}

TEST_F(DisplayTest, CursorTimeIsRoundedToHundredthsOfADivision) {
  KQString t{};
  // Constructed before the formatter writes to it and destructed at the end by hand, as the string
  // is handled through plain functions.
  KQString_Construct(&t);
  display->SetTimePerDivision(0.001f);
  // 0.0012345 s at 0.001 s a division is 1.2345 divisions, rounded to 1.23 and shown as 1.23ms.
  display->FormatCursorTime(0.0012345f, &t);
  EXPECT_STREQ(t.text, "1.23ms");
  KQString_Destruct(&t, 0);
}

}  // namespace

namespace {

// Buffer and range setters wait for a holder of the window lock (a paint)
// before they touch what it reads.
TEST_F(DisplayTest, BufferSettersWaitForTheWindowLock) {
  // Each entry asks for a value different from the present one, so a setter cannot return early
  // because nothing changes and skip the lock.
  const std::vector<std::pair<const char*, std::function<void(SignalDisplay&)>>> setters = {
      {"fft size", [](SignalDisplay& d) { d.SetFftSize(d.fftLength * 2); }},
      {"trace count", [](SignalDisplay& d) { d.SetTraceCount(d.traceCount + 1); }},
      {"band count", [](SignalDisplay& d) { d.SetBandCount(static_cast<uint32_t>(d.bands.size()) + 1); }},
      {"plot kind", [](SignalDisplay& d) { d.SetPlotKind(d.plotKind == PlotSpectrum ? PlotTrace : PlotSpectrum); }},
      {"sample rate", [](SignalDisplay& d) { d.SetSampleRate(d.sampleRate + 1); }},
      {"minimum", [](SignalDisplay& d) { d.SetMinFrequency(d.minFrequency + 1); }},
      {"maximum", [](SignalDisplay& d) { d.SetMaxFrequency(d.maxFrequency + 1); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    std::atomic<bool> held{false}, released{false};
    // Plays the part of a paint on another thread by holding the lock that the setters need.
    std::thread painter([&] {
      KQThreadExclusion_Enter(&display->childrenLock);
      // Signalled after the lock is taken, so the setter is not called before there is something
      // to wait for.
      held = true;
      // Held for a while on purpose: the setter must wait for it.
      Sleep(50);
      // Set before the lock is given back. A setter that waited therefore finds it true; set
      // afterwards, it could still read false by chance.
      released = true;
      KQThreadExclusion_Leave(&display->childrenLock);
    });
    // Without pumping: a paint dispatched now would wait for the lock itself.
    for (int waited = 0; !held && waited < 5000; ++waited) Sleep(1);
    // Tells a holder that never got the lock apart from a setter that did not wait.
    EXPECT_TRUE(held.load());
    set(*display);
    // True just when the setter came back after the holder was done; one that ignores the lock
    // returns within the 50 ms and reads false.
    EXPECT_TRUE(released.load());
    // The thread uses the flags of this round by reference, so it has to end before they go out of
    // scope.
    painter.join();
  }
}

}  // namespace
