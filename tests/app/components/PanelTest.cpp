/*
 * Checks how a panel lays out its children, shades its bevel and places its caption, using real
 * windows and captured pixels. The tests put a panel on the fixture's host, set properties, and
 * then read either bounds and flags directly or a bitmap of the host. Pixel positions in a capture
 * are the host's, so the offset of a panel at 10,10 is part of the expected coordinates. Tests
 * that loop over cases delete the panel at the end of each round, because the next one takes the
 * same place on the same host.
 */
#include <gtest/gtest.h>

#include "CaptureHelpers.h"
#include "TqdPanel.h"
#include "qdGlobal.h"

namespace {

using capturetest::Capture;
using capturetest::Rgb;

using PanelTest = vcltest::HostTest;

TEST_F(PanelTest, TheBevelNeverTakesMoreThanHalfThePanelAndChildrenStayInsideIt) {
  auto* panel = Place<TqdPanel>(host, 0, 0, 100, 30);
  auto* top = Place<vcltest::TBox>(panel, 0, 0, 10, 4);
  auto* rest = Place<vcltest::TBox>(panel, 0, 0, 10, 10);
  top->SetAlign(alTop);
  rest->SetAlign(alClient);
  // Half the height of 30 is the limit here, so 20 is cut to 15. The aligned children follow
  // without a further call: top runs from 15 to 100 - 15 = 85.
  panel->SetBevelWidth(20);
  EXPECT_EQ(panel->AdjustBevel(), 15);
  EXPECT_EQ(top->BoundsRect(), TRect(15, 15, 85, 19));
  panel->SetBevelWidth(4);
  EXPECT_EQ(panel->AdjustBevel(), 4);
  EXPECT_EQ(top->BoundsRect(), TRect(4, 4, 96, 8));
  EXPECT_EQ(rest->BoundsRect(), TRect(4, 8, 96, 26));
  // A negative width is stored as 0, so the children reach the panel's edges and rest begins right
  // below the 4 rows of top.
  panel->SetBevelWidth(-3);
  EXPECT_EQ(panel->BevelWidth(), 0);
  EXPECT_EQ(rest->BoundsRect(), TRect(0, 4, 100, 30));
}

TEST_F(PanelTest, AResizeRepaintsWithoutTheClassRedrawStyles) {
  auto* panel = Place<TqdPanel>(host, 0, 0, 100, 30);
  const auto style = GetClassLongPtrA(panel->Handle(), GCL_STYLE);
  EXPECT_EQ(style & (CS_HREDRAW | CS_VREDRAW), 0u);
  // Flushes the first paint, so that the update region read after SetBounds stems from the resize
  // alone.
  UpdateWindow(panel->Handle());
  RECT dirty;
  ASSERT_FALSE(GetUpdateRect(panel->Handle(), &dirty, FALSE));
  // Shrinking uncovers no new pixels, so without the class styles Windows by itself would mark
  // nothing dirty. The panel has to invalidate itself, or the right bevel would not be drawn at
  // its new place.
  panel->SetBounds(0, 0, 60, 30);
  ASSERT_TRUE(GetUpdateRect(panel->Handle(), &dirty, FALSE));
  EXPECT_EQ(TRect(dirty), TRect(0, 0, 60, 30)) << "the whole panel, bevel included";
}

TEST_F(PanelTest, GradientBevelsShadeTheirLinesOnAllFourSides) {
  const TColor color = RGB(100, 140, 180), parentColor = RGB(60, 120, 60);
  struct Case {
    const char* what;
    TBevelStyle style;
    bool parentShadow;
  };
  const Case cases[] = {
      {"sunken", bsGradientInner, false},
      {"raised", bsGradientOuter, false},
      {"sunken in the parent's shades", bsGradientInner, true},
  };
  host->SetColor(parentColor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* panel = Place<TqdPanel>(host, 10, 10, 60, 40);
    panel->SetColor(color);
    panel->SetBevelStyle(c.style);
    panel->SetBevelWidth(4);
    panel->SetParentShadow(c.parentShadow);
    DibSurface s(200, 150);
    Capture(host, s);
    // The parent's colour replaces only the base of the shades; the face checked after the inner
    // loop keeps the panel's own colour in all three cases.
    const TColor base = c.parentShadow ? parentColor : color;
    const int n = 4, midX = 40, midY = 30;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "line " << i);
      const bool inner = c.style == bsGradientInner;
      const COLORREF leftTop = Rgb(inner ? GetColorShadow(base, 50, -n, i + 1) : GetColorShadow(base, 50, n, n - i));
      const COLORREF bottomRight =
          Rgb(inner ? GetColorShadow(base, 50, n, i + 1) : GetColorShadow(base, 50, -n, n - i));
      EXPECT_EQ(s.at(10 + i, midY), leftTop);
      EXPECT_EQ(s.at(midX, 10 + i), leftTop);
      // The panel covers columns 10 to 69 and rows 10 to 49, so the right and bottom lines count
      // back from there.
      EXPECT_EQ(s.at(69 - i, midY), bottomRight);
      EXPECT_EQ(s.at(midX, 49 - i), bottomRight);
      // The corners: top right to the left/top line, bottom left too.
      EXPECT_EQ(s.at(69 - i, 10 + i), leftTop);
      EXPECT_EQ(s.at(10 + i, 49 - i), leftTop);
    }
    EXPECT_EQ(s.at(midX, midY), Rgb(color));
    delete panel;
  }
}

