/*
 * Checks the colour arithmetic behind shaded borders first and then the edit controls that paint
 * with it. The pure tests pin the HLS conversion and the shade steps to exact values, including
 * their rounding losses; the window tests then use the same shade function to predict border
 * pixels, so they rely on the pure ones. A counting subclass shows when an edit repaints its
 * border, and the last test covers text alignment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TqdAlignEdit.h"
#include "TqdEdit.h"
#include "qdGlobal.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

// Plain ints rather than bytes, so that failed comparisons print numbers and not characters.
struct Rgb {
  int r, g, b;
};

Rgb RoundTrip(Rgb in) {
  int h = 0, l = 0, s = 0;
  RgbToHls(static_cast<BYTE>(in.r), static_cast<BYTE>(in.g), static_cast<BYTE>(in.b), h, l, s);
  BYTE r = 0, g = 0, b = 0;
  HlsToRgb(h, l, s, r, g, b);
  return {r, g, b};
}

TEST(ShadingTest, HlsConversionAndItsTruncations) {
  struct Case {
    Rgb in;
    int h, l, s;
    Rgb back;
  };
  // Luminance and saturation run from 0 to 360. Grey 64 has luminance 64 * 360 / 255 = 90.35, kept
  // as 90, and 90 * 255 / 360 = 63.75 comes back as 63. Greys report hue 240 just as blue does;
  // saturation 0 tells them apart.
  const Case cases[] = {
      {{255, 0, 0}, 0, 180, 360, {255, 0, 0}},
      {{128, 128, 128}, 240, 181, 0, {128, 128, 128}},
      // The grey path truncates: 64 comes back as 63.
      {{64, 64, 64}, 240, 90, 0, {63, 63, 63}},
      {{255, 255, 255}, 240, 360, 0, {255, 255, 255}},
      {{0, 0, 0}, 240, 0, 0, {0, 0, 0}},
      {{0, 255, 0}, 120, 180, 360, {0, 255, 0}},
      {{0, 0, 255}, 240, 180, 360, {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.r << "," << c.in.g << "," << c.in.b);
    int h = 0, l = 0, s = 0;
    RgbToHls(static_cast<BYTE>(c.in.r), static_cast<BYTE>(c.in.g), static_cast<BYTE>(c.in.b), h, l, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(s, c.s);
    const Rgb back = RoundTrip(c.in);
    EXPECT_EQ(back.r, c.back.r);
    EXPECT_EQ(back.g, c.back.g);
    EXPECT_EQ(back.b, c.back.b);
  }
}

TEST(ShadingTest, ShadesMoveTheLuminanceByLineAndStopAtTheEnds) {
  const TColor grey = RGB(128, 128, 128);  // luminance 181
  struct Case {
    TColor color;
    int offset, count, index;
    TColor expected;
  };
  // The luminance moves by offset * index / count, and a negative count darkens. For grey with 50,
  // 2, 1 that is 181 + 25 = 206, and 206 * 255 / 360 = 145.9 is cut to 145. A count of 0 means no
  // step, yet the colour still takes the lossy trip through HLS.
  const Case cases[] = {
      {grey, 50, 0, 1, grey},  // through HLS and back unchanged
      {RGB(64, 64, 64), 50, 0, 1, RGB(63, 63, 63)},
      {grey, 50, 2, 1, RGB(145, 145, 145)},   // L 206
      {grey, 50, 2, 2, RGB(163, 163, 163)},   // L 231: the full offset
      {grey, 50, -2, 1, RGB(110, 110, 110)},  // L 156
      {grey, 50, -2, 2, RGB(92, 92, 92)},     // L 131
      {grey, 300, 1, 1, clWhite},             // the offset is cut at 360
      {grey, 300, -1, 1, clBlack},            // and at 0
      {clWhite, 50, 3, 3, clWhite},
      {clBlack, 50, -3, 3, clBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color << std::dec << " " << c.offset << "/" << c.count << "/"
                                    << c.index);
    EXPECT_EQ(GetColorShadow(c.color, c.offset, c.count, c.index), c.expected);
  }
  // System colours are resolved first.
  EXPECT_EQ(GetColorShadow(clBtnFace, 40, -3, 2),
            GetColorShadow(static_cast<TColor>(ColorToRGB(clBtnFace)), 40, -3, 2));
}

TEST(ShadingTest, AShadeKeepsTheHue) {
  int h0 = 0, l0 = 0, s0 = 0;
  RgbToHls(0x40, 0x80, 0xC0, h0, l0, s0);
  // The colour starts at luminance 181, so an offset of 80 stays between 101 and 261. Shades that
  // reached 0 or 360 would be black or white and have no hue left to compare.
  for (int count : {-4, 4}) {
    for (int index = 1; index <= 4; ++index) {
      const COLORREF shade = static_cast<COLORREF>(GetColorShadow(RGB(0x40, 0x80, 0xC0), 80, count, index));
      int h = 0, l = 0, s = 0;
      RgbToHls(GetRValue(shade), GetGValue(shade), GetBValue(shade), h, l, s);
      // Cutting the channels to whole bytes can shift the hue slightly, hence the tolerance.
      EXPECT_NEAR(h, h0, 2) << count << "/" << index;
      EXPECT_EQ(l > l0, count > 0) << count << "/" << index;
    }
  }
}

// An edit that counts its shaded border paints.
class TCountingEdit : public TqdEdit {
 public:
  using TqdEdit::TqdEdit;
  int Shadows = 0;

 protected:
  // Counts the call and still paints, so the edit behaves as it would without the counter.
  void DrawShadow() override {
    ++Shadows;
    TqdEdit::DrawShadow();
  }
};

using EditBaseTest = vcltest::HostTest;

// The window as it is on screen, border included.
void CaptureWindow(HWND wnd, DibSurface& surface) {
  RECT r;
  GetWindowRect(wnd, &r);
  // A window DC has its origin at the corner of the frame, so (0, 0) in the surface is the
  // outermost border pixel. The surface must be at least as large as the window.
  HDC dc = GetWindowDC(wnd);
  BitBlt(surface.dc(), 0, 0, r.right - r.left, r.bottom - r.top, dc, 0, 0, SRCCOPY);
  ReleaseDC(wnd, dc);
}

TEST_F(EditBaseTest, ShadedBorderIsDarkerInwardOnTheLeftAndTopAndLighterOnTheRightAndBottom) {
  const TColor base = RGB(100, 140, 180);
  host->SetColor(base);
  auto* edit = Place<TqdEdit>(host, 10, 10, 80, 24);
  edit->SetDefaultShadow(false);
  HWND wnd = edit->Handle();
  RECT wr, cr;
  GetWindowRect(wnd, &wr);
  GetClientRect(wnd, &cr);
  ASSERT_EQ((wr.right - wr.left) - cr.right, 4) << "a 2-pixel client edge on each side";
  // The frame flag asks for a non-client paint and takes effect just together with invalidation;
  // the update flag gets it done before the capture.
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);

  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  DibSurface s(w, h);
  CaptureWindow(wnd, s);
  // For two lines the steps are 25 and 50 in luminance: index 1 is the outer line, index 2 the
  // inner one.
  auto shade = [&](int count, int index) { return static_cast<COLORREF>(GetColorShadow(base, 50, count, index)); };
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  const Probe probes[] = {
      // clang-format off
      {0, h / 2, shade(-2, 1)},      {1, h / 2, shade(-2, 2)},      // left, outermost first
      {w / 2, 0, shade(-2, 1)},      {w / 2, 1, shade(-2, 2)},      // top
      {w - 1, h / 2, shade(2, 1)},   {w - 2, h / 2, shade(2, 2)},   // right
      {w / 2, h - 1, shade(2, 1)},   {w / 2, h - 2, shade(2, 2)},   // bottom
      // Lines leave out their end points: the right and bottom lines own
      // these corners.
      {w - 1, 0, shade(2, 1)},       {w - 2, 1, shade(2, 2)},
      {0, h - 1, shade(2, 1)},       {1, h - 2, shade(2, 2)},
      {0, 0, shade(-2, 1)},          {1, 1, shade(-2, 2)},
      {w - 1, h - 1, shade(2, 1)},   {w - 2, h - 2, shade(2, 2)},
      // clang-format on
  };
  for (const Probe& p : probes) EXPECT_EQ(s.at(p.x, p.y), p.expected) << p.x << "," << p.y;
  // The probes compare with the shade function itself, so these two lines check the direction: the
  // inner line lies further from the base colour than the outer one, darker on one side and
  // lighter on the other.
  EXPECT_LT(GetRValue(shade(-2, 2)), GetRValue(shade(-2, 1)));
  EXPECT_GT(GetRValue(shade(2, 2)), GetRValue(shade(2, 1)));
}

TEST_F(EditBaseTest, AWindowWithoutBorderGetsNoLine) {
  auto* edit = Place<TqdEdit>(host, 10, 10, 80, 24);
  edit->SetBorderStyle(bsNone);
  HWND wnd = edit->Handle();
  // Gets any pending paint done first; otherwise it could fall between the two captures and look
  // like a drawn line.
  UpdateWindow(wnd);
  DibSurface before(80, 24), after(80, 24);
  CaptureWindow(wnd, before);
  DrawNC(wnd, clRed, 50);
  CaptureWindow(wnd, after);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
}

TEST_F(EditBaseTest, ShadowPaintsOnlyWhenTheEditDrawsItsOwnBorder) {
  auto* edit = Place<TCountingEdit>(host, 10, 10, 80, 24);
  HWND wnd = edit->Handle();
  auto provoke = [&] {
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // Switches between two colours so that every call is a real change of the parent's colour.
    host->SetColor(host->Color() == clWhite ? clSilver : clWhite);
  };
  provoke();
  edit->SetShadowOffset(70);
  EXPECT_EQ(edit->Shadows, 0) << "the platform draws the border";

  edit->SetDefaultShadow(false);
  // Switching to the own border may itself have painted.
  edit->Shadows = 0;
  provoke();
  EXPECT_GE(edit->Shadows, 2) << "non-client paint and parent colour change";

  struct Case {
    int set, stored;
    bool paints;
  };
  // The order matters, since each case starts from the offset the one before it stored. The first
  // starts from 70: -5 is raised to 0 and paints, 400 is cut to 360 and paints, and a repeated 360
  // changes nothing and must not paint.
  const Case cases[] = {{-5, 0, true}, {400, 360, true}, {360, 360, false}, {50, 50, true}, {50, 50, false}};
  for (const Case& c : cases) {
    edit->Shadows = 0;
    edit->SetShadowOffset(c.set);
    EXPECT_EQ(edit->ShadowOffset(), c.stored) << c.set;
    EXPECT_EQ(edit->Shadows, c.paints ? 1 : 0) << c.set;
  }
}

TEST_F(EditBaseTest, AlignEditStyleFollowsAlignmentAndKeepsTheText) {
  auto* edit = Place<TqdAlignEdit>(host, 10, 10, 80, 24);
  EXPECT_EQ(edit->Alignment(), taRightJustify);
  edit->SetText("42");
  struct Case {
    TAlignment alignment;
    LONG bits;
  };
  const Case cases[] = {{taLeftJustify, 0}, {taCenter, ES_CENTER}, {taRightJustify, ES_RIGHT}};
  for (const Case& c : cases) {
    edit->SetAlignment(c.alignment);
    // Left alignment is the absence of both bits. The handle is fetched anew in each case because
    // a style change may re-create the window, and the text has to survive that.
    EXPECT_EQ(GetWindowLongA(edit->Handle(), GWL_STYLE) & (ES_RIGHT | ES_CENTER), c.bits) << c.alignment;
    EXPECT_EQ(edit->Text(), "42");
  }
}

}  // namespace
