// The simulated driver: the device seam of the API library's test build.
#include <cstring>

// Answers the library's device calls from the state behind Sim() instead of from hardware.
// Enumeration hands out the paths of plugged devices, opening claims one for the calling process
// and returns a handle that encodes its index, and each control call turns that handle back into a
// device. A control call passes the plug and injected-failure checks before Answer serves it;
// requests that Answer does not know go on to SimDspRequest. Calls on a known device are logged
// whether they succeed or not. Closing gives up the claim and drops the DSP event and the streams.
#define K7DEV_API __declspec(dllexport)
#include "SimDsp.h"
#include "SimState.h"
#include "SimStreams.h"
#include "k7device.h"
#include "k7ioctl.h"

namespace {

constexpr uintptr_t kHandleBase = 0x4B370000;

// The handle is a plain number and no system object: device 2 gets 0x4B370002. CloseHandle and the
// wait functions cannot be used on it.
HANDLE HandleFor(int index) { return reinterpret_cast<HANDLE>(kHandleBase + static_cast<uintptr_t>(index)); }

int IndexOf(HANDLE h) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v < kHandleBase || v >= kHandleBase + kSimMaxDevices) return -1;
  return static_cast<int>(v - kHandleBase);
}

// The n-th plugged device, in the order the devices were added.
int PluggedDevice(uint32_t n) {
  // The short-circuit keeps n from counting down on unplugged devices. With devices plugged,
  // unplugged, plugged, n = 1 drops to 0 at device 0, skips device 1 and returns 2.
  for (int i = 0; i < Sim()->deviceCount; ++i)
    if (Sim()->devices[i].plugged && n-- == 0) return i;
  return -1;
}

// A positive failTimes is used up one failure at a time, 0 turns the injection off, and a negative
// value is not counted down, so it fails every matching call.
bool TakeInjectedFailure(uint32_t code) {
  SimState* s = Sim();
  if (s->failCode != code || s->failTimes == 0) return false;
  if (s->failTimes > 0) InterlockedDecrement(&s->failTimes);
  return true;
}

void Log(int device, uint32_t code, const void* in, uint32_t inSize, uint32_t outSize, bool ok, uint32_t bytes) {
  SimState* s = Sim();
  // The atomic increment gives each caller its own slot. The count goes on rising once the log is
  // full, so it tells how many calls were made and can exceed kSimLogSize.
  const LONG slot = InterlockedIncrement(&s->logCount) - 1;
  if (slot >= kSimLogSize) return;
  SimCall& c = s->log[slot];
  std::memset(&c, 0, sizeof c);
  c.pid = GetCurrentProcessId();
  c.device = device;
  c.code = code;
  // With this transfer method the input pointer carries a number itself, so it is stored as it is;
  // reading through it would touch an arbitrary address.
  const bool neither = (code & 3) == k7ioctl::Neither;
  if (neither) {
    c.inValue = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
  } else if (in && inSize >= 4) {
    std::memcpy(&c.inValue, in, 4);
  }
  if (!neither && in) std::memcpy(c.in, in, inSize < sizeof c.in ? inSize : sizeof c.in);
  c.inSize = inSize;
  c.outSize = outSize;
  c.result = ok;
  c.bytes = bytes;
}

// A level set for exactly this frequency wins, the first one if there are several; any other
// frequency gets the general level register.
int32_t LevelAt(const SimDevice& d, uint32_t hz) {
  for (int i = 0; i < d.levelCount; ++i)
    if (d.levels[i].hz == hz) return d.levels[i].level;
  return d.regs.level;
}

// Null means that the code is no plain register write, which lets Answer try the next kind of
// request.
uint32_t* SetterRegister(SimRegisters& r, uint32_t code) {
  switch (code) {
    case IOCTL_K7_SET_ATTENUATOR: return &r.attenuator;
    case IOCTL_K7_SET_POWER: return &r.power;
    case IOCTL_K7_SET_AGC: return &r.agc;
    case IOCTL_K7_SET_IF_GAIN: return &r.ifGain;
    case IOCTL_K7_SET_IF1_GAIN: return &r.if1Gain;
    case IOCTL_K7_SET_IF2_FREQUENCY: return &r.if2Frequency;
    default: return nullptr;
  }
}

