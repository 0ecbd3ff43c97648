// The production device backend: the receivers' kernel driver.
#include "k7device.h"

#include <cstring>

#include "ExportBinder.h"
#include "k7ioctl.h"
#include "ovk751rt.h"

namespace {

// Declared by hand, so field order and sizes must match what the setupapi functions read and
// write. cbSize has to be filled in before the record is passed to them.
struct InterfaceData {  // SP_DEVICE_INTERFACE_DATA
  DWORD cbSize;
  GUID classGuid;
  DWORD flags;
  ULONG_PTR reserved;
};

using EnumInterfacesFn = BOOL(WINAPI*)(void*, void*, const GUID*, DWORD, InterfaceData*);
using GetClassDevsFn = void*(WINAPI*)(const GUID*, const char*, HWND, DWORD);
using GetDetailFn = BOOL(WINAPI*)(void*, InterfaceData*, void*, DWORD, DWORD*, void*);
using DestroyListFn = BOOL(WINAPI*)(void*);

constexpr DWORD kPresentInterfaces = 0x12;  // DIGCF_PRESENT | DIGCF_DEVICEINTERFACE
constexpr DWORD kDetailBufferSize = 265;
constexpr DWORD kDetailCbSize = 5;  // cbSize of the ANSI detail record in the 32-bit layout

}  // namespace

struct K7DevEnumeration {
  HMODULE setupapi;
  EnumInterfacesFn enumInterfaces;
  GetDetailFn getDetail;
  DestroyListFn destroyList;
  void* list;
};

// A missing export leaves list at INVALID_HANDLE_VALUE, so it takes the same way out as a failed
// class query. On success the result owns both the library and the list until
// K7Dev_EndEnumeration.
K7DevEnumeration* K7Dev_BeginEnumeration() {
  HMODULE lib = LoadLibraryA("setupapi");
  if (!lib) return nullptr;
  auto enumInterfaces = ovk::BindExport<EnumInterfacesFn>(lib, "SetupDiEnumDeviceInterfaces");
  auto getClassDevs = ovk::BindExport<GetClassDevsFn>(lib, "SetupDiGetClassDevs", "SetupDiGetClassDevsA");
  auto getDetail =
      ovk::BindExport<GetDetailFn>(lib, "SetupDiGetDeviceInterfaceDetail", "SetupDiGetDeviceInterfaceDetailA");
  auto destroyList = ovk::BindExport<DestroyListFn>(lib, "SetupDiDestroyDeviceInfoList");
  void* list = INVALID_HANDLE_VALUE;
  if (enumInterfaces && getClassDevs && getDetail && destroyList)
    list = getClassDevs(&GUID_DEVINTERFACE_K7, nullptr, nullptr, kPresentInterfaces);
  if (list == INVALID_HANDLE_VALUE) {
    FreeLibrary(lib);
    return nullptr;
  }
  auto e = static_cast<K7DevEnumeration*>(MemoryAlloc(sizeof(K7DevEnumeration)));
  *e = {lib, enumInterfaces, getDetail, destroyList, list};
  return e;
}

K7DevEnumStatus K7Dev_EnumerateInterface(K7DevEnumeration* e, uint32_t index, char* path, size_t size) {
  InterfaceData data{};
  data.cbSize = sizeof data;
  // Only the end of the list gives K7DEV_NO_MORE, on which DiscoverReceivers stops; after other
  // failures it tries the next index.
  if (!e->enumInterfaces(e->list, nullptr, &GUID_DEVINTERFACE_K7, index, &data))
    return GetLastError() == ERROR_NO_MORE_ITEMS ? K7DEV_NO_MORE : K7DEV_FAILED;
  // The detail record is a DWORD size followed by the path text.
  alignas(8) char detail[kDetailBufferSize + 3] = {};
  // This is the size of the fixed record, not of the buffer: a 4-byte DWORD and one char make 5
  // when packed, and alignment pads that to 8 in the 64-bit layout.
  const DWORD cbSize = sizeof(void*) == 4 ? kDetailCbSize : 8;
  std::memcpy(detail, &cbSize, sizeof cbSize);
  if (!e->getDetail(e->list, &data, detail, kDetailBufferSize, nullptr, nullptr)) return K7DEV_DETAIL_FAILED;
  const char* text = detail + sizeof(DWORD);
  // The text starts at offset 4 in both layouts, so at most 265 - 4 = 261 characters are searched
  // for its end.
  const size_t n = strnlen(text, kDetailBufferSize - sizeof(DWORD));
  // The terminator needs room too: a path of 100 characters needs a size of at least 101. On
  // failure the caller's buffer is left untouched.
  if (n + 1 > size) return K7DEV_DETAIL_FAILED;
  std::memcpy(path, text, n);
  path[n] = '\0';
  return K7DEV_FOUND;
}

void K7Dev_EndEnumeration(K7DevEnumeration* e) {
  if (!e) return;
  // destroyList points into setupapi, so the list must go before the library is freed.
  e->destroyList(e->list);
  FreeLibrary(e->setupapi);
  MemoryFree(e);
}

HANDLE K7Dev_Open(const char* path) {
  if (!path || !*path) return INVALID_HANDLE_VALUE;
  // Opened without FILE_FLAG_OVERLAPPED, so K7Dev_Control can pass no OVERLAPPED and has its
  // answer when it returns.
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL K7Dev_Control(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* bytes) {
  // DeviceIoControl needs a place for the byte count when there is no OVERLAPPED, even if the
  // caller passed none.
  DWORD count = 0;
  BOOL ok = DeviceIoControl(device, code, in, inSize, out, outSize, &count, nullptr);
  if (bytes) *bytes = count;
  return ok;
}

void K7Dev_Close(HANDLE device) { CloseHandle(device); }

// volatile keeps successive stores to one address separate and in order; SelectAddress writes two
// halves to the same register this way.
void K7Dev_HostPortStore32(uintptr_t address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(address) = value;
}

void K7Dev_HostPortReadWords(uint16_t* dst, uintptr_t address, uint32_t count) {
  MemoryRead_PIO_Word(dst, reinterpret_cast<const volatile void*>(address), count);
}
