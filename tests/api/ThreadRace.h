#pragma once
// Runs one body on several threads released at the same moment, so that calls
// into the library meet as they would from a client's threads.
#include <windows.h>

#include <functional>
#include <vector>

namespace apitest {

struct RaceRunner {
  const std::function<void(int)>* body;
  HANDLE go;
  int index;
};

inline DWORD WINAPI RunRacer(void* p) {
  auto* r = static_cast<RaceRunner*>(p);
  WaitForSingleObject(r->go, INFINITE);
  (*r->body)(r->index);
  return 0;
}

// Calls body(i) on threads i = 0..n-1, all released together; true when every
// one returned within timeoutMs (a caller hung in the library is a failure).
inline bool RaceThreads(int n, const std::function<void(int)>& body, DWORD timeoutMs = 30000) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<RaceRunner> runners(n);
  std::vector<HANDLE> threads;
  for (int i = 0; i < n; ++i) {
    runners[i] = {&body, go, i};
    threads.push_back(CreateThread(nullptr, 0, RunRacer, &runners[i], 0, nullptr));
  }
  SetEvent(go);
  const bool returned = WaitForMultipleObjects(static_cast<DWORD>(n), threads.data(), TRUE, timeoutMs) == WAIT_OBJECT_0;
  if (!returned) return false;  // the runners stay, blocked: the test has failed
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(go);
  return true;
}

}  // namespace apitest
