// Opening, listing and closing receivers.
#include <cstring>

#include "ProcessState.h"
#include "SlotLifecycle.h"
#include "k7eeprom.h"

namespace {

RADIO_SLOT* ClaimDemoSlot() {
  ExclusionGuard exclusion;
  for (RADIO_SLOT& slot : Table()->slots) {
    ReclaimIfOwnerEnded(&slot);
    if (HasHardware(&slot) || slot.openCount != 0) continue;
    slot.scan.event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    slot.scan.thread = nullptr;
    // The owner first: a thread of the slot's previous owner that checks a
    // stale handle must find the slot held by someone else, not by itself.
    TakeOwnership(&slot);
    InterlockedExchange(&slot.openCount, 1);
    // The demo is always the built-in receiver, whatever used the slot before.
    slot.eeprom = DefaultEeprom();
    ParseEeprom(&slot);
    return &slot;
  }
  return nullptr;
}

// Copies each receiver that this process can open into the caller's records
// (none without a buffer). Each slot is opened and released again under the
// named mutex, so that no other open can come between the two.
int ListReceivers(uint8_t* buffer, uint32_t size, uint32_t recordSize) {
  const uint32_t capacity = buffer ? size / recordSize : 0;
  int count = 0;
  for (RADIO_SLOT& slot : Table()->slots) {
    ExclusionGuard exclusion;
    if (!HasHardware(&slot) || !OpenSlot(&slot)) continue;
    if (static_cast<uint32_t>(count) < capacity) {
      uint8_t* record = buffer + static_cast<size_t>(count) * recordSize;
      std::memcpy(record, &slot.info, recordSize);
      std::memcpy(record, &recordSize, sizeof recordSize);
    }
    ++count;
    ReleaseSlot(&slot);
  }
  return count;
}

}  // namespace

int __stdcall K7Open(const char* serial) {
  if (!serial) {
    RADIO_SLOT* slot = ClaimDemoSlot();
    return slot ? HandleOf(slot) : 0;
  }
  for (RADIO_SLOT& slot : Table()->slots) {
    if (std::strncmp(slot.info.serial, serial, sizeof slot.info.serial) != 0) continue;
    return OpenSlot(&slot) ? HandleOf(&slot) : 0;
  }
  return 0;
}

int __stdcall OpenRadioDevice(int n) {
  if (n < 0 || n > K7_MAX_RECEIVERS) return 0;
  // The choice of the first free receiver and its open are one step for
  // every other process.
  ExclusionGuard exclusion;
  RADIO_SLOT* slot = nullptr;
  if (n == 0) {
    for (RADIO_SLOT& s : Table()->slots) {
      ReclaimIfOwnerEnded(&s);
      if (HasHardware(&s) && s.openCount == 0) {
        slot = &s;
        break;
      }
    }
    if (!slot) return 0;
  } else {
    slot = &Table()->slots[n - 1];
  }
  return OpenSlot(slot) ? HandleOf(slot) : 0;
}

BOOL __stdcall CloseRadioDevice(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  CloseSlot(slot);
  return TRUE;
}

int __stdcall K7GetRadioList(void* buffer, uint32_t size) {
  return ListReceivers(static_cast<uint8_t*>(buffer), size, RADIO_INFO_LIST_SIZE);
}

int __stdcall K7GetRadioList2(RADIO_INFO* list, uint32_t size, uint32_t* recordSize) {
  if (recordSize) *recordSize = sizeof(RADIO_INFO);
  return ListReceivers(reinterpret_cast<uint8_t*>(list), size, sizeof(RADIO_INFO));
}

BOOL __stdcall K7GetInfo(int handle, RADIO_INFO* info) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !info || info->size <= 3) return FALSE;
  const uint32_t n = info->size < sizeof(RADIO_INFO) ? info->size : sizeof(RADIO_INFO);
  std::memcpy(info, &slot->info, n);
  info->size = n;
  return TRUE;
}

BOOL __stdcall K7GetEEP(int handle, void* eeprom256) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !eeprom256) return FALSE;
  std::memcpy(eeprom256, &slot->eeprom, sizeof slot->eeprom);
  return TRUE;
}

BOOL __stdcall K7GetPath(int handle, char* buffer, uint32_t size) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !buffer) return FALSE;
  const size_t n = strnlen(slot->path, sizeof slot->path - 1);
  if (n + 1 > size) return FALSE;
  std::memcpy(buffer, slot->path, n + 1);
  return TRUE;
}

const char* __stdcall K7GetPath2(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? slot->path : nullptr;
}

BOOL __stdcall IsDeviceConnected(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && !IsRemoved(slot);
}
