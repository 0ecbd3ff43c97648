/*
 * Checks a clock's text first as a plain conversion and then on a real panel. The table test feeds
 * format choices to BuildClockPattern and compares the pattern, its part count and the text for
 * one fixed moment. The panel tests place the control in a host window, where properties rebuild
 * the pattern, a timer message redraws the face and the layout moves the text. Expected values
 * there come from the machine's locale and font metrics, not from fixed strings or pixel
 * positions.
 */
#include <gtest/gtest.h>

#include "CaptureHelpers.h"
#include "TqdDateTimePanel.h"
#include "vcl/FormatSettings.h"

namespace {

using capturetest::Capture;
using capturetest::Rgb;

// A pattern joins up to three parts in the order weekday, time, date, with a line break between
// them or, on one line, a space. Separators stand only between pieces that are present.
TEST(ClockPatternTest, PatternsFollowTheFormatChoices) {
  // Monday 14 December 2026, 14:03:07.
  const TDateTime when = EncodeDate(2026, 12, 14) + EncodeTime(14, 3, 7, 0);
  struct Case {
    const char* what;
    // A plain function pointer is enough because the setup lambdas capture nothing.
    void (*setup)(TClockFormats&);
    const char* pattern;
    // Counts the non-empty parts, not the lines: the one-line clock still has two.
    int parts;
    const char* shown;
  };
  const Case cases[] = {
      {"the main window's clock", [](TClockFormats& f) { f.Month = mfMMM; }, "hh:nn:ss\r\ndd mmm yyyy", 2,
       "14:03:07\r\n14 Dec 2026"},
      {"one line", [](TClockFormats& f) { f.Multiline = false; }, "hh:nn:ss dd mm yyyy", 2, "14:03:07 14 12 2026"},
      {"no hour: the time starts with the minutes", [](TClockFormats& f) { f.Hour = hfNone; }, "nn:ss\r\ndd mm yyyy", 2,
       "03:07\r\n14 12 2026"},
      {"no day: the date starts with the month",
       [](TClockFormats& f) {
         f.Day = dfNone;
         // The separator goes in whole between month and year, so ". " turns December 2026 into
         // "12. 2026". The one that would follow the day goes away with the day.
         f.SeparatorDate = ". ";
       },
       "hh:nn:ss\r\nmm. yyyy", 2, "14:03:07\r\n12. 2026"},
      {"weekday only",
       [](TClockFormats& f) {
         f.Hour = hfNone, f.Minute = nfNone, f.Second = sfNone;
         f.Day = dfNone, f.Month = mfNone, f.Year = yfNone;
         f.DayOfWeek = dowfDDDD;
       },
       "dddd", 1, "Monday"},
      {"weekday, time and date",
       [](TClockFormats& f) {
         f.DayOfWeek = dowfDDD;
         f.Second = sfNone;
       },
       "ddd\r\nhh:nn\r\ndd mm yyyy", 3, "Mon\r\n14:03\r\n14 12 2026"},
      {"a 12-hour clock", [](TClockFormats& f) { f.Hour = hfH, f.AMPM = ampmfAMPM, f.Year = yfYY; },
       "h:nn:ssam/pm\r\ndd mm yy", 2, "2:03:07pm\r\n14 12 26"},
      {"am/pm as the only time piece is a line of its own",
       [](TClockFormats& f) { f.Hour = hfNone, f.Minute = nfNone, f.Second = sfNone, f.AMPM = ampmfAP; },
       "a/p\r\ndd mm yyyy", 2, "p\r\n14 12 2026"},
      {"a date right after an hour: m is still the month",
       [](TClockFormats& f) { f.Minute = nfNone, f.Second = sfNone, f.Day = dfNone, f.Multiline = false; },
       "hh mm yyyy", 2, "14 12 2026"},
      {"nothing at all",
       [](TClockFormats& f) {
         // In the VCL an empty format string stands for a default date and time, so a pattern
         // without parts has to give empty text instead.
         f.Hour = hfNone, f.Minute = nfNone, f.Second = sfNone;
         f.Day = dfNone, f.Month = mfNone, f.Year = yfNone;
       },
       "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh defaults, so no choice carries over to the next. Both separators
    // are set so that the expected strings do not depend on the locale.
    TClockFormats f{.SeparatorDate = " ", .SeparatorTime = ":"};
    c.setup(f);
    const TClockPattern p = BuildClockPattern(f);
    EXPECT_EQ(p.FormatStr(), c.pattern);
    EXPECT_EQ(p.PartCount(), c.parts);
    EXPECT_EQ(p.Format(when), c.shown);
  }
}

using ClockPanelTest = vcltest::HostTest;

TEST_F(ClockPanelTest, PropertiesRebuildThePatternAndEmptySeparatorsMeanTheLocales) {
  auto* clock = Place<TqdDateTimePanel>(host, 0, 0, 185, 41);
  // One-character strings with the locale's own separators, from which the expected patterns below
  // are built.
  const AnsiString date(1, DateSeparator), time(1, TimeSeparator);
  EXPECT_EQ(clock->FormatStr(), "hh" + time + "nn" + time + "ss\r\ndd" + date + "mm" + date + "yyyy");
  clock->SetSeparatorDate(" ");
  clock->SetMonthFormat(mfMMM);
  // Dropping the seconds also drops the separator in front of them, leaving "nn" as the end of the
  // time.
  clock->SetSecondFormat(sfNone);
  EXPECT_EQ(clock->FormatStr(), "hh" + time + "nn\r\ndd mmm yyyy");
  clock->SetSeparatorDate("");
  // The getter gives the separator in effect, not the empty string that was set.
  EXPECT_EQ(clock->SeparatorDate(), date);
  clock->SetMultiline(false);
  EXPECT_EQ(clock->FormatStr(), "hh" + time + "nn dd" + date + "mmm" + date + "yyyy");

  clock->SetTimeSource(tsUTC);
  // The minute can change between two calls, so the clock's text is bracketed by one reading
  // before and one after and has to equal either.
  const AnsiString before = FormatDateTime(clock->FormatStr(), NowUTC());
  const AnsiString shown = clock->GetDateTimeString();
  const AnsiString after = FormatDateTime(clock->FormatStr(), NowUTC());
  EXPECT_TRUE(shown == before || shown == after) << shown;
}

TEST_F(ClockPanelTest, TheSecondTimerRedrawsTheClock) {
  auto* clock = Place<TqdDateTimePanel>(host, 0, 0, 185, 41);
  clock->SetColor(clWhite);
  // Gets the first paint over with, so that it cannot cover the red fill below.
  UpdateWindow(host->Handle());
  HWND wnd = clock->Handle();
  HDC dc = GetDC(wnd);
  const RECT all{0, 0, 185, 41};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  // Sent directly, so the test does not wait for a real second. The handler has finished when the
  // call returns and no messages are pumped before the pixels are read, so the white face must
  // come from the handler itself.
  SendMessageA(wnd, WM_TIMER, 1, 0);
  EXPECT_EQ(GetPixel(dc, 8, 20), RGB(255, 255, 255)) << "the clock's face again";
  EXPECT_EQ(GetPixel(dc, 0, 20), RGB(255, 0, 0)) << "the bevel is left alone";
  ReleaseDC(wnd, dc);
  // The timer exists exactly when killing it succeeds.
  EXPECT_TRUE(KillTimer(clock->Handle(), 1));
}

// The clock's text block in a 60-pixel-high panel for each layout: weekday
// and date (two lines that change only at midnight).
TEST_F(ClockPanelTest, LayoutPlacesTheTextBlockOfItsLines) {
  auto* clock = Place<TqdDateTimePanel>(host, 0, 0, 185, 60);
  clock->SetBevelStyle(bsGradientInner);
  clock->SetColor(clWhite);
  clock->Font()->SetColor(clBlack);
  clock->SetHourFormat(hfNone);
  clock->SetMinuteFormat(nfNone);
  clock->SetSecondFormat(sfNone);
  clock->SetDayOfWeekFormat(dowfDDD);
  const int n = 5, lines = 2;

  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, clock->Font()->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Two text lines with one leading between them. With a height of 16 and no leading, the block is
  // 32 of the 50 pixels of room, so centring moves it down by 9 and bottom alignment by 18.
  const int block = tm.tmHeight * lines + tm.tmExternalLeading;
  const int room = 60 - 2 * n;
  // A block taller than the room would make the expected offsets negative.
  ASSERT_LT(block, room);

  const TRect inside(n, n, 185 - n, 60 - n);
  auto inkFor = [&](TTextLayout layout) {
    clock->SetLayout(layout);
    // A new surface for each layout keeps the ink of the one before out of the box.
    DibSurface s(200, 150);
    Capture(host, s);
    return capturetest::InkBox(s, inside, Rgb(clWhite));
  };
  const TRect top = inkFor(tlTop), centre = inkFor(tlCenter), bottom = inkFor(tlBottom);
  ASSERT_FALSE(top.IsEmpty());
  // Compares distances from the top layout, because ink starts somewhat below the line's upper
  // edge. That gap is the same in every layout and cancels out.
  EXPECT_EQ(centre.top - top.top, (room - block) / 2);
  EXPECT_EQ(bottom.top - top.top, room - block);

  clock->SetMultiline(false);
  const TRect single = inkFor(tlCenter);
  EXPECT_LT(single.Height(), top.Height()) << "one line";
}

}  // namespace
