// Multi-receiver vector acquisition: one 1024-sample buffer per receiver,
// gathered into common blocks that go to the client strictly in the order in
// which they were begun, each once every receiver has filled its part.
#include "VectorAcquisition.h"

#include <cstring>
#include <new>
#include <vector>

#include "DspImages.h"
#include "ExclusionScope.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "ThreadStop.h"
#include "WorkerThread.h"

namespace {

constexpr uint32_t kVectorDsps = 3;  // DSPs 0 and 1
constexpr uint32_t kMailbox = 0x7F00;
constexpr uint32_t kBufferBase = 0x3C00;
constexpr uint32_t kBufferWords = 1024;
// Stop flag values: stop; stop and free the context on the way out (a close
// that could not wait for the thread); the thread has ended.
constexpr LONG kStop = 1;
constexpr LONG kStopAndFree = 2;
constexpr LONG kEnded = 3;

}  // namespace

struct VECTOR_BLOCK {
  VECTOR_BLOCK* next;
  volatile LONG mask;  // bit i: member i has filled its part
  int16_t samples[1];  // N x 1024
};

struct VECTOR_MEMBER {
  VECTOR_CONTEXT* context;
  uint32_t index;
};

struct VECTOR_CONTEXT {
  VECTOR_CONTEXT* next;
  KQThreadExclusion spareLock;
  HANDLE thread;
  DWORD threadId;
  HANDLE event;
  volatile LONG stop;
  VECTOR_CALLBACK callback;
  void* user;
  uint32_t count;
  int* handles;
  VECTOR_BLOCK* freeBlocks;
  VECTOR_BLOCK* readyBlocks;  // newest first
  KQThreadExclusion blockLock;
  // int handles[count]; VECTOR_MEMBER members[count];
};
OVK_LAYOUT32(sizeof(VECTOR_CONTEXT) == 60);
OVK_LAYOUT32(offsetof(VECTOR_CONTEXT, blockLock) == 52);

