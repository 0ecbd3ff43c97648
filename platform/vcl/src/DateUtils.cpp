/*
 * Converts between calendar fields and TDateTime, a count of days whose fraction is the time of
 * day and whose zero is 30 December 1899. DayNumber counts days from year 1, and kEpoch shifts
 * that count to the TDateTime zero in both directions. EncodeDate and EncodeTime check their
 * ranges and throw EConvertError, which also guards the values built from a SYSTEMTIME.
 * FormatDateTime decodes a value once and then walks the format string, turning runs of letters
 * into fields.
 */
#include "vcl/DateUtils.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "vcl/FormatSettings.h"

namespace {

// Century years are leap years just when 400 divides them: 2000 is one, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1 January 0001 to the given date.
long long DayNumber(int y, int m, int d) {
  const long long py = y - 1;
  // 365 days for each completed year plus its leap days. For 1 January 0001 py is 0 and the result
  // is 0.
  long long n = py * 365 + py / 4 - py / 100 + py / 400;
  for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
  return n + d - 1;
}

const long long kEpoch = DayNumber(1899, 12, 30);

// Whole milliseconds of the day, taking the date's sign into account.
long long MillisOfDay(TDateTime v) {
  const double frac = std::fabs(v - std::trunc(v));
  long long ms = std::llround(frac * 86400000.0);
  // A fraction just short of a full day can round up to 86400000, which would decode as hour 24;
  // it is held at 23:59:59.999.
  return ms >= 86400000 ? 86399999 : ms;
}

AnsiString Pad(int v, int width) {
  char buf[16];
  // The width is a minimum: 7 at width 2 gives "07", while a longer number keeps its digits.
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

bool StartsWithNoCase(const AnsiString& s, size_t i, const char* word) {
  // Only s is lowered, so word must be given in lower case. The size test comes first and keeps
  // the index inside the string.
  for (size_t k = 0; word[k]; ++k)
    if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  return true;
}

size_t RunLength(const AnsiString& s, size_t i) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  size_t n = 0;
  while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c) ++n;
  return n;
}

bool HasAmPm(const AnsiString& f) {
  for (size_t i = 0; i < f.size(); ++i)
    if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm")) return true;
  return false;
}

}  // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
  // The month is checked before DaysInMonth uses it as an array index.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
    throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(DayNumber(Year, Month, Day) - kEpoch);
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    throw EConvertError("Invalid argument to time encode");
  // The milliseconds since midnight over those of a day: 06:00 gives 0.25 and noon 0.5.
  return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  long long n = static_cast<long long>(std::floor(Value)) + kEpoch;
  // Cycles of 400, 100, 4 and 1 years from 1 January 0001.
  int y = 1;
  y += static_cast<int>(n / 146097) * 400;
  n %= 146097;
  // The last day of a 400-year cycle would count as a fifth century, hence the cap at 3. For 31
  // December 2000 the remainder is 146096: the division gives 4, the cap 3, and the year goes from
  // 1601 to 1901.
  long long c = std::min<long long>(n / 36524, 3);
  y += static_cast<int>(c) * 100;
  n -= c * 36524;
  y += static_cast<int>(n / 1461) * 4;
  n %= 1461;
  // The same cap for the last day of a leap year. In the example 1460 days are left at 1997; 1460
  // / 365 is 4, capped to 3, which gives 2000 and day index 365.
  long long o = std::min<long long>(n / 365, 3);
  y += static_cast<int>(o);
  n -= o * 365;
  // n is now the zero-based day of the year. Index 59 ends as 29 February in a leap year and as 1
  // March in others.
  int m = 1;
  while (n >= DaysInMonth(y, m)) n -= DaysInMonth(y, m++);
  Year = y;
  Month = m;
  Day = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
  long long ms = MillisOfDay(Value);
  MSec = static_cast<int>(ms % 1000);
  ms /= 1000;
  Sec = static_cast<int>(ms % 60);
  ms /= 60;
  Min = static_cast<int>(ms % 60);
  Hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime Value) {
  // 30 December 1899 was a Saturday.
  const long long d = static_cast<long long>(std::floor(Value));
  // The result runs from 1 for Sunday to 7 for Saturday. Adding 7 lifts the negative remainder of
  // days before the epoch. Day 0 gives 6 + 1 = 7, and day 2, 1 January 1900, gives 2, a Monday.
  return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& Time) {
  return EncodeDate(Time.wYear, Time.wMonth, Time.wDay) +
         EncodeTime(Time.wHour, Time.wMinute, Time.wSecond, Time.wMilliseconds);
}

