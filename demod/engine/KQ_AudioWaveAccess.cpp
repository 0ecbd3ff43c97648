// The wave-device combo box's view of the sound-card stream.
#include "KQ_AudioWaveAccess.h"

#include "KQ_AudioWave.h"

const KQStringList* KQ_AudioWaveDeviceNames(const KQ_AudioWave* wave, bool input) {
  return input ? &wave->inputNames : &wave->outputNames;
}

int32_t KQ_AudioWaveCurrentDevice(const KQ_AudioWave* wave, bool input) {
  return input ? wave->inputDevice : wave->outputDevice;
}

void KQ_AudioWaveSelectDevice(KQ_AudioWave* wave, bool input, int32_t index) {
  if (input)
    wave->SetInputDevice(index);
  else
    wave->SetOutputDevice(index);
}
