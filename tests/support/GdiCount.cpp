#include "GdiCount.h"

#include <windows.h>

#include <cstdint>

namespace ovktest {

unsigned LiveGdiObjects() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return counted;
  // A handle's low word is its slot; a handle without the upper word stands
  // for whatever object lives in the slot.
  unsigned live = 0;
  for (uintptr_t slot = 1; slot <= 0xFFFF; ++slot)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) ++live;
  return live;
}

}  // namespace ovktest