TDateTime Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return SystemTimeToDateTime(t);
}

TDateTime NowUTC() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  return SystemTimeToDateTime(t);
}

AnsiString FormatDateTime(const AnsiString& Format, TDateTime Value) {
  int year, month, day, hour, minute, sec, msec;
  DecodeDate(Value, year, month, day);
  DecodeTime(Value, hour, minute, sec, msec);
  // Settled before the walk, because the hour usually stands ahead of the am/pm marker that
  // changes how it is written.
  const bool twelve = HasAmPm(Format);
  AnsiString out;
  bool afterHour = false;
  for (size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      // Quoted text is copied literally without its quotes. If the closing quote is missing, the
      // rest of the format counts as quoted.
      const size_t end = Format.find(c, i + 1);
      out += Format.substr(i + 1, (end == AnsiString::npos ? Format.size() : end) - i - 1);
      i = end == AnsiString::npos ? Format.size() : end + 1;
      continue;
    }
    if (lc == 'a') {
      const bool pm = hour >= 12;
      if (StartsWithNoCase(Format, i, "am/pm")) {
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
        i += 5;
      } else if (StartsWithNoCase(Format, i, "a/p")) {
        out += std::isupper(static_cast<unsigned char>(c)) ? (pm ? 'P' : 'A') : (pm ? 'p' : 'a');
        i += 3;
      } else if (StartsWithNoCase(Format, i, "ampm")) {
        // This spelling takes the texts from the format settings; the two others write fixed
        // letters in the case of the format's first one.
        out += pm ? TimePMString : TimeAMString;
        i += 4;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    const size_t n = std::isalpha(static_cast<unsigned char>(c)) ? RunLength(Format, i) : 1;
    switch (lc) {
      case 'd':
        if (n == 1) out += std::to_string(day);
        else if (n == 2) out += Pad(day, 2);
        else if (n == 3) out += ShortDayNames[DayOfWeek(Value) - 1];
        else out += LongDayNames[DayOfWeek(Value) - 1];
        break;
      case 'm':
        // One or two m's after an hour mean minutes. In "hh:mm dd/mm" the first mm is minutes and
        // the second the month, since dd has cleared the flag.
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(minute) : Pad(minute, 2);
        } else if (n == 1) out += std::to_string(month);
        else if (n == 2) out += Pad(month, 2);
        else if (n == 3) out += ShortMonthNames[month - 1];
        else out += LongMonthNames[month - 1];
        break;
      case 'y': out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4); break;
      case 'h': {
        int h = hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        out += n == 1 ? std::to_string(h) : Pad(h, 2);
        break;
      }
      case 'n': out += n == 1 ? std::to_string(minute) : Pad(minute, 2); break;
      case 's': out += n == 1 ? std::to_string(sec) : Pad(sec, 2); break;
      case 'z': out += n < 3 ? std::to_string(msec) : Pad(msec, 3); break;
      case '/': out += DateSeparator; break;
      case ':': out += TimeSeparator; break;
      default: out.append(n, c);
    }
    // Separators leave the flag alone, so the colon in "h:mm" does not cut the m off from its
    // hour.
    if (lc == 'h') afterHour = true;
    else if (std::isalpha(static_cast<unsigned char>(c))) afterHour = false;
    i += n;
  }
  return out;
}
