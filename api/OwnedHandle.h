#pragma once
// Owns one of the library's threads, events or device handles and closes it
// once, on every path. Slot fields hold raw handles (the table is shared
// memory); a handle leaves its field through Take before it is closed.
#include <windows.h>

#include <utility>

class OwnedHandle {
 public:
  using Closer = void (*)(HANDLE);

  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle, Closer close = CloseKernelHandle) : handle_(handle), close_(close) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)), close_(other.close_) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    reset();
    handle_ = std::exchange(other.handle_, nullptr);
    close_ = other.close_;
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // Takes the handle out of a slot field, which reads empty from then on.
  static OwnedHandle Take(HANDLE& field, Closer close = CloseKernelHandle) {
    return OwnedHandle(std::exchange(field, nullptr), close);
  }
  // The same as one interlocked step, for a field that another thread may
  // take at the same moment: exactly one of them gets the handle.
  static OwnedHandle TakeShared(HANDLE volatile& field) {
    return OwnedHandle(InterlockedExchangePointer(const_cast<PVOID volatile*>(&field), nullptr));
  }

  // Takes expected out of the field if the field still holds it; empty when
  // another thread took it first.
  static OwnedHandle TakeIfStill(HANDLE volatile& field, HANDLE expected) {
    const auto slot = const_cast<PVOID volatile*>(&field);
    return OwnedHandle(InterlockedCompareExchangePointer(slot, nullptr, expected) == expected ? expected : nullptr);
  }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  // Hands the handle over to a slot field; the owner no longer closes it.
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset() {
    if (*this) close_(handle_);
    handle_ = nullptr;
  }

 private:
  static void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }

  HANDLE handle_ = nullptr;
  Closer close_ = CloseKernelHandle;
};