uint32_t* GetterRegister(SimRegisters& r, uint32_t code) {
  switch (code) {
    case IOCTL_K7_GET_ATTENUATOR: return &r.attenuator;
    case IOCTL_K7_GET_POWER: return &r.power;
    case IOCTL_K7_GET_AGC: return &r.agc;
    case IOCTL_K7_GET_IF_GAIN: return &r.ifGain;
    case IOCTL_K7_GET_IF1_GAIN: return &r.if1Gain;
    case IOCTL_K7_GET_IF2_FREQUENCY: return &r.if2Frequency;
    case IOCTL_K7_GET_FREQUENCY: return &r.frequency;
    case IOCTL_K7_GET_LOCK: return &r.lockStatus;
    case IOCTL_K7_IS_BUSY: return &r.busy;
    default: return nullptr;
  }
}

void StoreCalibration(SimDevice& d, const OV_K7_CALIB& c) {
  auto words = reinterpret_cast<uint8_t*>(&d.eeprom) + offsetof(OV_K7_EEPROM, agcStart);
  // A zero word means "leave as stored", so a caller can change one value alone. Word 3, for
  // example, lands 6 bytes after agcStart. A zero can therefore not be stored this way, and the
  // same holds for the reference clock.
  for (int i = 0; i < 8; ++i)
    if (c.words[i]) std::memcpy(words + 2 * i, &c.words[i], 2);
  if (c.refClock) d.eeprom.refClock[0] = c.refClock;
}

