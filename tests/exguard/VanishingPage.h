#pragma once
// A page that vanishes while the report reads it, as when another thread of
// the crashed process frees memory the report is describing. To make the
// moment exact, the stand-in for that other thread is the report's own
// memory query: the page is decommitted right after the n-th query about it
// has found it readable, so that the report holds a stale answer.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace exguardtest {

// The slot of this program's import table through which it calls function
// of dll; nullptr when it imports no such function by name.
inline void** ImportSlot(const char* dll, const char* function) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

class VanishingPage {
 public:
  static constexpr size_t kPage = 4096;
  using QueryFn = SIZE_T(WINAPI*)(LPCVOID, PMEMORY_BASIC_INFORMATION, SIZE_T);

  // The page vanishes after the query number vanishAfter (from 1) about it;
  // 0 keeps it.
  explicit VanishingPage(int vanishAfter) {
    page_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, kPage, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    std::memset(page_, 0x90, kPage);
    current_ = this;
    left_ = vanishAfter;
    slot_ = ImportSlot("kernel32.dll", "VirtualQuery");
    if (slot_) {
      real_ = reinterpret_cast<QueryFn>(*slot_);
      Patch(reinterpret_cast<void*>(&Query));
    }
  }
  ~VanishingPage() {
    if (slot_) Patch(reinterpret_cast<void*>(real_));
    current_ = nullptr;
    VirtualFree(page_, 0, MEM_RELEASE);
  }
  VanishingPage(const VanishingPage&) = delete;
  VanishingPage& operator=(const VanishingPage&) = delete;

  bool hooked() const { return slot_ != nullptr; }
  unsigned char* bytes() { return page_; }
  uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(page_) + offset; }
  bool vanished() const { return vanished_; }

 private:
  void Patch(void* function) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = function;
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }

  static SIZE_T WINAPI Query(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
    VanishingPage* self = current_;
    const SIZE_T result = self->real_(address, info, size);
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    if (result != 0 && self->left_ > 0 && at >= self->at(0) && at < self->at(kPage) && --self->left_ == 0) {
      // Decommitted, not released: the address stays reserved, so nothing
      // else is placed there and a read in place faults.
      VirtualFree(self->page_, kPage, MEM_DECOMMIT);
      self->vanished_ = true;
    }
    return result;
  }

  static inline VanishingPage* current_ = nullptr;
  unsigned char* page_;
  int left_;
  bool vanished_ = false;
  void** slot_ = nullptr;
  QueryFn real_ = nullptr;
};

}  // namespace exguardtest
