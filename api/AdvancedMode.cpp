// Advanced mode: the library boots its own demodulator into DSP 0, sets it
// up and takes it down again, with the calibration library alongside.
#include <cstring>

#include "DemodDsp.h"
#include "Demodulator.h"
#include "DspImages.h"
#include "KQFFT2Float.h"
#include "KQFIR.h"
#include "SlotControl.h"
#include "levelcal.h"

using namespace demod;

namespace {

constexpr int32_t kNoCalibration = -1;

// Builds the objects that block processing and the setters reach through the slot's untyped
// pointers. The write index returns to 0 so that the first transform waits for a newly filled
// buffer. The filters get no cutoff here; ApplyDefaults sets it through SetIFBandwidth and
// SetAudioBandwidth.
void CreateSignalObjects(RADIO_SLOT* slot) {
  auto* fft = KQFFT2Float_Construct(nullptr);
  KQFFT2Float_BufferSize(fft, kFftLength);
  KQFFT_WindowType(fft, kFftWindow);
  slot->demod.fft = fft;
  slot->demod.sampleIndex = 0;
  auto makeFir = [](float rate, uint32_t taps) {
    KQFIR* fir = KQFIR1616_Construct(nullptr);
    KQFIR_BufferSize(fir, 1);
    KQFIR_FIRType(fir, KQFIR_LOW_PASS);
    KQFIR_SamplingRate(fir, rate);
    KQFIR_TapsNum(fir, taps);
    return fir;
  };
  slot->demod.ifFir = makeFir(kIfRate, kIfFirTaps);
  slot->demod.audioFir = makeFir(kAudioRate, kAudioFirTaps);
}

// The pointers are cleared after destruction, so a second call finds nothing to destroy.
void DestroySignalObjects(RADIO_SLOT* slot) {
  if (slot->demod.fft) KQFFT_Destruct(static_cast<KQFFT2Float*>(slot->demod.fft), 1);
  if (slot->demod.ifFir) KQFIR_Destruct(static_cast<KQFIR*>(slot->demod.ifFir), 1);
  if (slot->demod.audioFir) KQFIR_Destruct(static_cast<KQFIR*>(slot->demod.audioFir), 1);
  slot->demod.fft = slot->demod.ifFir = slot->demod.audioFir = nullptr;
}

// Goes through the public setters, which refuse unless advancedOn is already set. The mode comes
// first because bandwidth and volume depend on it, and the volume last, so that its word is worked
// out from the settled mode, gain and soft-AGC record.
void ApplyDefaults(RADIO_SLOT* slot, int handle) {
  SetMode(handle, 1);
  SetAudioBandwidth(handle, 2500);
  SetAudioGain(handle, 1);
  SetFMAFSquelchLevel(handle, 0);
  SetIF2Frequency(handle, 16000);
  SetIFBandwidth(handle, 5000);
  SetIFShift(handle, 0);
  SetISBAudioChannel(handle, 0);
  SetNotchFilter(handle, 0, 0, 0);
  SetNoiseBlanker(handle, 0, 100);
  SetSoftAGC(handle, &slot->demod.softAgc);
  SetVolume(handle, 15);
}

// A calibration file brings in the calibration library; whatever fails here
// leaves the demodulator running without calibrated levels.
void LoadCalibration(RADIO_SLOT* slot, const char* file) {
  slot->demod.calibration = kNoCalibration;
  if (!file) return;
  HMODULE lib = LoadLibraryA("LevelCal");
  if (!lib) return;
  auto load = reinterpret_cast<LoadCALFileFn>(GetProcAddress(lib, "LoadCALFile"));
  auto getCS = reinterpret_cast<void*>(GetProcAddress(lib, "GetCS"));
  // Both entry points are needed. If one is absent the library is released at once and its handle
  // is not stored, so UnloadCalibration does not free it again.
  if (!load || !getCS) {
    FreeLibrary(lib);
    return;
  }
  slot->demod.levelcal = lib;
  slot->demod.getCS = getCS;
  slot->demod.calibration = load(file);
}

void UnloadCalibration(RADIO_SLOT* slot) {
  if (!slot->demod.levelcal) return;
  if (auto unload = reinterpret_cast<UnloadFn>(GetProcAddress(slot->demod.levelcal, "Unload")))
    unload(slot->demod.calibration);
  slot->demod.calibration = kNoCalibration;
  // Cleared before FreeLibrary, since the address points into the library.
  slot->demod.getCS = nullptr;
  FreeLibrary(slot->demod.levelcal);
  slot->demod.levelcal = nullptr;
}

bool BootDemodulator(RADIO_SLOT* slot, int handle) {
  if (IsUsb(slot)) return StartUsbDemodulator(slot);
  const auto image = DemodPciProgram();
  dspBoot(handle, kDsp, kDsp, image.data(), static_cast<uint32_t>(image.size()));
  return true;
}

BOOL SwitchOn(RADIO_SLOT* slot, int handle, const char* calibrationFile) {
  if (!dspOpen(handle, kDsp, DemodDspCallback, HandleAsUser(handle))) return 0;
  dspReset(handle, kDsp, kDsp);
  if (!BootDemodulator(slot, handle)) {
    dspReset(handle, kDsp, kDsp);
    dspClose(handle, kDsp);
    return 0;
  }
  CreateSignalObjects(slot);
  // Set only once the filter and FFT objects exist, because DemodDspCallback uses them when it
  // sees this flag, and before ApplyDefaults, whose setters are refused while it is 0.
  slot->advancedOn = 1;
  ApplyDefaults(slot, handle);
  // Written after the defaults, so the parameter words are already in place.
  WriteWord(slot, kControl, kControlRunning);
  WriteWord(slot, kReady, static_cast<uint16_t>(kFftLength));
  LoadCalibration(slot, calibrationFile);
  return 1;
}

void ForgetClients(RADIO_SLOT* slot) {
  slot->demod.ifCallback = slot->demod.audioCallback = nullptr;
  slot->demod.ifUser = slot->demod.audioUser = nullptr;
}

// Takes things down in order of dependence: the flag first, so that a late block is only
// acknowledged, then the DSP, the stream and the callback connection, and only then the objects
// that block processing reads. Clients are forgotten too, so SetupStreams must be called again
// after the next start.
BOOL SwitchOff(RADIO_SLOT* slot, int handle) {
  slot->advancedOn = 0;
  dspReset(handle, kDsp, kDsp);
  if (IsUsb(slot)) StreamingStop(handle);
  dspClose(handle, kDsp);
  DestroySignalObjects(slot);
  ForgetClients(slot);
  UnloadCalibration(slot);
  return 1;
}

}  // namespace

