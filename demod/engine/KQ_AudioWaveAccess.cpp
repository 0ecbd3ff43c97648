// The sound-card stream's device list, as the wave-device combo box sees it.
#include "KQ_AudioWave.h"

const KQStringList* KQ_AudioWave::DeviceNames(bool input) const { return input ? &inputNames : &outputNames; }

int32_t KQ_AudioWave::CurrentDevice(bool input) const { return input ? inputDevice : outputDevice; }

void KQ_AudioWave::SelectDevice(bool input, int32_t index) {
  if (input) SetInputDevice(index);
  else SetOutputDevice(index);
}
