/*
 * Maps the whole of an existing named mapping for reading; if opening or mapping fails, view_
 * stays null and valid() is false.
 */
#include "SharedMapping.h"

#include <windows.h>

namespace ovktest {

SharedMapping::SharedMapping(const std::string& name) {
  handle_ = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (handle_) view_ = static_cast<const uint8_t*>(MapViewOfFile(handle_, FILE_MAP_READ, 0, 0, 0));
}

SharedMapping::~SharedMapping() {
  if (view_) UnmapViewOfFile(view_);
  if (handle_) CloseHandle(handle_);
}

// Needs a valid view; a text without a terminator ends at maxLen.
std::string SharedMapping::text(size_t offset, size_t maxLen) const {
  const char* p = reinterpret_cast<const char*>(view_ + offset);
  return std::string(p, strnlen(p, maxLen));
}

}  // namespace ovktest
