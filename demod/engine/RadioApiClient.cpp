/*
 * Opens one receiver through a model library's exports, identifies it and passes calls on to it. A
 * derived class loads the library and binds it before any open can succeed. Each open closes the
 * previous receiver, takes a new handle and may then read the information record. That handle
 * gates the setters and forwarders, which do nothing or answer 0 without it.
 */
#include "RadioApiClient.h"

#include <cstring>
#include <string>

namespace {

constexpr uint64_t kDefaultMinHz = 9000;
constexpr uint64_t kDefaultMaxHz = 30000000;
constexpr size_t kInterfacePrefix = 6;  // "K7PCIv", "K7SERv", "K7USBv"

// Compares six bytes and ignores what follows the v, so a model text of K7PCIv3 still matches
// K7PCIv.
bool InterfaceIs(const RADIO_INFO& info, const char* prefix) {
  return std::memcmp(info.model, prefix, kInterfacePrefix) == 0;
}

}  // namespace

RadioApiClient::RadioApiClient() {
  minFrequency = kDefaultMinHz;
  maxFrequency = kDefaultMaxHz;
  std::memset(eepromImage, 0, sizeof eepromImage);
}

// The receiver has to be closed before Unload, because closing goes through an export of the
// library.
RadioApiClient::~RadioApiClient() {
  // Not the virtual Close: the DSPs are left to the library's last release.
  RadioApiClient::Close();
  Unload();
}

void RadioApiClient::Load(const char* library) { module = LoadLibraryA(library); }

// Clearing the bindings with the module makes the null tests in Forward and CachedSet stop calls
// into freed code.
void RadioApiClient::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  basic = BasicApi{};
}

int RadioApiClient::Bind() {
  // The module is null when Load failed or has not run.
  if (!module) return 0;
  OVK_BIND_EACH(module, basic, RX_BASIC_EXPORTS);
  return 1;
}

void RadioApiClient::Close() {
  if (!radioHandle) return;
  // The handle is still needed here; ForgetReceiver zeroes it afterwards.
  if (basic.CloseRadioDevice) basic.CloseRadioDevice(Handle());
  ForgetReceiver();
}

void RadioApiClient::ForgetReceiver() {
  radioHandle = 0;
  KQString_Set_String(&serial, "");
  KQString_Set_String(&modelName, "");
  interfaceKind = kNone;
}

// ---------------------------------------------------------------------------
// Opening

int RadioApiClient::OpenBySerial(const char* serialText) {
  // An unbound opener yields handle 0, which BeginOpen reports as a failed open.
  return BeginOpen([&] { return basic.K7Open ? basic.K7Open(serialText) : 0; });
}

int RadioApiClient::OpenByIndex(int index) {
  return BeginOpen([&] { return basic.OpenRadioDevice ? basic.OpenRadioDevice(index) : 0; });
}

int RadioApiClient::OpenIdentifiedBySerial(const char* serialText, InfoFn info, const ModelNames& names) {
  if (!BeginOpen([&] { return basic.K7Open ? basic.K7Open(serialText) : 0; })) return 0;
  return OpenIdentified(Handle(), info, names, serialText);
}

int RadioApiClient::OpenIdentifiedByIndex(int index, InfoFn info, const ModelNames& names) {
  if (!BeginOpen([&] { return basic.OpenRadioDevice ? basic.OpenRadioDevice(index) : 0; })) return 0;
  // An index carries no serial text to fall back on, hence the empty one.
  return OpenIdentified(Handle(), info, names, "");
}

int RadioApiClient::OpenIdentified(int handle, InfoFn info, const ModelNames& names, const char* fallbackSerial) {
  RADIO_INFO record;
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  // A missing or failing information call does not fail the open: the receiver counts as the PCI
  // kind with the plain name and the default 9 kHz to 30 MHz range.
  if (!info || !info(handle, &record)) {
    KQString_Set_String(&serial, fallbackSerial ? fallbackSerial : "");
    interfaceKind = names.pciKind;
    KQString_Set_String(&modelName, names.plainName);
    minFrequency = kDefaultMinHz;
    maxFrequency = kDefaultMaxHz;
    return 1;
  }
  // The serial field has no room for a terminator when it is full.
  const std::string text(record.serial, strnlen(record.serial, sizeof record.serial));
  KQString_Set_String(&serial, text.c_str());
  const struct {
    const char* prefix;
    int32_t kind;
    const char* name;
  } interfaces[] = {
      {"K7PCIv", names.pciKind, names.pciName},
      {"K7SERv", names.serialKind, names.serialName},
      {"K7USBv", names.usbKind, names.usbName},
  };
  for (const auto& i : interfaces) {
    // A kind of 0 skips the row, so a model without that interface never takes its name. If no row
    // matches, kind and name stay as they were.
    if (i.kind == kNone || !InterfaceIs(record, i.prefix)) continue;
    interfaceKind = i.kind;
    KQString_Set_String(&modelName, i.name);
    break;
  }
  minFrequency = record.minFrequency;
  maxFrequency = record.maxFrequency;
  return 1;
}

// ---------------------------------------------------------------------------
// Cached setters and forwarders

void RadioApiClient::SetAGC(int value) { CachedSet(agc, value, basic.SetAGC, value); }
void RadioApiClient::SetAtten(int value) { CachedSet(atten, value, basic.SetAtten, value); }
void RadioApiClient::SetIFGain(int value) { CachedSet(ifGain, value, basic.SetIFGain, value); }
void RadioApiClient::SetPower(int value) { CachedSet(power, value, basic.SetPower, value); }

void RadioApiClient::SetFrequency(uint64_t hz) {
  CachedSet(frequency, hz, basic.SetFrequency, static_cast<uint32_t>(hz));
}

// The library's figure is scaled by a tenth: -735 becomes -73.5 dBm. With no open receiver the
// answer is 0.
float RadioApiClient::GetSignalStrengthdBm() { return static_cast<float>(Forward(basic.GetSignalStrengthdBm)) * 0.1f; }

int RadioApiClient::GetEEPROM(void* image256) { return Forward(basic.K7GetEEP, image256); }
uint32_t RadioApiClient::GetInternalRSSI() { return Forward(basic.K7GetInternalRSSI); }
int RadioApiClient::IsDeviceConnected() { return Forward(basic.IsDeviceConnected); }
int RadioApiClient::IsBusy() { return Forward(basic.K7IsBusy); }
int RadioApiClient::GetLock(int flag) { return Forward(basic.K7GetLock, flag); }
