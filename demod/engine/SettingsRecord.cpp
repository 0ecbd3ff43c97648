/*
 * Makes the default record at compile time, derives the key a record is stored under, and repairs
 * records that come from a file. The order matters: CheckLoadedSettings bounds texts and indexes,
 * ConvertAudioGains then brings old gains to the present unit, and ClampLoadedValues comes last
 * because its gain limits are in that unit.
 */
#include "SettingsRecord.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCwPresets[15] = {20, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500};

struct ModeDefault {
  double firstPreset, presetStep;  // presetStep 0: the CW table
  double sagcReference, ifBandwidth, reserved, audioGain;
};

// Mode ids 0 .. 9; ids 10 .. 19 stay zero.
constexpr ModeDefault kModeDefaults[10] = {
    {3000, 500, -10, 3000, 3000, 2},  // AM
    {3000, 500, -10, 2000, 3000, 2},  // AMN
    {3000, 500, -10, 2000, 3000, 2},  // AMS
    {3000, 500, -10, 2300, 3000, 2},  // DSB
    {1900, 100, -8, 1150, 2300, 2},   // USB
    {1900, 100, -8, 1150, 2300, 2},   // LSB
    {3000, 500, -8, 2300, 3000, 2},   // ISB
    {0, 0, -6, 250, 3000, 4},         // CW
    {1000, 1000, -6, 6000, 3000, 2},  // FMN
    {1000, 1000, -6, 6000, 3000, 1},  // id 9
};

constexpr SettingsRecord MakeDefaults() {
  SettingsRecord s{};
  for (int m = 0; m < 10; ++m) {
    const ModeDefault& d = kModeDefaults[m];
    ModeBlock& b = s.ModeSettings[m];
    // USB gets 1900 + i * 100, thus 1,900 to 3,300 Hz; CW has step 0 and takes the table.
    for (int i = 0; i < 15; ++i) b.IfPresets[i] = d.presetStep ? d.firstPreset + i * d.presetStep : kCwPresets[i];
    b.SagcReference = d.sagcReference;
    b.IfBandwidth = d.ifBandwidth;
    b.Reserved = d.reserved;
    b.AudioGain = d.audioGain;

    AudioFilterEntry& f = s.AudioFilterSettings[m];
    // Ids 8 and 9 start with the audio filter on and 6 dB per octave of de-emphasis.
    const bool fm = m >= kModeFmn;
    f.BandPass = 1;
    f.CutOffLow = 300;
    f.CutOffHigh = 3000;
    f.DeEmphasis = fm ? -6 : 0;
    f.FilterOn = fm ? 1 : 0;
  }
  s.CwToneFrequency = 800;
  for (int i = 0; i < 3; ++i) s.FmSquelchLevel[i] = 10;
  s.SagcAttack[0] = 0.025;
  s.SagcAttack[1] = 0.015;
  s.SagcAttack[2] = 0.005;
  s.SagcDecay[0] = 4;
  s.SagcDecay[1] = 2;
  s.SagcDecay[2] = 0.2;
  s.StudyMarkerFrequency = 1000;
  s.VolumeLevel = 10;
  s.VideoFilterFrequency = 1000;
  s.NotchFrequency = 15000;
  s.NotchWidth = 100;
  s.BlankerThreshold = 80;
  s.MuteOnExit = 1;
  s.IsbChannel = 1;
  s.Reserved4260 = 16000;
  s.TestFrequency = 1000;
  return s;
}

template <size_t N>
void Terminate(char (&text)[N]) {
  text[N - 1] = '\0';
}

}  // namespace

constinit const SettingsRecord DefaultSettings = MakeDefaults();

uint32_t SerialKey(const char* serial) {
  uint32_t key = 0;
  bool ended = false;
  // "12L00005" gives 0x12000005: the 'L' cancels against d, and each digit fills its own 4 bits.
  // After an early terminator c is 0, so a position adds a negative term, not nothing.
  for (int i = 0; i < 8; ++i) {
    ended = ended || serial[i] == '\0';
    const int32_t c = ended ? 0 : static_cast<signed char>(serial[i]);
    const int32_t d = i == 2 ? 'L' : '0';
    // Unsigned arithmetic wraps modulo 2^32 as the key wants.
    key += static_cast<uint32_t>(c - d) << (4 * (7 - i));
  }
  return key;
}

// Callers must test the flag first: this function does not look at it, and a second call would
// multiply by 16 again.
void ConvertAudioGains(SettingsRecord* settings) {
  for (ModeBlock& b : settings->ModeSettings) b.AudioGain *= 16;
  settings->ConfigConversionFlag = 1;
}

void CheckLoadedSettings(SettingsRecord* s) {
  Terminate(s->RecordFileName);
  Terminate(s->WaveOutDeviceName);
  if (s->ModeId < 0 || s->ModeId >= kSettingsModeCount) s->ModeId = 0;
  if (s->SagcSpeed < 0 || s->SagcSpeed > 3) s->SagcSpeed = 0;
  if (s->SecondaryOutput > 2) s->SecondaryOutput = 0;
}

namespace {

// The default stays allowed: the blocks of the unused mode ids hold zeros.
double Clamped(double value, double fallback, double lowest, double highest) {
  // std::clamp would let a NaN through, as its comparisons are false; an infinity takes the
  // default here too.
  if (!std::isfinite(value)) return fallback;
  // For an unused mode id the default gain is 0, so the lower limit drops from 1 to 0 and a stored
  // 0 stays 0.
  return std::clamp(value, std::min(lowest, fallback), highest);
}

}  // namespace

void ClampLoadedValues(SettingsRecord* s) {
  s->CwToneFrequency = std::clamp(s->CwToneFrequency, 0, 8000);
  for (int m = 0; m < kSettingsModeCount; ++m) {
    ModeBlock& b = s->ModeSettings[m];
    const ModeBlock& d = DefaultSettings.ModeSettings[m];
    // The defaults are in the older gain unit.
    b.AudioGain = Clamped(b.AudioGain, d.AudioGain * 16, 1, 2047);
    b.IfBandwidth = Clamped(b.IfBandwidth, d.IfBandwidth, 0, 7500);
    for (int i = 0; i < 15; ++i) b.IfPresets[i] = Clamped(b.IfPresets[i], d.IfPresets[i], 1, 15000);
  }
}
