#pragma once
// What the wave-device combo box needs of the engine's sound-card stream.
// The toolkit does not link the engine: the plug-in defines these next to
// the stream class, and tests define them over a recording stand-in.
#include <cstdint>

#include "ovk751rt.h"

class KQ_AudioWave;

// The wave-in (input true) or wave-out device names; entry 0 is the system
// default device.
const KQStringList* KQ_AudioWaveDeviceNames(const KQ_AudioWave* wave, bool input);
// The index of the current wave-in or wave-out device.
int32_t KQ_AudioWaveCurrentDevice(const KQ_AudioWave* wave, bool input);
// SetInputDevice or SetOutputDevice with the index.
void KQ_AudioWaveSelectDevice(KQ_AudioWave* wave, bool input, int32_t index);
