#pragma once
// What the wave-device combo box needs of a sound-card stream: its device
// names, its current devices and the choice of one. The toolkit knows no
// stream class; the plug-in's stream answers these, and tests answer them
// with a recording stand-in.
#include <cstdint>

#include "ovk751rt.h"

class KQ_WaveDeviceList {
 public:
  // The wave-in (input true) or wave-out device names; entry 0 is the system
  // default device.
  virtual const KQStringList* DeviceNames(bool input) const = 0;
  // The index of the current wave-in or wave-out device.
  virtual int32_t CurrentDevice(bool input) const = 0;
  // Makes the device of that index the current wave-in or wave-out device.
  virtual void SelectDevice(bool input, int32_t index) = 0;

 protected:
  ~KQ_WaveDeviceList() = default;
};
