/*
 * Loads the model's library, binds the shared exports and then the information export, which both
 * ways of opening hand to the base class with the model names.
 */
#include "K751Client.h"

namespace {

// The serial entries are empty: the table names just a PCI and a USB variant.
const RadioApiClient::ModelNames kNames{
    .pciKind = ReceiverDeviceBase::kK751Pci,
    .pciName = "Orvantis K751i",
    .serialKind = ReceiverDeviceBase::kNone,
    .serialName = nullptr,
    .usbKind = ReceiverDeviceBase::kK751Usb,
    .usbName = "Orvantis K751e/USB",
    .plainName = "Orvantis K751",
};

}  // namespace

K751Client::K751Client() {
  Load("OVK7510API");
  K751Client::Bind();
}

int K751Client::Bind() {
  if (!RadioDspClient::Bind()) return 0;
  K7GetInfo = OVK_BIND(module, K7GetInfo);
  return 1;
}

int K751Client::OpenBySerial(const char* serialText) { return OpenIdentifiedBySerial(serialText, K7GetInfo, kNames); }
int K751Client::OpenByIndex(int index) { return OpenIdentifiedByIndex(index, K7GetInfo, kNames); }
