#pragma once
// The recording and playback controls as the block thread sees them: one
// word of bits that the panel's thread publishes whenever the controls may
// have changed, so a block reads one consistent state and never a widget.
#include <cstdint>

namespace transport {

constexpr uint32_t kRecord = 1u << 0;
constexpr uint32_t kPlay = 1u << 1;
constexpr uint32_t kPause = 1u << 2;
constexpr uint32_t kLoop = 1u << 3;
constexpr uint32_t kIf = 1u << 4;
constexpr uint32_t kMute = 1u << 5;
constexpr uint32_t kSkipForwardPressed = 1u << 6;  // the user is about to move
constexpr uint32_t kStopPressed = 1u << 7;         // the user is about to stop
constexpr uint32_t kPauseBelowSquelch = 1u << 8;   // the settings' choice

}  // namespace transport
