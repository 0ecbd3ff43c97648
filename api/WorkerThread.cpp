// The library's threads and the record this process keeps of each.
#include "WorkerThread.h"

#include <algorithm>
#include <vector>

#include "ExclusionScope.h"
#include "ProcessState.h"

// The loader's own lock, tried rather than waited for (see ClientCallScope).
extern "C" NTSYSAPI LONG NTAPI LdrLockLoaderLock(ULONG flags, ULONG* state, ULONG_PTR* cookie);
extern "C" NTSYSAPI LONG NTAPI LdrUnlockLoaderLock(ULONG flags, ULONG_PTR cookie);

namespace {

constexpr ULONG kLoaderLockTryOnly = 2;
constexpr ULONG kLoaderLockAcquired = 1;

struct Worker {
  LPTHREAD_START_ROUTINE proc;
  void* param;
  DWORD id;
  HANDLE handed;   // the handle StartWorker handed out, by which stops name the thread
  HANDLE thread;   // the registry's own handle
  HANDLE started;  // set once the thread runs in the library
  HANDLE stop;     // manual reset: the thread's own stop sign
  HANDLE leaving;  // set as the thread's work is done
  // Set after leaving, by a plain store: from then on the thread runs nothing
  // of the library but its call of ExitThread, which never returns.
  volatile LONG left;
};

// The library threads of this process, oldest first; guarded by
// g_registryLock, which any thread takes (a zeroed lock is a free one).
KQThreadExclusion g_registryLock{};
std::vector<Worker*> g_workers;

// Set while the library is being unloaded (the loader lock held); written
// and read by the unloading thread.
bool g_unloading = false;

void Free(Worker* w) {
  for (HANDLE h : {w->thread, w->started, w->stop, w->leaving})
    if (h) CloseHandle(h);
  delete w;
}

Worker* FindLocked(DWORD id) {
  for (Worker* w : g_workers)
    if (w->id == id) return w;
  return nullptr;
}

// A handle number may come back once its thread's handle is closed: the
// newest thread handed it out.
Worker* FindLocked(HANDLE handed) {
  for (auto w = g_workers.rbegin(); w != g_workers.rend(); ++w)
    if ((*w)->handed == handed) return *w;
  return nullptr;
}

template <typename Key>
Worker* Find(Key key) {
  ExclusionScope lock(&g_registryLock);
  return FindLocked(key);
}

// Threads that have ended (stopped from their own callback, or ended on
// their own) leave the registry at the next start.
void PurgeEnded() {
  std::vector<Worker*> ended;
  {
    ExclusionScope lock(&g_registryLock);
    auto gone = [](Worker* w) { return WaitForSingleObject(w->thread, 0) == WAIT_OBJECT_0; };
    for (Worker* w : g_workers)
      if (gone(w)) ended.push_back(w);
    std::erase_if(g_workers, gone);
  }
  for (Worker* w : ended) Free(w);
}

bool InImage(DWORD_PTR address) {
  auto base = reinterpret_cast<const BYTE*>(Process().instance);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto start = reinterpret_cast<DWORD_PTR>(base);
  return address >= start && address - start < nt->OptionalHeader.SizeOfImage;
}

DWORD_PTR InstructionPointer(const CONTEXT& context) {
#ifdef _WIN64
  return context.Rip;
#else
  return context.Eip;
#endif
}

// After its left mark a thread still runs the few instructions up to its
// call of ExitThread, which then waits for the loader lock outside the image.
// (The leaving event alone would not do: the thread may still be inside the
// call that set it, and return into the image.)
void WaitUntilOutsideImage(HANDLE thread) {
  for (;;) {
    if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 || SuspendThread(thread) == static_cast<DWORD>(-1)) return;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    const bool inside = GetThreadContext(thread, &context) && InImage(InstructionPointer(context));
    ResumeThread(thread);
    if (!inside) return;
    SwitchToThread();
  }
}

// At unload: the thread has done its work and left the library's code.
void WaitUntilLeft(Worker* w) {
  HANDLE wait[] = {w->leaving, w->thread};
  WaitForMultipleObjects(2, wait, FALSE, INFINITE);
  while (!w->left && WaitForSingleObject(w->thread, 0) != WAIT_OBJECT_0) SwitchToThread();
  WaitUntilOutsideImage(w->thread);
}

// A thread can only be sent a message once it has a message queue; one that
// has none waits as any other.
void WaitForThreadEnd(HANDLE thread) {
  if (!IsGUIThread(FALSE)) {
    WaitForSingleObject(thread, INFINITE);
    return;
  }
  while (MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // runs the sent ones only
  }
}

// The thread that lets go of a library thread's reference runs FreeLibrary
// as its start routine: when that reference is the last, the unload runs on
// it, and it returns from FreeLibrary into the system's code, not ours.
LPTHREAD_START_ROUTINE ReferenceRelease() {
  static const FARPROC freeLibrary = GetProcAddress(GetModuleHandleA("kernel32"), "FreeLibrary");
  return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(freeLibrary));
}