TEST_F(PanelTest, TheRoundBevelIsAnEtchedFrameOnTheParentsColour) {
  const TColor color = RGB(100, 140, 180);
  host->SetColor(clWhite);
  // Neither bevel style nor width is set, so the test also pins what a new panel starts with.
  auto* panel = Place<TqdPanel>(host, 10, 10, 60, 40);
  panel->SetColor(color);
  DibSurface s(200, 150);
  Capture(host, s);
  EXPECT_EQ(s.at(10, 10), Rgb(clWhite)) << "the rounded corner shows the parent";
  EXPECT_EQ(s.at(10, 30), Rgb(GetColorShadow(color, 50, -1, 1))) << "dark outside";
  EXPECT_EQ(s.at(11, 30), Rgb(GetColorShadow(color, 50, 1, 1))) << "light inside";
  EXPECT_EQ(s.at(40, 10), Rgb(GetColorShadow(color, 50, -1, 1)));
  EXPECT_EQ(s.at(40, 11), Rgb(GetColorShadow(color, 50, 1, 1)));
  // Dark comes before light from left to right here too, as at 10 and 11: the light outline is
  // shifted by a pixel, not mirrored.
  EXPECT_EQ(s.at(68, 30), Rgb(GetColorShadow(color, 50, -1, 1)));
  EXPECT_EQ(s.at(69, 30), Rgb(GetColorShadow(color, 50, 1, 1)));
  EXPECT_EQ(s.at(40, 30), Rgb(color));
}

TEST_F(PanelTest, EnabledCascadesToChildrenExceptThoseWithANegativeTag) {
  auto* panel = Place<TqdPanel>(host, 0, 0, 100, 60);
  auto* plain = Place<vcltest::TBox>(panel, 5, 5, 10, 10);
  auto* tagged = Place<vcltest::TBox>(panel, 20, 5, 10, 10);
  auto* kept = Place<vcltest::TBox>(panel, 35, 5, 10, 10);
  tagged->SetTag(7);
  kept->SetTag(-1);
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->Enabled());
  EXPECT_FALSE(plain->Enabled());
  EXPECT_FALSE(tagged->Enabled());
  EXPECT_TRUE(kept->Enabled());
  panel->SetEnabled(true);
  EXPECT_TRUE(plain->Enabled());

  // With the flag off the panel's state no longer reaches the children: plain was just enabled
  // again and has to stay so.
  panel->Enable4All = false;
  panel->SetEnabled(false);
  EXPECT_TRUE(plain->Enabled());
}

TEST_F(PanelTest, TheCaptionStaysInsideBevelAndIndent) {
  struct Case {
    TAlignment alignment;
    int indent;
  };
  const Case cases[] = {{taLeftJustify, 0}, {taLeftJustify, 10}, {taRightJustify, 10}, {taCenter, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " indent " << c.indent);
    auto* panel = Place<TqdPanel>(host, 0, 0, 120, 30);
    panel->SetBevelStyle(bsGradientInner);
    panel->SetColor(clWhite);
    panel->Font()->SetColor(clBlack);
    panel->SetBevelWidth(3);
    panel->SetCaption("Mg");
    panel->SetAlignment(c.alignment);
    panel->SetIndent(c.indent);
    DibSurface s(200, 150);
    Capture(host, s);
    // The search area leaves out the 3 pixel bevel, whose shades would otherwise count as ink.
    const TRect ink = capturetest::InkBox(s, TRect(3, 3, 117, 27), Rgb(clWhite));
    ASSERT_FALSE(ink.IsEmpty());
    // The indent narrows the room on both sides: with 10 the caption must lie between 13 and 107.
    // The 2 pixels of slack below allow for the blank margin a glyph may carry.
    const int from = 3 + c.indent, to = 117 - c.indent;
    if (c.alignment == taLeftJustify) {
      EXPECT_LE(ink.left, from + 2);
    }
    if (c.alignment == taRightJustify) {
      EXPECT_GE(ink.right, to - 2);
    }
    if (c.alignment == taCenter) {
      EXPECT_NEAR((ink.left + ink.right) / 2, 60, 2);
    }
    EXPECT_GE(ink.left, from);
    EXPECT_LE(ink.right, to);
    delete panel;
  }
}

TEST_F(PanelTest, AnAbbreviatedCaptionEndsInsideThePanel) {
  auto* panel = Place<TqdPanel>(host, 0, 0, 60, 30);
  panel->SetBevelStyle(bsGradientInner);
  panel->SetColor(clWhite);
  panel->Font()->SetColor(clBlack);
  panel->SetAlignment(taLeftJustify);
  panel->SetAbbreviate(true);
  panel->SetCaption("A caption far too long for the panel");
  DibSurface s(200, 150);
  Capture(host, s);
  const TRect ink = capturetest::InkBox(s, TRect(5, 5, 200, 25), Rgb(clWhite));
  EXPECT_LE(ink.right, 55);
  // The lower bound rejects a caption cut much shorter than the room allows, which the upper bound
  // alone would accept.
  EXPECT_GT(ink.right, 40) << "the ellipsis fills the line";
}

}  // namespace
