// The plug-in's four exports: the host's only way in.
#include <cstring>

#include "DemodPanel.h"
#include "HandlerScope.h"
#include "InstanceList.h"
#include "KQ_FatalBox.h"
#include "PluginExports.h"
#include "PluginName.h"

namespace {

constexpr char kMaker[] = "Orvantis Communications";
constexpr char kDspMaker[] = "Analog Devices";
constexpr char kDspModel[] = "ADSP-2185";
constexpr int32_t kDspDescribed = 2;

// Compares a fixed-size text field, which has no terminator when full, with
// a text.
template <size_t N>
bool FieldEquals(const char (&field)[N], const char* text) {
  char copy[N + 1] = {};
  std::memcpy(copy, field, N);
  return StringCompare(copy, text) == 0;
}

// 25 PCI, 26 serial, 27 USB; 0 for a receiver of another maker, and for a
// record whose size word does not even cover a header (nothing in it can be
// trusted to be there).
int32_t StartModeOf(const RADIODEVCAPS* record) {
  if (!record || record->Size < QLX_CAPS_HEADER_SIZE) return 0;
  if (!FieldEquals(record->Manufacturer, kMaker)) return 0;
  if (std::memcmp(record->Product, "K7PCIv", 6) == 0) return kStartPci;
  if (std::memcmp(record->Product, "K7SERv", 6) == 0) return kStartSerial;
  if (std::memcmp(record->Product, "K7USBv", 6) == 0) return kStartUsb;
  return kStartPci;
}

// The DSP description is read only from a block whose parts all lie inside it.
int32_t DspFlagOf(const RADIODEVCAPS* record) {
  const QLX_DSPINFO* dsp = record->Dsp;
  if (!dsp || !QlxCapsBlockValid(record, record->Size)) return 0;
  return FieldEquals(dsp->Maker, kDspMaker) && FieldEquals(dsp->Chip, kDspModel) ? kDspDescribed : 0;
}

}  // namespace

QLX_EXPORT int32_t __stdcall qlxPluginInit(int32_t /*hostVersion*/, const char* hostIdentity, char* nameBuffer,
                                           int32_t nameBufferSize) {
  if (!hostIdentity || StringCompare(hostIdentity, QLX_HOST_IDENTITY) != 0) return 0;
  if (nameBuffer && nameBufferSize > 0) std::strncpy(nameBuffer, PluginName, static_cast<size_t>(nameBufferSize));
  return kPluginType;
}

QLX_EXPORT int32_t __stdcall qlxPluginStart(int32_t hostHandle, RADIODEVCAPS* record, QLXCALLBACK callback,
                                            uint32_t* notifyMask) {
  const int32_t startMode = StartModeOf(record);
  if (startMode == 0) {
    KQ_ShowFatal("QLX Fatal Error", "The plug-in can't be used with the current receiver!", 0);
    return QLX_START_FAILED;
  }
  auto* panel = new DemodPanel(hostHandle, record, callback, notifyMask, startMode, DspFlagOf(record));
  if (!panel->Started() || !AppendInstance(panel)) {
    delete panel;
    return QLX_START_FAILED;
  }
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(panel->handle));
}

// The host does not use the answer: 1 when a panel took the notification.
QLX_EXPORT int32_t __stdcall qlxPluginNotify(int32_t hostHandle, int32_t code, uint32_t value, int32_t size,
                                             void* data) {
  // The host relays the stream status at once, on the sending plug-in's
  // stream thread; the list belongs to the host's thread and no panel wants
  // the relay, so it is not walked for it.
  if (code == QLX_NOTIFY_STREAM_STATUS) return 0;
  // The count is read again at every step: the close request removes its
  // panel from the list.
  for (int32_t i = 0; i < InstanceCount; ++i)
    if (InstanceList[i]->HandleHostNotify(hostHandle, code, value, size, data)) return 1;
  return 0;
}

// Panels end with the host's close request or with their windows. The host
// frees the library once this returns; when that comes from a loop that a
// handler of one of its windows runs (a box, whose loop dispatched the
// host's close), the handler would return into unmapped code, and a
// library cannot let itself go from its own code later: it then stays
// loaded for the rest of the process.
QLX_EXPORT void __stdcall qlxPluginDone() {
  if (!KQ_HandlerScope::AnyRuns()) return;
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCSTR>(&qlxPluginDone), &self);
}