namespace {

VECTOR_CONTEXT* g_contexts = nullptr;  // this process's acquisitions, newest first

VECTOR_MEMBER* Members(VECTOR_CONTEXT* c) { return reinterpret_cast<VECTOR_MEMBER*>(c->handles + c->count); }

LONG AllMembers(const VECTOR_CONTEXT* c) { return static_cast<LONG>((1u << c->count) - 1); }

size_t BlockBytes(const VECTOR_CONTEXT* c) {
  return offsetof(VECTOR_BLOCK, samples) + size_t{c->count} * kBufferWords * sizeof(int16_t);
}

// The oldest ready block that this member has not filled; a new block at the
// head of the ready list when there is none.
VECTOR_BLOCK* BlockToFill(VECTOR_CONTEXT* c, uint32_t member) {
  ExclusionScope lock(&c->blockLock);
  const LONG bit = 1 << member;
  VECTOR_BLOCK* target = nullptr;
  for (VECTOR_BLOCK* b = c->readyBlocks; b && !(b->mask & bit); b = b->next) target = b;
  if (target) return target;
  VECTOR_BLOCK* block = c->freeBlocks;
  if (block) {
    c->freeBlocks = block->next;
  } else {
    block = static_cast<VECTOR_BLOCK*>(MemoryAlloc(BlockBytes(c)));
    if (!block) return nullptr;
  }
  block->mask = 0;
  block->next = c->readyBlocks;
  c->readyBlocks = block;
  return block;
}

void __stdcall VectorDspCallback(void* user) {
  auto* member = static_cast<VECTOR_MEMBER*>(user);
  VECTOR_CONTEXT* c = member->context;
  const int handle = c->handles[member->index];
  uint16_t buffer = 0;
  dspRead(handle, kVectorDsps, kVectorDsps, kMailbox, &buffer, 1);
  if (buffer != 0) {
    if (VECTOR_BLOCK* block = BlockToFill(c, member->index)) {
      dspRead(handle, kVectorDsps, kVectorDsps, kBufferBase + buffer * kBufferWords,
              reinterpret_cast<uint16_t*>(block->samples + member->index * kBufferWords), kBufferWords);
      // Members set their bits from their own threads at once: no bit may be lost.
      const LONG bit = 1 << member->index;
      const LONG filled = InterlockedOr(&block->mask, bit) | bit;
      if (filled == AllMembers(c) && c->event) SetEvent(c->event);
    }
  }
  const uint16_t acknowledge = 0;
  dspWrite(handle, kVectorDsps, kVectorDsps, kMailbox, &acknowledge, 1);
}

// The oldest ready block when it is complete.
VECTOR_BLOCK* CompleteOldest(VECTOR_CONTEXT* c) {
  ExclusionScope lock(&c->blockLock);
  VECTOR_BLOCK* oldest = c->readyBlocks;
  while (oldest && oldest->next) oldest = oldest->next;
  return oldest && oldest->mask == AllMembers(c) ? oldest : nullptr;
}

void Recycle(VECTOR_CONTEXT* c, VECTOR_BLOCK* block) {
  ExclusionScope lock(&c->blockLock);
  VECTOR_BLOCK** link = &c->readyBlocks;
  while (*link && *link != block) link = &(*link)->next;
  if (*link) *link = block->next;
  block->next = c->freeBlocks;
  c->freeBlocks = block;
}

void FreeBlocks(VECTOR_BLOCK* block) {
  while (block) {
    VECTOR_BLOCK* next = block->next;
    MemoryFree(block);
    block = next;
  }
}

void Destroy(VECTOR_CONTEXT* c) {
  FreeBlocks(c->readyBlocks);
  FreeBlocks(c->freeBlocks);
  KQThreadExclusion_Destruct(&c->blockLock, 0);
  KQThreadExclusion_Destruct(&c->spareLock, 0);
  MemoryFree(c);
}

DWORD WINAPI DeliveryThread(void* parameter) {
  auto* c = static_cast<VECTOR_CONTEXT*>(parameter);
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle owned(CreateEventA(&inheritable, FALSE, FALSE, nullptr));
  HANDLE event = owned.get();
  InterlockedExchangePointer(&c->event, event);
  // Blocks completed before the event existed go out before the first wait.
  while (event && !c->stop) {
    while (!c->stop) {
      VECTOR_BLOCK* block = CompleteOldest(c);
      if (!block) break;
      const ClientCallScope client;
      if (!client) break;
      c->callback(c->user, block->samples, c->count * kBufferWords);
      Recycle(c, block);
    }
    if (c->stop) break;
    if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) InterlockedCompareExchange(&c->stop, kStop, 0);
  }
  InterlockedExchangePointer(&c->event, nullptr);
  owned.reset();
  if (InterlockedExchange(&c->stop, kEnded) == kStopAndFree) Destroy(c);
  return 0;
}

bool Unlink(VECTOR_CONTEXT* c) {
  ExclusionScope lock(&Process().processLock);
  for (VECTOR_CONTEXT** link = &g_contexts; *link; link = &(*link)->next) {
    if (*link != c) continue;
    *link = c->next;
    return true;
  }
  return false;
}

void ReleaseMembers(VECTOR_CONTEXT* c, uint32_t opened, bool dspsOpenOfLast) {
  for (uint32_t i = 0; i < opened; ++i) {
    const bool dspsOpen = i + 1 < opened || dspsOpenOfLast;
    if (dspsOpen) {
      dspReset(c->handles[i], kVectorDsps, kVectorDsps);
      dspClose(c->handles[i], kVectorDsps);
    }
    CloseRadioDevice(c->handles[i]);
  }
}

VECTOR_CONTEXT* NewContext(uint32_t count, VECTOR_CALLBACK callback, void* user) {
  const size_t bytes = sizeof(VECTOR_CONTEXT) + count * (sizeof(int) + sizeof(VECTOR_MEMBER));
  auto* c = static_cast<VECTOR_CONTEXT*>(MemoryAlloc(bytes));
  if (!c) return nullptr;
  std::memset(c, 0, bytes);
  c->callback = callback;
  c->user = user;
  c->count = count;
  c->handles = reinterpret_cast<int*>(c + 1);
  KQThreadExclusion_Construct(&c->spareLock);
  KQThreadExclusion_Construct(&c->blockLock);
  return c;
}

