/*
 * Produces repeatable pseudo-random numbers from the single seed RandSeed: the same seed gives the
 * same sequence, and Randomize starts a new one from the clock.
 */
#include <windows.h>

#include "vcl/SysUtils.h"

// The generator of the class library: x := x * 134775813 + 1 (mod 2^32).
unsigned RandSeed = 0;

int Random(int Range) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (Range <= 0) return 0;
  // Scales the seed to 0 up to Range - 1 by keeping the high half of the product. From seed 0, the
  // second call of Random(100) has seed 134775814, and 13477581400 divided by 2^32 gives 3.
  return static_cast<int>((static_cast<unsigned long long>(RandSeed) * static_cast<unsigned>(Range)) >> 32);
}

double Random() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed / 4294967296.0;
}

void Randomize() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  RandSeed = static_cast<unsigned>(c.QuadPart) ^ GetTickCount();
}
