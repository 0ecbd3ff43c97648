#pragma once
// The demodulator's settings of one receiver. The record is stored byte for
// byte in K751Demod_Config.dat, so every offset below is file format (little
// endian, the same in the 32-bit and the 64-bit build).
#include <cstddef>
#include <cstdint>

#include "ovk_abi.h"

// Mode ids with a settings block and an audio filter entry. The panel's modes
// use ids 0 and 2 to 8; the others are kept as stored.
constexpr int kSettingsModeCount = 20;
constexpr int kModeFmn = 8;

// One mode's IF and gain settings: 19 doubles.
struct ModeBlock {
  double IfPresets[15];  // IF bandwidth presets in Hz
  double SagcReference;  // dB
  double IfBandwidth;    // half the IF bandwidth (the filter's upper cut-off)
  double Reserved;
  double AudioGain;  // 1 .. 2047 once converted (see ConfigConversionFlag)
};
OVK_LAYOUT(sizeof(ModeBlock) == 152);

struct AudioFilterEntry {
  int32_t BandPass;  // 1 band-pass (both cut-offs), 0 low-pass (upper one)
  float CutOffLow;
  float CutOffHigh;
  float DeEmphasis;  // dB per octave
  int32_t FilterOn;
};
OVK_LAYOUT(sizeof(AudioFilterEntry) == 20);

struct SettingsRecord {
  int32_t ModeId;
  int32_t Reserved4;
  ModeBlock ModeSettings[kSettingsModeCount];
  int32_t CwToneFrequency;
  int32_t FmSquelchOn[3];
  int32_t FmSquelchLevel[3];
  int32_t SagcSpeed;  // 0 off, 1 slow, 2 medium, 3 fast
  double SagcAttack[3];
  double SagcDecay[3];
  int32_t Reserved3128;
  float StudyMarkerFrequency;
  double IfShift;
  int32_t VolumeLevel;
  int32_t MuteOn;
  int32_t VideoFilterOn;
  int32_t Pad3156;
  double VideoFilterFrequency;
  int32_t NotchOn;
  int32_t Pad3172;
  double NotchFrequency;
  double NotchWidth;
  int32_t BlankerOn;
  int32_t Pad3196;
  double BlankerThreshold;
  int32_t MuteOnExit;
  int32_t ShowKhz;
  int32_t RitOffset;
  int32_t RitOn;
  int32_t IsbChannel;
  char RecordFileName[1024];
  int32_t WriteMode;
  int32_t PauseBelowSquelch;
  int32_t Reserved4260;
  float TestFrequency;
  AudioFilterEntry AudioFilterSettings[kSettingsModeCount];
  int32_t LoopPlayback;
  char WaveOutDeviceName[32];
  uint8_t SecondaryOutput;  // 0 off, 1 IF, 2 audio
  // 1 once AudioGain uses the present unit; records of the older unit
  // carry 16 times smaller gains.
  uint8_t ConfigConversionFlag;
  uint8_t Pad4706[6];
};

OVK_LAYOUT(sizeof(SettingsRecord) == 4712);
OVK_LAYOUT(offsetof(SettingsRecord, ModeSettings) == 8);
OVK_LAYOUT(offsetof(SettingsRecord, CwToneFrequency) == 3048);
OVK_LAYOUT(offsetof(SettingsRecord, FmSquelchOn) == 3052);
OVK_LAYOUT(offsetof(SettingsRecord, FmSquelchLevel) == 3064);
OVK_LAYOUT(offsetof(SettingsRecord, SagcSpeed) == 3076);
OVK_LAYOUT(offsetof(SettingsRecord, SagcAttack) == 3080);
OVK_LAYOUT(offsetof(SettingsRecord, SagcDecay) == 3104);
OVK_LAYOUT(offsetof(SettingsRecord, StudyMarkerFrequency) == 3132);
OVK_LAYOUT(offsetof(SettingsRecord, IfShift) == 3136);
OVK_LAYOUT(offsetof(SettingsRecord, VolumeLevel) == 3144);
OVK_LAYOUT(offsetof(SettingsRecord, VideoFilterOn) == 3152);
OVK_LAYOUT(offsetof(SettingsRecord, VideoFilterFrequency) == 3160);
OVK_LAYOUT(offsetof(SettingsRecord, NotchOn) == 3168);
OVK_LAYOUT(offsetof(SettingsRecord, NotchFrequency) == 3176);
OVK_LAYOUT(offsetof(SettingsRecord, NotchWidth) == 3184);
OVK_LAYOUT(offsetof(SettingsRecord, BlankerOn) == 3192);
OVK_LAYOUT(offsetof(SettingsRecord, BlankerThreshold) == 3200);
OVK_LAYOUT(offsetof(SettingsRecord, MuteOnExit) == 3208);
OVK_LAYOUT(offsetof(SettingsRecord, IsbChannel) == 3224);
OVK_LAYOUT(offsetof(SettingsRecord, RecordFileName) == 3228);
OVK_LAYOUT(offsetof(SettingsRecord, WriteMode) == 4252);
OVK_LAYOUT(offsetof(SettingsRecord, TestFrequency) == 4264);
OVK_LAYOUT(offsetof(SettingsRecord, AudioFilterSettings) == 4268);
OVK_LAYOUT(offsetof(SettingsRecord, LoopPlayback) == 4668);
OVK_LAYOUT(offsetof(SettingsRecord, WaveOutDeviceName) == 4672);
OVK_LAYOUT(offsetof(SettingsRecord, SecondaryOutput) == 4704);
OVK_LAYOUT(offsetof(SettingsRecord, ConfigConversionFlag) == 4705);

// The record before anything is read. Its gains are in the older unit
// (ConfigConversionFlag 0), so loading converts them once.
extern const SettingsRecord DefaultSettings;

// Key of a receiver's record: the 8 serial characters as signed bytes,
// sum of (c[i] - d[i]) * 16^(7 - i) modulo 2^32 with d[i] = '0' except
// d[2] = 'L'. serial points at a field of at least 8 bytes; characters after
// its terminator count as 0, so the key does not depend on stale bytes.
uint32_t SerialKey(const char* serial);

// Moves the gains of a record of the older unit to the present one: every
// AudioGain times 16, ConfigConversionFlag 1.
void ConvertAudioGains(SettingsRecord* settings);

// Makes a record read from the file safe to use: texts end inside their
// fields, and the fields used as indexes lie in their tables (ModeId 0..19,
// SagcSpeed 0..3, SecondaryOutput 0..2; anything else becomes 0).
void CheckLoadedSettings(SettingsRecord* settings);

// Brings the values of a loaded, converted record into the ranges the
// panel's edits allow, since a damaged or foreign file reaches integer
// conversions with them: CW tone 0..8,000 Hz, audio gains 1..2,047, IF
// presets 1..15,000 Hz, half IF bandwidths 0..7,500 Hz. A value that is no
// number takes its default.
void ClampLoadedValues(SettingsRecord* settings);
