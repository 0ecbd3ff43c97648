// The two sample streams of a receiver: a thread per stream that waits for the
// driver's signal and calls the client, and reads from the driver's ring.
#include "Streams.h"

#include <algorithm>

#include "Driver.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "StreamRing.h"
#include "ThreadStop.h"
#include "k7ioctl.h"

namespace {

StreamRing* Ring(void* address) { return static_cast<StreamRing*>(address); }

// Held around the first stream's callback, read, flush and stop; the second
// stream has no lock (its client reads from one thread).
class Stream1Lock : public ExclusionScope {
 public:
  explicit Stream1Lock(RADIO_SLOT* slot) : ExclusionScope(&slot->stream1.lock) {}
};

void RunStream(RADIO_SLOT* slot, StreamState* s, bool locked) {
  HANDLE event = s->event;  // this thread's own, even if a later start replaces the field
  for (;;) {
    if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) {
      s->stop = 1;
      break;
    }
    if (s->stop) break;
    if (locked) {
      Stream1Lock lock(slot);
      if (s->stop) break;
      if (s->callback) s->callback(s->user);
    } else {
      if (s->callback) s->callback(s->user);
    }
    if (s->stop) break;
  }
  // The event is closed by whoever takes it out of the slot: this thread, or
  // a stop that signals it first (EndThread).
  OwnedHandle::TakeIfStill(s->event, event).reset();
}

DWORD WINAPI Stream1Thread(void* param) {
  auto slot = static_cast<RADIO_SLOT*>(param);
  RunStream(slot, &slot->stream1, true);
  return 0;
}

DWORD WINAPI Stream2Thread(void* param) {
  auto slot = static_cast<RADIO_SLOT*>(param);
  RunStream(slot, &slot->stream2, false);
  return 0;
}

// Starts the stream's thread on a fresh event; false when it cannot run.
bool StartThread(RADIO_SLOT* slot, StreamState* s, LPTHREAD_START_ROUTINE proc, STREAM_CALLBACK callback,
                 void* user) {
  s->callback = callback;
  s->user = user;
  s->stop = 0;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle event(CreateEventA(&inheritable, FALSE, FALSE, nullptr));
  if (!event) return false;
  OwnedHandle thread(CreateThread(nullptr, 0, proc, slot, CREATE_SUSPENDED, &s->threadId));
  if (!thread) return false;
  s->event = event.release();  // the thread reads it when it runs
  s->thread = thread.release();
  ResumeThread(s->thread);
  SetThreadPriority(s->thread, THREAD_PRIORITY_HIGHEST);
  return true;
}

// Ends the stream's thread. Called on that thread itself (a stop from inside
// the callback), it does not wait: the thread leaves after the callback. The
// event taken from the slot is this call's to close; a thread still inside a
// callback after the wait sees the stop flag and never waits on it again.
void EndThread(StreamState* s, DWORD waitMs) {
  s->stop = 1;
  const OwnedHandle thread = OwnedHandle::Take(s->thread);
  const OwnedHandle event = OwnedHandle::TakeShared(s->event);
  if (event) SetEvent(event.get());
  if (thread && GetCurrentThreadId() != s->threadId) WaitForSingleObject(thread.get(), waitMs);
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

bool StopStream1(RADIO_SLOT* slot, DWORD waitMs) {
  bool accepted = true;
  {
    Stream1Lock lock(slot);
    if (!(slot->stream1Running & 1)) return false;
    slot->stream1Running &= ~1u;
    slot->stream1.stop = 1;
    if (!IsRemoved(slot))
      accepted = DriverSet(slot, IOCTL_K7_STREAM_STOP, reinterpret_cast<uintptr_t>(slot->stream1.event));
  }
  EndThread(&slot->stream1, waitMs);
  KQThreadExclusion_Destruct(&slot->stream1.lock, 0);
  return accepted;
}

bool StopStream2(RADIO_SLOT* slot, DWORD waitMs) {
  if (!(slot->stream2Running & 1)) return false;
  slot->stream2Running &= ~1u;
  bool accepted = true;
  if (!IsRemoved(slot))
    accepted = DriverSet(slot, IOCTL_K7_STREAM2_STOP, reinterpret_cast<uintptr_t>(slot->stream2.event));
  EndThread(&slot->stream2, waitMs);
  return accepted;
}

void EndStreams(RADIO_SLOT* slot, DWORD waitMs) {
  if (waitMs) {
    StopStream1(slot, std::min(waitMs, kThreadStopWaitMs));
    StopStream2(slot, std::min(waitMs, kThreadStopWaitMs));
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
  if (!slot || (slot->stream1Running & 1)) return 0;
  KQThreadExclusion_Construct(&slot->stream1.lock);
  DWORD ring = 0;
  if (!StartThread(slot, &slot->stream1, Stream1Thread, callback, user) ||
      !DriverRequest(slot, IOCTL_K7_STREAM_START, slot->stream1.event, 0, nullptr, K7_STREAM_RING_BYTES, &ring) ||
      ring == 0) {
    EndThread(&slot->stream1, kThreadStopWaitMs);
    return 0;
  }
  return Started(slot->stream1.ring, slot->stream1Running, ring);
}

BOOL __stdcall StreamingStop(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  return slot && StopStream1(slot, kThreadStopWaitMs);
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

int __stdcall Streaming2Start(int handle, uint16_t v1, uint16_t v2, uint16_t v3, STREAM_CALLBACK callback,
                              void* user) {
  RADIO_SLOT* slot = StreamSlot(handle);
  if (!slot || (slot->stream2Running & 1)) return 0;
  if (!StartThread(slot, &slot->stream2, Stream2Thread, callback, user)) {
    EndThread(&slot->stream2, kThreadStopWaitMs);
    return 0;
  }
  STREAM2_START_REQUEST request{reinterpret_cast<uintptr_t>(slot->stream2.event), K7_STREAM_RING_BYTES,
                                {v1, v2, v3}, 0};
  if (!DriverRequest(slot, IOCTL_K7_STREAM2_START, &request, sizeof request, &request, sizeof request) ||
      request.ringSizeOrAddress == 0) {
    EndThread(&slot->stream2, kThreadStopWaitMs);
    return 0;
  }
  return Started(slot->stream2.ring, slot->stream2Running, request.ringSizeOrAddress);
}

BOOL __stdcall Streaming2Stop(int handle) {
  RADIO_SLOT* slot = StreamSlot(handle);
  return slot && StopStream2(slot, kThreadStopWaitMs);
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
