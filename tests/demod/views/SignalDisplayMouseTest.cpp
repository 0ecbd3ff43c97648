// The display's mouse: hover selects within the item's tolerance, a held
// button drags, the owner hears every drag step, the palette bar opens the
// colour picker and a button held over the free area shows a read-out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ControlsHarness.h"
#include "KQ_ColorPicker.h"
#include "ModalDriver.h"
#include "SignalDisplay.h"

using kqtest::RootWindow;

namespace {

// Feeds mouse events directly to a SignalDisplay and reads back what it selected, moved and
// reported. Hit zones depend on the plot rectangle, so a test sets up its items, calls Lay to
// paint and copy that rectangle, and then works out pointer positions from it. A move without
// button flags selects the item under the pointer into dragItem, a held button then moves it, and
// ListenForDrags collects the steps the owner hears. Item numbers from 0 up are markers or time
// cursors, -1 is nothing, -2 the threshold or trigger level, and -3 downwards the palette
// segments.
class DisplayMouseTest : public testing::Test {
 protected:
  void SetUp() override {
    display = new SignalDisplay(root.get(), 10, 10, 260, 150);
    display->Show(SW_SHOW);
    kqtest::Pump(20);
  }
  // Paints, so that the plot rectangle of the last paint is known.
  void Lay() {
    // Set by hand so that Render really draws. The copied rectangle is out of date after a change
    // of plot kind or style, so Lay must then run again.
    display->needsRedraw = 1;
    kqtest::Render(display);
    c = display->client;
  }
  // The default of no keys is a plain hover; a drag needs the button flag in every move, as
  // Windows reports it.
  void Move(int x, int y, unsigned keys = 0) { display->OnMouse(KQ_MOUSE_MOVE, keys, x, y); }
  bool Captured() const { return (display->state & KQSTATE_CAPTURE) != 0; }
  int Column(double hertz) const {
    // The inverse of the display's drag arithmetic: the lowest frequency is column 0 and the
    // highest the last one, hence the - 1. The cast drops fractions, so a round trip may be off by
    // up to a column.
    return c.left + static_cast<int>((c.right - c.left - 1) * (hertz - display->minFrequency) /
                                     (display->maxFrequency - display->minFrequency));
  }
  // Records every drag step with the right-button flag it found.
  struct Drags {
    std::vector<int32_t> items;
    // Read inside the callback, because the display clears the flag again on release.
    std::vector<int32_t> right;
  } drags;
  void ListenForDrags() {
    // The lambda captures nothing, so that it can serve as a plain function pointer; the record
    // reaches it through the context.
    display->OnDrag.Set(
        [](void* context, SignalDisplay* d, int32_t item) {
          static_cast<Drags*>(context)->items.push_back(item);
          static_cast<Drags*>(context)->right.push_back(d->rightButton);
        },
        &drags);
  }