void EndAdvancedMode(RADIO_SLOT* slot, ThreadWait wait) {
  if (!slot->advancedOn) return;
  if (wait != ThreadWait::ProcessExit) {
    SwitchOff(slot, HandleOf(slot));
    return;
  }
  // The objects and the calibration library die with the process.
  slot->advancedOn = 0;
  ForgetClients(slot);
  slot->demod.fft = slot->demod.ifFir = slot->demod.audioFir = nullptr;
  slot->demod.levelcal = nullptr;
  slot->demod.getCS = nullptr;
  slot->demod.calibration = kNoCalibration;
}

BOOL __stdcall SetAdvancedMode(int handle, BOOL on, const char* calibrationFile) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 0;
  const SlotControl control(slot);
  // Stopping is possible even when new starts are not allowed. The two negations compare plain
  // truth values, so on = 5 while the mode is running counts as no change and is refused.
  if (!control || (on && !control.AllowsStart()) || !HasHardware(slot) || !on == !slot->advancedOn) return 0;
  return on ? SwitchOn(slot, handle, calibrationFile) : SwitchOff(slot, handle);
}

int __stdcall GetAdvancedMode(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && HasHardware(slot) ? slot->advancedOn : 0;
}

// Works only while advanced mode is on. A null callback turns its stream off.
BOOL __stdcall SetupStreams(int handle, DEMOD_STREAM_CALLBACK ifCallback, void* ifUser,
                            DEMOD_STREAM_CALLBACK audioCallback, void* audioUser) {
  RADIO_SLOT* slot = DemodSlot(handle);
  if (!slot) return 0;
  slot->demod.ifUser = ifUser;
  slot->demod.ifCallback = ifCallback;
  slot->demod.audioUser = audioUser;
  slot->demod.audioCallback = audioCallback;
  return 1;
}
