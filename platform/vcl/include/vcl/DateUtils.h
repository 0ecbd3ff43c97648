#pragma once
// Dates and times as days since 30 December 1899 (the fraction is the time of
// day), and their text form.
#include <windows.h>

#include "vcl/System.h"

using TDateTime = double;

TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime Value);
TDateTime SystemTimeToDateTime(const SYSTEMTIME& Time);

// Local time now, and coordinated universal time now.
TDateTime Now();
TDateTime NowUTC();

// d dd ddd dddd (day, weekday names), m mm mmm mmmm (month; m right after an
// hour means minutes), yy yyyy, h hh (12-hour with an am/pm piece), n nn,
// s ss, z zzz, am/pm a/p ampm, '/' (DateSeparator), ':' (TimeSeparator),
// quoted texts; anything else stands as it is.
AnsiString FormatDateTime(const AnsiString& Format, TDateTime Value);
