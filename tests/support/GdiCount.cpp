#include "GdiCount.h"

#include <windows.h>

#include <cstdint>

namespace ovktest {

unsigned LiveGdiObjects() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return counted;
  // A handle's low word is its slot; a handle without the upper word stands
  // for whatever object lives in the slot.
  // Window device contexts are left out: the system keeps released ones
  // for reuse, more of them on a busy desktop.
  unsigned live = 0;
  for (uintptr_t slot = 1; slot <= 0xFFFF; ++slot) {
    const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(slot));
    if (type != 0 && type != OBJ_DC) ++live;
  }
  return live;
}

}  // namespace ovktest
