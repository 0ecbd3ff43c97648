// The library's demodulator in DSP 0: its settings, each kept in the slot and
// written to the DSP program's parameter words.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "DemodDsp.h"
#include "Demodulator.h"
#include "KQFIR.h"
#include "SlotControl.h"

using namespace demod;

namespace {

// Callers select a mode by id, while the DSP receives word. Several ids can share one word: LSB,
// USB and CW are all 3, and the sideband word then sets LSB apart.
struct DspMode {
  char name[4];
  int32_t word;
  int32_t id;
};
// Searched in this order.
constexpr DspMode kDspModeTable[] = {{"AM", 0, 1},   {"AMS", 1, 8},  {"LSB", 3, 4}, {"USB", 3, 5},
                                     {"DSB", 1, 13}, {"ISB", 2, 14}, {"CW", 3, 0},  {"FM", 4, 2}};
constexpr int32_t kModeLsb = 4;
constexpr int32_t kModeUsb = 5;
constexpr uint16_t kSidebandLsb = 1;
constexpr uint16_t kSidebandOther = 0xFFFF;
constexpr uint32_t kMaxVolume = 31;
constexpr uint32_t kMaxSquelch = 99;
// Half the audio rate, which is also the limit of the signed 16-bit passband word: 8000 * 65536 /
// 16000 = 32768.
constexpr int32_t kMaxPassbandOffset = 8000;

const DspMode* FindMode(int32_t id) {
  for (const DspMode& m : kDspModeTable)
    if (m.id == id) return &m;
  return nullptr;
}

// Converting a double outside the int32_t range is undefined, so the value is clamped first, and
// NaN or infinity becomes 0.
int32_t Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A tone or half bandwidth as the DSP's 32-bit phase step at 16 kHz.
int32_t PhaseStep(double hz) { return Truncate(hz / kAudioRate * 134217728.0); }

// Soft-AGC time constant t ms (0 taken as 1) as the DSP's 32-bit coefficient.
int32_t TimeConstant(uint32_t ms) {
  // The exponent uses one sample period at 16 kHz, 0.0000625 s, so the factor per sample reaches
  // 0.1 after t. For 1 ms it is 0.1 to the power 0.0625, about 0.866, and the coefficient is about
  // -0.134 of full scale. Taking 0 as 1 avoids a division by zero.
  const double t = (ms ? ms : 1) / 1000.0;
  return Truncate((1.0 - std::pow(0.1, 0.0000625 / t)) * -2147483647.0);
}

uint16_t SoftAgcGain(uint32_t db) {
  if (db == 0) return 0;
  return static_cast<uint16_t>(Truncate(std::min(32767.0, 32767.0 * std::pow(10.0, db / 10.0))));
}

// Sends only the first count taps, 192 of 383 for the IF filter, and fills up with zeros if the
// filter has fewer. The cast to uint16_t keeps the upper half of each program word 0: a tap of -1
// goes out as 0x0000FFFF.
void WriteFirBank(RADIO_SLOT* slot, const KQFIR* fir, uint32_t address, uint32_t count) {
  std::vector<int32_t> values(count);
  for (uint32_t i = 0; i < count && i < fir->tapsNum; ++i) values[i] = static_cast<uint16_t>(fir->taps16[i]);
  WriteProgramLongs(slot, address, values.data(), count);
}

KQFIR* IfFir(RADIO_SLOT* slot) { return static_cast<KQFIR*>(slot->demod.ifFir); }
KQFIR* AudioFir(RADIO_SLOT* slot) { return static_cast<KQFIR*>(slot->demod.audioFir); }

// The mixing frequency as a fraction of the IF rate in 1/65536 steps. With no shift and no offset
// it is 12000 / 48000 * 65536 = 16384. A negative sum wraps modulo 65536 in the cast. Both
// SetIFShift and SetPassbandOffset must end here, since the word holds their sum.
void WriteIfShift(RADIO_SLOT* slot) {
  const double at = static_cast<double>(slot->demod.passbandOffset) + slot->demod.ifShift + kIfCentreHz;
  WriteWord(slot, kIfShift, static_cast<uint16_t>(Truncate(at / kIfRate * 65536.0)));
}

// With a soft-AGC maximum gain set, audioGain has no effect, and AM, AMS and DSB (ids 1, 8 and 13)
// get twice the volume: 15 is written as 30. Otherwise the word is volume times audioGain. Every
// setter that changes one of these inputs calls this again.
void WriteVolume(RADIO_SLOT* slot) {
  int32_t word = slot->demod.volume * slot->demod.audioGain;
  if (slot->demod.softAgc.maxGainDb != 0) {
    const bool doubled = slot->demod.modeId == 1 || slot->demod.modeId == 8 || slot->demod.modeId == 13;
    word = slot->demod.volume * (doubled ? 2 : 1);
  }
  WriteWord(slot, kVolume, static_cast<uint16_t>(word));
}

}  // namespace

RADIO_SLOT* DemodSlot(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && HasHardware(slot) && slot->advancedOn ? slot : nullptr;
}

