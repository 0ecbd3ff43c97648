#pragma once
// Values the panel's handler files share: the IF centre the display and
// the DSP words are relative to, the colours of the IF display's items, and
// the truncation toward zero every edit value goes through.
#include <cstdint>

namespace panel {

constexpr int32_t kIfCentreHz = 12000;

// COLORREF values.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kDarkRed = 0x000080;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNotchBandColor = 0xFF8080;
constexpr uint32_t kNotchMarkerColor = 0xFF0000;

inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

}  // namespace panel
