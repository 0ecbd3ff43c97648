#pragma once
// Test code bytes at the very start of a committed page whose preceding page
// is reserved only, so that nothing readable lies before them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

class CodePage {
 public:
  CodePage(const unsigned char* bytes, size_t size) {
    base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    VirtualAlloc(base_ + kPage, kPage, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    std::memset(base_ + kPage, 0xCC, kPage);
    std::memcpy(base_ + kPage, bytes, size);
  }
  ~CodePage() { VirtualFree(base_, 0, MEM_RELEASE); }
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(base_ + kPage + offset); }
  // The first byte past the committed page.
  uintptr_t end() const { return reinterpret_cast<uintptr_t>(base_ + 2 * kPage); }

  static constexpr size_t kPage = 4096;

 private:
  unsigned char* base_;
};
