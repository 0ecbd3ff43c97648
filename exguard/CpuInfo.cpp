/*
 * Names the processor and estimates its clock speed. For the name, the CPUID vendor text is
 * matched to a vendor key, and that vendor's table is searched by family, model and step. For the
 * speed, the time stamp counter is read around a busy wait of known length, and the cycles of a
 * run with the same setup but no wait are subtracted. Both runs go through CountUntil, so that
 * their shared overhead largely cancels out.
 */
#include "CpuInfo.h"

#include <windows.h>
#include <cpuid.h>
#include <x86intrin.h>

#include <cstring>
#include <initializer_list>

namespace exguard {
namespace {

// The order is tied to the keys in VendorOf: key i stands for enumerator i + 1, since kNone takes
// 0. A new vendor must go into both at the same place.
enum Vendor { kNone, kIntel, kAmd, kCyrix, kUmc, kNexGen, kRise, kCentaur, kTransmeta };

Vendor VendorOf(const char* vendor) {
  static const char* const keys[] = {"Intel", "AMD", "Cyrix", "UMC", "NexGen", "Rise", "Centaur", "TMx86"};
  Vendor found = kNone;
  for (int i = 0; i < 8; ++i)
    if (FindVendorKey(vendor, keys[i]) >= 0) found = static_cast<Vendor>(i + 1);
  return found;
}

bool In(unsigned v, std::initializer_list<unsigned> set) {
  for (unsigned s : set)
    if (v == s) return true;
  return false;
}

const char* IntelName(int family, unsigned model, unsigned step) {
  if (family == 5) {
    switch (model) {
      case 0: return "Early Pentium";
      case 1:
        if (In(step, {3, 5})) return "Pentium 5V (FDIV)";
        if (step == 7) return "Pentium 5V";
        if (step == 10) return "Pentium (P5 overdrive - 120/133 MHz)";
        break;
      case 2:
        if (In(step, {1, 2})) return "Pentium 3.5 V (FDIV)";
        if ((step >= 4 && step <= 6) || step == 11 || step == 12) return "Pentium 3.5 V";
        break;
      case 3:
        if (step == 1) return "Pentium (486 overdrive 1.x)";
        if (step == 2) return "Pentium (486 overdrive 2.x)";
        break;
      case 4:
        if (In(step, {3, 4})) return "Pentium MMX";
        break;
      case 7:
        if (step == 0) return "Pentium P54C (mA4)";
        break;
      case 8: return "Pentium MMX (low voltage)";
    }
  } else if (family == 6) {
    switch (model) {
      case 0: return "Pentium Pro A";
      case 1:
        if (In(step, {1, 2, 6, 7, 9})) return "Pentium Pro (regular)";
        break;
      case 3:
        if (step == 2) return "Pentium II (Pentium Pro overdrive)";
        if (In(step, {3, 4})) return "Pentium II (Klamath)";
        break;
      case 5:
        if (step < 4) return "Pentium II";
        break;
      case 6:
        if (In(step, {0, 5, 10})) return "Pentium II";
        break;
      case 7:
        if (In(step, {2, 3})) return "Pentium II (Katmai)";
        break;
      case 8:
        if (In(step, {1, 3, 6})) return "Pentium III (Coppermine)";
        break;
      case 10: return "Pentium III (Cascades)";
    }
  } else if (family == 15) {
    return "Pentium 4 (Willamette)";
  }
  // The breaks above end here, so an unlisted model or step still gets the vendor's name: family
  // 6, model 5, step 4 gives plain "Intel".
  return "Intel";
}

const char* AmdName(int family, unsigned model, unsigned step) {
  if (family == 5) {
    if ((model == 0 && step < 2) || (model == 1 && In(step, {1, 2, 4})) || (In(model, {2, 3}) && step == 4))
      return "AMD K5";
    if ((model == 6 && In(step, {1, 2})) || (model == 7 && step == 0)) return "AMD K6";
    if (model == 8 && step == 0) return "AMD K6-2";
    if (model == 9 && step == 1) return "AMD K6-III";
    if (model == 13) return "AMD K6-2+ or K6-III+";
  } else if (family == 6) {
    switch (model) {
      case 1: return "AMD Athlon (Slot A, 25um)";
      case 2: return "AMD Athlon (Slot A, 18um)";
      case 3: return "AMD Duron";
      case 4: return "AMD Athlon";
    }
  }
  return "AMD";
}

const char* CyrixName(int family, unsigned model, unsigned step) {
  if (family == 5) return model == 4 ? "Cyrix GXm" : "Cyrix 6x86";
  if (family == 6 && step == 0) return "Cyrix 6x86 M II";
  if (family == 6 && step == 5) return "VIA Cyrix III (Joshua)";
  // Unlike the Intel and AMD tables, this one yields an empty string for an unlisted processor.
  return "";
}

// Reads the high-resolution counter until stop(elapsed, ticks in
// milliseconds) holds; returns at once without a counter.
template <typename Stop>
void CountUntil(int milliseconds, Stop stop) {
  LARGE_INTEGER f{};
  if (!QueryPerformanceFrequency(&f) || f.QuadPart == 0) return;
  // Dividing first gives whole ticks per millisecond: at 10,000,000 ticks a second, 50 ms make
  // 10,000 * 50 = 500,000 ticks.
  LONGLONG target = f.QuadPart / 1000 * milliseconds;
  LARGE_INTEGER start{}, now{};
  QueryPerformanceCounter(&start);
  do {
    QueryPerformanceCounter(&now);
  } while (!stop(now.QuadPart - start.QuadPart, target));
}

}  // namespace

void GetCpuVendor(char vendor[13]) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  // CPUID leaf 0 returns the text in the order EBX, EDX, ECX, which is why d is copied before c:
  // "Genu", "ineI", "ntel".
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  vendor[12] = '\0';
}