DWORD WINAPI WorkerEntry(void* parameter) {
  auto* w = static_cast<Worker*>(parameter);
  SetEvent(w->started);
  w->proc(w->param);
  SetEvent(w->leaving);
  InterlockedExchange(&w->left, 1);
  // Nothing of the library runs after the mark but this call.
  ExitThread(0);
}

}  // namespace

HANDLE StartWorker(LPTHREAD_START_ROUTINE proc, void* param, int priority, DWORD* id) {
  PurgeEnded();
  // clang-format off
  auto* w = new Worker{proc, param, 0, nullptr, nullptr, CreateEventA(nullptr, TRUE, FALSE, nullptr),
                       CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), 0};
  // clang-format on
  if (!w->started || !w->stop || !w->leaving) {
    Free(w);
    return nullptr;
  }
  HANDLE thread = CreateThread(nullptr, 0, WorkerEntry, w, CREATE_SUSPENDED, &w->id);
  if (!thread ||
      !DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &w->thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    if (thread) {
      TerminateThread(thread, 0);  // never ran: it holds nothing
      CloseHandle(thread);
    }
    Free(w);
    return nullptr;
  }
  w->handed = thread;
  {
    ExclusionScope lock(&g_registryLock);
    g_workers.push_back(w);
  }
  SetThreadPriority(thread, priority);
  ResumeThread(thread);
  // A thread that has not run yet could not start while the library is
  // being unloaded, and would start later in code that is gone.
  WaitForSingleObject(w->started, INFINITE);
  if (id) *id = w->id;
  return thread;
}

void SignalWorkerStop(HANDLE thread) {
  ExclusionScope lock(&g_registryLock);
  if (Worker* w = FindLocked(thread)) SetEvent(w->stop);
}

bool WorkerStopRequested() {
  HANDLE stop = CurrentWorkerStopEvent();
  return stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
}

HANDLE CurrentWorkerStopEvent() {
  Worker* w = Find(GetCurrentThreadId());
  return w ? w->stop : nullptr;
}

void JoinWorker(HANDLE thread, ThreadWait wait) {
  if (!thread || wait == ThreadWait::ProcessExit) return;
  // A stop reached through an export during the unload (advanced mode
  // closing its DSP, say) cannot wait for the thread's end either.
  if (g_unloading) wait = ThreadWait::Unload;
  Worker* unloading = nullptr;
  {
    // Another start may purge an ended thread's record at any time: it is
    // looked at under the lock only (at unload nothing starts or purges).
    ExclusionScope lock(&g_registryLock);
    Worker* w = FindLocked(thread);
    if (w && w->id == GetCurrentThreadId()) return;
    unloading = w;
  }
  if (wait == ThreadWait::Unbounded) {
    WaitForThreadEnd(thread);
    Worker* w = nullptr;
    {
      ExclusionScope lock(&g_registryLock);
      w = FindLocked(thread);
      if (w) std::erase(g_workers, w);
    }
    if (w) Free(w);
    return;
  }
  if (unloading) WaitUntilLeft(unloading);
}

void BeginUnload() {
  g_unloading = true;
  // Every thread is told at once: one waiting for a reference to the library
  // (ClientCallScope) gives up only then, and the unload waits for each.
  ExclusionScope lock(&g_registryLock);
  for (Worker* w : g_workers) SetEvent(w->stop);
}

void ForgetAllWorkers() {
  KQThreadExclusion_Construct(&g_registryLock);
  g_workers.clear();
}

void JoinAllWorkers() {
  std::vector<Worker*> all;
  {
    ExclusionScope lock(&g_registryLock);
    all.swap(g_workers);
  }
  for (Worker* w : all) {
    if (w->id != GetCurrentThreadId()) WaitUntilLeft(w);
    Free(w);
  }
}

// The unload holds the loader lock while it waits for every library thread,
// so a thread never waits for that lock: it tries it until it gets it or is
// told to stop.
ClientCallScope::ClientCallScope() {
  while (!WorkerStopRequested()) {
    ULONG state = 0;
    ULONG_PTR cookie = 0;
    if (LdrLockLoaderLock(kLoaderLockTryOnly, &state, &cookie) >= 0 && state == kLoaderLockAcquired) {
      HMODULE module = nullptr;
      const auto anywhere = reinterpret_cast<LPCSTR>(Process().instance);
      if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, anywhere, &module)) module_ = module;
      LdrUnlockLoaderLock(0, cookie);
      return;
    }
    Sleep(1);
  }
}

// This reference may be the last one (the client freed its own from inside
// the callback): it is let go on a thread of its own, and this thread waits
// for that one, or for its own stop sign, which the unload sets before it
// waits for this thread.
ClientCallScope::~ClientCallScope() {
  if (!module_) return;
  HANDLE release = CreateThread(nullptr, 0, ReferenceRelease(), module_, 0, nullptr);
  if (!release) return;  // the library then stays loaded until the process ends
  HANDLE stop = CurrentWorkerStopEvent();
  HANDLE objects[] = {release, stop};
  WaitForMultipleObjects(stop ? 2 : 1, objects, FALSE, INFINITE);
  CloseHandle(release);
}
