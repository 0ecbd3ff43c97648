// The DSP side of the simulated receiver: DSP memory per pair, the PCI host
// port registers, the USB transfer requests and the placeholder programs'
// interrupts.
#include "SimDsp.h"

// Keeps the memory of two DSP pairs per device and lets it be reached in three ways: transfer
// requests from the driver, host port registers with a moving cursor, and peeks and pokes from the
// simulation. Host writes to pair 0 are reported to SimDemodWrote, while pokes are not, since they
// stand for the running program's own writes. The signature record in pair 0 tells which program
// is loaded. Each device has its own mutex, which must be released before calling into the
// demodulator code, because that code reads DSP memory again while holding its own lock.
#define K7DEV_API __declspec(dllexport)
#include "k7device.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "SimDemod.h"
#include "k7dspmap.h"
#include "k7ioctl.h"
#include "k7simdsp.h"

namespace {

// Made-up addresses that are decoded but never dereferenced. Device 2 has its registers from
// 0x6B370200 on.
constexpr uintptr_t kHostPortBase = 0x6B370000;
constexpr uintptr_t kHostPortStride = 0x100;
constexpr uint32_t kProgramTop = 0x4000;
constexpr uint32_t kDataTop = 0x10000;
constexpr uint16_t kVectorMailbox = 0x7F00;
constexpr uint32_t kVectorBufferBase = 0x3C00;
constexpr uint32_t kVectorBufferWords = 1024;
constexpr uint32_t kVectorBuffers = 4;
constexpr size_t kHostPortLogLimit = 1 << 16;

// Where the next word of a transfer goes.
struct Cursor {
  uint32_t address = 0;
  uint32_t half = 0;  // program words take two values
};

// Memory as a run of 16-bit values behind a cursor. Addresses below 0x4000 hold two values each,
// higher ones a single value. The class does no locking; callers hold the device's mutex.
class DspPair {
 public:
  uint16_t Read(Cursor& c) {
    uint16_t* w = At(c);
    Advance(c);
    return w ? *w : 0;
  }
  void Write(Cursor& c, uint16_t v) {
    if (uint16_t* w = At(c)) *w = v;
    Advance(c);
  }
  // In program memory this reaches the first half of the word only.
  uint16_t Word(uint32_t address) {
    Cursor c{address, 0};
    return Read(c);
  }
  void SetWord(uint32_t address, uint16_t v) {
    Cursor c{address, 0};
    Write(c, v);
  }

  Cursor hostCursor;
  uint32_t hostHigh = 0;