// 0, or the 1-based number of the member whose receiver or DSPs failed to open.
uint32_t OpenMembers(VECTOR_CONTEXT* c, const char** serials) {
  const auto image = VectorProgram();
  for (uint32_t i = 0; i < c->count; ++i) {
    Members(c)[i] = VECTOR_MEMBER{c, i};
    c->handles[i] = K7Open(serials[i]);
    if (!c->handles[i]) {
      ReleaseMembers(c, i, true);
      return i + 1;
    }
    if (!dspOpen(c->handles[i], kVectorDsps, VectorDspCallback, &Members(c)[i])) {
      ReleaseMembers(c, i + 1, false);
      return i + 1;
    }
    dspReset(c->handles[i], kVectorDsps, kVectorDsps);
    dspBoot(c->handles[i], kVectorDsps, kVectorDsps, image.data(), static_cast<uint32_t>(image.size()));
  }
  return 0;
}

// Runs a setter on every member of a known acquisition, also after a failure;
// 1 when all succeeded, 0 for an unknown context.
template <typename Setter>
BOOL ForEveryMember(VECTOR_CONTEXT* c, Setter set) {
  ExclusionScope lock(&Process().processLock);
  VECTOR_CONTEXT* found = g_contexts;
  while (found && found != c) found = found->next;
  if (!found) return 0;
  BOOL all = 1;
  for (uint32_t i = 0; i < c->count; ++i)
    if (!set(c->handles[i])) all = 0;
  return all;
}

}  // namespace

VECTOR_CONTEXT* __stdcall VectorOpen(const char** serials, uint32_t count, VECTOR_CALLBACK callback, void* user,
                                     int* failedMember) {
  if (failedMember) *failedMember = 0;
  // One bit per member in a block's mask; no more members than receivers.
  if (!serials || count == 0 || count > K7_MAX_RECEIVERS || !callback) return nullptr;
  VECTOR_CONTEXT* c = NewContext(count, callback, user);
  if (!c) return nullptr;
  if (const uint32_t failed = OpenMembers(c, serials)) {
    Destroy(c);
    if (failedMember) *failedMember = static_cast<int>(failed);
    return nullptr;
  }
  c->thread = StartWorker(DeliveryThread, c, THREAD_PRIORITY_NORMAL, &c->threadId);
  ExclusionScope lock(&Process().processLock);
  c->next = g_contexts;
  g_contexts = c;
  return c;
}

void __stdcall VectorClose(VECTOR_CONTEXT* c) {
  if (!c || !Unlink(c)) return;
  ReleaseMembers(c, c->count, true);
  OwnedHandle thread = OwnedHandle::Take(c->thread);
  if (thread && c->threadId == GetCurrentThreadId()) {
    // From the client's callback: the delivery thread frees the context when
    // the callback has returned.
    InterlockedExchange(&c->stop, kStopAndFree);
    return;
  }
  InterlockedCompareExchange(&c->stop, kStop, 0);
  if (thread) SignalWorkerStop(thread.get());
  if (HANDLE event = c->event) SetEvent(event);
  if (thread) JoinWorker(thread.get(), ThreadWait::Unbounded);
  thread.reset();
  Destroy(c);
}

BOOL __stdcall VectorSetFrequency(VECTOR_CONTEXT* c, uint32_t hz, uint32_t /*unused*/) {
  return ForEveryMember(c, [hz](int handle) { return SetFrequency(handle, hz); });
}

BOOL __stdcall VectorSetPower(VECTOR_CONTEXT* c, BOOL on) {
  return ForEveryMember(c, [on](int handle) { return SetPower(handle, on); });
}

void StopVectorDeliveryThreads(ThreadWait wait) {
  std::vector<HANDLE> threads;
  {
    ExclusionScope lock(&Process().processLock);
    for (VECTOR_CONTEXT* c = g_contexts; c; c = c->next) {
      InterlockedCompareExchange(&c->stop, kStop, 0);
      if (c->thread) SignalWorkerStop(c->thread);
      if (HANDLE event = c->event) SetEvent(event);
      if (c->thread) threads.push_back(c->thread);
    }
  }
  // Outside the lock: a callback still running may take it.
  for (HANDLE thread : threads) JoinWorker(thread, wait);
}
