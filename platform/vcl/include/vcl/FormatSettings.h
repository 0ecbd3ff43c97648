#pragma once
// The user's number and date settings, read from the locale when the program
// starts. Tests (and the program) may change them; GetFormatSettings reads
// the locale again.
#include "vcl/System.h"

extern char DecimalSeparator;
extern char ThousandSeparator;
extern char DateSeparator;
extern char TimeSeparator;
extern AnsiString TimeAMString;
extern AnsiString TimePMString;
// Index 0 is January / Sunday.
extern AnsiString ShortMonthNames[12];
extern AnsiString LongMonthNames[12];
extern AnsiString ShortDayNames[7];
extern AnsiString LongDayNames[7];

void GetFormatSettings();