 private:
  uint16_t* At(const Cursor& c) {
    // Program address 0x100 covers entries 0x200 and 0x201. Data memory is indexed by its full
    // address, so its entries below 0x4000 stay unused.
    if (c.address < kProgramTop) return &program_[c.address * 2 + c.half];
    if (c.address < kDataTop) return &data_[c.address];
    // The map creates an entry on first access, so extended memory reads as 0 until written and
    // takes room only where touched.
    return &extended_[c.address];
  }
  static void Advance(Cursor& c) {
    // From 0x3FFF, half 0, the cursor goes to half 1 and then to 0x4000, where each step moves one
    // address on.
    if (c.address < kProgramTop && c.half == 0) {
      c.half = 1;
      return;
    }
    c.half = 0;
    ++c.address;
  }
  std::vector<uint16_t> program_ = std::vector<uint16_t>(kProgramTop * 2);
  std::vector<uint16_t> data_ = std::vector<uint16_t>(kDataTop);
  std::map<uint32_t, uint16_t> extended_;
};

struct DspDevice {
  std::mutex mutex;
  DspPair pairs[2];
  HANDLE event = nullptr;
  bool usb = false;
  uint32_t vectorCount = 0;
};

struct DspWorld {
  std::mutex logMutex;
  std::vector<SimHostPortAccess> hostPortLog;
  DspDevice devices[kSimMaxDevices];
};

DspWorld& World() {
  static DspWorld world;
  return world;
}

DspDevice* DeviceAt(int device) { return device >= 0 && device < kSimMaxDevices ? &World().devices[device] : nullptr; }

// Bit 2 or 3 of the selection chooses the second pair; any other selection, 0 included, means the
// first.
DspPair& PairOf(DspDevice& d, uint32_t selection) { return d.pairs[(selection & 0xC) ? 1 : 0]; }

// Caller holds d.mutex. Memory without the signature counts as no program, which is why a reset
// needs to clear just that word.
int ProgramOf(DspDevice& d) {
  DspPair& p = d.pairs[0];
  return p.Word(kDspSignatureAddress) == kDspSignature ? p.Word(kDspSignatureAddress + 1)
                                                       : static_cast<uint16_t>(kDspProgramNone);
}

void LogHostPort(int device, uint32_t op, uint32_t reg, uint32_t value) {
  DspWorld& w = World();
  std::lock_guard lock(w.logMutex);
  // Once 65,536 accesses are recorded, later ones are dropped and the oldest stay.
  if (w.hostPortLog.size() < kHostPortLogLimit) w.hostPortLog.push_back({device, op, reg, value});
}

// A host-port address names a device, a pair and a register.
struct HostPortRegister {
  int device = -1;
  int pair = 0;
  bool address = false;
  uint32_t offset = 0;
};

// An unknown address leaves device at -1, for which DeviceAt gives null. Example: 0x6B370114 is
// 0x114 past the base, so device 1 and offset 20, the address register of pair 1.
HostPortRegister Decode(uintptr_t address) {
  HostPortRegister r;
  if (address < kHostPortBase) return r;
  const uintptr_t rel = address - kHostPortBase;
  const int device = static_cast<int>(rel / kHostPortStride);
  const uint32_t offset = static_cast<uint32_t>(rel % kHostPortStride);
  if (device >= kSimMaxDevices || (offset != 0 && offset != 4 && offset != 16 && offset != 20)) return r;
  r.device = device;
  r.offset = offset;
  r.pair = (offset & 4) ? 1 : 0;
  r.address = offset >= 16;
  return r;
}

void Transfer(DspDevice& d, const DSP_TRANSFER_REQUEST& q, uint16_t* words, uint32_t count, bool write) {
  std::lock_guard lock(d.mutex);
  DspPair& p = PairOf(d, q.selection);
  // The top address bit is masked off, here and in the report to the demodulator, so both see the
  // same address.
  Cursor c{q.address & 0x7FFFFFFFu, 0};
  for (uint32_t i = 0; i < count; ++i) {
    if (write) p.Write(c, words[i]);
    else words[i] = p.Read(c);
  }
}

// Works by pointer distance, so d must be an element of World().devices and not a copy.
int IndexOf(const DspDevice& d) { return static_cast<int>(&d - World().devices); }

// A write by the library, which the demodulator programs watch.
void HostTransfer(DspDevice& d, const DSP_TRANSFER_REQUEST& q, uint16_t* words, uint32_t count, bool write) {
  Transfer(d, q, words, count, write);
  // Reported only after Transfer has released the mutex: SimDemodWrote reads the DSP memory itself
  // and would otherwise block on it.
  if (write && !(q.selection & 0xC)) SimDemodWrote(IndexOf(d), q.address & 0x7FFFFFFFu, count);
}

void Reset(DspDevice& d) {
  {
    std::lock_guard lock(d.mutex);
    for (DspPair& p : d.pairs) {
      // Clears the program mark and the mailbox; the rest of the memory and the host cursor keep
      // their contents.
      p.SetWord(kDspSignatureAddress, 0);
      p.SetWord(kVectorMailbox, 0);
    }
  }
  // Outside the locked block, because a demodulator step takes its own mutex first and this one
  // second; the opposite order here could deadlock.
  SimDemodReset(IndexOf(d));
}

}  // namespace