int FindVendorKey(const char* vendor, const char* key) {
  int n = static_cast<int>(std::strlen(key));
  // The bound assumes a vendor text of 12 characters and stops at the last start where the key
  // still fits. "Intel" has 5, so i runs to 7, which is where "GenuineIntel" holds it.
  for (int i = 0; i <= 12 - n; ++i)
    if (std::strncmp(vendor + i, key, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

const char* ProcessorNameFor(const char* vendor, int family, unsigned revision) {
  // The model sits in bits 8 to 15 and the step in the low byte: revision 0x0806 is model 8, step
  // 6.
  unsigned model = (revision >> 8) & 0xFF;
  unsigned step = revision & 0xFF;
  switch (VendorOf(vendor)) {
    case kIntel: return IntelName(family, model, step);
    case kAmd: return AmdName(family, model, step);
    case kCyrix: return CyrixName(family, model, step);
    case kNexGen: return "NexGen Nx586";
    case kCentaur: return model == 6 ? "VIA Cyrix III (Samuel)" : "";
    // Also taken by vendors that have a key but no names here, such as kUmc. Callers get an empty
    // string, not null.
    default: return "";
  }
}

const char* GetProcessorName(int family, unsigned revision) {
  char vendor[13];
  GetCpuVendor(vendor);
  return ProcessorNameFor(vendor, family, revision);
}

uint64_t ReadTimeStampCounter() { return __rdtsc(); }

uint64_t MeasureCycles(MeasuredRoutine routine, int argument) {
  uint64_t start = ReadTimeStampCounter();
  routine(argument);
  return ReadTimeStampCounter() - start;
}

void BusyWaitMilliseconds(int milliseconds) {
  CountUntil(milliseconds, [](LONGLONG elapsed, LONGLONG target) { return elapsed >= target; });
}

// The condition already holds at the first reading, when elapsed is near 0 and the target is, say,
// 500,000, so the loop normally runs once.
void CalibrationLoop(int milliseconds) {
  // The same preparation and counter reads, without the wait.
  CountUntil(milliseconds, [](LONGLONG elapsed, LONGLONG target) { return elapsed != target; });
}

int MeasureCpuSpeed(int count, int milliseconds, int threadPriority, unsigned priorityClass) {
  if (count == 0 || milliseconds == 0) return 0;
  HANDLE process = GetCurrentProcess();
  HANDLE thread = GetCurrentThread();
  DWORD oldClass = 0;
  if (priorityClass != 0) {
    // A priorityClass of 0 leaves the class alone. GetPriorityClass returns 0 on failure, and then
    // the class is neither changed nor restored.
    oldClass = GetPriorityClass(process);
    if (oldClass != 0) SetPriorityClass(process, priorityClass);
  }
  // The error value doubles as "nothing to restore": it stays unless a priority was asked for and
  // the old one could be read.
  int oldPriority = THREAD_PRIORITY_ERROR_RETURN;
  if (threadPriority != THREAD_PRIORITY_ERROR_RETURN) {
    oldPriority = GetThreadPriority(thread);
    if (oldPriority != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(thread, threadPriority);
  }
  int64_t busy = 0, calibration = 0;
  for (int i = 0; i < count; ++i) {
    busy += static_cast<int64_t>(MeasureCycles(BusyWaitMilliseconds, milliseconds));
    calibration += static_cast<int64_t>(MeasureCycles(CalibrationLoop, milliseconds));
  }
  if (oldPriority != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(thread, oldPriority);
  if (oldClass != 0) SetPriorityClass(process, oldClass);
  // Cycles per round and millisecond are kHz, and the last division makes them MHz: a difference
  // of 600,000,000 over 4 rounds of 50 ms gives 150,000,000, then 3,000,000, then 3000. The early
  // return for a zero count or wait keeps the divisors from being zero.
  int64_t mhz = (busy - calibration) / count / milliseconds / 1000;
  // A calibration that outlasted the wait would give a negative speed.
  return mhz > 0 && mhz <= 0x7FFFFFFF ? static_cast<int>(mhz) : 0;
}

}  // namespace exguard
