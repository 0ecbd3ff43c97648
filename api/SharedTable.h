#pragma once
// The receiver table that every process loading the library maps under the
// same name. Its layout is a format common to all those processes: the 32-bit
// offsets are checked below. Handles and addresses stored in a slot are those
// of the slot's owner process; in the 64-bit build they widen naturally.
#include <cstdint>
#include <cstring>

#include "ovk7510api.h"
#include "ovk751rt.h"

inline constexpr char kTableMappingName[] = "OVK751APIMemFile";
inline constexpr char kExclusionMutexName[] = "OVK751API_Exclusion";
inline constexpr uint32_t kDefaultIf2Hz = 16000;
inline constexpr int kDspCount = 4;

struct DspClient {
  DSP_CALLBACK callback;
  void* user;
};

// Bits of FrontEndCache::frontEnd.
inline constexpr uint8_t kAttenuatorBit = 1;
inline constexpr uint8_t kPowerBit = 2;

// The receiver's settings as last set or read back, and the pipelined tuning.
struct FrontEndCache {
  uint64_t frequency;  // Hz; the high half is always 0
  uint32_t pendingFrequency;
  uint8_t pendingParameter;
  uint8_t reserved757[3];
  int32_t lastLevel;  // dBm x 10
  uint8_t frontEnd;   // kAttenuatorBit, kPowerBit
  int32_t agc;
  int32_t ifGain;
  int32_t if1Gain;
  uint32_t if2Frequency;
};

// The block scan, and the slot event that pauses and stops it.
struct ScanState {
  volatile HANDLE thread;  // cleared as the thread's stop sign
  HANDLE event;            // manual reset; signalled while the scan may run
  uint32_t* frequencies;   // the caller's array, in the owner process
  uint32_t count;
  HWND window;
  uint32_t message;
  uint32_t interval;  // ms between batches
  int32_t threshold;  // 0..255
  uint8_t running;    // bit 0
  uint8_t reserved817[3];
};

// One sample stream: its thread, the driver's signal and ring.
struct StreamState {
  STREAM_CALLBACK callback;
  void* user;
  HANDLE thread;
  DWORD threadId;
  HANDLE event;
  volatile LONG stop;
  // First stream only. In the second, the 8 bytes hold the start time of the
  // slot's owner process (OwnerStart).
  KQThreadExclusion lock;
  void* ring;  // mapped by the driver into the owner process
};

// The DSPs: one client per DSP, the interrupt thread (PCI) and the host port.
struct DspState {
  DspClient clients[kDspCount];
  HANDLE thread;
  DWORD threadId;
  HANDLE event;
  volatile LONG stop;
  uintptr_t hostPort;  // PCI
  KQThreadExclusion lock;
};

// The library's own demodulator in DSP 0 (advanced mode).
struct DemodState {
  DEMOD_STREAM_CALLBACK ifCallback;
  void* ifUser;
  DEMOD_STREAM_CALLBACK audioCallback;
  void* audioUser;
  HMODULE levelcal;
  int32_t calibration;
  void* getCS;
  int32_t notchOn;
  int32_t notchHz;
  int32_t notchWidth;
  int32_t blankerOn;
  int32_t blankerLevel;
  void* fft;
  int16_t ifSamples[5120];
  uint32_t sampleIndex;
  float spectrumPeak;
  int32_t ifShift;
  int32_t passbandOffset;
  void* ifFir;
  SOFT_AGC_PARAMS softAgc;
  void* audioFir;
  int32_t audioGain;
  int32_t volume;
  int32_t modeId;
  int32_t fmSquelch;
  int32_t isbChannel;
  int32_t cwTone;
  int32_t tuneError;
  int32_t fmDeviation;
  int32_t amDepth;
};

// The running bits, the open-DSP mask and the advanced-mode flag sit between
// the records, where the table's format puts them: a record holding pointers
// starts on a pointer boundary in the 64-bit build, and these 4-byte fields
// lie in the padding of the records before them there.
struct RADIO_SLOT {
  volatile LONG openCount;
  DWORD ownerPid;
  KQThreadExclusion lock;
  uint8_t noHardware;  // bit 0
  char path[260];
  uint8_t removed;  // bit 0
  uint8_t reserved278[2];
  HANDLE device;  // INVALID_HANDLE_VALUE when not open
  OV_K7_EEPROM eeprom;
  RADIO_INFO info;
  uint8_t usb;  // bit 0
  uint8_t reserved737[7];
  FrontEndCache cache;
  ScanState scan;
  StreamState stream1;
  uint8_t stream1Running;  // bit 0
  uint8_t reserved857[3];
  uint32_t dspMask;  // the open DSPs
  DspState dsp;
  StreamState stream2;
  uint8_t stream2Running;  // bit 0
  uint8_t reserved961[3];
  int32_t advancedOn;
  DemodState demod;
};

struct SHARED_RADIO_TABLE {
  volatile LONG attachCount;
  uint32_t reserved;
  RADIO_SLOT slots[K7_MAX_RECEIVERS];
};

