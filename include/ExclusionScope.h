#pragma once
// Holds one of the runtime's thread-exclusion locks for a scope.
#include "ovk751rt.h"

class ExclusionScope {
 public:
  explicit ExclusionScope(KQThreadExclusion* lock) : lock_(lock) { KQThreadExclusion_Enter(lock_); }
  ~ExclusionScope() { KQThreadExclusion_Leave(lock_); }
  ExclusionScope(const ExclusionScope&) = delete;
  ExclusionScope& operator=(const ExclusionScope&) = delete;

 private:
  KQThreadExclusion* lock_;
};
