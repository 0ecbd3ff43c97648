#pragma once
// Offsets in the shared receiver table, read as raw bytes. The 32-bit numbers
// are the table's defined format; the 64-bit build widens handle and address
// fields, and its numbers follow from that.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SharedMapping.h"

namespace apitest {

struct TableLayout {
  size_t table, slot, device, eeprom, info, usb, if2;
};
inline constexpr TableLayout kLayout = sizeof(void*) == 4 ? TableLayout{181384, 11336, 280, 284, 540, 736, 780}
                                                          : TableLayout{184328, 11520, 280, 288, 544, 740, 788};

inline constexpr size_t kSlotsAt = 8;
inline constexpr size_t kOpenCount = 0, kOwner = 4, kSlotLock = 8, kNoHardware = 16, kPath = 17, kRemoved = 277;

inline size_t SlotAt(int index) { return kSlotsAt + static_cast<size_t>(index) * kLayout.slot; }

// A view of the live table; valid while some process has the library loaded.
class RawTable {
 public:
  RawTable() : map_("OVK751APIMemFile") {}
  bool valid() const { return map_.valid(); }
  int32_t attachCount() const { return map_.at<int32_t>(0); }
  int32_t openCount(int s) const { return map_.at<int32_t>(SlotAt(s) + kOpenCount); }
  uint32_t owner(int s) const { return map_.at<uint32_t>(SlotAt(s) + kOwner); }
  // The thread id holding the slot's lock; 0 when free.
  uint32_t lockHolder(int s) const { return map_.at<uint32_t>(SlotAt(s) + kSlotLock); }
  bool noHardware(int s) const { return map_.at<uint8_t>(SlotAt(s) + kNoHardware) & 1; }
  std::string path(int s) const { return map_.text(SlotAt(s) + kPath, 260); }
  uintptr_t device(int s) const { return map_.at<uintptr_t>(SlotAt(s) + kLayout.device); }
  uintptr_t scanThread(int s) const { return map_.at<uintptr_t>(SlotAt(s) + kLayout.if2 + 4); }
  uintptr_t scanEvent(int s) const { return map_.at<uintptr_t>(SlotAt(s) + kLayout.if2 + 4 + sizeof(void*)); }
  uint32_t if2(int s) const { return map_.at<uint32_t>(SlotAt(s) + kLayout.if2); }
  const uint8_t* eeprom(int s) const { return map_.data() + SlotAt(s) + kLayout.eeprom; }
  bool usb(int s) const { return map_.at<uint8_t>(SlotAt(s) + kLayout.usb) & 1; }
  std::string serial(int s) const { return map_.text(SlotAt(s) + kLayout.info + 4, 9); }

 private:
  ovktest::SharedMapping map_;
};

}  // namespace apitest
