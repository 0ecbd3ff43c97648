#pragma once
// RADIODEVCAPS: the block in which a QLX host describes its receiver to the
// plug-ins. One allocation: a fixed header, then the records that its 13
// pointer fields point to. The pointers are absolute addresses, so a copy of
// the block is relocated by the distance between the copy and the original.
//
// The byte offsets are those of the 32-bit build (header size 400). In the
// 64-bit build the pointer fields widen and the header grows with them; code
// takes offsets and sizes from the struct, never from numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ovk_abi.h"

// Frequency-range record: limits in kHz, each in packed form.
struct QLX_FREQRANGE {
  uint32_t LowKHz;
  uint32_t HighKHz;
  uint32_t Flag;  // 1
};
OVK_LAYOUT(sizeof(QLX_FREQRANGE) == 12);

// Mode record: a mode number, then six words that belong to the plug-ins.
struct QLX_MODEREC {
  int32_t Mode;
  int32_t Values[6];
};
OVK_LAYOUT(sizeof(QLX_MODEREC) == 28);

// Description of the receiver's signal processor (pointer field 8).
struct QLX_DSPINFO {
  char Maker[32];
  char Chip[64];
};
OVK_LAYOUT(sizeof(QLX_DSPINFO) == 96);

// Feature bit that says a demodulator runs: the main window enables its
// "Tune to peak" and "Automatic Frequency Control" buttons only while it is set.
constexpr uint32_t QLX_FEATURE_DEMODULATOR = 0x00040000;

// Header. Fields named only by their offset carry values whose meaning
// belongs to the plug-ins; the application writes fixed values there.
struct RADIODEVCAPS {
  uint32_t Size;             // total size of the block
  uint32_t HeaderSize;       // sizeof(RADIODEVCAPS)
  uint32_t RangeRecordSize;  // sizeof(QLX_FREQRANGE)
  char Manufacturer[32];     // NUL-padded, no terminator when full
  char Product[32];
  char Serial[16];
  char Model[64];
  uint32_t V156;
  uint32_t Reserved160;
  uint32_t V164;
  uint32_t Reserved168;
  void* Part172;  // 24 bytes
  uint32_t Reserved176[2];
  void* Part184;  // 28 bytes
  void* Part188;  // 16 bytes
  uint32_t Features;
  void* Part196;  // begins with its own length
  uint32_t V200;
  uint32_t V204;
  uint32_t SignalScale;  // 100 (K742), 120 (K751)
  uint32_t Reserved212[2];
  uint32_t RangeCount;
  QLX_FREQRANGE* Ranges;
  uint32_t ModeCount;
  uint32_t ModeRecordSize;
  QLX_MODEREC* Modes;
  uint32_t V240;
  uint32_t V244;
  uint32_t V248;
  uint32_t Reserved252[2];
  uint32_t V260;
  void* Part264;  // 24 bytes
  uint32_t V268;
  uint32_t V272;
  uint32_t V276;
  uint32_t V280;
  uint32_t Reserved284[2];
  uint32_t V292;
  uint32_t Reserved296[3];
  QLX_DSPINFO* Dsp;
  uint32_t Reserved312;
  void* Part316;  // begins with its own length
  uint32_t Count320;
  void* Part324;  // Count320 records of 12 bytes
  uint32_t Count328;
  uint32_t Reserved332;
  void* Part336;  // Count328 records of 20 bytes
  uint32_t Reserved340[5];
  void* Part360;  // 12 bytes
  uint32_t Reserved364[5];
  void* Part384;  // 96 bytes
  uint32_t V388;
  uint32_t Reserved392[2];
};

OVK_LAYOUT32(sizeof(RADIODEVCAPS) == 400);
OVK_LAYOUT(offsetof(RADIODEVCAPS, Manufacturer) == 12);
OVK_LAYOUT(offsetof(RADIODEVCAPS, Product) == 44);
OVK_LAYOUT(offsetof(RADIODEVCAPS, Serial) == 76);
OVK_LAYOUT(offsetof(RADIODEVCAPS, Model) == 92);
OVK_LAYOUT(offsetof(RADIODEVCAPS, V156) == 156);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part172) == 172);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part184) == 184);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part188) == 188);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Features) == 192);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part196) == 196);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, SignalScale) == 208);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, RangeCount) == 220);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Ranges) == 224);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, ModeCount) == 228);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, ModeRecordSize) == 232);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Modes) == 236);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, V260) == 260);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part264) == 264);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, V276) == 276);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, V280) == 280);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, V292) == 292);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Dsp) == 308);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part316) == 316);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Count320) == 320);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part324) == 324);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Count328) == 328);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part336) == 336);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part360) == 360);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, Part384) == 384);
OVK_LAYOUT32(offsetof(RADIODEVCAPS, V388) == 388);

constexpr uint32_t QLX_CAPS_HEADER_SIZE = sizeof(RADIODEVCAPS);

