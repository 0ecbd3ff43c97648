#pragma once
// The date-time pattern of the clock panel, built from its format choices.
// The pieces are the date-time formatting letters: d day, m month, y year,
// h hour, n minute, s second, am/pm markers, ddd and dddd weekday names.
#include "vcl/DateUtils.h"
#include "vcl/System.h"

enum TDayFormat { dfNone, dfD, dfDD };
enum TMonthFormat { mfNone, mfM, mfMM, mfMMM, mfMMMM };
enum TYearFormat { yfNone, yfYY, yfYYYY };
enum THourFormat { hfNone, hfH, hfHH };
enum TMinuteFormat { nfNone, nfN, nfNN };
enum TSecondFormat { sfNone, sfS, sfSS };
enum TAMPMFormat { ampmfNone, ampmfAMPM, ampmfAP, ampmfDefault };
enum TDayOfWeekFormat { dowfNone, dowfDDD, dowfDDDD };

struct TClockFormats {
  TDayFormat Day = dfDD;
  TMonthFormat Month = mfMM;
  TYearFormat Year = yfYYYY;
  THourFormat Hour = hfHH;
  TMinuteFormat Minute = nfNN;
  TSecondFormat Second = sfSS;
  TAMPMFormat AMPM = ampmfNone;
  TDayOfWeekFormat DayOfWeek = dowfNone;
  AnsiString SeparatorDate;
  AnsiString SeparatorTime;
  bool Multiline = true;
};

// The pattern as the clock shows it: weekday, time and date, each a line of
// its own (or joined by a blank on one line). A part not shown is empty.
struct TClockPattern {
  AnsiString Weekday;
  AnsiString Time;
  AnsiString Date;
  AnsiString LineBreak;

  // The whole pattern.
  AnsiString FormatStr() const;
  // The parts shown: the lines of a multi-line clock.
  int PartCount() const;
  // Each part is formatted on its own, so that an "m" of the date is always
  // the month, even right after a time that ends with the hour.
  AnsiString Format(TDateTime Value) const;
};

TClockPattern BuildClockPattern(const TClockFormats& Formats);
