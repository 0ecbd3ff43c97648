// Opening and releasing slots, and the receiver identity read from the EEPROM.
#include "SlotLifecycle.h"

#include <cstring>
#include <utility>

#include "BlockScan.h"
#include "Demodulator.h"
#include "Driver.h"
#include "DspAccess.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SlotControl.h"
#include "Streams.h"
#include "k7device.h"
#include "k7ioctl.h"

namespace {

void CloseSlotEvent(RADIO_SLOT* slot) { OwnedHandle::Take(slot->scan.event).reset(); }

void ResetReferenceClock(RADIO_SLOT* slot, uint32_t hz) {
  REFCLOCK_REQUEST request{1, K7_REFCLOCK_INTERNAL, hz};
  DriverRequest(slot, IOCTL_K7_SET_REFERENCE_CLOCK, &request, sizeof request, &request, sizeof request);
}

void ReadBackSettings(RADIO_SLOT* slot) {
  DWORD value = 0;
  if (DriverGet(slot, IOCTL_K7_GET_POWER, &value)) SetFrontEndBit(slot, kPowerBit, value & 1);
  if (DriverGet(slot, IOCTL_K7_GET_FREQUENCY, &value)) slot->cache.frequency = value;
  if (DriverGet(slot, IOCTL_K7_GET_ATTENUATOR, &value)) SetFrontEndBit(slot, kAttenuatorBit, value & 1);
  if (DriverGet(slot, IOCTL_K7_GET_AGC, &value)) slot->cache.agc = static_cast<int32_t>(value);
  if (DriverGet(slot, IOCTL_K7_GET_IF_GAIN, &value)) slot->cache.ifGain = static_cast<int32_t>(value);
  if (DriverGet(slot, IOCTL_K7_GET_IF2_FREQUENCY, &value)) slot->cache.if2Frequency = value;
}

// Drops one open. The last one is marked under the named mutex, so that no
// open takes or nests in the slot, and lets go of the slot's threads without
// that mutex: a callback on one of them may be waiting for it, and so may
// every other process's open. Then, under the mutex again and holding the
// slot's control (so that a start waiting for it finds the slot gone), the
// slot is freed and its count falls: a free slot may be taken at once, by
// this process or another, and given a device and event that must not then
// be closed under it.
template <typename StopWork, typename FreeSlot>
void DropOpen(RADIO_SLOT* slot, StopWork stopWork, FreeSlot freeSlot) {
  {
    ExclusionGuard exclusion;
    if (slot->openCount <= 0 || IsClosing(slot)) return;
    if (slot->openCount > 1) {
      InterlockedDecrement(&slot->openCount);
      return;
    }
    MarkClosing(slot, true);
  }
  stopWork();
  ExclusionGuard exclusion;
  const SlotControl control(slot);
  freeSlot();
  MarkClosing(slot, false);
  InterlockedDecrement(&slot->openCount);
}

void CopyText(char* dst, const char* src, size_t n) {
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

bool OpenSlot(RADIO_SLOT* slot) {
  ExclusionGuard exclusion;
  ReclaimIfOwnerEnded(slot);
  if (slot->openCount > 0) {
    if (!OwnedHere(slot) || IsClosing(slot)) return false;
    InterlockedIncrement(&slot->openCount);
    return true;
  }
  HANDLE device = K7Dev_Open(slot->path);
  if (device == INVALID_HANDLE_VALUE) return false;
  slot->device = device;
  TakeOwnership(slot);
  // A receiver re-opened after its removal still has its earlier event here.
  if (IsRemoved(slot)) CloseSlotEvent(slot);
  slot->scan.event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  slot->scan.thread = nullptr;

  ReadEeprom(slot);
  ResetReferenceClock(slot, K7_REFCLOCK_OWN_VALUE);
  DriverSet(slot, IOCTL_K7_SET_IF2_FREQUENCY, kDefaultIf2Hz, 1);

  InterlockedIncrement(&slot->openCount);
  slot->cache.pendingFrequency = 0;
  if (!IsRemoved(slot)) ReadBackSettings(slot);
  return true;
}

void EndSlotWork(RADIO_SLOT* slot, ThreadWait wait) {
  const SlotControl control(slot);
  EndAdvancedMode(slot, wait);
  EndStreams(slot, wait);
  StopScanThread(slot, wait);
  ReleaseDsps(slot, wait);
}

void ReleaseSlot(RADIO_SLOT* slot, ThreadWait wait) {
  // What runs for this process ends here: the next owner, maybe another
  // process, must find no demodulator, stream or thread of ours in the slot.
  DropOpen(
      slot, [&] { EndSlotWork(slot, wait); },
      [&] {
        CloseDevice(slot);
        CloseSlotEvent(slot);
        if (IsRemoved(slot)) {
          slot->path[0] = '\0';
          slot->removed &= ~1u;
          ForgetReceiver(slot);
        }
      });
}

void CloseSlot(RADIO_SLOT* slot, ThreadWait wait) {
  if (!HasHardware(slot) && !IsRemoved(slot)) {  // a demo slot
    // A finished scan still has its handle.
    DropOpen(
        slot,
        [&] {
          const SlotControl control(slot);
          StopScanThread(slot, wait);
        },
        [&] { CloseSlotEvent(slot); });
    return;
  }
  ReleaseSlot(slot, wait);
}

void ReadEeprom(RADIO_SLOT* slot) {
  OV_K7_EEPROM image;
  if (DriverRequest(slot, IOCTL_K7_READ_EEPROM, nullptr, 0, &image, sizeof image)) slot->eeprom = image;
  ParseEeprom(slot);
}

void ParseEeprom(RADIO_SLOT* slot) {
  RADIO_INFO& info = slot->info;
  const OV_K7_EEPROM& e = slot->eeprom;
  info.size = sizeof(RADIO_INFO);
  if (e.layoutVersion != 1) return;
  slot->usb = static_cast<uint8_t>((slot->usb & ~1u) | (std::memcmp(e.model + 2, "USB", 3) == 0));
  CopyText(info.serial, e.serial, 8);
  CopyText(info.model, e.model, 8);
  info.minFrequency = e.minFrequency;
  info.maxFrequency = e.maxFrequency;
  info.bandCount = e.bandCount;
  std::memcpy(info.bands, e.bands, sizeof info.bands);
  info.firstIf = e.firstIf;
  info.vcoCount = e.vcoCount;
  std::memcpy(info.vcos, e.vcos, sizeof info.vcos);
  info.zero132 = 0;
  std::memcpy(info.refDividers, e.refDivider, sizeof info.refDividers);
  info.zero148 = 0;
  std::memcpy(info.pBits, e.pBits, sizeof info.pBits);
  info.refClock = e.refClock[0];
  info.refClock1 = e.refClock[1];
  std::memcpy(info.dac, e.dac, sizeof info.dac);
  info.agcStart = e.agcStart;
  info.agcMid = e.agcMid;
  info.agcEnd = e.agcEnd;
  info.dropLevel = e.dropLevel;
  info.rssiTop = e.rssiTop;
  info.rssiRef = e.rssiRef;

  const uint32_t calibrated =
      GetPrivateProfileIntA("ClockCalibration", info.serial, static_cast<INT>(e.refClock[0]), "OVK751.INI");
  if (calibrated != 0 && calibrated != e.refClock[0]) {
    info.refClock = calibrated;
    ResetReferenceClock(slot, calibrated);
  }
}

void ForgetReceiver(RADIO_SLOT* slot) { std::memset(slot->info.serial, 0, sizeof slot->info.serial); }

void CloseDevice(RADIO_SLOT* slot) {
  OwnedHandle(std::exchange(slot->device, INVALID_HANDLE_VALUE), K7Dev_Close).reset();
}
