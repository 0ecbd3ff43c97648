#pragma once
// The four parts of the demodulator structure diagram: two-colour images
// (white drawing on dark grey), 176 pixels high, drawn once in code. The
// lines pass through the probe points of the structure window.
#include <cstdint>

#include "KQDynamicPixMap.h"

namespace diagram {

constexpr int kHeight = 176;
constexpr int kTop = 26;
// Left edges in the window and widths of the parts.
constexpr int kInputX = 4, kInputWidth = 194;
constexpr int kAgcX = 198, kAgcWidth = 120;
constexpr int kModeX = 318, kModeWidth = 138;
constexpr int kOutputX = 456, kOutputWidth = 176;

// Pictures of the mode part.
enum ModePicture : int32_t { ModeAm, ModeCostas, ModeLsb, ModeUsb, ModeIsb, ModeFm };

const KQ_Image* InputPart();
const KQ_Image* AgcPart(bool withAgc);
const KQ_Image* ModePart(ModePicture picture);
const KQ_Image* OutputPart(bool twoChannels);

}  // namespace diagram
