/*
 * Drains the ring in contiguous runs, rereading both indexes before each one.
 */
#include "StreamRing.h"

#include "ovk751rt.h"

uint32_t ReadRing(StreamRing* ring, void* buffer, uint32_t bytes) {
  auto out = static_cast<uint8_t*>(buffer);
  uint32_t copied = 0;
  while (copied < bytes) {
    const uint32_t read = ring->read, write = ring->write;
    if (read == write || read >= ring->size || write >= ring->size) break;
    // With size 100, read 90 and write 10, this pass takes 10 bytes and the next takes 10 from
    // offset 0.
    uint32_t part = (write > read ? write : ring->size) - read;
    if (part > bytes - copied) part = bytes - copied;
    MemoryCopy(out + copied, ring->data + read, part);
    copied += part;
    ring->read = (read + part) % ring->size;
  }
  return copied;
}
