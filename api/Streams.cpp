// The two sample streams of a receiver: a thread per stream that waits for the
// driver's signal and calls the client, and reads from the driver's ring.
#include "Streams.h"

#include <algorithm>

#include "Driver.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SlotControl.h"
#include "StreamRing.h"
#include "ThreadStop.h"
#include "WorkerThread.h"
#include "k7ioctl.h"

namespace {

StreamRing* Ring(void* address) { return static_cast<StreamRing*>(address); }

// Held around the first stream's callback, read, flush and stop; the second
// stream has no lock (its client reads from one thread).
class Stream1Lock : public ExclusionScope {
 public:
  explicit Stream1Lock(RADIO_SLOT* slot) : ExclusionScope(&slot->stream1.lock) {}
};

// What a stream thread works with: its slot, its stream, and its own handle
// of the driver's signal, which stays valid until the thread ends whoever
// closes the slot's handle.
struct StreamJob {
  RADIO_SLOT* slot;
  StreamState* stream;
  HANDLE event;
  bool locked;
};

void CallClient(const StreamJob& job) {
  StreamState* s = job.stream;
  if (job.locked) {
    Stream1Lock lock(job.slot);
    if (!WorkerStopRequested() && s->callback) s->callback(s->user);
  } else {
    if (s->callback) s->callback(s->user);
  }
}

void RunStream(const StreamJob& job) {
  for (;;) {
    if (WaitForSingleObject(job.event, INFINITE) != WAIT_OBJECT_0 || WorkerStopRequested()) break;
    if (job.stream->callback) {
      const ClientCallScope client;
      if (!client) break;
      CallClient(job);
    }
    if (WorkerStopRequested()) break;
  }
}

DWORD WINAPI StreamThread(void* param) {
  auto* job = static_cast<StreamJob*>(param);
  RunStream(*job);
  CloseHandle(job->event);
  delete job;
  return 0;
}

// Starts the stream's thread on a fresh event; false when it cannot run.
bool StartThread(RADIO_SLOT* slot, StreamState* s, bool locked, STREAM_CALLBACK callback, void* user) {
  s->callback = callback;
  s->user = user;
  s->stop = 0;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle event(CreateEventA(&inheritable, FALSE, FALSE, nullptr));
  if (!event) return false;
  HANDLE own = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), event.get(), GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return false;
  auto* job = new StreamJob{slot, s, own, locked};
  HANDLE thread = StartWorker(StreamThread, job, THREAD_PRIORITY_HIGHEST, &s->threadId);
  if (!thread) {
    CloseHandle(own);
    delete job;
    return false;
  }
  s->event = event.release();
  s->thread = thread;
  return true;
}

// Tells the stream's thread to stop, wakes it and waits for it as wait says;
// its handles stay in the slot.
void HaltThread(StreamState* s, ThreadWait wait) {
  s->stop = 1;
  if (!s->thread) return;
  SignalWorkerStop(s->thread);
  if (s->event) SetEvent(s->event);
  JoinWorker(s->thread, wait);
}

// Ends the stream's thread. Called on that thread itself (a stop from inside
// the callback), it does not wait: the thread leaves after the callback.
void EndThread(StreamState* s, ThreadWait wait) {
  s->stop = 1;
  const OwnedHandle thread = OwnedHandle::TakeShared(s->thread);
  if (thread) SignalWorkerStop(thread.get());
  const OwnedHandle event = OwnedHandle::TakeShared(s->event);
  if (event) SetEvent(event.get());
  if (thread) JoinWorker(thread.get(), wait);
}

// A started stream keeps the ring that the driver mapped; the start's result.
int Started(void*& ringField, uint8_t& running, uintptr_t ringAddress) {
  ringField = reinterpret_cast<void*>(ringAddress);
  running |= 1;
  return -1;
}

RADIO_SLOT* StreamSlot(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && HasHardware(slot) ? slot : nullptr;
}

}  // namespace

bool StopStream1(RADIO_SLOT* slot, ThreadWait wait) {
  const SlotControl control(slot);
  if (!control || !(slot->stream1Running & 1)) return false;
  // The thread runs the client's callback holding the stream lock, and the
  // callback may be calling into the library or sending to a window of this
  // thread meanwhile: the thread is told to stop, and has ended, before the
  // lock is taken.
  HaltThread(&slot->stream1, wait);
  bool accepted = true;
  {
    Stream1Lock lock(slot);
    slot->stream1Running &= ~1u;
    if (!IsRemoved(slot))
      accepted = DriverSet(slot, IOCTL_K7_STREAM_STOP, reinterpret_cast<uintptr_t>(slot->stream1.event));
  }
  EndThread(&slot->stream1, wait);
  KQThreadExclusion_Destruct(&slot->stream1.lock, 0);
  return accepted;
}

