/*
 * Creates a suspended thread, asking the user after each failure whether to retry.
 */
#include "KQ_Thread.h"

#include "KQ_FatalBox.h"

namespace {
constexpr int kYes = 2;
constexpr int kYesNo = 0x32;
}  // namespace

KQ_Thread::KQ_Thread(LPTHREAD_START_ROUTINE procedure, void* parameter) {
  for (;;) {
    handle = CreateThread(nullptr, 0, procedure, parameter, CREATE_SUSPENDED, &id);
    if (handle) return;
    // Any answer but kYes returns normally, with handle still null.
    if (KQ_ShowFatal("KQ_Thread Fatal Error", "Cannot create thread. Try again?", kYesNo) != kYes) return;
  }
}
