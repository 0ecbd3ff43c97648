#pragma once
// The library's own threads. A start returns only once its thread runs, and a
// stop can wait until the thread has passed its last instruction in the
// library, so that no thread runs the library's code after the image is gone.
#include <windows.h>

#include "ThreadStop.h"

// Runs proc(param) on a new thread of the library at the given priority.
// Returns the thread's handle (the caller's to close) once the thread runs,
// or nullptr; id, when given, receives the thread id.
HANDLE StartWorker(LPTHREAD_START_ROUTINE proc, void* param, int priority, DWORD* id = nullptr);

// Sets the stop sign of the library thread behind this handle.
void SignalWorkerStop(HANDLE thread);

// On a library thread: whether its own stop sign is set. False elsewhere.
bool WorkerStopRequested();

// The stop event of the calling library thread; nullptr on any other thread.
HANDLE CurrentWorkerStopEvent();

// Waits for the thread's end as wait says. Never waits for the calling
// thread itself: it ends when it returns from the client's callback. A
// caller with a message queue still takes the messages other threads send
// it meanwhile: the thread waited for may be inside a callback that sends
// one to a window of the caller.
void JoinWorker(HANDLE thread, ThreadWait wait);

// Held by a library thread around the client code it calls. While it is
// held the library stays loaded, so that a client that frees its last
// reference from inside the callback unloads the library only once the
// callback has returned. False (and the client is not to be called) when
// the thread was told to stop before it got the reference.
class ClientCallScope {
 public:
  ClientCallScope();
  ~ClientCallScope();
  ClientCallScope(const ClientCallScope&) = delete;
  ClientCallScope& operator=(const ClientCallScope&) = delete;
  explicit operator bool() const { return module_ != nullptr; }

 private:
  HMODULE module_ = nullptr;
};

// Called as the unload begins: from then on every join is an unload's, and
// every library thread's stop sign is set.
void BeginUnload();

// At unload, once every stop sign is set: waits until every library thread
// still running has left the library's code.
void JoinAllWorkers();

// At process exit the threads are gone, perhaps with the registry's lock
// held: the registry only forgets them.
void ForgetAllWorkers();
