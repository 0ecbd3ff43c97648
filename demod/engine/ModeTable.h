#pragma once
// The demodulation modes of the panel's mode buttons, in button order, and
// the DSP data addresses the panel writes.
#include <cstdint>

struct ModeRow {
  char name[4];               // zero-padded, no terminator when full
  int32_t modeId;             // the settings record's ModeId
  int32_t demodKind;          // 0 AM, 1 AMS and DSB, 2 ISB, 3 LSB/USB/CW, 4 FM
  int32_t hostMode;           // value of QLX_CMD_SET_MODE
  int32_t alternateHostMode;  // the panel's HostMode, the .owf mode marker
  int32_t diagram;            // the structure window's mode picture (diagram::ModePicture)
};

constexpr int kModeRows = 8;
extern const ModeRow ModeTable[kModeRows];

// Mode ids the handlers test.
constexpr int32_t kModeAm = 0;
constexpr int32_t kModeAms = 2;
constexpr int32_t kModeUsb = 4;
constexpr int32_t kModeLsb = 5;
constexpr int32_t kModeCw = 7;
constexpr int32_t kModeFm = 8;
constexpr int32_t kDemodKindIsb = 2;
constexpr int32_t kDemodKindSideband = 3;
constexpr int32_t kDemodKindFm = 4;

// The row of a mode id or of a host mode code; -1 when none has it.
int RowOfModeId(int32_t modeId);
int RowOfHostMode(int32_t hostMode);

// DSP data-memory word addresses of the panel's program.
constexpr uint32_t DspAddrMailbox = 0x4000;
constexpr uint32_t DspAddrNoiseBlanker = 0x4006;
constexpr uint32_t DspAddrIfShift = 0x4007;
constexpr uint32_t DspAddrIfFirBank = 0x4008;
constexpr uint32_t DspAddrPassband = 0x4009;
constexpr uint32_t DspAddrAgcMaxGain = 0x400A;
constexpr uint32_t DspAddrAgcAttack = 0x400B;  // two words, low first
constexpr uint32_t DspAddrAgcDecay = 0x400D;   // two words, low first
constexpr uint32_t DspAddrDemodKind = 0x400F;
constexpr uint32_t DspAddrIsbChannel = 0x4010;
constexpr uint32_t DspAddrToneFrequency = 0x4011;  // two words, low first
constexpr uint32_t DspAddrSideband = 0x4013;
constexpr uint32_t DspAddrAfSquelch = 0x4014;
constexpr uint32_t DspAddrAudioFirBank = 0x4015;
constexpr uint32_t DspAddrVolume = 0x4016;
constexpr uint32_t DspAddrMute = 0x4017;
constexpr uint32_t DspAddrControl = 0x4018;
constexpr uint32_t DspAddrScanSkip = 0x4019;
constexpr uint32_t DspAddrMeasurements = 0x401A;  // six words
constexpr uint32_t DspAddrNoiseLevel = 0x4020;
constexpr uint32_t DspAddrBlockSize = 0x4021;
constexpr uint32_t DspAddrProbeStream = 0x4022;
// PCI sample buffers b = 1..5: IF at DspAddrIfBuffer + 768 x b, the two
// probe channels (256 frames) at DspAddrAudioBuffer + 512 x (b - 1).
constexpr uint32_t DspAddrIfBuffer = 0x43FE;
constexpr uint32_t DspAddrAudioBuffer = 0x55FE;
constexpr uint32_t DspAddrAudioBufferEnd = 0x5FFE;
// The playback input ring: five block slots over the IF buffers.
constexpr uint32_t DspAddrPlaybackRing = 0x46FE;
constexpr uint32_t DspAddrNotch = 24;  // ten words: b0, b2, b1, a2, a1, each 32 bits
// The two coefficient banks of each filter; the bank word names the one in use.
constexpr uint32_t DspAddrIfCoefficients[2] = {29, 221};
constexpr uint32_t DspAddrAudioCoefficients[2] = {413, 541};
