/*
 * Draws through a TCanvas bound to the device context of a 64 by 64 surface and reads the pixels
 * back, mostly from the surface itself, so that the result does not depend on the canvas alone.
 * The fixture paints the background white and then starts counting change notifications, so a
 * test's count covers only its own drawing. The last two tests need no canvas: they check font
 * size arithmetic and the resolving of system colours.
 */
#include <gtest/gtest.h>

#include "vcl/Canvas.h"
#include "vcltest/DibSurface.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handle comes first because the fill needs a device context to draw on.
    canvas.SetHandle(surface.dc());
    canvas.Brush()->SetColor(clWhite);
    canvas.FillRect(Rect(0, 0, 64, 64));
    // Attached after the background fill, which would otherwise be counted in the tests' totals.
    canvas.OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, &canvas);
      ++changes;
    };
  }
  // Declared before the canvas and therefore destroyed after it, so the device context outlives
  // the canvas that uses it.
  DibSurface surface{64, 64};
  TCanvas canvas;
  int changes = 0;
};

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
  canvas.Pen()->SetColor(clRed);
  canvas.MoveTo(2, 5);
  canvas.LineTo(12, 5);
  EXPECT_EQ(surface.at(2, 5), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(11, 5), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(12, 5), static_cast<COLORREF>(clWhite));
  // The end pixel at x = 12 stays unpainted, yet the pen moves there, so a following line would
  // start on it without a gap.
  EXPECT_EQ(canvas.PenPos(), TPoint(12, 5));
  canvas.Polyline({TPoint(20, 2), TPoint(20, 10), TPoint(30, 10)});
  EXPECT_EQ(surface.at(20, 6), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(25, 10), static_cast<COLORREF>(clRed));
  // LineTo and Polyline report one change each; MoveTo paints nothing and reports none.
  EXPECT_EQ(changes, 2);
}

TEST_F(CanvasTest, FiguresUsePenOutlineAndBrushFill) {
  canvas.Pen()->SetColor(clRed);
  canvas.Brush()->SetColor(clBlue);
  // Right and bottom edges are exclusive: 10 to 20 covers pixels 10 to 19, so the outline's last
  // corner is (19, 19).
  canvas.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(surface.at(10, 10), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(19, 19), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(15, 15), static_cast<COLORREF>(clBlue));
  EXPECT_EQ(surface.at(20, 20), static_cast<COLORREF>(clWhite));

  canvas.Brush()->SetColor(clLime);
  canvas.Ellipse(30, 30, 50, 50);
  EXPECT_EQ(surface.at(40, 40), static_cast<COLORREF>(clLime));
  EXPECT_EQ(surface.at(30, 30), static_cast<COLORREF>(clWhite));  // outside the curve

  canvas.Brush()->SetColor(clYellow);
  // The slanted side runs along x + y = 62. Point (6, 44) sums to 50 and lies inside; (20, 58)
  // sums to 78 and lies outside.
  canvas.Polygon({TPoint(2, 40), TPoint(22, 40), TPoint(2, 60)});
  EXPECT_EQ(surface.at(6, 44), static_cast<COLORREF>(clYellow));
  EXPECT_EQ(surface.at(20, 58), static_cast<COLORREF>(clWhite));

  canvas.Brush()->SetColor(clPurple);
  // The frame takes the brush's colour, not the pen's, and leaves the interior as it was.
  canvas.FrameRect(Rect(40, 2, 50, 12));
  EXPECT_EQ(surface.at(40, 5), static_cast<COLORREF>(clPurple));
  EXPECT_EQ(surface.at(45, 5), static_cast<COLORREF>(clWhite));

  canvas.Pen()->SetStyle(psClear);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Rectangle(0, 0, 64, 64);  // draws nothing at all
  EXPECT_EQ(surface.at(45, 5), static_cast<COLORREF>(clWhite));
  // The five figure calls count once each, including the last one, although it left no pixel
  // changed.
  EXPECT_EQ(changes, 5);
}

TEST_F(CanvasTest, XorPenUndoesItself) {
  canvas.Pen()->SetMode(pmXor);
  canvas.Pen()->SetColor(clWhite);
  canvas.MoveTo(0, 1);
  canvas.LineTo(10, 1);
  // White XOR white is black; the second pass over the same pixels gives black XOR white and
  // brings the white back.
  EXPECT_EQ(surface.at(3, 1), static_cast<COLORREF>(clBlack));
  canvas.MoveTo(0, 1);
  canvas.LineTo(10, 1);
  EXPECT_EQ(surface.at(3, 1), static_cast<COLORREF>(clWhite));
}

