#pragma once
// What each process that loads the library keeps for itself.
#include <windows.h>

#include "SharedTable.h"

struct ProcessState {
  HINSTANCE instance = nullptr;
  HANDLE exclusion = nullptr;  // named mutex "OVK751API_Exclusion"
  HANDLE mapping = nullptr;
  SHARED_RADIO_TABLE* table = nullptr;
  HWND hotPlugWindow = nullptr;
  HDEVNOTIFY notification = nullptr;
  KQThreadExclusion processLock{};  // guards this process's vector acquisitions
};

ProcessState& Process();

// Load and unload steps of the library (run from its entry point).
bool AttachSharedTable(HINSTANCE instance);
void DetachSharedTable(bool processExit);

// Holds the named mutex that serialises attach, detach and every slot claim
// across all processes. The mutex is recursive for its holder thread.
class ExclusionGuard {
 public:
  ExclusionGuard() { WaitForSingleObject(Process().exclusion, INFINITE); }
  ~ExclusionGuard() { ReleaseMutex(Process().exclusion); }
  ExclusionGuard(const ExclusionGuard&) = delete;
  ExclusionGuard& operator=(const ExclusionGuard&) = delete;
};

// Holds a slot's lock (re-entrant) for a scope.
class SlotLock {
 public:
  explicit SlotLock(RADIO_SLOT* slot) : slot_(slot) { KQThreadExclusion_Enter(&slot_->lock); }
  ~SlotLock() { KQThreadExclusion_Leave(&slot_->lock); }
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;

 private:
  RADIO_SLOT* slot_;
};
