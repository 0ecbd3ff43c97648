#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ovktest {

// Read-only view of a named file mapping, for checking a shared table byte by
// byte without the product's own record types.
class SharedMapping {
 public:
  explicit SharedMapping(const std::string& name);
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  bool valid() const { return view_ != nullptr; }
  const uint8_t* data() const { return view_; }

  template <typename T>
  T at(size_t offset) const {
    T v;
    std::memcpy(&v, view_ + offset, sizeof v);
    return v;
  }
  std::string text(size_t offset, size_t maxLen) const;

 private:
  void* handle_ = nullptr;
  const uint8_t* view_ = nullptr;
};

}  // namespace ovktest
