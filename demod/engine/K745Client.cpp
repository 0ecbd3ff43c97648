/*
 * Construction runs in two stages: the base constructor binds its own library, then this one swaps
 * in another and binds again through the same base code.
 */
#include "K745Client.h"

namespace {

const RadioApiClient::ModelNames kNames{
    .pciKind = ReceiverDeviceBase::kK745Pci,
    .pciName = "Orvantis K745i",
    .serialKind = ReceiverDeviceBase::kK745Serial,
    .serialName = "Orvantis K745e/Ser",
    .usbKind = ReceiverDeviceBase::kK745Usb,
    .usbName = "Orvantis K745e/USB",
    .plainName = "Orvantis K745",
};

}  // namespace

K745Client::K745Client() {
  HMODULE own = LoadLibraryA("OVK745API");
  // Every binding of the K742 part points into the library freed here.
  Unload();
  // Cleared before rebinding, so that a Bind that stops early leaves no pointer into the freed
  // library.
  codec = CodecApi{};
  K7GetInfo = nullptr;
  module = own;
  K745Client::Bind();
}

int K745Client::Bind() {
  // Uses the module just replaced, so the codec exports now come from this library.
  if (!K742Client::Bind()) return 0;
  K7GetInfo2 = OVK_BIND(module, K7GetInfo);
  fmwApi.SetFMW = OVK_BIND(module, SetFMW);
  return 1;
}

int K745Client::OpenBySerial(const char* serialText) { return OpenIdentifiedBySerial(serialText, K7GetInfo2, kNames); }
void K745Client::SetFMW(int on) { CachedSet(fmw, on, fmwApi.SetFMW, on); }