  RootWindow root{300, 200};
  SignalDisplay* display = nullptr;
  RECT c{};
};

TEST_F(DisplayMouseTest, MarkersAreSelectedWithinTwoPixels) {
  display->SetPlotKind(PlotSpectrum);
  display->SetMarkerCount(2);
  display->SetMarker(0, 2000, 0x0000FF, 1, 0, 0, 0);
  display->SetMarker(1, 4000, 0x0000FF, 0, 0, 0, 0);  // not draggable
  Lay();
  const int y = (c.top + c.bottom) / 2;
  const int x0 = Column(2000);
  Move(x0 + 2, y);
  EXPECT_EQ(display->dragItem, 0);
  EXPECT_TRUE(Captured());
  Move(x0 - 2, y);
  EXPECT_EQ(display->dragItem, 0);
  // One column past the tolerance deselects the marker and gives the capture back.
  Move(x0 + 3, y);
  EXPECT_EQ(display->dragItem, -1);
  EXPECT_FALSE(Captured());
  Move(Column(4000), y);
  EXPECT_EQ(display->dragItem, -1);
  // Above or below the plot nothing is selected.
  Move(x0, c.bottom);
  EXPECT_EQ(display->dragItem, -1);
}

TEST_F(DisplayMouseTest, DraggingAMarkerStopsAtTheRange) {
  display->SetPlotKind(PlotSpectrum);
  display->SetMarkerCount(1);
  display->SetMarker(0, 2000, 0x0000FF, 1, 0, 0, 0);
  ListenForDrags();
  Lay();
  const int y = (c.top + c.bottom) / 2;
  Move(Column(2000), y);
  // The press alone moves the marker to the press position.
  display->OnMouse(KQ_MOUSE_LDOWN, MK_LBUTTON, Column(2000) + 20, y);
  EXPECT_NEAR(display->markers[0].frequency,
              display->maxFrequency * (Column(2000) + 20 - c.left) / (c.right - c.left - 1), 0.5);
  Move(c.right + 50, y, MK_LBUTTON);
  // The pointer is 50 columns outside, but the marker stops at the highest frequency.
  EXPECT_FLOAT_EQ(display->markers[0].frequency, static_cast<float>(display->maxFrequency));
  Move(c.right + 60, y, MK_LBUTTON);  // unchanged, still reported
  // Three steps: the press and two moves, the second of which changed nothing. An owner must
  // therefore expect repeated values.
  EXPECT_EQ(drags.items, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(drags.right, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_TRUE(Captured());
  display->OnMouse(KQ_MOUSE_LUP, 0, c.right + 60, y);
  EXPECT_EQ(display->dragItem, -1);
  EXPECT_FALSE(Captured());
}

// Records right-button presses that reach the base window.
struct RightClicks : KQ_Object {
  void Heard(KQ_Window*, int, int) { ++count; }
  int count = 0;
};

// Without SDS_RIGHTDRAG a right press goes on to the base window and its OnRightButton handler,
// even with a marker selected. With the style the display keeps the press for the drag, so the
// click count stays at 1.
TEST_F(DisplayMouseTest, RightButtonDragsOnlyWhenAllowed) {
  display->SetPlotKind(PlotSpectrum);
  display->SetMarkerCount(1);
  display->SetMarker(0, 2000, 0x0000FF, 1, 0, 0, 0);
  RightClicks clicks;
  display->OnRightButton.Set(&clicks, &RightClicks::Heard);
  ListenForDrags();
  Lay();
  const int y = (c.top + c.bottom) / 2;
  Move(Column(2000), y);
  display->OnMouse(KQ_MOUSE_RDOWN, MK_RBUTTON, Column(3000), y);
  EXPECT_EQ(clicks.count, 1);
  EXPECT_FLOAT_EQ(display->markers[0].frequency, 2000.0f);
  Move(Column(3000), y, MK_RBUTTON);  // a right-held move is no drag either
  EXPECT_TRUE(drags.items.empty());

  display->AddStyle(SDS_RIGHTDRAG);
  Move(Column(2000), y);
  display->OnMouse(KQ_MOUSE_RDOWN, MK_RBUTTON, Column(2000), y);
  Move(Column(3000), y, MK_RBUTTON);
  EXPECT_EQ(clicks.count, 1);
  // The wide tolerance allows for the rounding to whole columns in Column.
  EXPECT_NEAR(display->markers[0].frequency, 3000.0f, 40.0f);
  // The press and the move each report a step, both marked as right-button drags.
  EXPECT_EQ(drags.right, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(display->rightButton, 1);
  display->OnMouse(KQ_MOUSE_RUP, 0, Column(3000) + 10, y);
  EXPECT_EQ(display->dragItem, -1);
  EXPECT_EQ(display->rightButton, 0);

  // Middle-button events always go to the base window.
  Move(Column(display->markers[0].frequency), y);
  const int32_t selected = display->dragItem;
  display->OnMouse(KQ_MOUSE_MDOWN, 0, c.left, y);
  EXPECT_EQ(display->dragItem, selected);
}

TEST_F(DisplayMouseTest, ThresholdAndTraceItems) {
  display->SetPlotKind(PlotSpectrum);
  display->AddStyle(SDS_THRESHOLD);
  display->SetThreshold(0.5f);
  Lay();
  const int line = c.top + static_cast<int>((c.bottom - c.top - 1) * 0.5);
  Move(c.left + 30, line + 2);
  EXPECT_EQ(display->dragItem, -2);
  // Dragging needs no press event here: a move with the button flag shifts the selected item.
  // Above the plot the fraction stops at 1, the top.
  Move(c.left + 30, c.top - 5, MK_LBUTTON);
  EXPECT_FLOAT_EQ(display->thresholdFraction, 1.0f);

  display->SetPlotKind(PlotTrace);
  display->SetTimeCursorCount(1);
  display->SetTimeCursor(0, 0.008f);
  display->AddStyle(SDS_TRIGRISE);
  display->SetTriggerLevel(0);
  // Attached after the threshold was dragged, so that the list checked below holds the cursor's
  // step alone.
  ListenForDrags();
  Lay();
  // The cursor at 8 ms stands half way across the plot.
  const int cursor = c.left + static_cast<int>((c.right - c.left - 1) * 0.5);
  const int middle = (c.top + c.bottom) / 2;
  Move(cursor - 2, middle);
  EXPECT_EQ(display->dragItem, 0);
  Move(c.left - 20, middle, MK_LBUTTON);
  EXPECT_FLOAT_EQ(display->timeCursors[0], 0.0f);
  EXPECT_EQ(drags.items, (std::vector<int32_t>{0}));

  // The trigger's zone is the first 9 columns around its row.
  const int level = c.top + static_cast<int>(32767.0 * (c.bottom - c.top) / 65535.0);
  Move(c.left + 4, level + 4);
  EXPECT_EQ(display->dragItem, -2);
  Move(c.left + 4, c.top - 10, MK_LBUTTON);
  EXPECT_FLOAT_EQ(display->triggerLevel, 32767.0f);
  // The trigger now sits at the top row, so the row matches and it is the tenth column that misses
  // the zone.
  Move(c.left + 9, c.top);
  EXPECT_EQ(display->dragItem, -1);
}

TEST_F(DisplayMouseTest, PointReadoutWhileAButtonIsHeld) {
  display->SetPlotKind(PlotSpectrum);
  Lay();
  const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
  display->OnMouse(KQ_MOUSE_LDOWN, MK_LBUTTON, x, y);
  EXPECT_EQ(display->pointLabel, nullptr);  // no callback, no label

  struct Asked {
    // Start values that no valid answer gives here: the frequency is positive and the level
    // negative, so an unset field shows up.
    float frequency = -1, level = 1;
  } asked;
  display->PointReadout.Set(
      [](void* context, SignalDisplay*, float f, float level) {
        static_cast<Asked*>(context)->frequency = f;
        static_cast<Asked*>(context)->level = level;
        auto* text = static_cast<char*>(MemoryAlloc(8));
        std::strcpy(text, "here");
        return text;
      },
      &asked);
  display->OnMouse(KQ_MOUSE_LDOWN, MK_LBUTTON, x, y);
  ASSERT_NE(display->pointLabel, nullptr);
  EXPECT_STREQ(display->pointLabel->name.text, "here");
  EXPECT_NEAR(asked.frequency, display->maxFrequency * (x - c.left) / (c.right - c.left), 0.01);
  // Levels fall from 0 at the top to -100 at the bottom, about -50 at this point.
  EXPECT_NEAR(asked.level, -100.0 * (y - c.top) / (c.bottom - c.top), 0.001);
  EXPECT_TRUE(Captured());
  Move(x + 5, y, MK_LBUTTON);
  EXPECT_NE(display->pointLabel, nullptr);
  display->OnMouse(KQ_MOUSE_LUP, 0, x + 5, y);
  EXPECT_EQ(display->pointLabel, nullptr);
  // -1 marks that no label is placed.
  EXPECT_EQ(display->pointLabelX, -1);
  EXPECT_FALSE(Captured());
  kqtest::Pump(10);
}

TEST_F(DisplayMouseTest, PaletteBarEditsAKeyColour) {
  display->SetPlotKind(PlotWaterfall);
  display->AddStyle(SDS_PALEDIT | SDS_PALBLEND);
  Lay();
  const int bar = c.left - 10;
  const int rows = c.bottom - c.top;
  struct Case {
    // With SDS_PALBLEND the bar has two editable colours, one for each half: segment 3 leads to
    // key 0 and segment 15 to key 19.
    int segment, key;
  } cases[] = {{3, 0}, {15, 19}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.segment);
    // The + 2 steps over the border row, which belongs to no segment.
    const int y = c.top + (k.segment * rows) / 20 + 2;
    Move(bar, y);
    EXPECT_EQ(display->dragItem, -3 - k.segment);
    kqtest::ModalDriver driver;
    // Queued before the press, because the picker is modal: OnMouse does not return until the
    // driver has clicked OK.
    driver.Then([](KQ_PopupWindow* w) {
      auto* picker = static_cast<KQ_ColorPicker*>(w);
      picker->sliders[0]->OnValueChanged(picker->sliders[0], 10.0);
      kqtest::Render(picker);
      for (KQ_Window* b = picker->firstChild; b; b = b->nextSibling)
        if (b->name.text && std::strcmp(b->name.text, "OK") == 0) kqtest::Click(b);
    });
    const uint32_t before = display->keyColors[k.key];
    display->OnMouse(KQ_MOUSE_LDOWN, MK_LBUTTON, bar, y);
    // The first slider is red, the low byte, so green and blue must come through unchanged.
    EXPECT_EQ(display->keyColors[k.key], (before & 0xFFFF00) | 10);
    EXPECT_EQ(display->dragItem, -1);
  }
  // Without editing the bar is no item.
  display->RemoveStyle(SDS_PALEDIT);
  Move(bar, c.top + 2);
  // The closed picker goes with its WM_CLOSE, as in any message loop.
  EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 5000));
  EXPECT_EQ(display->dragItem, -1);
}

TEST_F(DisplayMouseTest, PaletteKeysAndSegments) {
  const uint32_t before = display->palette[100];
  // Keys run from 0 to 19. For key 20 the call hands back the colour it was given and leaves the
  // palette alone.
  EXPECT_EQ(display->SetPaletteColor(20, 0x0000FF), 0x0000FFu);
  EXPECT_EQ(display->palette[100], before);
  EXPECT_EQ(PaletteKeyForSegment(9, true), 0);
  EXPECT_EQ(PaletteKeyForSegment(10, true), 19);
  EXPECT_EQ(PaletteKeyForSegment(10, false), 10);
  // 100 rows: segment k spans rows 5k + 1 .. 5k + 4.
  struct Case {
    int y, segment;
  } cases[] = {{0, -1}, {1, 0}, {4, 0}, {5, -1}, {6, 1}, {96, 19}, {99, 19}, {100, -1}};
  // Each segment has 100 / 20 = 5 rows, the first being its border: row 5 gives -1, row 6 segment
  // 1. Row 100 is past the end.
  for (const Case& k : cases) EXPECT_EQ(PaletteSegmentAt(k.y, 0, 100), k.segment) << k.y;
}

}  // namespace