bool StopStream2(RADIO_SLOT* slot, ThreadWait wait) {
  const SlotControl control(slot);
  if (!control || !(slot->stream2Running & 1)) return false;
  slot->stream2Running &= ~1u;
  bool accepted = true;
  if (!IsRemoved(slot))
    accepted = DriverSet(slot, IOCTL_K7_STREAM2_STOP, reinterpret_cast<uintptr_t>(slot->stream2.event));
  EndThread(&slot->stream2, wait);
  return accepted;
}

void EndStreams(RADIO_SLOT* slot, ThreadWait wait) {
  if (wait != ThreadWait::ProcessExit) {
    StopStream1(slot, wait);
    StopStream2(slot, wait);
    return;
  }
  for (StreamState* s : {&slot->stream1, &slot->stream2}) {
    s->thread = s->event = nullptr;
    s->threadId = 0;
    s->stop = 0;
  }
  slot->stream1Running &= ~1u;
  slot->stream2Running &= ~1u;
}

int __stdcall StreamingStart(int handle, STREAM_CALLBACK callback, void* user) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot) return 0;
  const SlotControl control(slot);
  if (!control.AllowsStart() || (slot->stream1Running & 1)) return 0;
  KQThreadExclusion_Construct(&slot->stream1.lock);
  DWORD ring = 0;
  if (!StartThread(slot, &slot->stream1, true, callback, user) ||
      !DriverRequest(slot, IOCTL_K7_STREAM_START, slot->stream1.event, 0, nullptr, K7_STREAM_RING_BYTES, &ring) ||
      ring == 0) {
    EndThread(&slot->stream1, ThreadWait::Unbounded);
    return 0;
  }
  return Started(slot->stream1.ring, slot->stream1Running, ring);
}

BOOL __stdcall StreamingStop(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  return slot && StopStream1(slot, ThreadWait::Unbounded);
}

uint32_t __stdcall StreamingRead(int handle, void* buffer, uint32_t bytes) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot || !buffer) return 0;
  Stream1Lock lock(slot);
  return (slot->stream1Running & 1) ? ReadRing(Ring(slot->stream1.ring), buffer, bytes) : 0;
}

uint32_t __stdcall StreamingErrors(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot || !(slot->stream1Running & 1)) return 0;
  return static_cast<uint32_t>(InterlockedExchange(&Ring(slot->stream1.ring)->overruns, 0));
}

BOOL __stdcall StreamingFlush(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot) return FALSE;
  Stream1Lock lock(slot);
  if (!(slot->stream1Running & 1)) return FALSE;
  FlushRing(Ring(slot->stream1.ring));
  return TRUE;
}

int __stdcall Streaming2Start(int handle, uint16_t v1, uint16_t v2, uint16_t v3, STREAM_CALLBACK callback, void* user) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot) return 0;
  const SlotControl control(slot);
  if (!control.AllowsStart() || (slot->stream2Running & 1)) return 0;
  if (!StartThread(slot, &slot->stream2, false, callback, user)) {
    EndThread(&slot->stream2, ThreadWait::Unbounded);
    return 0;
  }
  STREAM2_START_REQUEST request{
      reinterpret_cast<uintptr_t>(slot->stream2.event), K7_STREAM_RING_BYTES, {v1, v2, v3}, 0};
  if (!DriverRequest(slot, IOCTL_K7_STREAM2_START, &request, sizeof request, &request, sizeof request) ||
      request.ringSizeOrAddress == 0) {
    EndThread(&slot->stream2, ThreadWait::Unbounded);
    return 0;
  }
  return Started(slot->stream2.ring, slot->stream2Running, request.ringSizeOrAddress);
}

BOOL __stdcall Streaming2Stop(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  return slot && StopStream2(slot, ThreadWait::Unbounded);
}

uint32_t __stdcall Streaming2Read(int handle, void* buffer, uint32_t bytes) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot || !buffer || bytes == 0 || !(slot->stream2Running & 1)) return 0;
  return ReadRing(Ring(slot->stream2.ring), buffer, bytes);
}

BOOL __stdcall Streaming2Flush(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot || !(slot->stream2Running & 1)) return FALSE;
  FlushRing(Ring(slot->stream2.ring));
  return TRUE;
}
