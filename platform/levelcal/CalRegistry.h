#pragma once
// The calibrations loaded in this process, by handle. Handles are never
// reused, so a stale handle can not reach a later calibration.
#include <map>
#include <memory>
#include <mutex>

#include "CalTable.h"

namespace levelcal {

class CalRegistry {
 public:
  static CalRegistry& Instance();

  int Add(CalTable table);
  void Remove(int handle);
  // Runs fn on the calibration under the registry's lock; false when the handle names none.
  template <typename Fn>
  bool With(int handle, Fn&& fn) {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(handle);
    if (it == tables_.end()) return false;
    fn(*it->second);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<int, std::unique_ptr<CalTable>> tables_;
  int next_ = 0;
};

}  // namespace levelcal
