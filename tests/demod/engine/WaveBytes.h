#pragma once
// Byte builders for .wav test files: little-endian numbers, a format chunk,
// a WAVE segment and the RIFF header around a body.
#include <cstdint>
#include <string>

namespace wavebytes {

inline std::string U16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(v) + U16(v >> 16); }

// A format record of fmtSize bytes (14, 16, 18 or more).
inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                       uint32_t fmtSize = 18) {
  std::string f = U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align);
  if (fmtSize >= 16) f += U16(bits);
  if (fmtSize >= 18) f += U16(0);
  f.resize(fmtSize, '\0');
  return "fmt " + U32(fmtSize) + f;
}

inline std::string Segment(const std::string& fmt, const std::string& data, const std::string& between = "") {
  return "WAVE" + fmt + between + "data" + U32(uint32_t(data.size())) + data;
}

inline std::string Riff(const std::string& body) { return "RIFF" + U32(uint32_t(body.size())) + body; }

// 16-bit PCM at rate with channels.
inline std::string Pcm16(uint16_t channels, uint32_t rate, const std::string& data) {
  return Segment(Fmt(1, channels, rate, uint16_t(2 * channels), 16), data);
}

}  // namespace wavebytes
