#include "TextSelection.h"

#include <cstdlib>
#include <string>

uint32_t CharIndexAtX(KQ_Window* window, const char* text, int x) {
  if (x <= 0) return 0;
  const std::string all = text ? text : "";
  uint32_t n = 1;
  int previous = 0, width = 0;
  for (; n <= all.size(); ++n) {
    width = window->TextWidth(all.substr(0, n).c_str());
    if (width >= x) break;
    previous = width;
  }
  if (n > all.size()) return static_cast<uint32_t>(all.size());
  // The boundary before is taken when the point lies nearer to it.
  if (std::abs(x - previous) < std::abs(width - x)) --n;
  return n;
}
