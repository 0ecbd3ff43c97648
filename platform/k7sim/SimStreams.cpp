// Stream rings and their events, per device opened by this process.
#include "SimStreams.h"

#include <cstring>

#include "SimState.h"
#include "k7ioctl.h"

namespace {

struct LocalStream {
  SimRing* ring;
  HANDLE event;
};
LocalStream gStreams[kSimMaxDevices][2];

LocalStream* StreamOf(int device, int stream) {
  if (device < 0 || device >= kSimMaxDevices || stream < 0 || stream > 1) return nullptr;
  return &gStreams[device][stream];
}

// The driver's answer carries the ring address in 32 bits, so the ring must
// lie below 4 GB also in a 64-bit process.
SimRing* AllocateLowRing(size_t bytes) {
  if (sizeof(void*) == 4)
    return static_cast<SimRing*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  for (uintptr_t at = 0x20000000; at < 0xF0000000; at += 0x100000) {
    void* p = VirtualAlloc(reinterpret_cast<void*>(at), bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (p) return static_cast<SimRing*>(p);
  }
  return nullptr;
}

}  // namespace

bool SimStartStream(int device, int stream, HANDLE event, uintptr_t* ringAddress) {
  LocalStream* s = StreamOf(device, stream);
  if (!s || !event) return false;
  if (!s->ring) s->ring = AllocateLowRing(16 + K7_STREAM_RING_BYTES);
  if (!s->ring) return false;
  std::memset(s->ring, 0, 16);
  s->ring->size = K7_STREAM_RING_BYTES;
  s->event = event;
  *ringAddress = reinterpret_cast<uintptr_t>(s->ring);
  return true;
}

// The ring stays mapped until the device is closed, so late readers are safe.
bool SimStopStream(int device, int stream) {
  LocalStream* s = StreamOf(device, stream);
  if (!s) return false;
  s->event = nullptr;
  return true;
}

void SimCloseStreams(int device) {
  for (int stream = 0; stream < 2; ++stream) {
    LocalStream* s = StreamOf(device, stream);
    if (!s) return;
    s->event = nullptr;
  }
}

SimRing* SimStreamRing(int device, int stream) {
  LocalStream* s = StreamOf(device, stream);
  return s ? s->ring : nullptr;
}

BOOL SimStreamActive(int device, int stream) {
  LocalStream* s = StreamOf(device, stream);
  return s && s->event != nullptr;
}

uint32_t SimStreamPush(int device, int stream, const void* data, uint32_t bytes) {
  LocalStream* s = StreamOf(device, stream);
  if (!s || !s->event || !s->ring) return 0;
  SimRing* r = s->ring;
  auto in = static_cast<const uint8_t*>(data);
  uint32_t written = 0;
  for (; written < bytes; ++written) {
    const uint32_t next = (r->write + 1) % r->size;
    if (next == r->read) {
      InterlockedIncrement(&r->overruns);
      break;
    }
    r->data[r->write] = in[written];
    r->write = next;
  }
  SetEvent(s->event);
  return written;
}