bool SimDspRequest(int device, SimDevice& sd, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   DWORD& bytes, bool& ok) {
  DspDevice* d = DeviceAt(device);
  if (!d) return false;
  const uintptr_t value = reinterpret_cast<uintptr_t>(in);
  switch (code) {
    case IOCTL_K7_DSP_OPEN:
      d->usb = sd.usb != 0;
      // A USB device has no host port and answers 1; the others get the address of their first
      // register.
      bytes = d->usb ? 1 : static_cast<DWORD>(kHostPortBase + device * kHostPortStride);
      ok = true;
      return true;
    case IOCTL_K7_DSP_CLOSE:
      bytes = 1;
      ok = true;
      return true;
    case IOCTL_K7_DSP_RESET:
      Reset(*d);
      bytes = 1;
      ok = true;
      return true;
    case IOCTL_K7_DSP_SET_EVENT: {
      std::lock_guard lock(d->mutex);
      d->event = reinterpret_cast<HANDLE>(value);
      bytes = 1;
      ok = true;
      return true;
    }
    case IOCTL_K7_DSP_STORE:
    case IOCTL_K7_DSP_READ: {
      // The request block comes in through in, and the data moves through out in both directions.
      // An empty transfer needs no buffer.
      ok = in && inSize >= sizeof(DSP_TRANSFER_REQUEST) && (out || outSize == 0);
      if (ok) {
        DSP_TRANSFER_REQUEST q;
        std::memcpy(&q, in, sizeof q);
        HostTransfer(*d, q, static_cast<uint16_t*>(out), outSize / 2, code == IOCTL_K7_DSP_STORE);
        bytes = outSize;
      }
      // True even when ok is false: the request was recognized, so the driver must not report an
      // unknown code.
      return true;
    }
    default: return false;
  }
}

void SimDspForget(int device) {
  if (DspDevice* d = DeviceAt(device)) {
    std::lock_guard lock(d->mutex);
    // The event came from the user who is closing the device, so later interrupts must not signal
    // it.
    d->event = nullptr;
  }
}

void SimDspResetAll() {
  for (DspDevice& d : World().devices) {
    std::lock_guard lock(d.mutex);
    // Fresh pairs have zeroed memory and a cursor at 0, so no program is loaded afterwards.
    for (DspPair& p : d.pairs) p = DspPair{};
    d.event = nullptr;
    d.vectorCount = 0;
  }
  SimHostPortClearLog();
  SimDemodResetAll();
}

void K7Dev_HostPortStore32(uintptr_t address, uint32_t value) {
  const HostPortRegister r = Decode(address);
  DspDevice* d = DeviceAt(r.device);
  if (!d) return;
  LogHostPort(r.device, kSimHostPortStore, r.offset, value);
  std::unique_lock lock(d->mutex);
  DspPair& p = d->pairs[r.pair];
  const uint16_t word = static_cast<uint16_t>(value);
  if (!r.address) {
    // Taken before the write, which moves the cursor on; the demodulator must be told the address
    // that was written.
    const uint32_t at = p.hostCursor.address;
    p.Write(p.hostCursor, word);
    // SimDemodWrote locks this mutex again through its peeks, and the mutex is not recursive.
    lock.unlock();
    if (r.pair == 0) SimDemodWrote(r.device, at, 1);
  } else if (word & 0x8000) {
    p.hostHigh = word & 0x7FFF;
  } else {
    p.hostCursor = Cursor{p.hostHigh << 16 | word, 0};
    p.hostHigh = 0;
  }
}

void K7Dev_HostPortReadWords(uint16_t* dst, uintptr_t address, uint32_t count) {
  const HostPortRegister r = Decode(address);
  DspDevice* d = DeviceAt(r.device);
  // Address registers cannot be read back; they and unknown addresses fill the buffer with zeros
  // and are not logged.
  if (!d || r.address) {
    std::memset(dst, 0, count * sizeof *dst);
    return;
  }
  LogHostPort(r.device, kSimHostPortRead, r.offset, count);
  std::lock_guard lock(d->mutex);
  DspPair& p = d->pairs[r.pair];
  // Reading moves the same cursor that writes use, so a second call continues where the first one
  // stopped.
  for (uint32_t i = 0; i < count; ++i) dst[i] = p.Read(p.hostCursor);
}

