#pragma once
// The device-access seam between the receiver API library and a receiver
// device: everything the library does to a device goes through these calls.
// The production build talks to the kernel driver through Win32; the test
// build of the library links the simulated device, which implements the same
// calls (with K7DEV_API defined as its export).
#include <cstddef>
#include <cstdint>

#include <windows.h>

enum K7DevEnumStatus : int {
  K7DEV_FOUND = 0,          // path filled
  K7DEV_DETAIL_FAILED = 1,  // interface exists, its path could not be read
  K7DEV_NO_MORE = 2,        // index past the last interface
  K7DEV_FAILED = 3,         // any other enumeration error
};

struct K7DevEnumeration;

#ifndef K7DEV_API
#define K7DEV_API
#endif

extern "C" {
// Opens the list of the receivers' device interfaces; null when there is none.
K7DEV_API K7DevEnumeration* K7Dev_BeginEnumeration();
K7DEV_API K7DevEnumStatus K7Dev_EnumerateInterface(K7DevEnumeration* list, uint32_t index, char* path, size_t size);
K7DEV_API void K7Dev_EndEnumeration(K7DevEnumeration* list);

// Read/write, unshared, existing device only; INVALID_HANDLE_VALUE on failure.
K7DEV_API HANDLE K7Dev_Open(const char* path);
K7DEV_API BOOL K7Dev_Control(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* bytes);
K7DEV_API void K7Dev_Close(HANDLE device);

// PCI host port: 32-bit register stores and word reads from one register.
K7DEV_API void K7Dev_HostPortStore32(uintptr_t address, uint32_t value);
K7DEV_API void K7Dev_HostPortReadWords(uint16_t* dst, uintptr_t address, uint32_t count);
}
