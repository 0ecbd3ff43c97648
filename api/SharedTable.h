#pragma once
// The receiver table that every process loading the library maps under the
// same name. Its layout is a format common to all those processes: the 32-bit
// offsets are checked below. Handles and addresses stored in a slot are those
// of the slot's owner process; in the 64-bit build they widen naturally.
#include <cstdint>

#include "ovk751rt.h"
#include "ovk7510api.h"

inline constexpr char kTableMappingName[] = "OVK751APIMemFile";
inline constexpr char kExclusionMutexName[] = "OVK751API_Exclusion";
inline constexpr uint32_t kDefaultIf2Hz = 16000;
inline constexpr int kDspCount = 4;

struct DspClient {
  DSP_CALLBACK callback;
  void* user;
};

struct StreamState {
  STREAM_CALLBACK callback;
  void* user;
  HANDLE thread;
  DWORD threadId;
  HANDLE event;
  volatile LONG stop;
};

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
  uint64_t frequency;
  uint32_t pendingFrequency;
  uint8_t pendingParameter;
  uint8_t reserved757[3];
  int32_t lastLevel;
  uint8_t frontEnd;  // bit 0 attenuator, bit 1 power
  int32_t agc;
  int32_t ifGain;
  int32_t if1Gain;
  uint32_t if2Frequency;
  // Block scan
  volatile HANDLE scanThread;
  HANDLE slotEvent;
  uint32_t* scanFrequencies;
  uint32_t scanCount;
  HWND scanWindow;
  uint32_t scanMessage;
  uint32_t scanInterval;
  int32_t scanThreshold;
  uint8_t scanRunning;
  uint8_t reserved817[3];
  // First stream
  StreamState stream1;
  KQThreadExclusion stream1Lock;
  void* stream1Ring;
  uint8_t stream1Running;
  uint8_t reserved857[3];
  // DSP access
  uint32_t dspMask;
  DspClient dsp[kDspCount];
  HANDLE dspThread;
  DWORD dspThreadId;
  HANDLE dspEvent;
  volatile LONG dspStop;
  uintptr_t hostPort;
  KQThreadExclusion dspLock;
  // Second stream
  StreamState stream2;
  uint8_t reserved948[8];
  void* stream2Ring;
  uint8_t stream2Running;
  uint8_t reserved961[3];
  // DSP demodulator
  int32_t advancedOn;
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
SLOT_AT(frequency, 744);
SLOT_AT(pendingFrequency, 752);
SLOT_AT(pendingParameter, 756);
SLOT_AT(lastLevel, 760);
SLOT_AT(frontEnd, 764);
SLOT_AT(agc, 768);
SLOT_AT(ifGain, 772);
SLOT_AT(if1Gain, 776);
SLOT_AT(if2Frequency, 780);
SLOT_AT(scanThread, 784);
SLOT_AT(slotEvent, 788);
SLOT_AT(scanFrequencies, 792);
SLOT_AT(scanCount, 796);
SLOT_AT(scanWindow, 800);
SLOT_AT(scanMessage, 804);
SLOT_AT(scanInterval, 808);
SLOT_AT(scanThreshold, 812);
SLOT_AT(scanRunning, 816);
SLOT_AT(stream1, 820);
SLOT_AT(stream1.thread, 828);
SLOT_AT(stream1.threadId, 832);
SLOT_AT(stream1.event, 836);
SLOT_AT(stream1.stop, 840);
SLOT_AT(stream1Lock, 844);
SLOT_AT(stream1Ring, 852);
SLOT_AT(stream1Running, 856);
SLOT_AT(dspMask, 860);
SLOT_AT(dsp, 864);
SLOT_AT(dspThread, 896);
SLOT_AT(dspThreadId, 900);
SLOT_AT(dspEvent, 904);
SLOT_AT(dspStop, 908);
SLOT_AT(hostPort, 912);
SLOT_AT(dspLock, 916);
SLOT_AT(stream2, 924);
SLOT_AT(stream2.stop, 944);
SLOT_AT(stream2Ring, 956);
SLOT_AT(stream2Running, 960);
SLOT_AT(advancedOn, 964);
SLOT_AT(ifCallback, 968);
SLOT_AT(audioCallback, 976);
SLOT_AT(levelcal, 984);
SLOT_AT(calibration, 988);
SLOT_AT(getCS, 992);
SLOT_AT(notchOn, 996);
SLOT_AT(blankerOn, 1008);
SLOT_AT(fft, 1016);
SLOT_AT(ifSamples, 1020);
SLOT_AT(sampleIndex, 11260);
SLOT_AT(spectrumPeak, 11264);
SLOT_AT(ifShift, 11268);
SLOT_AT(passbandOffset, 11272);
SLOT_AT(ifFir, 11276);
SLOT_AT(softAgc, 11280);
SLOT_AT(audioFir, 11296);
SLOT_AT(audioGain, 11300);
SLOT_AT(volume, 11304);
SLOT_AT(modeId, 11308);
SLOT_AT(fmSquelch, 11312);
SLOT_AT(isbChannel, 11316);
SLOT_AT(cwTone, 11320);
SLOT_AT(tuneError, 11324);
SLOT_AT(fmDeviation, 11328);
SLOT_AT(amDepth, 11332);
#undef SLOT_AT

// This process's view of the table, set while the library is attached.
SHARED_RADIO_TABLE* Table();

inline int HandleOf(const RADIO_SLOT* slot) {
  return static_cast<int>(slot - Table()->slots) + 1;
}
inline bool HasHardware(const RADIO_SLOT* slot) { return !(slot->noHardware & 1); }
inline bool IsRemoved(const RADIO_SLOT* slot) { return slot->removed & 1; }
inline bool IsUsb(const RADIO_SLOT* slot) { return slot->usb & 1; }

// The handle check every export begins with: a slot open in this process.
RADIO_SLOT* SlotFromHandle(int handle);