// Answers one request of an open device; false = the driver refused it.
bool Answer(int index, SimDevice& d, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
            DWORD& bytes) {
  SimRegisters& r = d.regs;
  // Several requests pass a number in place of the input pointer. Where a request takes a real
  // buffer, this value is meaningless and is not used.
  const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
  if (uint32_t* reg = SetterRegister(r, code)) {
    *reg = value;
    bytes = 1;
    return true;
  }
  if (uint32_t* reg = GetterRegister(r, code)) {
    // Getters return the register through the byte count, not through the output buffer.
    bytes = *reg;
    return true;
  }
  switch (code) {
    case IOCTL_K7_READ_EEPROM:
      if (!out || outSize < sizeof d.eeprom) return false;
      std::memcpy(out, &d.eeprom, sizeof d.eeprom);
      bytes = sizeof d.eeprom;
      return true;
    case IOCTL_K7_SET_FREQUENCY: {
      if (!in || !out || inSize < sizeof(FREQUENCY_REQUEST) || outSize < sizeof(FREQUENCY_REQUEST)) return false;
      FREQUENCY_REQUEST q;
      std::memcpy(&q, in, sizeof q);
      // A wait request leaves the tuned frequency alone but is still answered as done, with
      // operation set to 1.
      if (q.operation != K7_FREQ_WAIT) r.frequency = static_cast<uint32_t>(q.hz);
      q.operation = 1;
      std::memcpy(out, &q, sizeof q);
      bytes = sizeof q;
      return true;
    }
    case IOCTL_K7_SET_REFERENCE_CLOCK:
    case IOCTL_K7_GET_REFERENCE_CLOCK: {
      if (!in || !out || inSize < sizeof(REFCLOCK_REQUEST) || outSize < sizeof(REFCLOCK_REQUEST)) return false;
      REFCLOCK_REQUEST q;
      std::memcpy(&q, in, sizeof q);
      if (code == IOCTL_K7_SET_REFERENCE_CLOCK) {
        r.refSource = q.source;
        // One special request value selects 20,000,000 Hz; others are taken as given. The reply to
        // a set keeps the caller's hz, and only the get request fills it in.
        r.refClock = q.hz == K7_REFCLOCK_OWN_VALUE ? 20000000 : q.hz;
        q.one = 1;
      } else {
        q.hz = r.refClock;
      }
      std::memcpy(out, &q, sizeof q);
      bytes = sizeof q;
      return true;
    }
    case IOCTL_K7_TUNE_AND_MEASURE: {
      // outSize carries flag bits here, not a buffer length. The delay applies only when a level
      // is measured.
      if (!(outSize & K7_TUNE_ONLY) && Sim()->measureDelayMs) Sleep(Sim()->measureDelayMs);
      const uint32_t previous = r.frequency;
      r.frequency = value;
      // The level belongs to the frequency tuned before this call. Tuned to A, a request for B
      // returns the level at A, and the next request returns the one at B. A negative level
      // travels as its unsigned bit pattern: -5 becomes 0xFFFFFFFB.
      bytes = (outSize & K7_TUNE_ONLY) ? 1 : static_cast<uint32_t>(LevelAt(d, previous));
      return true;
    }
    case IOCTL_K7_QUERY_LEVEL: {
      if (!out || outSize < 4) return false;
      // Unlike the tune request, this measures at the current frequency and does not change it.
      const int32_t level = LevelAt(d, r.frequency);
      std::memcpy(out, &level, 4);
      bytes = 4;
      return true;
    }
    case IOCTL_K7_GET_INTERNAL_RSSI:
      if (!out || outSize < 4) return false;
      std::memcpy(out, &r.rssi, 4);
      bytes = 4;
      return true;
    case IOCTL_K7_GET_DEBUG:
      if (!out || outSize < sizeof r.debug) return false;
      std::memcpy(out, r.debug, sizeof r.debug);
      bytes = sizeof r.debug;
      return true;
    case IOCTL_K7_STORE_CALIBRATION: {
      if (!in || inSize < sizeof(OV_K7_CALIB)) return false;
      OV_K7_CALIB c;
      std::memcpy(&c, in, sizeof c);
      StoreCalibration(d, c);
      bytes = sizeof c;
      return true;
    }
    case IOCTL_K7_STORE_IF1_CALIBRATION:
      // The input pointer must hold the guard value. The new setting comes in outSize, of which
      // the low 8 bits are kept, so 0x1FF stores 0xFF.
      if (value != K7_CALIB_GUARD_OLD) return false;
      d.eeprom.dac[1] = static_cast<uint8_t>(outSize);
      bytes = 1;
      return true;
    case IOCTL_K7_STREAM_START: {
      uintptr_t ring = 0;
      // The ring value goes back in the 32-bit byte count, so one that does not fit is refused
      // instead of being cut short.
      if (!SimStartStream(index, 0, in, &ring) || ring > 0xFFFFFFFFu) return false;
      bytes = static_cast<DWORD>(ring);
      return true;
    }
    case IOCTL_K7_STREAM2_START: {
      if (!in || !out || inSize < sizeof(STREAM2_START_REQUEST) || outSize < sizeof(STREAM2_START_REQUEST))
        return false;
      STREAM2_START_REQUEST q;
      std::memcpy(&q, in, sizeof q);
      uintptr_t ring = 0;
      if (!SimStartStream(index, 1, reinterpret_cast<HANDLE>(q.event), &ring)) return false;
      // The second stream returns its ring value in the request structure, so the 32-bit limit of
      // the first stream does not apply.
      q.ringSizeOrAddress = ring;
      std::memcpy(out, &q, sizeof q);
      bytes = sizeof q;
      return true;
    }
    case IOCTL_K7_STREAM_STOP:
    // The comparison gives the stream number: 0 for the first, 1 for the second. A stop that
    // SimStopStream turns down fails the request.
    case IOCTL_K7_STREAM2_STOP: bytes = SimStopStream(index, code == IOCTL_K7_STREAM2_STOP) ? 1 : 0; return bytes != 0;
    default: {
      bool ok = false;
      // Two results come back: the return value says whether this was a DSP request at all, and ok
      // whether it succeeded.
      if (SimDspRequest(index, d, code, in, inSize, out, outSize, bytes, ok)) return ok;
      SetLastError(ERROR_INVALID_FUNCTION);
      return false;
    }
  }
}

}  // namespace

