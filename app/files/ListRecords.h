#pragma once
// The records of the application's list files (.k7m memory channels, .k7s
// auto-step table, .k7e exclusions, .k7r scan ranges). The files have no
// header: they are these records one after another, little-endian, each
// holding a sum word over its other 32-bit words. The layouts are the files'
// and must not change.
#include <cstddef>
#include <cstdint>

#include "ovk_abi.h"

// The 64-bit fields sit on 4-byte boundaries in the files.
#pragma pack(push, 4)

struct TMemoryRecord {
  int32_t Number;     // 1..9999 in normal use
  int64_t Frequency;  // Hz
  uint32_t Groups;    // group g (1..16) at bit 16 - g
  int32_t Reserved;
  int32_t Hotkey;   // 2..12 = F2..F12; 0 and 1 = none
  uint32_t Flags;   // MEMORY_* bits, priority in bits 29..31
  int32_t Squelch;  // dBm
  int32_t Mode;
  char Callsign[12];
  char Comment[32];
  uint32_t Sum;       // over every other word, the two behind it included
  int32_t IFShift;    // Hz
  int32_t Bandwidth;  // Hz

  static constexpr size_t SumOffset = 80;
};
OVK_LAYOUT(sizeof(TMemoryRecord) == 92);
OVK_LAYOUT(offsetof(TMemoryRecord, Frequency) == 4);
OVK_LAYOUT(offsetof(TMemoryRecord, Groups) == 12);
OVK_LAYOUT(offsetof(TMemoryRecord, Hotkey) == 20);
OVK_LAYOUT(offsetof(TMemoryRecord, Flags) == 24);
OVK_LAYOUT(offsetof(TMemoryRecord, Mode) == 32);
OVK_LAYOUT(offsetof(TMemoryRecord, Callsign) == 36);
OVK_LAYOUT(offsetof(TMemoryRecord, Comment) == 48);
OVK_LAYOUT(offsetof(TMemoryRecord, Sum) == TMemoryRecord::SumOffset);
OVK_LAYOUT(offsetof(TMemoryRecord, IFShift) == 84);
OVK_LAYOUT(offsetof(TMemoryRecord, Bandwidth) == 88);

// Older memory files end each record behind the sum word.
constexpr size_t OLD_MEMORY_RECORD_SIZE = 84;

constexpr uint32_t MEMORY_LOCKOUT = 0x1;     // left out of memory scans
constexpr uint32_t MEMORY_NO_MODE = 0x2;     // recall leaves the mode alone
constexpr uint32_t MEMORY_NO_SQUELCH = 0x4;  // recall leaves the squelch alone
constexpr int MEMORY_PRIORITY_SHIFT = 29;
constexpr uint32_t MEMORY_PRIORITY_MASK = 0x7u << MEMORY_PRIORITY_SHIFT;

constexpr int32_t HOTKEY_NONE = 1;
constexpr int32_t HOTKEY_FIRST = 2;  // F2
constexpr int32_t HOTKEY_LAST = 12;  // F12

struct TAutoStepRecord {
  int64_t Lower;  // Hz
  int64_t Upper;
  int64_t Step;
  int32_t Mode;
  int32_t Squelch;  // dBm, AUTOSTEP_SQUELCH_NONE (or below -130) = none
  char Description[32];
  uint32_t Sum;

  static constexpr size_t SumOffset = 64;
};
// The entry dialog's "none": the band keeps the receiver's squelch.
constexpr int32_t AUTOSTEP_SQUELCH_NONE = -1;
OVK_LAYOUT(sizeof(TAutoStepRecord) == 68);
OVK_LAYOUT(offsetof(TAutoStepRecord, Step) == 16);
OVK_LAYOUT(offsetof(TAutoStepRecord, Mode) == 24);
OVK_LAYOUT(offsetof(TAutoStepRecord, Squelch) == 28);
OVK_LAYOUT(offsetof(TAutoStepRecord, Description) == 32);
OVK_LAYOUT(offsetof(TAutoStepRecord, Sum) == TAutoStepRecord::SumOffset);

struct TExclusionRecord {
  int64_t From;  // Hz
  int64_t To;
  uint32_t Sum;

  static constexpr size_t SumOffset = 16;
};
OVK_LAYOUT(sizeof(TExclusionRecord) == 20);
OVK_LAYOUT(offsetof(TExclusionRecord, To) == 8);
OVK_LAYOUT(offsetof(TExclusionRecord, Sum) == TExclusionRecord::SumOffset);

struct TRangeRecord {
  int64_t Lower;  // Hz
  int64_t Upper;
  int64_t Step;
  int32_t Mode;
  int32_t Squelch;  // dBm, RANGE_SQUELCH_NONE = none
  uint32_t Flags;   // RANGE_OFF
  char Description[32];
  uint32_t Sum;

  static constexpr size_t SumOffset = 68;
};
OVK_LAYOUT(sizeof(TRangeRecord) == 72);
OVK_LAYOUT(offsetof(TRangeRecord, Step) == 16);
OVK_LAYOUT(offsetof(TRangeRecord, Mode) == 24);
OVK_LAYOUT(offsetof(TRangeRecord, Squelch) == 28);
OVK_LAYOUT(offsetof(TRangeRecord, Flags) == 32);
OVK_LAYOUT(offsetof(TRangeRecord, Description) == 36);
OVK_LAYOUT(offsetof(TRangeRecord, Sum) == TRangeRecord::SumOffset);

#pragma pack(pop)

constexpr uint32_t RANGE_OFF = 0x1;  // switched off for scanning
constexpr int32_t RANGE_SQUELCH_NONE = -131;

// New records as the application creates them: texts cleared, so the bytes
// behind a text's terminator are zeros in every file the application writes.
void InitMemoryRecord(TMemoryRecord& r);  // all 0, bandwidth 15000
void InitAutoStepRecord(TAutoStepRecord& r);
void InitExclusionRecord(TExclusionRecord& r);
void InitRangeRecord(TRangeRecord& r);

// A text field read from a file ends in NUL whatever the file held, so no
// reader of the field runs past it.
void TerminateTexts(TMemoryRecord& r);
void TerminateTexts(TAutoStepRecord& r);
inline void TerminateTexts(TExclusionRecord&) {}
void TerminateTexts(TRangeRecord& r);

// Priority 1..5 of a memory channel; the stored 0 counts as 5.
int MemoryPriority(const TMemoryRecord& r);
void SetMemoryPriority(TMemoryRecord& r, int priority);