namespace {

// A setter: 0 when refused, else apply(slot) and 1. Held against a switch
// of advanced mode, which creates and destroys the filter objects.
template <typename Apply>
BOOL Setting(int handle, Apply apply) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 0;
  // Control is taken before DemodSlot is asked, so the answer still holds while apply uses the
  // filter objects. SetAdvancedMode already holds control when ApplyDefaults arrives here, so
  // taking it must work nested on one thread.
  const SlotControl control(slot);
  if (!control || !DemodSlot(handle)) return 0;
  apply(slot);
  return 1;
}

// A getter: 0 when refused.
template <typename Read>
auto Reading(int handle, Read read) -> decltype(read(nullptr)) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 0;
  const SlotControl control(slot);
  return control && DemodSlot(handle) ? read(slot) : 0;
}

}  // namespace

BOOL __stdcall SetMode(int handle, int mode) {
  const DspMode* m = FindMode(mode);
  // An unknown id is refused before anything in the slot changes.
  if (!m) return 0;
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.modeId = m->id;
    WriteWord(slot, kModeWord, static_cast<uint16_t>(m->word));
    WriteWord(slot, kSideband, m->id == kModeLsb ? kSidebandLsb : kSidebandOther);
    // The volume word depends on the mode, so it is written anew.
    WriteVolume(slot);
  });
}

int __stdcall GetMode(int handle) {
  RADIO_SLOT* slot = DemodSlot(handle);
  // Refusal is -1 here because 0 is a valid id, that of CW.
  return slot ? slot->demod.modeId : -1;
}

BOOL __stdcall SetIFBandwidth(int handle, uint32_t hz) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // The low-pass cutoff is half the bandwidth, with an odd hertz dropped: 5001 gives 2500.
    const uint32_t cutOff = hz / 2;
    KQFIR_CutOffHigh(IfFir(slot), static_cast<float>(cutOff));
    WriteFirBank(slot, IfFir(slot), kIfFirCoefficients, kIfFirWritten);
    // In LSB and USB the tone word carries the half bandwidth: 2500 Hz gives 2500 / 16000 *
    // 134217728 = 20971520. SetCWTone writes the same word, so the later call wins.
    if (slot->demod.modeId == kModeLsb || slot->demod.modeId == kModeUsb) WriteLong(slot, kTone, PhaseStep(cutOff));
  });
}

uint32_t __stdcall GetIFBandwidth(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return static_cast<uint32_t>(IfFir(s)->cutOffHigh * 2); });
}

BOOL __stdcall SetIFShift(int handle, int hz) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.ifShift = hz;
    WriteIfShift(slot);
  });
}

int __stdcall GetIFShift(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.ifShift; });
}

BOOL __stdcall SetPassbandOffset(int handle, int hz) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.passbandOffset = std::clamp(hz, -kMaxPassbandOffset, kMaxPassbandOffset);
    // The signed cast of the rate matters: an unsigned divisor would turn a negative product into
    // a huge positive one. 1000 Hz gives 4096, and -1000 Hz gives -4096, stored as 61440.
    WriteWord(slot, kPassband,
              static_cast<uint16_t>(slot->demod.passbandOffset * 65536 / static_cast<int32_t>(kAudioRate)));
    WriteIfShift(slot);
  });
}

int __stdcall GetPassbandOffset(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.passbandOffset; });
}

BOOL __stdcall SetAudioBandwidth(int handle, uint32_t hz) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // Unlike the IF filter, this one takes the full value as its cutoff, without halving.
    KQFIR_CutOffHigh(AudioFir(slot), static_cast<float>(hz));
    WriteFirBank(slot, AudioFir(slot), kAudioFirCoefficients, kAudioFirWritten);
  });
}

uint32_t __stdcall GetAudioBandwidth(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return static_cast<uint32_t>(AudioFir(s)->cutOffHigh); });
}

BOOL __stdcall SetVolume(int handle, uint32_t volume) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // The limit is applied to the unsigned value, so a caller's -1 ends up as 31.
    slot->demod.volume = static_cast<int32_t>(std::min(volume, kMaxVolume));
    WriteVolume(slot);
  });
}

uint32_t __stdcall GetVolume(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return static_cast<uint32_t>(s->demod.volume); });
}

BOOL __stdcall SetAudioGain(int handle, int gain) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // A gain of 0 would silence the product in WriteVolume, so it is kept as 1.
    slot->demod.audioGain = gain ? gain : 1;
    WriteVolume(slot);
  });
}

int __stdcall GetAudioGain(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.audioGain; });
}

BOOL __stdcall SetSoftAGC(int handle, SOFT_AGC_PARAMS* params) {
  if (!params) return 0;
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // Through a copy: the caller's record may be the slot's own.
    SOFT_AGC_PARAMS kept{};
    // The caller's size field limits the copy, so a shorter record is accepted and its absent
    // fields stay 0. An absent time then counts as 1 ms, and an absent maximum gain brings
    // audioGain back into use.
    const uint32_t size = std::min<uint32_t>(params->size, sizeof kept);
    std::memcpy(&kept, params, size);
    kept.size = size;
    slot->demod.softAgc = kept;
    WriteLong(slot, kSoftAgcAttack, TimeConstant(kept.attackMs));
    WriteLong(slot, kSoftAgcDecay, TimeConstant(kept.decayMs));
    WriteWord(slot, kSoftAgcGain, SoftAgcGain(kept.maxGainDb));
    // maxGainDb decides which volume formula applies, so the word must follow the new record.
    WriteVolume(slot);
  });
}

