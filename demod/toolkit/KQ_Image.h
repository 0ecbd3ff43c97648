#pragma once
// The toolkit's image record (KQ_Image, defined with the pixel maps) and its
// packed pixel format: three marker bytes M1, M2, M3, then runs
//   M1, count (8 bits), value | M2, count (16 bits LE), value |
//   M3, count (32 bits LE), value | any other byte, standing for itself.
#include <cstdint>

#include "KQDynamicPixMap.h"

// Bytes per unpacked row: rows are padded to a multiple of 4 bytes.
uint32_t KQ_ImageStride(int32_t width, int32_t depth);

// Unpacks packed data into dst, filling exactly bytes bytes: runs that pass
// the end are cut, and what the data leaves unfilled is 0.
void KQ_UnpackPixels(const uint8_t* packed, uint32_t packedBytes, uint8_t* dst, uint32_t bytes);

// The unpacked pixels of a packed image in a new runtime block (free with
// MemoryFree), or null when there is no data or no memory.
void* KQ_UnpackImage(const KQ_Image* image);
