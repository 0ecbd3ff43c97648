#pragma once
// What each process that loads the library keeps for itself.
#include <windows.h>

#include "ExclusionScope.h"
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
class SlotLock : public ExclusionScope {
 public:
  explicit SlotLock(RADIO_SLOT* slot) : ExclusionScope(&slot->lock) {}
};
