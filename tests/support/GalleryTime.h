#pragma once
// How long a gallery, a program run by hand, shows each of its windows:
// OVK_GALLERY_MS milliseconds, or the gallery's own default.
#include <cstdlib>

namespace ovktest {

inline unsigned GalleryMs(unsigned fallback = 4000) {
  const char* v = std::getenv("OVK_GALLERY_MS");
  return v && *v ? static_cast<unsigned>(std::atoi(v)) : fallback;
}

}  // namespace ovktest
