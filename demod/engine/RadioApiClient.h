#pragma once
// A client of one receiver model's API library: the basic exports bound by
// name, the open receiver's handle and identity, cached front-end setters.
// Every call checks that a receiver is open and the export is bound, and
// answers 0 otherwise; a missing export is never called.
#include <cstdint>

#include "ExportBinder.h"
#include "ReceiverDeviceBase.h"
#include "ovk7510api.h"
#include "ovk7xx_models_api.h"

// The basic exports that every model's library offers.
// clang-format off
#define RX_BASIC_EXPORTS(X) \
  X(CloseRadioDevice) \
  X(K7GetEEP) \
  X(K7GetInternalRSSI) \
  X(K7GetLock) \
  X(K7IsBusy) \
  X(K7Open) \
  X(GetSignalStrengthdBm) \
  X(IsDeviceConnected) \
  X(OpenRadioDevice) \
  X(SetAGC) \
  X(SetAtten) \
  X(SetFrequency) \
  X(SetIFGain) \
  X(SetPower)
// clang-format on

class RadioApiClient : public ReceiverDeviceBase {
 public:
  RadioApiClient();
  // Closes the receiver (never its DSPs) and frees the library.
  ~RadioApiClient() override;

  void SetAGC(int value) override;
  void SetAtten(int value) override;
  void SetIFGain(int value) override;
  void SetFrequency(uint64_t hz) override;  // sends the low 32 bits
  void SetPower(int value) override;
  float GetSignalStrengthdBm() override;
  int IsOpen() override { return radioHandle != 0; }
  virtual int Bind();
  virtual void Close();

  // Open without the information record: handle and EEPROM image only.
  int OpenBySerial(const char* serialText);
  int OpenByIndex(int index);

  int GetEEPROM(void* image256);
  uint32_t GetInternalRSSI();
  int IsDeviceConnected();
  int IsBusy();
  int GetLock(int flag);

  struct BasicApi {
    RX_BASIC_EXPORTS(OVK_EXPORT_FIELD)
  } basic;
  HMODULE module = nullptr;
  uint8_t eepromImage[256];
  uint32_t radioHandle = 0;

  // How one model names its receivers from the information record's
  // interface text; a kind of 0 means that text is not tested.
  struct ModelNames {
    int32_t pciKind;
    const char* pciName;
    int32_t serialKind;
    const char* serialName;
    int32_t usbKind;
    const char* usbName;
    const char* plainName;
  };

 protected:
  using InfoFn = decltype(&::K7GetInfo);

  // Loads the library; the caller binds it.
  void Load(const char* library);
  // Frees the library and forgets every basic binding.
  void Unload();
  // Open steps shared by every form: close what is open, take the handle the
  // opener gives (0 = failed) and copy the EEPROM image.
  template <class Opener>
  int BeginOpen(Opener opener) {
    if (IsOpen()) Close();
    radioHandle = static_cast<uint32_t>(opener());
    if (!radioHandle) return 0;
    if (basic.K7GetEEP) basic.K7GetEEP(Handle(), eepromImage);
    return 1;
  }
  // Opens with the information record, or with the model's fallback identity.
  int OpenIdentified(int handle, InfoFn info, const ModelNames& names, const char* fallbackSerial);
  int OpenIdentifiedBySerial(const char* serialText, InfoFn info, const ModelNames& names);
  int OpenIdentifiedByIndex(int index, InfoFn info, const ModelNames& names);

  int Handle() const { return static_cast<int>(radioHandle); }

  // Calls fn(handle, args...) when a receiver is open and fn is bound; 0 otherwise.
  template <class Fn, class... Args>
  auto Forward(Fn fn, Args... args) -> decltype(fn(0, args...)) {
    if (!radioHandle || !fn) return 0;
    return fn(Handle(), args...);
  }
  // Sends a changed value and caches it when the library took it.
  template <class T, class Fn, class... Args>
  void CachedSet(T& cache, T value, Fn fn, Args... args) {
    if (!radioHandle || !fn || value == cache) return;
    if (fn(Handle(), args...)) cache = value;
  }

 private:
  void ForgetReceiver();
};
