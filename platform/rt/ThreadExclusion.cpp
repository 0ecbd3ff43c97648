// The runtime's re-entrant lock. Waiters spin briefly, then yield and sleep,
// so a high-priority thread never starves a low-priority holder.
#include "ovk751rt.h"

void KQThreadExclusion_Construct(KQThreadExclusion* lock) {
  lock->owner = 0;
  lock->depth = 0;
}

void KQThreadExclusion_Destruct(KQThreadExclusion*, int) {}

void KQThreadExclusion_Enter(KQThreadExclusion* lock) {
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  if (lock->owner == self) {
    ++lock->depth;
    return;
  }
  for (unsigned attempt = 0;; ++attempt) {
    if (InterlockedCompareExchange(&lock->owner, self, 0) == 0) break;
    if (attempt < 64) {
      YieldProcessor();
    } else if (attempt < 128) {
      SwitchToThread();
    } else {
      Sleep(1);
    }
  }
  lock->depth = 1;
}

void KQThreadExclusion_Leave(KQThreadExclusion* lock) {
  if (lock->owner != static_cast<LONG>(GetCurrentThreadId())) return;
  if (--lock->depth == 0) InterlockedExchange(&lock->owner, 0);
}