// Holds no position, because the caller passes the index each time. One static object can thus
// serve all enumerations and needs no release.
struct K7DevEnumeration {
  int unused;
};

K7DevEnumeration* K7Dev_BeginEnumeration() {
  static K7DevEnumeration list;
  if (!Sim()) return nullptr;
  InterlockedIncrement(&Sim()->enumerations);
  return &list;
}

K7DevEnumStatus K7Dev_EnumerateInterface(K7DevEnumeration*, uint32_t index, char* path, size_t size) {
  // This failure is tested before the device lookup, so it also strikes an index past the last
  // device. The detail failure below needs a plugged device at that index.
  if (static_cast<int>(index) == Sim()->failEnumIndex) return K7DEV_FAILED;
  const int device = PluggedDevice(index);
  if (device < 0) return K7DEV_NO_MORE;
  if (static_cast<int>(index) == Sim()->failDetailIndex) return K7DEV_DETAIL_FAILED;
  lstrcpynA(path, Sim()->devices[device].path, static_cast<int>(size));
  return K7DEV_FOUND;
}

void K7Dev_EndEnumeration(K7DevEnumeration*) {}

namespace {

// The system closes a process's handles when it ends, however it ends: a
// device open by an ended process is free again.
void FreeIfOpenerEnded(SimDevice& d) {
  const LONG pid = d.openPid;
  if (pid == 0) return;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid));
  DWORD code = 0;
  // A process that cannot be opened or queried counts as ended.
  const bool ended = !process || !GetExitCodeProcess(process, &code) || code != STILL_ACTIVE;
  if (process) CloseHandle(process);
  // Clears the claim only if it is still the one examined, so that a process which took the device
  // in the meantime keeps it.
  if (ended) InterlockedCompareExchange(&d.openPid, 0, pid);
}

}  // namespace

HANDLE K7Dev_Open(const char* path) {
  if (!Sim() || !path || !*path) return INVALID_HANDLE_VALUE;
  for (int i = 0; i < Sim()->deviceCount; ++i) {
    SimDevice& d = Sim()->devices[i];
    if (!d.plugged || lstrcmpiA(d.path, path) != 0) continue;
    FreeIfOpenerEnded(d);
    const LONG self = static_cast<LONG>(GetCurrentProcessId());
    // The claim succeeds only when nobody holds the device. A second open from the same process
    // fails too, and is reported as file not found.
    if (InterlockedCompareExchange(&d.openPid, self, 0) != 0) break;  // exclusive
    return HandleFor(i);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

BOOL K7Dev_Control(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* bytes) {
  DWORD count = 0;
  const int index = IndexOf(device);
  SimDevice* d = SimDeviceAt(index);
  bool ok = false;
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (!d->plugged) {
    SetLastError(ERROR_DEVICE_REMOVED);
  } else if (TakeInjectedFailure(code)) {
    SetLastError(ERROR_GEN_FAILURE);
  } else {
    ok = Answer(index, *d, code, in, inSize, out, outSize, count);
  }
  if (d) Log(index, code, in, inSize, outSize, ok, count);
  // The caller sees 0 bytes on failure, while the log keeps the count that Answer left.
  if (bytes) *bytes = ok ? count : 0;
  return ok;
}

void K7Dev_Close(HANDLE device) {
  SimDevice* d = SimDeviceAt(IndexOf(device));
  // Only the process that holds the claim tears anything down. A second close, or one from another
  // process, finds a different value and does nothing.
  if (d && InterlockedCompareExchange(&d->openPid, 0, static_cast<LONG>(GetCurrentProcessId())) ==
               static_cast<LONG>(GetCurrentProcessId())) {
    SimDspForget(IndexOf(device));
    SimCloseStreams(IndexOf(device));
  }
}
