#pragma once
// The ring buffer that the driver maps into the process for a stream.
#include <cstdint>

#include <windows.h>

struct StreamRing {
  uint32_t size;            // bytes in the data area
  volatile uint32_t write;  // advanced by the driver
  volatile uint32_t read;   // advanced by the library
  volatile LONG overruns;   // counted by the driver
  uint8_t data[1];
};

// Copies up to bytes from the ring, wrapping at the end of the data area.
// Indexes outside the data area count as an empty ring.
uint32_t ReadRing(StreamRing* ring, void* buffer, uint32_t bytes);

// Drops everything not read yet.
inline void FlushRing(StreamRing* ring) { ring->read = ring->write; }
