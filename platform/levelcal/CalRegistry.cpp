/*
 * Stores calibration tables under increasing handles, with one mutex guarding both map and
 * counter; removing an unknown handle does nothing.
 */
#include "CalRegistry.h"

#include <climits>

namespace levelcal {

CalRegistry& CalRegistry::Instance() {
  static CalRegistry registry;
  return registry;
}

int CalRegistry::Add(CalTable table) {
  std::lock_guard lock(mutex_);
  // Refusing here keeps the increment from overflowing.
  if (next_ == INT_MAX) return -1;
  const int handle = next_++;
  tables_.emplace(handle, std::make_unique<CalTable>(std::move(table)));
  return handle;
}

void CalRegistry::Remove(int handle) {
  std::lock_guard lock(mutex_);
  tables_.erase(handle);
}

}  // namespace levelcal
