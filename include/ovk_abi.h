#pragma once
// Layout checks for records that cross deliverables, files and shared memory.
//
// The shipped binaries are 32-bit Windows code and every layout is defined for
// them. The same sources also build for 64-bit Windows (the build that runs on
// our build machines); there pointer and handle fields are wider, so a check of
// a layout that contains one holds in the 32-bit build only:
//
//   OVK_LAYOUT(sizeof(OV_K7_CALIB) == 22);          // no pointers: always
//   OVK_LAYOUT32(offsetof(RADIO_SLOT, info) == 540); // after a handle: 32-bit
#include <cstddef>

#define OVK_LAYOUT(cond) static_assert(cond, #cond)
#if defined(_WIN64)
#define OVK_LAYOUT32(cond) static_assert(true, "")
#else
#define OVK_LAYOUT32(cond) static_assert(cond, #cond)
#endif
