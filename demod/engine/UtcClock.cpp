/*
 * Reads the time through one atomic function pointer that callers may replace, and splits file
 * times into days and milliseconds.
 */
#include "UtcClock.h"

#include <windows.h>

#include <atomic>

namespace {

constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kMsPerDay = 86400000;
constexpr uint32_t kDay1601 = 584389;  // 1601-01-01, where file times begin

uint64_t SystemClock() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
}

std::atomic<UtcClock> current{&SystemClock};

}  // namespace

UtcClock SetUtcClock(UtcClock clock) { return current.exchange(clock ? clock : &SystemClock); }

uint64_t UtcFileTimeNow() { return current.load()(); }

UtcDayTime DayTimeOf(uint64_t fileTime) {
  // A file time of 864,000,000,000 is 86,400,000 ms, which gives day 584390 and millisecond 0.
  const uint64_t ms = fileTime / kTicksPerMs;
  return {static_cast<uint32_t>(ms / kMsPerDay + kDay1601), static_cast<uint32_t>(ms % kMsPerDay)};
}