#define SLOT_AT(field, offset) OVK_LAYOUT32(offsetof(RADIO_SLOT, field) == offset)
OVK_LAYOUT32(sizeof(SHARED_RADIO_TABLE) == 181384);
OVK_LAYOUT32(sizeof(RADIO_SLOT) == 11336);
OVK_LAYOUT32(offsetof(SHARED_RADIO_TABLE, slots) == 8);
SLOT_AT(ownerPid, 4);
SLOT_AT(lock, 8);
SLOT_AT(noHardware, 16);
SLOT_AT(path, 17);
SLOT_AT(removed, 277);
SLOT_AT(device, 280);
SLOT_AT(eeprom, 284);
SLOT_AT(info, 540);
SLOT_AT(usb, 736);
SLOT_AT(cache.frequency, 744);
SLOT_AT(cache.pendingFrequency, 752);
SLOT_AT(cache.pendingParameter, 756);
SLOT_AT(cache.lastLevel, 760);
SLOT_AT(cache.frontEnd, 764);
SLOT_AT(cache.agc, 768);
SLOT_AT(cache.ifGain, 772);
SLOT_AT(cache.if1Gain, 776);
SLOT_AT(cache.if2Frequency, 780);
SLOT_AT(scan.thread, 784);
SLOT_AT(scan.event, 788);
SLOT_AT(scan.frequencies, 792);
SLOT_AT(scan.count, 796);
SLOT_AT(scan.window, 800);
SLOT_AT(scan.message, 804);
SLOT_AT(scan.interval, 808);
SLOT_AT(scan.threshold, 812);
SLOT_AT(scan.running, 816);
SLOT_AT(stream1, 820);
SLOT_AT(stream1.thread, 828);
SLOT_AT(stream1.threadId, 832);
SLOT_AT(stream1.event, 836);
SLOT_AT(stream1.stop, 840);
SLOT_AT(stream1.lock, 844);
SLOT_AT(stream1.ring, 852);
SLOT_AT(stream1Running, 856);
SLOT_AT(dspMask, 860);
SLOT_AT(dsp.clients, 864);
SLOT_AT(dsp.thread, 896);
SLOT_AT(dsp.threadId, 900);
SLOT_AT(dsp.event, 904);
SLOT_AT(dsp.stop, 908);
SLOT_AT(dsp.hostPort, 912);
SLOT_AT(dsp.lock, 916);
SLOT_AT(stream2, 924);
SLOT_AT(stream2.stop, 944);
SLOT_AT(stream2.lock, 948);
SLOT_AT(stream2.ring, 956);
SLOT_AT(stream2Running, 960);
SLOT_AT(advancedOn, 964);
SLOT_AT(demod.ifCallback, 968);
SLOT_AT(demod.audioCallback, 976);
SLOT_AT(demod.levelcal, 984);
SLOT_AT(demod.calibration, 988);
SLOT_AT(demod.getCS, 992);
SLOT_AT(demod.notchOn, 996);
SLOT_AT(demod.blankerOn, 1008);
SLOT_AT(demod.fft, 1016);
SLOT_AT(demod.ifSamples, 1020);
SLOT_AT(demod.sampleIndex, 11260);
SLOT_AT(demod.spectrumPeak, 11264);
SLOT_AT(demod.ifShift, 11268);
SLOT_AT(demod.passbandOffset, 11272);
SLOT_AT(demod.ifFir, 11276);
SLOT_AT(demod.softAgc, 11280);
SLOT_AT(demod.audioFir, 11296);
SLOT_AT(demod.audioGain, 11300);
SLOT_AT(demod.volume, 11304);
SLOT_AT(demod.modeId, 11308);
SLOT_AT(demod.fmSquelch, 11312);
SLOT_AT(demod.isbChannel, 11316);
SLOT_AT(demod.cwTone, 11320);
SLOT_AT(demod.tuneError, 11324);
SLOT_AT(demod.fmDeviation, 11328);
SLOT_AT(demod.amDepth, 11332);
#undef SLOT_AT

// This process's view of the table, set while the library is attached.
SHARED_RADIO_TABLE* Table();

inline int HandleOf(const RADIO_SLOT* slot) { return static_cast<int>(slot - Table()->slots) + 1; }
// A receiver handle carried as a thread parameter or a callback's user value.
inline void* HandleAsUser(int handle) { return reinterpret_cast<void*>(static_cast<intptr_t>(handle)); }
inline int HandleFromUser(void* user) { return static_cast<int>(reinterpret_cast<intptr_t>(user)); }

inline bool HasHardware(const RADIO_SLOT* slot) { return !(slot->noHardware & 1); }
inline bool IsRemoved(const RADIO_SLOT* slot) { return slot->removed & 1; }
inline bool IsUsb(const RADIO_SLOT* slot) { return slot->usb & 1; }
inline bool FrontEndBit(const RADIO_SLOT* slot, uint8_t bit) { return slot->cache.frontEnd & bit; }
inline void SetFrontEndBit(RADIO_SLOT* slot, uint8_t bit, bool on) {
  uint8_t& bits = slot->cache.frontEnd;
  bits = static_cast<uint8_t>(on ? bits | bit : bits & ~bit);
}

// The handle check every export begins with: a slot open in this process.
RADIO_SLOT* SlotFromHandle(int handle);

// A slot's owner is a process id and that process's start time, so that a
// later process given the same id is not taken for the owner.
static_assert(sizeof(KQThreadExclusion) == sizeof(FILETIME));
inline FILETIME OwnerStart(const RADIO_SLOT* slot) {
  FILETIME start;
  std::memcpy(&start, &slot->stream2.lock, sizeof start);
  return start;
}
inline void SetOwnerStart(RADIO_SLOT* slot, const FILETIME& start) {
  std::memcpy(&slot->stream2.lock, &start, sizeof start);
}

// Notes this process's start time; called at load.
void NoteProcessStart();

// Whether this process owns the slot (whatever its count).
bool OwnedHere(const RADIO_SLOT* slot);

// Writes this process into the slot as its owner.
void TakeOwnership(RADIO_SLOT* slot);

// Under the named mutex, before a claim looks at a slot: a slot held by a
// process that has ended (killed, or crashed, so that it never let go) is
// made free, forgetting without closing what that process had in it.
void ReclaimIfOwnerEnded(RADIO_SLOT* slot);
