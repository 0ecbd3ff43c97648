/*
 * Decides whether a wave segment can be played for a wanted format, what format playback then
 * delivers, and converts samples between widths and channel counts. SegmentSuits builds on
 * Playable, and Converts compares the outcome of PlayedFormat with the segment. The sample
 * routines are independent of these rules and trust the caller for buffer sizes. Their counts are
 * in samples, not frames or bytes.
 */
#include "WaveConversion.h"

#include <cstdio>
#include <cstring>

namespace wave {

namespace {

bool EightOrSixteen(uint32_t bits) { return bits == 8 || bits == 16; }
bool MonoOrStereo(uint32_t channels) { return channels == 1 || channels == 2; }

}  // namespace

bool Playable(uint64_t style, const Format& w, const Format& s) {
  if (s.kind < 1 || s.kind > 3) return false;
  // A property counts as converted only if the style allows it, a value is wanted and it differs.
  // An A-law segment that already fits therefore passes below without being PCM.
  const bool rate = (style & kConvertRate) && w.rate && s.rate != w.rate;
  const bool bits = (style & kConvertBits) && w.bits && s.bits != w.bits;
  const bool channels = (style & kConvertChannels) && w.channels && s.channels != w.channels;
  if (!rate && !bits && !channels) return true;
  // The conversions work on linear samples of these widths and layouts only.
  if (s.kind != 1 || !EightOrSixteen(s.bits) || !MonoOrStereo(s.channels)) return false;
  if ((bits && !EightOrSixteen(w.bits)) || (channels && !MonoOrStereo(w.channels))) return false;
  // The products are formed in 64 bits so that a high rate cannot wrap. 8000 to 48000 is a ratio
  // of 6 and passes; 2000 to 48000 is 24 and fails.
  return !rate || (s.rate != 0 && uint64_t{s.rate} <= uint64_t{w.rate} * kMaxRateRatio &&
                   uint64_t{w.rate} <= uint64_t{s.rate} * kMaxRateRatio);
}

bool SegmentSuits(uint64_t style, const Format& w, const Format& s) {
  if (!Playable(style, w, s)) return false;
  if ((style & kMatchKind) && w.kind && s.kind != w.kind) return false;
  // A mismatch is forgiven where the style converts that property. The kind has no such exemption,
  // as no conversion changes it.
  if ((style & kMatchRate) && w.rate && s.rate != w.rate && !(style & kConvertRate)) return false;
  if ((style & kMatchBits) && w.bits && s.bits != w.bits && !(style & kConvertBits)) return false;
  if ((style & kMatchChannels) && w.channels && s.channels != w.channels && !(style & kConvertChannels)) return false;
  return true;
}

Format PlayedFormat(uint64_t style, const Format& w, const Format& s) {
  Format p = s;
  if ((style & kConvertRate) && w.rate) p.rate = w.rate;
  // Both widths must be 8 or 16, so a 24-bit segment keeps its own width even when another is
  // wanted.
  if ((style & kConvertBits) && (w.bits == 8 || w.bits == 16) && (s.bits == 8 || s.bits == 16)) p.bits = w.bits;
  if ((style & kConvertChannels) && (w.channels == 1 || w.channels == 2) && (s.channels == 1 || s.channels == 2))
    p.channels = w.channels;
  return p;
}

bool Converts(const Format& p, const Format& s) {
  return p.rate != s.rate || p.bits != s.bits || p.channels != s.channels;
}

uint32_t StereoToMono8(uint8_t* d, uint32_t samples) {
  const uint32_t frames = samples / 2;
  // Writing at i never overtakes the reads at 2i and 2i + 1, which makes the in-place pass work.
  // An odd last sample is dropped.
  for (uint32_t i = 0; i < frames; ++i) d[i] = static_cast<uint8_t>((d[2 * i] + d[2 * i + 1]) / 2);
  return frames;
}

uint32_t StereoToMono16(int16_t* d, uint32_t samples) {
  const uint32_t frames = samples / 2;
  // The sum is formed in int and cannot overflow; halving truncates toward zero, so -3 and 0 give
  // -1.
  for (uint32_t i = 0; i < frames; ++i) d[i] = static_cast<int16_t>((d[2 * i] + d[2 * i + 1]) / 2);
  return frames;
}

// The midpoint 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
void Widen8To16(const uint8_t* in, int16_t* out, uint32_t samples) {
  // Backwards, so the output may start where the input does.
  for (uint32_t i = samples; i-- > 0;) out[i] = static_cast<int16_t>((in[i] - 128) * 256);
}

void Narrow16To8(const int16_t* in, uint8_t* out, uint32_t samples) {
  // The cast back to 8 bits wraps on purpose: -32768 gives 128 + 128 = 256, stored as 0, while 0
  // gives 128 and 32767 gives 255.
  for (uint32_t i = 0; i < samples; ++i) out[i] = static_cast<uint8_t>((static_cast<uint16_t>(in[i]) >> 8) + 128);
}

// The output needs twice the input's bytes and a buffer of its own: running forwards, the first
// frame would already overwrite the second input sample.
void MonoToStereo(const uint8_t* in, uint8_t* out, uint32_t samples, uint32_t sampleBytes) {
  for (uint32_t i = 0; i < samples; ++i) {
    std::memcpy(out + (2 * i) * sampleBytes, in + i * sampleBytes, sampleBytes);
    std::memcpy(out + (2 * i + 1) * sampleBytes, in + i * sampleBytes, sampleBytes);
  }
}

void TimeText(char* out, unsigned size, uint64_t position, uint64_t length, uint32_t frameBytes, uint32_t rate) {
  // A zero frame size or rate yields 0 seconds instead of a division by zero; partial frames and
  // seconds are dropped.
  auto seconds = [&](uint64_t bytes) -> uint64_t { return frameBytes && rate ? bytes / frameBytes / rate : 0; };
  const uint64_t p = seconds(position), l = seconds(length);
  std::snprintf(out, size, "%02d:%02d:%02d / %02d:%02d:%02d", static_cast<int>(p / 3600),
                static_cast<int>(p % 3600 / 60), static_cast<int>(p % 60), static_cast<int>(l / 3600),
                static_cast<int>(l % 3600 / 60), static_cast<int>(l % 60));
}

}  // namespace wave