BOOL __stdcall GetSoftAGC(int handle, SOFT_AGC_PARAMS* params) {
  if (!params) return 0;
  // Uses Setting for its answer of 1 on success. The length is taken before the copy, because the
  // copy overwrites the caller's size field; afterwards that field tells how many bytes were
  // filled in.
  return Setting(handle, [&](RADIO_SLOT* slot) {
    const uint32_t n = std::min(params->size, slot->demod.softAgc.size);
    std::memcpy(params, &slot->demod.softAgc, n);
    params->size = n;
  });
}

BOOL __stdcall SetNotchFilter(int handle, BOOL on, int hz, uint32_t width) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    // The request is kept as given, even when the filter ends up passing everything, so
    // GetNotchFilter reports what was asked for.
    slot->demod.notchOn = on;
    slot->demod.notchHz = hz;
    slot->demod.notchWidth = static_cast<int32_t>(width);
    int32_t c[5] = {16384, 0, 0, 0, 0};  // passes everything
    // hz counts from the IF centre, so -12000 means 0 Hz, where d is 1 and the divisor of g
    // becomes 0.
    if (on && hz != -static_cast<int>(kIfCentreHz) && width != 0) {
      // r is the pole radius, closer to 1 for a narrower notch, and g brings the gain at 0 Hz back
      // to one. The coefficients are halved before scaling, which is why pass-through is 16384.
      // For hz = 0 and width = 160, r is 0.99, d is about 0 and g is 0.99005, giving 16220, 16220,
      // 0, -16057, 0.
      const double r = 1.0 - 3.0 * width / kIfRate;
      const double d = std::cos(2.0 * std::numbers::pi * (hz + static_cast<double>(kIfCentreHz)) / kIfRate);
      const double g = (1.0 - 2.0 * d * r + r * r) / (2.0 - 2.0 * d);
      const double values[5] = {g / 2, g / 2, -d * g, -r * r / 2, d * r};
      for (int i = 0; i < 5; ++i) c[i] = Truncate(values[i] * 32768.0);
    }
    WriteProgramLongs(slot, kNotchCoefficients, c, 5);
  });
}

int __stdcall GetNotchFilter(int handle, int* hz, int* width) {
  return Reading(handle, [&](RADIO_SLOT* s) {
    if (hz) *hz = s->demod.notchHz;
    if (width) *width = s->demod.notchWidth;
    return s->demod.notchOn;
  });
}

BOOL __stdcall SetNoiseBlanker(int handle, BOOL on, uint32_t level) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.blankerOn = on;
    slot->demod.blankerLevel = static_cast<int32_t>(level);
    // The level is a percentage of 32767, so 50 gives 16383. Switched off, the word is the same as
    // for 100, while the slot still keeps the requested level.
    WriteWord(slot, kBlanker, static_cast<uint16_t>(on ? level * 32767 / 100 : 32767));
  });
}

int __stdcall GetNoiseBlanker(int handle, int* level, int* level2) {
  return Reading(handle, [&](RADIO_SLOT* s) {
    if (level) *level = s->demod.blankerLevel;
    if (level2) *level2 = s->demod.blankerLevel;
    return s->demod.blankerOn;
  });
}

BOOL __stdcall SetFMAFSquelchLevel(int handle, uint32_t level) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.fmSquelch = static_cast<int32_t>(std::min(level, kMaxSquelch));
    WriteWord(slot, kSquelch, static_cast<uint16_t>(slot->demod.fmSquelch));
  });
}

uint32_t __stdcall GetFMAFSquelchLevel(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return static_cast<uint32_t>(s->demod.fmSquelch); });
}

BOOL __stdcall SetISBAudioChannel(int handle, int channel) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.isbChannel = channel;
    WriteWord(slot, kIsbChannel, static_cast<uint16_t>(channel));
  });
}

int __stdcall GetISBAudioChannel(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.isbChannel; });
}

BOOL __stdcall SetCWTone(int handle, uint32_t hz) {
  return Setting(handle, [&](RADIO_SLOT* slot) {
    slot->demod.cwTone = static_cast<int32_t>(hz);
    // Overwrites the half bandwidth that SetIFBandwidth leaves in this word for LSB and USB.
    WriteLong(slot, kTone, PhaseStep(hz));
  });
}

uint32_t __stdcall GetCWTone(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return static_cast<uint32_t>(s->demod.cwTone); });
}

int __stdcall GetTuneError(int handle) {
  // Returns what ReadMeasurements stored with the last block, as the deviation and AM depth
  // getters do; nothing is measured during the call.
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.tuneError; });
}

int __stdcall GetFrequencyDeviation(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.fmDeviation; });
}

int __stdcall GetAMDepth(int handle) {
  return Reading(handle, [](RADIO_SLOT* s) { return s->demod.amDepth; });
}
