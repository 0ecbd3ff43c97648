#pragma once
// The wave player's format rules: which WAVE segment suits the owner, whether
// playback converts it, and the sample conversions themselves. A wanted
// value of 0 means "as the file": it matches any segment and asks for no
// conversion.
#include <cstdint>

namespace wave {

// Style bits of the player that choose and convert segments.
constexpr uint64_t kMatchKind = 0x4000;
constexpr uint64_t kMatchRate = 0x8000;
constexpr uint64_t kMatchBits = 0x10000;
constexpr uint64_t kMatchChannels = 0x20000;
constexpr uint64_t kConvertRate = 0x40000;
constexpr uint64_t kConvertBits = 0x80000;
constexpr uint64_t kConvertChannels = 0x100000;

struct Format {
  int32_t kind;  // 1 PCM, 2 A-law, 3 u-law
  uint32_t rate, bits, channels;
};

// The largest rate ratio, either way, that playback converts.
constexpr uint32_t kMaxRateRatio = 16;

// Whether a segment can be played for the wanted format under the style: it
// is a valid segment (kind 1 to 3), and where the style converts anything,
// it is PCM of 8 or 16 bits with 1 or 2 channels, the wanted widths and
// channel counts are ones the conversions make, and the rates lie within
// kMaxRateRatio of each other.
bool Playable(uint64_t style, const Format& wanted, const Format& segment);
// Whether a segment may be played for the wanted format under the style:
// it matches what the style asks and is playable.
bool SegmentSuits(uint64_t style, const Format& wanted, const Format& segment);

// What playback delivers for a segment: the wanted value where the style
// converts that property and one is wanted, else the segment's own.
Format PlayedFormat(uint64_t style, const Format& wanted, const Format& segment);
bool Converts(const Format& played, const Format& segment);

// In place: stereo frames to their mean (count in samples of the input;
// returns the output count).
uint32_t StereoToMono8(uint8_t* data, uint32_t samples);
uint32_t StereoToMono16(int16_t* data, uint32_t samples);
// 8-bit unsigned to 16-bit signed; out has room for samples.
void Widen8To16(const uint8_t* in, int16_t* out, uint32_t samples);
// 16-bit signed to 8-bit unsigned (high byte + 128).
void Narrow16To8(const int16_t* in, uint8_t* out, uint32_t samples);
// Mono samples of sampleBytes each into both channels of out.
void MonoToStereo(const uint8_t* in, uint8_t* out, uint32_t samples, uint32_t sampleBytes);

// "hh:mm:ss / hh:mm:ss" of a position and a length in bytes.
void TimeText(char* out, unsigned size, uint64_t position, uint64_t length, uint32_t frameBytes, uint32_t rate);

}  // namespace wave
