#pragma once
// The root of the receiver clients: the values a client last took and the
// identity of the open receiver. Without a receiver library behind it, its
// setters only remember the value.
#include <cstdint>

#include "KQ_Object.h"
#include "ovk751rt.h"

class ReceiverDeviceBase : public KQ_Object {
 public:
  ReceiverDeviceBase();
  ~ReceiverDeviceBase() override;

  virtual void SetAGC(int value) { agc = value; }
  virtual void SetAtten(int value) { atten = value; }
  virtual void SetIFGain(int value) { ifGain = value; }
  virtual void SetFrequency(uint64_t hz) { frequency = hz; }
  virtual void SetPower(int value) { power = value; }
  virtual float GetSignalStrengthdBm() { return 0.0f; }
  virtual int IsOpen() { return 0; }

  // Model and interface of the open receiver.
  enum Kind : int32_t {
    kNone = 0,
    kK742Pci = 1,
    kK742Serial,
    kK742Usb,
    kK745Pci,
    kK745Serial,
    kK745Usb,
    kK751Pci,
    kK751Usb,
    kK755Pci,
    kK755Usb,
  };

  int32_t agc = 0;
  int32_t atten = 0;
  int32_t ifGain = 0;
  KQString modelName;
  uint64_t frequency = 0;
  uint64_t minFrequency = 0;
  uint64_t maxFrequency = 0;
  int32_t power = 0;
  int32_t interfaceKind = kNone;
  KQString serial;
};
