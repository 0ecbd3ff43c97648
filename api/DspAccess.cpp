// The receiver's DSPs: open with interrupt callbacks, word transfers through
// the PCI host port or USB driver requests, reset, boot and close.
#include "DspAccess.h"

#include <bit>

#include "Driver.h"
#include "ExclusionScope.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SlotControl.h"
#include "WorkerThread.h"
#include "k7device.h"
#include "k7ioctl.h"

namespace {

constexpr uint32_t kFirstPair = 0x3;
constexpr uint32_t kSecondPair = 0xC;
constexpr uintptr_t kSecondPairData = 4;    // data register of DSPs 2-3
constexpr uintptr_t kAddressRegister = 16;  // above each pair's data register
constexpr uint32_t kAddressHighFlag = 0x8000;
constexpr uint16_t kEndOfImage = 0xFFFF;
constexpr uint16_t kLongAddressFlag = 0x8000;

void* AsPointer(uintptr_t value) { return reinterpret_cast<void*>(value); }

volatile LONG* ThreadIdOf(RADIO_SLOT* slot) { return reinterpret_cast<volatile LONG*>(&slot->dsp.threadId); }

RADIO_SLOT* HardwareSlot(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && HasHardware(slot) ? slot : nullptr;
}

// A transfer addresses opened DSPs of one pair of a receiver with hardware.
// Requiring every selected DSP to be open also keeps a transfer away from a
// host port never handed out.
bool Refused(const RADIO_SLOT* slot, uint32_t selection) {
  return !slot || !HasHardware(slot) || selection == 0 || (selection & ~slot->dspMask) != 0 ||
         ((selection & kFirstPair) && (selection & kSecondPair));
}

uintptr_t DataRegister(const RADIO_SLOT* slot, uint32_t selection) {
  return slot->dsp.hostPort + ((selection & kSecondPair) ? kSecondPairData : 0);
}

void SelectAddress(uintptr_t data, uint32_t address) {
  K7Dev_HostPortStore32(data + kAddressRegister, kAddressHighFlag | (address >> 16));
  K7Dev_HostPortStore32(data + kAddressRegister, address & 0xFFFF);
}

uint32_t UsbTransfer(RADIO_SLOT* slot, uint32_t code, uint32_t mask, uint32_t selection, uint32_t address, void* words,
                     uint32_t count) {
  DSP_TRANSFER_REQUEST request{mask, selection, address};
  // The driver's answer does not change the result: the words were handed over.
  DriverRequest(slot, code, &request, sizeof request, words, count * 2);
  return count;
}

// A thread that a newer one replaced stops as well as one told to stop.
bool Stopping(RADIO_SLOT* slot, DWORD self) {
  return WorkerStopRequested() || static_cast<DWORD>(*ThreadIdOf(slot)) != self;
}

void CallDspClients(RADIO_SLOT* slot) {
  for (DspClient& client : slot->dsp.clients) {
    // The user value is read first: a close clears the callback first.
    void* user = *static_cast<void* volatile*>(&client.user);
    MemoryBarrier();
    const DSP_CALLBACK callback = *static_cast<DSP_CALLBACK volatile*>(&client.callback);
    if (callback) callback(user);
  }
}

// The thread waits on its own handle of its event; the slot's handle is
// taken and closed by whoever stops it first, the thread or a stop.
DWORD WINAPI DspInterruptThread(void* parameter) {
  RADIO_SLOT* slot = &Table()->slots[HandleFromUser(parameter) - 1];
  const DWORD self = GetCurrentThreadId();
  // Starts are serialised: the thread before this one has ended, or is the
  // one that opened the DSPs again from its own callback.
  InterlockedExchange(ThreadIdOf(slot), static_cast<LONG>(self));
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const OwnedHandle event(CreateEventA(&inheritable, FALSE, FALSE, nullptr));
  HANDLE shared = nullptr;
  if (!event ||
      !DuplicateHandle(GetCurrentProcess(), event.get(), GetCurrentProcess(), &shared, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return 0;
  if (!DriverRequest(slot, IOCTL_K7_DSP_SET_EVENT, event.get(), 0, nullptr, 0)) {
    CloseHandle(shared);
    return 0;
  }
  InterlockedExchangePointer(&slot->dsp.event, shared);
  while (!Stopping(slot, self)) {
    const DWORD wait = WaitForSingleObject(event.get(), INFINITE);
    if (Stopping(slot, self) || wait != WAIT_OBJECT_0) break;
    const ClientCallScope client;
    if (!client) break;
    CallDspClients(slot);
  }
  // A thread that a newer one replaced leaves the slot's fields to it.
  if (InterlockedCompareExchange(ThreadIdOf(slot), 0, static_cast<LONG>(self)) == static_cast<LONG>(self))
    DriverRequest(slot, IOCTL_K7_DSP_SET_EVENT, nullptr, 0, nullptr, 0);
  OwnedHandle::TakeIfStill(slot->dsp.event, shared).reset();
  return 0;
}

// The open returns once the thread has handed its event to the driver (or
// has given up): an interrupt raised before that reaches no one, and a
// program booted right after the open would wait for that block's
// acknowledgement for good.
void StartDspInterruptThread(RADIO_SLOT* slot) {
  InterlockedExchange(&slot->dsp.stop, 0);
  OwnedHandle::TakeShared(slot->dsp.event).reset();
  auto ready = [slot] { return InterlockedCompareExchangePointer(&slot->dsp.event, nullptr, nullptr) != nullptr; };
  HANDLE thread = StartWorker(DspInterruptThread, HandleAsUser(HandleOf(slot)), THREAD_PRIORITY_HIGHEST);
  if (!thread) return;
  slot->dsp.thread = thread;  // closed by StopDspInterruptThread
  while (!ready() && WaitForSingleObject(thread, 1) == WAIT_TIMEOUT) {
  }
}

}  // namespace

void StopDspInterruptThread(RADIO_SLOT* slot, ThreadWait wait) {
  const OwnedHandle thread = OwnedHandle::TakeShared(slot->dsp.thread);
  if (!thread) return;
  InterlockedExchange(&slot->dsp.stop, 1);
  SignalWorkerStop(thread.get());
  if (const OwnedHandle event = OwnedHandle::TakeShared(slot->dsp.event)) SetEvent(event.get());
  // Called from one of its own callbacks: the thread ends itself on return.
  JoinWorker(thread.get(), wait);
}

void ReleaseDsps(RADIO_SLOT* slot, ThreadWait wait) {
  slot->dspMask = 0;
  for (DspClient& client : slot->dsp.clients) {
    client.callback = nullptr;
    MemoryBarrier();
    client.user = nullptr;
  }
  StopDspInterruptThread(slot, wait);
}

uint32_t __stdcall dspOpen(int handle, uint32_t mask, DSP_CALLBACK callback, void* user) {
  RADIO_SLOT* slot = HardwareSlot(handle);
  // A mask without a DSP would leave the slot looking unopened, and the next
  // open would start a second interrupt thread.
  if (!slot || (mask & kDspBits) == 0) return 0;
  const SlotControl control(slot);
  if (!control.AllowsStart()) return 0;
  DWORD token = 0;
  if (!DriverRequest(slot, IOCTL_K7_DSP_OPEN, AsPointer(mask), 0, nullptr, 0, &token) || token == 0) return 0;
  if (!IsUsb(slot)) slot->dsp.hostPort = token;
  DspClient& client = slot->dsp.clients[std::countr_zero(mask & kDspBits)];
  client.user = user;
  client.callback = callback;
  if ((slot->dspMask & kDspBits) == 0) {
    KQThreadExclusion_Construct(&slot->dsp.lock);
    if (!IsUsb(slot)) StartDspInterruptThread(slot);
  }
  slot->dspMask |= mask;
  return mask;
}

BOOL __stdcall dspClose(int handle, uint32_t mask) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  // A removed receiver is cleaned up on the library's side, without the
  // driver, so that it comes back with no DSP counted as open.
  if (!slot || (!HasHardware(slot) && !IsRemoved(slot))) return 0;
  const SlotControl control(slot);
  if (!control) return 0;
  slot->dspMask &= ~mask;
  for (int i = 0; i < kDspCount; ++i) {
    if (!(mask & (1u << i))) continue;
    slot->dsp.clients[i].callback = nullptr;
    MemoryBarrier();
    slot->dsp.clients[i].user = nullptr;
  }
  if ((slot->dspMask & kDspBits) == 0) {
    StopDspInterruptThread(slot, ThreadWait::Unbounded);
    KQThreadExclusion_Destruct(&slot->dsp.lock, 0);
  }
  if (!IsRemoved(slot)) DriverRequest(slot, IOCTL_K7_DSP_CLOSE, AsPointer(mask), 0, nullptr, 0);
  return 1;
}

uint32_t __stdcall dspReset(int handle, uint32_t first, uint32_t second) {
  RADIO_SLOT* slot = HardwareSlot(handle);
  if (!slot) return 0;
  ExclusionScope lock(&slot->dsp.lock);
  DWORD bytes = 0;
  if (!DriverRequest(slot, IOCTL_K7_DSP_RESET, AsPointer(first), 0, AsPointer(second), 0, &bytes)) return 0;
  return bytes;
}

uint32_t DspStore(RADIO_SLOT* slot, uint32_t mask, uint32_t mask2, uint32_t address, const uint16_t* words,
                  uint32_t count) {
  const uint32_t selection = mask & mask2;
  if (Refused(slot, selection) || (!words && count)) return 0;
  if (IsUsb(slot))
    return UsbTransfer(slot, IOCTL_K7_DSP_STORE, mask, selection, address, const_cast<uint16_t*>(words), count);
  const uintptr_t data = DataRegister(slot, selection);
  ExclusionScope lock(&slot->dsp.lock);
  SelectAddress(data, address);
  for (uint32_t i = 0; i < count; ++i) K7Dev_HostPortStore32(data, words[i]);
  return count;
}

uint32_t DspFetch(RADIO_SLOT* slot, uint32_t mask, uint32_t mask2, uint32_t address, uint16_t* words, uint32_t count) {
  const uint32_t selection = mask & mask2;
  if (Refused(slot, selection) || (!words && count)) return 0;
  if (IsUsb(slot)) return UsbTransfer(slot, IOCTL_K7_DSP_READ, mask, selection, address, words, count);
  const uintptr_t data = DataRegister(slot, selection);
  ExclusionScope lock(&slot->dsp.lock);
  SelectAddress(data, address);
  K7Dev_HostPortReadWords(words, data, count);
  return count;
}

uint32_t __stdcall dspWrite(int handle, uint32_t mask, uint32_t mask2, uint32_t address, const uint16_t* words,
                            uint32_t count) {
  return DspStore(SlotFromHandle(handle), mask, mask2, address, words, count);
}

uint32_t __stdcall dspRead(int handle, uint32_t mask, uint32_t mask2, uint32_t address, uint16_t* words,
                           uint32_t count) {
  return DspFetch(SlotFromHandle(handle), mask, mask2, address, words, count);
}

BOOL __stdcall dspBoot(int handle, uint32_t mask, uint32_t mask2, const uint16_t* image, uint32_t words) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (Refused(slot, mask2) || (!image && words)) return 0;
  uint32_t at = 0;
  while (at < words && image[at] != kEndOfImage) {
    const uint32_t count = image[at];
    const uint32_t left = words - at;
    // The header is checked before it is read, so a cut image is never read past.
    if (left < 2) break;
    uint32_t address = image[at + 1];
    uint32_t header = 2;
    if (address & kLongAddressFlag) {
      if (left < 3) break;
      address = address << 16 | image[at + 2];
      header = 3;
    }
    if (count > left - header) break;
    DspStore(slot, mask, mask2, address, image + at + header, count);
    at += header + count;
  }
  return 1;
}
