#pragma once
// The plug-in's one reading of the UTC time: recording names and the .owf
// time stamps take it from here, so tests can fix the clock.
#include <cstdint>

// 100-ns intervals since 1601-01-01 UTC (a FILETIME as one number).
using UtcClock = uint64_t (*)();

// Installs a clock and returns the previous one; null restores the system's.
UtcClock SetUtcClock(UtcClock clock);

uint64_t UtcFileTimeNow();

// A time as the .owf blocks stamp it: the day number (0001-01-01 is day 1)
// and the milliseconds of that day.
struct UtcDayTime {
  uint32_t day;
  uint32_t msOfDay;
};
UtcDayTime DayTimeOf(uint64_t fileTime);
