/*
 * Holds the global separators and the month, day and AM/PM texts, and refills them from the user's
 * Windows locale. The values set here serve as fallbacks where the locale gives no text. The load
 * runs once during static initialisation, and GetFormatSettings can be called again to refresh the
 * globals.
 */
#include "vcl/FormatSettings.h"

#include <windows.h>

char DecimalSeparator = '.';
char ThousandSeparator = ',';
char DateSeparator = '/';
char TimeSeparator = ':';
AnsiString TimeAMString = "AM";
AnsiString TimePMString = "PM";
AnsiString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
AnsiString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
AnsiString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
AnsiString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

AnsiString LocaleText(LCTYPE type, const AnsiString& fallback) {
  char buf[128];
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
  // The count includes the closing null, so 0 is a failure and 1 an empty text; both give the
  // fallback.
  return n > 1 ? AnsiString(buf, static_cast<size_t>(n - 1)) : fallback;
}

char LocaleChar(LCTYPE type, char fallback) {
  AnsiString s = LocaleText(type, AnsiString(1, fallback));
  // A separator of several characters is cut to its first.
  return s.empty() ? fallback : s[0];
}

// Must stay below the strings above: they are constructed in order of definition, and the load
// assigns to them.
const bool loaded = (GetFormatSettings(), true);

}  // namespace

void GetFormatSettings() {
  DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, '.');
  ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, ',');
  DateSeparator = LocaleChar(LOCALE_SDATE, '/');
  TimeSeparator = LocaleChar(LOCALE_STIME, ':');
  TimeAMString = LocaleText(LOCALE_S1159, "AM");
  TimePMString = LocaleText(LOCALE_S2359, "PM");
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = LocaleText(LOCALE_SABBREVMONTHNAME1 + i, ShortMonthNames[i]);
    LongMonthNames[i] = LocaleText(LOCALE_SMONTHNAME1 + i, LongMonthNames[i]);
  }
  // The locale counts days from Monday (LOCALE_SDAYNAME1); ours from Sunday.
  for (int i = 0; i < 7; ++i) {
    // Sunday, i = 0, maps to 6 and Monday, i = 1, to 0.
    const int fromMonday = (i + 6) % 7;
    ShortDayNames[i] = LocaleText(LOCALE_SABBREVDAYNAME1 + fromMonday, ShortDayNames[i]);
    LongDayNames[i] = LocaleText(LOCALE_SDAYNAME1 + fromMonday, LongDayNames[i]);
  }
}
