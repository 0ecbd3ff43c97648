// The filter editor window: what it draws, the drag state machine with its
// band limits, the click that picks the spectrum source and the live
// spectrum's repaints.
#include <gtest/gtest.h>

#include <vector>

#include "../toolkit/WindowHarness.h"
#include "KQ_FilterView.h"

namespace {

using kqtest::Render;
using kqtest::RootWindow;

// Drives a filter editor without a user: setters change the filter, Render paints into a bitmap
// whose pixels are counted by colour, and mouse events go straight to OnMouse. Setters that affect
// the curve raise FILTERVIEW_RECALC and a paint clears it, so tests paint first whenever they need
// a known starting state. Mouse tests follow dragState, where 0 is idle, a negative number is an
// item under the pointer and the same number made positive is that item being dragged. COLORREF
// keeps red in the low byte, hence 0x0000FF for red.
constexpr COLORREF kRed = 0x0000FF, kCyan = 0xFFFF00, kGreen = 0x008000;

// The counters tell how often each callback ran; order also keeps their sequence, which matters
// when one mouse move changes both cut-offs.
struct Calls {
  int high = 0, low = 0;
  std::vector<char> order;
};
// The context pointer is the fixture's calls member, handed over in SetUp.
void OnHigh(void* c, KQ_FilterView*) {
  static_cast<Calls*>(c)->high++;
  static_cast<Calls*>(c)->order.push_back('H');
}
void OnLow(void* c, KQ_FilterView*) {
  static_cast<Calls*>(c)->low++;
  static_cast<Calls*>(c)->order.push_back('L');
}

// A 300 x 150 editor as the setup dialog drives it, without labels so that
// the plot's geometry does not depend on the font: the client is the
// 296 x 146 plot inside the 2-pixel frame.
struct FilterView : ::testing::Test {
  // Must stay above view: members are initialised in declaration order, and the view's constructor
  // needs the parent window.
  RootWindow root{400, 250};
  KQ_FilterView16* view = new KQ_FilterView16(root.get(), 0, 0, 300, 150);
  Calls calls;