// The 13 pointer fields, with the length of what each points to: a fixed
// length, a record length times the count word at countOffset, or (0, no
// count) a part that begins with its own 32-bit length.
struct QlxCapsPointerField {
  size_t offset;
  uint32_t length;     // bytes, or bytes per record when counted
  size_t countOffset;  // 0 = not counted
};

inline constexpr QlxCapsPointerField QLX_CAPS_POINTER_FIELDS[13] = {
    {offsetof(RADIODEVCAPS, Part172), 24, 0},
    {offsetof(RADIODEVCAPS, Part184), 28, 0},
    {offsetof(RADIODEVCAPS, Part188), 16, 0},
    {offsetof(RADIODEVCAPS, Part196), 0, 0},
    {offsetof(RADIODEVCAPS, Ranges), sizeof(QLX_FREQRANGE), offsetof(RADIODEVCAPS, RangeCount)},
    {offsetof(RADIODEVCAPS, Modes), sizeof(QLX_MODEREC), offsetof(RADIODEVCAPS, ModeCount)},
    {offsetof(RADIODEVCAPS, Part264), 24, 0},
    {offsetof(RADIODEVCAPS, Dsp), sizeof(QLX_DSPINFO), 0},
    {offsetof(RADIODEVCAPS, Part316), 0, 0},
    {offsetof(RADIODEVCAPS, Part324), 12, offsetof(RADIODEVCAPS, Count320)},
    {offsetof(RADIODEVCAPS, Part336), 20, offsetof(RADIODEVCAPS, Count328)},
    {offsetof(RADIODEVCAPS, Part360), 12, 0},
    {offsetof(RADIODEVCAPS, Part384), 96, 0},
};

inline uintptr_t QlxCapsPointerAt(const void* block, size_t offset) {
  void* p;
  std::memcpy(&p, static_cast<const uint8_t*>(block) + offset, sizeof p);
  return reinterpret_cast<uintptr_t>(p);
}

inline void QlxCapsSetPointerAt(void* block, size_t offset, uintptr_t value) {
  void* p = reinterpret_cast<void*>(value);
  std::memcpy(static_cast<uint8_t*>(block) + offset, &p, sizeof p);
}

inline uint32_t QlxCapsWordAt(const void* block, size_t offset) {
  uint32_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(block) + offset, sizeof w);
  return w;
}

// Whether a block that another party sent can be copied and relocated
// safely: at least a header, a size word that does not claim more than was
// given, and every part a pointer names lying wholly inside the block
// (a relocated copy is only sound when nothing points outside).
inline bool QlxCapsBlockValid(const void* block, int64_t givenSize) {
  if (!block || givenSize < static_cast<int64_t>(QLX_CAPS_HEADER_SIZE)) return false;
  const uint32_t size = QlxCapsWordAt(block, offsetof(RADIODEVCAPS, Size));
  if (size < QLX_CAPS_HEADER_SIZE || size > givenSize) return false;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t end = begin + size;
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    const uintptr_t p = QlxCapsPointerAt(block, f.offset);
    if (p == 0) continue;
    if (p < begin + QLX_CAPS_HEADER_SIZE || p >= end) return false;
    uint64_t length = f.length;
    if (f.countOffset) {
      length = uint64_t{f.length} * QlxCapsWordAt(block, f.countOffset);
    } else if (length == 0) {
      if (end - p < sizeof(uint32_t)) return false;
      length = QlxCapsWordAt(reinterpret_cast<const void*>(p), 0);
    }
    if (length > end - p) return false;
  }
  return true;
}

// Moves every non-null pointer field of a copied block by the distance from
// the block it was copied from to the copy.
inline void QlxRelocateCaps(void* copy, const void* original) {
  const uintptr_t delta = reinterpret_cast<uintptr_t>(copy) - reinterpret_cast<uintptr_t>(original);
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    const uintptr_t p = QlxCapsPointerAt(copy, f.offset);
    if (p != 0) QlxCapsSetPointerAt(copy, f.offset, p + delta);
  }
}

// A relocated copy of size bytes of a block, allocated in the calling module
// and released with QlxFreeCaps. Null when the block is not valid.
inline RADIODEVCAPS* QlxCopyCaps(const void* block, int64_t size) {
  if (!QlxCapsBlockValid(block, size)) return nullptr;
  void* copy = std::malloc(static_cast<size_t>(size));
  if (!copy) return nullptr;
  std::memcpy(copy, block, static_cast<size_t>(size));
  QlxRelocateCaps(copy, block);
  return static_cast<RADIODEVCAPS*>(copy);
}

// A zeroed block of the given size (at least a header), as a host starts with.
inline RADIODEVCAPS* QlxAllocCaps(size_t size) {
  if (size < QLX_CAPS_HEADER_SIZE) size = QLX_CAPS_HEADER_SIZE;
  return static_cast<RADIODEVCAPS*>(std::calloc(1, size));
}

inline void QlxFreeCaps(RADIODEVCAPS* block) { std::free(block); }
