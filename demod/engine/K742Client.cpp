/*
 * Loads the library, binds its exports into function pointers and forwards the codec calls through
 * them; the stream's callback comes back through a static thunk that recovers the client from its
 * context pointer.
 */
#include "K742Client.h"

namespace {

const RadioApiClient::ModelNames kNames{
    .pciKind = ReceiverDeviceBase::kK742Pci,
    .pciName = "Orvantis K742i",
    .serialKind = ReceiverDeviceBase::kK742Serial,
    .serialName = "Orvantis K742e/Ser",
    .usbKind = ReceiverDeviceBase::kK742Usb,
    .usbName = "Orvantis K742e/USB",
    .plainName = "Orvantis K742",
};

}  // namespace

K742Client::K742Client() {
  Load("OVK742API");
  K742Client::Bind();
}

int K742Client::Bind() {
  if (!RadioApiClient::Bind()) return 0;
  // Reached only when the base part has bound; otherwise the codec pointers keep their earlier
  // values.
  OVK_BIND_EACH(module, codec, RX_CODEC_EXPORTS);
  K7GetInfo = OVK_BIND(module, K7GetInfo);
  return 1;
}

int K742Client::OpenBySerial(const char* serialText) { return OpenIdentifiedBySerial(serialText, K7GetInfo, kNames); }

int K742Client::CodecRead(uint32_t first, uint32_t second) { return Forward(codec.CodecRead, first, second); }

// The library receives this object's address as context, so the client must outlive the stream.
int K742Client::CodecStart() { return Forward(codec.CodecStart, &CodecCallbackThunk, static_cast<void*>(this)); }

int K742Client::CodecStop() { return Forward(codec.CodecStop); }

void __stdcall K742Client::CodecCallbackThunk(void* client) {
  auto* self = static_cast<K742Client*>(client);
  self->codecCallback(self);
}