TEST_F(CanvasTest, TextIsDrawnInTheFontColourWithinItsExtent) {
  canvas.Font()->SetColor(clBlack);
  // With a clear brush the text leaves its background unpainted.
  canvas.Brush()->SetStyle(bsClear);
  const TSize ext = canvas.TextExtent("W8");
  ASSERT_GT(ext.cx, 4);
  ASSERT_GT(ext.cy, 6);
  EXPECT_EQ(canvas.TextWidth("W8"), ext.cx);
  // The height comes from the font, so even an empty text has one.
  EXPECT_GT(canvas.TextHeight(""), 0);
  canvas.TextOut(5, 5, "W8");
  EXPECT_GT(surface.Count(clBlack, 5, 5, 5 + ext.cx, 5 + ext.cy), 5);
  EXPECT_EQ(surface.Count(clBlack, 5 + ext.cx + 1, 0, 64, 64), 0);
  // Measuring does not count as a change; only TextOut does.
  EXPECT_EQ(changes, 1);

  // TextRect clips to its rectangle and paints the background.
  canvas.Brush()->SetColor(clAqua);
  // The rectangle is 4 pixels wide, too narrow for the text, so black at x = 9 or beyond would
  // mean that clipping failed. The brush was clear before, so the aqua also relies on SetColor
  // making it solid again.
  canvas.TextRect(Rect(5, 30, 9, 45), 5, 30, "WWWW");
  EXPECT_EQ(surface.Count(clBlack, 9, 30, 64, 45), 0);
  EXPECT_GT(surface.Count(clAqua, 5, 30, 9, 45), 0);
}

TEST_F(CanvasTest, PixelsAreClipped) {
  canvas.SetPixel(3, 4, clRed);
  EXPECT_EQ(canvas.Pixels(3, 4), clRed);
  HRGN clip = CreateRectRgn(0, 0, 10, 10);
  SelectClipRgn(surface.dc(), clip);
  // SelectClipRgn works with a copy of the region, so this one can be deleted at once.
  DeleteObject(clip);
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 10, 10));
  EXPECT_EQ(canvas.Pixels(20, 20), static_cast<TColor>(CLR_INVALID));
  canvas.SetPixel(20, 20, clRed);
  // The clip has to go before the check, since reading outside it gives CLR_INVALID whatever the
  // pixel holds.
  SelectClipRgn(surface.dc(), nullptr);
  EXPECT_EQ(canvas.Pixels(20, 20), clWhite);
}

TEST_F(CanvasTest, CopyRectUsesTheCopyMode) {
  DibSurface other(16, 16);
  TCanvas source;
  source.SetHandle(other.dc());
  source.Brush()->SetColor(clRed);
  source.FillRect(Rect(0, 0, 16, 16));
  canvas.Brush()->SetColor(clBlue);
  canvas.FillRect(Rect(0, 0, 8, 8));
  // The mode stays in force for later copies until it is set again, as the plain copy below does.
  canvas.SetCopyMode(SRCPAINT);
  canvas.CopyRect(Rect(0, 0, 8, 8), &source, Rect(0, 0, 8, 8));
  EXPECT_EQ(surface.at(4, 4), static_cast<COLORREF>(clFuchsia));  // red OR blue
  canvas.SetCopyMode(SRCCOPY);
  canvas.CopyRect(Rect(0, 0, 8, 8), &source, Rect(0, 0, 8, 8));
  EXPECT_EQ(surface.at(4, 4), static_cast<COLORREF>(clRed));
}

TEST(Font, SizeAndHeightAgreeAt96Dpi) {
  TFont font;
  ASSERT_EQ(font.PixelsPerInch(), 96);
  EXPECT_EQ(font.Size(), 8);
  // Height is -size * 96 / 72, rounded: 8 points give -10.67, hence -11, and 12 give exactly -16.
  // Back from -13 it is 9.75, hence 10.
  EXPECT_EQ(font.Height(), -11);
  font.SetSize(12);
  EXPECT_EQ(font.Height(), -16);
  font.SetHeight(-13);
  EXPECT_EQ(font.Size(), 10);
  int changes = 0;
  font.OnChange = [&](TObject*) { ++changes; };
  font.SetHeight(-13);
  font.SetStyle(fsBold);
  TFont copy;
  copy.Assign(&font);
  EXPECT_EQ(copy.Style(), static_cast<TFontStyles>(fsBold));
  EXPECT_EQ(copy.Height(), -13);
  // Only the style counts: the height was already -13, and assigning to the copy does not notify
  // the source.
  EXPECT_EQ(changes, 1);
  EXPECT_NE(font.Handle(), nullptr);
}

TEST(Colors, SystemColoursResolve) {
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  // The top byte 0xFF marks a system colour and the low byte is its index for GetSysColor.
  EXPECT_EQ(static_cast<unsigned>(clGrayText), 0xFF000000u | COLOR_GRAYTEXT);
}

}  // namespace
