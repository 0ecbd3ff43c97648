/*
 * Loads the model's library and binds its exports in the constructor; opening and the wide-FM
 * switch then work through those pointers.
 */
#include "K755Client.h"

namespace {

const RadioApiClient::ModelNames kNames{
    .pciKind = ReceiverDeviceBase::kK755Pci,
    .pciName = "Orvantis K755i",
    .serialKind = ReceiverDeviceBase::kNone,
    .serialName = nullptr,
    .usbKind = ReceiverDeviceBase::kK755Usb,
    .usbName = "Orvantis K755e",
    .plainName = "Orvantis K755",
};

}  // namespace

K755Client::K755Client() {
  Load("OVK755API");
  // Virtual dispatch in a constructor stops at this class, and the qualified name says so.
  K755Client::Bind();
}

int K755Client::Bind() {
  if (!RadioDspClient::Bind()) return 0;
  K7GetInfo = OVK_BIND(module, K7GetInfo);
  // Bound last, so SetFMW has its export only after the base part has succeeded.
  fmwApi.SetFMW = OVK_BIND(module, SetFMW);
  return 1;
}

int K755Client::OpenBySerial(const char* serialText) { return OpenIdentifiedBySerial(serialText, K7GetInfo, kNames); }
int K755Client::OpenByIndex(int index) { return OpenIdentifiedByIndex(index, K7GetInfo, kNames); }
void K755Client::SetFMW(int on) { CachedSet(fmw, on, fmwApi.SetFMW, on); }