  void SetUp() override {
    view->Show(SW_SHOWNOACTIVATE);
    view->SetDbLabels(false);
    view->SetFrequencyLabels(false);
    view->SetSampleRate(16000);
    view->SetTapsNum(255);
    view->SetFirType(KQFIR_LOW_PASS);
    view->SetCutOffHigh(3000);
    // Attached after the setters above, so nothing done during setup can reach the counters.
    view->OnCutOffHighChanged.Set(&OnHigh, &calls);
    view->OnCutOffLowChanged.Set(&OnLow, &calls);
  }
  std::unique_ptr<DibSurface> Paint() {
    // Invalidating first makes the whole view due for drawing, whatever earlier paints have left
    // done.
    view->Invalidate(true);
    return Render(view);
  }
  // Coordinates are the window's own, not the plot's, so callers add client.left and client.top.
  // No button or key flags are passed.
  void Mouse(int event, int x, int y) { view->OnMouse(event, 0, x, y); }
  bool Captured() const { return (view->state & KQSTATE_CAPTURE) != 0; }
  // How often colour c appears in column x of the plot, rows y0 .. y1.
  int InColumn(const DibSurface& d, COLORREF c, int x, int y0, int y1) {
    // Count takes a rectangle without its right and bottom ends, so the + 1 makes column x and row
    // y1 count. An unbroken line over rows 30 to 140 therefore gives 111.
    return d.Count(c, view->client.left + x, view->client.top + y0, view->client.left + x + 1,
                   view->client.top + y1 + 1);
  }
};

TEST_F(FilterView, DrawsMaskGridAndResponse) {
  view->SetDeemphasis(-1);  // -10 dB at 1,024 Hz
  auto d = Paint();
  EXPECT_FALSE(view->state & FILTERVIEW_RECALC);
  ASSERT_EQ(view->client.right - view->client.left, 296);
  ASSERT_EQ(view->client.bottom - view->client.top, 146);
  ASSERT_EQ(view->Response().size(), 292u);
  // Mask: 2 passes; the edge at 2 * 293 * 3000 / 16000 + 1 = 110 moves out,
  // running down from the sloped top (about -11.5 dB, row 21).
  EXPECT_EQ(InColumn(*d, kRed, 110, 30, 140), 111);
  EXPECT_EQ(InColumn(*d, kRed, 111, 30, 140), 111);
  EXPECT_EQ(InColumn(*d, kRed, 112, 30, 140), 0);
  // Column 200 lies in the stop band, right of the edge, where the mask runs along the bottom; its
  // two passes fill the last two rows.
  EXPECT_EQ(d->at(view->client.left + 200, view->client.top + 145), kRed);
  EXPECT_EQ(d->at(view->client.left + 200, view->client.top + 144), kRed);
  // Grid: every tenth of 293 columns, rows in quarters of 143.
  EXPECT_EQ(d->at(view->client.left + 1 + 293 * 5 / 10, view->client.top + 60), kGreen);
  // Row 1 + 35 = 36. Column 250 falls between the vertical lines at 235 and 264, so the green
  // found here belongs to the horizontal line.
  EXPECT_EQ(d->at(view->client.left + 250, view->client.top + 1 + 143 / 4), kGreen);
  // Response at 1,024 Hz (point 37 of 292): -10 dB is row 17 of 143.
  EXPECT_GT(InColumn(*d, kCyan, 1 + 37, 15, 20), 0);
  EXPECT_EQ(InColumn(*d, kCyan, 1 + 37, 0, 12), 0);
}

// Flat masks: the edges of each type and the way their second pass moves
// (outward, inward for the band-stop). Edge columns: 2 * 293 * f / 16000 + 1.
TEST_F(FilterView, MaskEdgesOfEachType) {
  // With 1000 and 3000 Hz the first pass draws at columns 37 and 110. The second is one column
  // away, for example at 36 and 111 for the band-pass but 38 and 109 for the band-stop. The clear
  // columns on both sides prove that the line is exactly two wide.
  const struct {
    int32_t type;
    std::vector<int> edges, clear;
    int topRowAt;  // a column whose top rows are mask (pass band)
  } cases[] = {
      {KQFIR_LOW_PASS, {110, 111}, {109, 112}, 50},
      {KQFIR_HIGH_PASS, {37, 36}, {35, 38}, 200},
      {KQFIR_BAND_PASS, {36, 37, 110, 111}, {35, 38, 109, 112}, 70},
      {KQFIR_BAND_STOP, {37, 38, 109, 110}, {36, 39, 108, 111}, 200},
  };
  view->SetCutOffLow(1000);
  for (const auto& c : cases) {
    view->SetFirType(c.type);
    auto d = Paint();
    // Rows 20 to 120 inclusive are 101 pixels, so one gap in the edge fails the check.
    for (int x : c.edges) EXPECT_EQ(InColumn(*d, kRed, x, 20, 120), 101) << c.type << " edge " << x;
    for (int x : c.clear) EXPECT_EQ(InColumn(*d, kRed, x, 20, 120), 0) << c.type << " beside " << x;
    EXPECT_EQ(InColumn(*d, kRed, c.topRowAt, 0, 1), 2) << c.type;
  }
}

TEST_F(FilterView, DisabledViewBlendsEveryColourHalfWay) {
  view->Enable(false);
  auto d = Paint();
  // The same mask and grid pixels as in the enabled view's test, now expected one step of two from
  // black to their colour.
  EXPECT_EQ(d->at(view->client.left + 200, view->client.top + 145), ColorInterpolate(0, kRed, 2, 1));
  EXPECT_EQ(d->at(view->client.left + 1 + 293 * 5 / 10, view->client.top + 60), ColorInterpolate(0, kGreen, 2, 1));
}

TEST_F(FilterView, TinyViewAndZeroColumnStepStillPaint) {
  view->SetColumnStep(0);
  EXPECT_EQ(view->columnStep, 1u);
  // The frame takes two pixels on each side, so sizes 1 and 3 leave no client area at all and 6
  // leaves two pixels.
  for (int size : {1, 3, 6}) {
    view->MoveResize(0, 0, size, size);
    Paint();
  }
  view->SetDbLabels(true);
  view->SetFrequencyLabels(true);
  // Here the labels compete for the 4 x 4 pixels inside the frame; nothing remains to plot and the
  // response has to be empty.
  view->MoveResize(0, 0, 8, 8);
  Paint();
  EXPECT_TRUE(view->Response().empty());
}

TEST_F(FilterView, LookSettersClampAndAskForWhatTheyNeed) {
  Paint();
  // The kept range is 1 to 32: 0 rises to 1, 33 falls to 32, and values inside pass unchanged.
  const struct { int32_t asked, kept; } bits[] = {{0, 1}, {33, 32}, {32, 32}, {12, 12}};
  for (const auto& c : bits) {
    view->SetCoefficientBits(c.asked);
    EXPECT_EQ(view->coefficientBits, c.kept);
  }
  EXPECT_TRUE(view->state & FILTERVIEW_RECALC);
  // Clears the flag left by the coefficient bits; otherwise the next check could not tell that a
  // grid colour needs a redraw but no new response.
  Paint();
  view->SetGridColor(0x123456);
  EXPECT_FALSE(view->state & FILTERVIEW_RECALC);
  EXPECT_EQ(view->needsRedraw.load(), 1);
  view->SetDbLabelStep(0);
  EXPECT_EQ(view->dbLabelStep, 1u);
  Paint();
  view->SetSampleRate(8000);
  EXPECT_TRUE(view->state & FILTERVIEW_RECALC);
}

TEST_F(FilterView, HighEdgeHoverPressDragReleaseLeave) {
  Paint();
  const int left = view->client.left, top = view->client.top;
  // Hit testing spans the client width less one, 295 columns, while the mask is drawn over 293.
  // The edge is at 110 plus the frame's 2, and it can be grabbed up to two columns away.
  const int xH = left + 2 * 295 * 3000 / 16000;  // 112
  Mouse(KQ_MOUSE_MOVE, xH + 3, top + 50);
  EXPECT_EQ(view->dragState, 0);
  Mouse(KQ_MOUSE_MOVE, xH + 2, top + 50);
  EXPECT_EQ(view->dragState, -1);
  // Capture is taken on hover, before any press, so that the view still receives the move that
  // leaves it and can drop the hover state.
  EXPECT_TRUE(Captured());
  Mouse(KQ_MOUSE_LDOWN, xH + 2, top + 50);
  EXPECT_EQ(view->dragState, 1);
  Mouse(KQ_MOUSE_MOVE, left + 118, top + 50);
  // 118 of 295 columns is 0.4 of the 8000 Hz range, so the cut-off becomes 3200 Hz.
  EXPECT_FLOAT_EQ(view->Fir()->cutOffHigh, 118.0f * 8000 / 295);
  Mouse(KQ_MOUSE_MOVE, left + 118, top + 50);  // no change: the callback still runs
  // Two moves, two calls: the press itself reports nothing.
  EXPECT_EQ(calls.high, 2);
  EXPECT_EQ(calls.low, 0);
  EXPECT_TRUE(view->state & FILTERVIEW_RECALC);
  Mouse(KQ_MOUSE_LUP, left + 118, top + 50);
  // The pointer still rests on the moved edge, so release falls back to hover and not to idle.
  EXPECT_EQ(view->dragState, -1);
  Mouse(KQ_MOUSE_MOVE, left - 1, top + 50);
  EXPECT_EQ(view->dragState, 0);
  EXPECT_FALSE(Captured());
}

TEST_F(FilterView, LeavingDuringADragEndsIt) {
  Paint();
  const int xH = view->client.left + 2 * 295 * 3000 / 16000;
  Mouse(KQ_MOUSE_MOVE, xH, 60);
  Mouse(KQ_MOUSE_LDOWN, xH, 60);
  ASSERT_EQ(view->dragState, 1);
  // client.right is the first column outside. The drag ends there without a last update, so the
  // cut-off stays put and no callback runs.
  Mouse(KQ_MOUSE_MOVE, view->client.right, 60);
  EXPECT_EQ(view->dragState, 0);
  EXPECT_FALSE(Captured());
  EXPECT_EQ(calls.high, 0);
}

TEST_F(FilterView, BandDragStopsAtHalfTheRateAndAtOneHertz) {
  view->SetFirType(KQFIR_BAND_PASS);
  view->SetCutOffLow(1000);
  Paint();
  const int left = view->client.left, top = view->client.top;
  // The whole band is grabbed in the top three rows between the edges, which lie at columns 36 and
  // 110; row 3 is already too low.
  Mouse(KQ_MOUSE_MOVE, left + 75, top + 3);  // below the top band
  EXPECT_EQ(view->dragState, 0);
  Mouse(KQ_MOUSE_MOVE, left + 75, top + 2);
  ASSERT_EQ(view->dragState, -3);
  Mouse(KQ_MOUSE_LDOWN, left + 75, top + 2);
  ASSERT_EQ(view->dragState, 3);
  // The move asks for about 5966 Hz upwards, which would take the upper edge to 8966. It stops at
  // 8000 and the lower edge follows at 6000, so the band keeps its width of 2000 Hz.
  Mouse(KQ_MOUSE_MOVE, view->client.right - 1, top + 2);
  EXPECT_FLOAT_EQ(view->Fir()->cutOffHigh, 8000.0f);
  EXPECT_FLOAT_EQ(view->Fir()->cutOffLow, 6000.0f);
  EXPECT_EQ(calls.order, (std::vector<char>{'L', 'H'}));
  Mouse(KQ_MOUSE_MOVE, left, top + 2);
  // The lower limit is 1 Hz, not 0, and the width is again kept: 1 + 2000 = 2001.
  EXPECT_FLOAT_EQ(view->Fir()->cutOffLow, 1.0f);
  EXPECT_FLOAT_EQ(view->Fir()->cutOffHigh, 2001.0f);
  Mouse(KQ_MOUSE_LDOWN, left, top + 2);  // a second press ends the drag
  EXPECT_EQ(view->dragState, 0);
}

TEST_F(FilterView, LowEdgeDragOfABandStop) {
  view->SetFirType(KQFIR_BAND_STOP);
  view->SetCutOffLow(1000);
  Paint();
  const int left = view->client.left;
  const int xL = left + 2 * 295 * 1000 / 16000;
  Mouse(KQ_MOUSE_MOVE, xL - 2, 50);
  ASSERT_EQ(view->dragState, -2);
  Mouse(KQ_MOUSE_LDOWN, xL - 2, 50);
  Mouse(KQ_MOUSE_MOVE, left + 59, 50);
  // 59 of 295 columns is a fifth of 8000 Hz, so 1600 Hz.
  EXPECT_FLOAT_EQ(view->Fir()->cutOffLow, 59.0f * 8000 / 295);
  EXPECT_EQ(calls.low, 1);
  EXPECT_EQ(calls.high, 0);
}

TEST_F(FilterView, ClickPicksTheSpectrumSourceOnlyWhenOneIsShown) {
  Paint();
  const int left = view->client.left;
  const int xH = left + 2 * 295 * 3000 / 16000;
  Mouse(KQ_MOUSE_LDOWN, xH + 10, 50);
  // Source 0 means that no spectrum is shown, and a click must not switch one on.
  EXPECT_EQ(view->spectrumSource, 0);
  view->SetSpectrumSource(2);
  // Beyond the edge source 1 is picked, on the pass side source 2. The edge's two-column tolerance
  // counts as pass side, so xH + 2 gives 2 and xH + 3 gives 1.
  const struct { int x, source; } clicks[] = {{xH + 10, 1}, {xH + 2, 2}, {left + 5, 2}, {xH + 3, 1}};
  for (const auto& c : clicks) {
    Mouse(KQ_MOUSE_LDOWN, c.x, 50);
    Mouse(KQ_MOUSE_LUP, c.x, 50);
    EXPECT_EQ(view->spectrumSource, c.source) << c.x;
    // A move outside clears any hover state, so that the next press is a pick and not the start of
    // a drag.
    Mouse(KQ_MOUSE_MOVE, -1, -1);
  }
}

TEST_F(FilterView, TapsThroughTheView) {
  // One element more than the 255 taps; the last 7 must survive, which shows that GetTaps16 does
  // not write past the tap count.
  std::vector<int16_t> t16(256, 7);
  std::vector<int32_t> t32(255);
  view->GetTaps16(t16.data());
  view->GetTaps32(t32.data());
  EXPECT_EQ(t16[255], 7);
  for (int n = 0; n < 255; ++n) {
    ASSERT_EQ(t16[n], view->Fir()->taps16[n]);
    // A 16-bit tap fills the upper half of the 32-bit value: 3 becomes 196608.
    ASSERT_EQ(t32[n], view->Fir()->taps16[n] * 65536);
  }
  KQ_FilterView32 wide(root.get(), 0, 0, 100, 60);
  std::vector<int32_t> w32(wide.TapsNum());
  wide.GetTaps32(w32.data());
  EXPECT_EQ(w32, std::vector<int32_t>(wide.Fir()->taps32, wide.Fir()->taps32 + wide.TapsNum()));
}

TEST_F(FilterView, LiveSpectrumRepaintsEveryDividerBlocks) {
  Paint();
  view->spectrumDivider = 3;
  view->SetSpectrumSource(2);
  std::vector<int16_t> in(512), out(512);
  for (size_t n = 0; n < in.size(); ++n) in[n] = static_cast<int16_t>(n % 16 < 8 ? 8000 : -8000);
  std::vector<int> asked;
  for (int block = 0; block < 7; ++block) {
    // Without this a request from an earlier block would still be set, and the list below would
    // read 1 throughout.
    Render(view);  // takes any pending request
    view->Process(out.data(), in.data(), 512, 2);
    asked.push_back(view->needsRedraw.load());
  }
  // Blocks 0, 3 and 6 ask for a repaint: the counter is tested before it reaches the next multiple
  // of 3, so the very first block already shows.
  EXPECT_EQ(asked, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(view->blockCounter, 7u);
  float power = 0;
  for (uint32_t b = 0; b < view->fft->length / 2; ++b) power += view->fft->power[b];
  EXPECT_GT(power, 0.0f);
  // Analysis only: the output is left alone.
  view->analyseOnly = 1;
  std::vector<int16_t> untouched(512, 123);
  view->Process(untouched.data(), in.data(), 512, 1);
  EXPECT_EQ(untouched, std::vector<int16_t>(512, 123));
  // The block still counts although no output was written.
  EXPECT_EQ(view->blockCounter, 8u);
}

// Coarse taps (8 bits) drawn against the ideal response; the search only
// ever lowers the error, and a pass that changes nothing ends it.
TEST(FilterViewSearch, QuantisedTapSearchLowersTheError) {
  RootWindow root{200, 120};
  auto* view = new KQ_FilterView32(root.get(), 0, 0, 80, 60);
  view->Show(SW_SHOWNOACTIVATE);
  view->SetDbLabels(false);
  view->SetFrequencyLabels(false);
  view->SetSampleRate(16000);
  view->SetTapsNum(31);
  view->SetFirType(KQFIR_LOW_PASS);
  view->SetCutOffHigh(4000);
  view->SetCoefficientBits(8);
  // Nothing here paints by hand, yet once the error has been read the recalculation flag must be
  // clear and the response filled.
  const float before = view->ResponseError();
  EXPECT_FALSE(view->state & FILTERVIEW_RECALC) << "the pending paint recalculated";
  ASSERT_FALSE(view->Response().empty());
  EXPECT_GT(before, 0.0f);
  view->OptimizeQuantizedTaps();
  const float after = view->ResponseError();
  // Equality is allowed because the search may find no better tap values.
  EXPECT_LE(after, before);
  const int32_t* t = view->Fir()->taps32;
  // Mirrored taps must stay equal, or the filter would lose its linear phase. With 31 taps there
  // are 15 pairs around tap 15.
  for (int k = 0; k < 15; ++k) ASSERT_EQ(t[k], t[30 - k]) << k;
}

}  // namespace