HANDLE SimDspEventOf(int device) {
  DspDevice* d = DeviceAt(device);
  if (!d) return nullptr;
  std::lock_guard lock(d->mutex);
  return d->event;
}

int SimDspProgram(int device) {
  DspDevice* d = DeviceAt(device);
  if (!d) return kDspProgramNone;
  std::lock_guard lock(d->mutex);
  return ProgramOf(*d);
}

BOOL SimDspEventRegistered(int device) {
  DspDevice* d = DeviceAt(device);
  if (!d) return FALSE;
  std::lock_guard lock(d->mutex);
  return d->event != nullptr;
}

void SimDspPeek(int device, int pair, uint32_t address, uint16_t* words, uint32_t count) {
  DspDevice* d = DeviceAt(device);
  if (!d || pair < 0 || pair > 1) return;
  DSP_TRANSFER_REQUEST q{0, pair ? 4u : 1u, address};
  Transfer(*d, q, words, count, false);
}

void SimDspPoke(int device, int pair, uint32_t address, const uint16_t* words, uint32_t count) {
  DspDevice* d = DeviceAt(device);
  if (!d || pair < 0 || pair > 1) return;
  DSP_TRANSFER_REQUEST q{0, pair ? 4u : 1u, address};
  // Uses Transfer directly, so SimDemodWrote is not called. The demodulator pokes while holding
  // its own mutex and would lock up on such a call. Transfer only reads the words when writing, so
  // the const_cast changes nothing.
  Transfer(*d, q, const_cast<uint16_t*>(words), count, true);
}

BOOL SimDspInterrupt(int device, uint32_t ackWaitMs) {
  DspDevice* d = DeviceAt(device);
  if (!d) return FALSE;
  const DWORD start = GetTickCount();
  std::unique_lock lock(d->mutex);
  if (ProgramOf(*d) == kDspProgramVector) {
    DspPair& p = d->pairs[0];
    // A nonzero mailbox means the host has not taken the last buffer yet. With ackWaitMs 0 this
    // fails at once.
    while (p.Word(kVectorMailbox) != 0) {
      if (GetTickCount() - start >= ackWaitMs) return FALSE;
      // The host needs this mutex to clear the mailbox, so it must be free during the sleep.
      lock.unlock();
      Sleep(1);
      lock.lock();
    }
    const uint32_t n = ++d->vectorCount;
    // Buffers are numbered from 1 because 0 in the mailbox means empty. Interrupt 5 uses buffer 1
    // again, at 0x3C00 + 0x400 = 0x4000, and fills it with the value 5.
    const uint32_t b = (n - 1) % kVectorBuffers + 1;
    Cursor c{kVectorBufferBase + b * kVectorBufferWords, 0};
    for (uint32_t i = 0; i < kVectorBufferWords; ++i) p.Write(c, static_cast<uint16_t>(n));
    // Written after the data, so that a nonzero mailbox stands for a complete buffer.
    p.SetWord(kVectorMailbox, static_cast<uint16_t>(b));
  }
  // With another program, or none, the memory stays untouched and only the event is signalled;
  // without an event the result is FALSE.
  HANDLE event = d->event;
  lock.unlock();
  return event && SetEvent(event);
}

uint32_t SimDspInterruptCount(int device) {
  DspDevice* d = DeviceAt(device);
  if (!d) return 0;
  std::lock_guard lock(d->mutex);
  return d->vectorCount;
}

int SimHostPortLogCount() {
  std::lock_guard lock(World().logMutex);
  return static_cast<int>(World().hostPortLog.size());
}

BOOL SimHostPortLogEntry(int index, SimHostPortAccess* access) {
  std::lock_guard lock(World().logMutex);
  if (index < 0 || static_cast<size_t>(index) >= World().hostPortLog.size() || !access) return FALSE;
  *access = World().hostPortLog[index];
  return TRUE;
}

void SimHostPortClearLog() {
  std::lock_guard lock(World().logMutex);
  World().hostPortLog.clear();
}
