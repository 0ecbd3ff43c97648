#pragma once
// What every panel test stands on: a temporary plug-in folder in the
// registry (the panel keeps its settings file there; without one the file
// would land at the drive's root), the fake host, the stand-in API library
// beside the program, and answered fatal boxes.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemodPanel.h"
#include "FakeHost.h"
#include "InstanceList.h"
#include "KQ_FatalBox.h"
#include "MessagePump.h"
#include "PluginExports.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"

namespace demodtest {

constexpr char kMaker[] = "Orvantis Communications";
constexpr char kDemoProduct[] = "K7PCIv13-demo";
constexpr char kDemoSerial[] = "**DEMO**";

// One DSP write the stand-in library took.
struct DspWrite {
  uint32_t address;
  std::vector<uint16_t> words;
};

// The stand-in OVK7510API beside the program: its call log, its DSP writes
// and results.
class FakeApi {
 public:
  FakeApi() : module_(LoadLibraryA("OVK7510API")) { Reset(); }
  ~FakeApi() { FreeLibrary(module_); }
  void Reset() { Call<void(__stdcall*)()>("fakeReset")(); }
  void SetResult(const char* name, int value) {
    Call<void(__stdcall*)(const char*, int)>("fakeSetResult")(name, value);
  }
  std::string Log() const {
    auto get = Call<int(__stdcall*)(char*, int)>("fakeGetLog");
    std::string text(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
    get(text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
  }
  std::vector<DspWrite> DspWrites() const {
    auto get = Call<int(__stdcall*)(uint32_t*, int)>("fakeGetDspWrites");
    std::vector<uint32_t> flat(static_cast<size_t>(get(nullptr, 0)));
    get(flat.data(), static_cast<int>(flat.size()));
    std::vector<DspWrite> writes;
    for (size_t i = 0; i + 1 < flat.size(); i += 2 + flat[i + 1])
      writes.push_back({flat[i], std::vector<uint16_t>(flat.begin() + static_cast<ptrdiff_t>(i + 2),
                                                       flat.begin() + static_cast<ptrdiff_t>(i + 2 + flat[i + 1]))});
    return writes;
  }
  // The writes to one address, in order.
  std::vector<std::vector<uint16_t>> WritesTo(uint32_t address) const {
    std::vector<std::vector<uint16_t>> words;
    for (const DspWrite& w : DspWrites())
      if (w.address == address) words.push_back(w.words);
    return words;
  }
  void ClearDspWrites() { Call<void(__stdcall*)()>("fakeClearDspWrites")(); }
  bool Fire(const char* name) { return Call<BOOL(__stdcall*)(const char*)>("fakeFire")(name) != FALSE; }

 private:
  template <class F>
  F Call(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }
  HMODULE module_;
};

class PanelTest : public testing::Test {
 protected:
  PanelTest() : registry_(folder_.path()), host_(&qlxPluginNotify) {
    previousFatal_ = SetFatalHandler(&AnswerFatal);
    fatalCaptions().clear();
  }
  ~PanelTest() override {
    // Panels a test left running end as the host would end them.
    while (InstanceCount > 0) {
      const int32_t before = InstanceCount;
      InstanceList[0]->HandleHostNotify(InstanceList[0]->HostHandle, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
      ovktest::PumpUntil([&] { return InstanceCount < before; }, 2000);
      if (InstanceCount >= before) break;
    }
    SetFatalHandler(previousFatal_);
  }

  // Starts a panel through the export; its window handle or -1.
  int32_t Start(CapsBlock& caps, int32_t hostHandle = 1) {
    mask_ = 0;
    return qlxPluginStart(hostHandle, caps.caps(), &FakeHost::Callback, &mask_);
  }
  DemodPanel* StartDemo(int32_t hostHandle = 1) {
    CapsBlock caps(kMaker, kDemoProduct, kDemoSerial);
    const int32_t before = InstanceCount;
    if (Start(caps, hostHandle) == -1 || InstanceCount != before + 1) return nullptr;
    return InstanceList[before];
  }
  // Closes a panel as the host does and waits until its window is gone.
  void ClosePanel(DemodPanel* panel) {
    const int32_t before = InstanceCount;
    qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    ovktest::PumpUntil([&] { return InstanceCount < before; }, 2000);
  }
  // A plain window of the host's: top-level when parent is null.
  static HWND HostWindow(const char* caption, HWND parent, int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PanelTestHostWindow";
    RegisterClassA(&wc);  // fails harmlessly once registered
    const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE;
    return CreateWindowExA(0, wc.lpszClassName, caption, style, 0, 0, width, height, parent, nullptr, wc.hInstance,
                           nullptr);
  }
  // Docks the panel into a host's window as the host does.
  static void Dock(DemodPanel* panel, HWND into) {
    SetWindowLongPtrA(panel->handle, GWL_STYLE, (GetWindowLongPtrA(panel->handle, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    SetParent(panel->handle, into);
  }
  std::string ConfigFile() const { return folder_.file("K751Demod_Config.dat"); }
  std::string SearchPath() const { return folder_.path(); }

  static std::vector<std::string>& fatalCaptions() {
    static std::vector<std::string> captions;
    return captions;
  }

  ovktest::TempDir folder_;
  ovktest::RegistrySearchPath registry_;
  FakeApi api_;
  FakeHost host_;
  uint32_t mask_ = 0;

 private:
  static int AnswerFatal(const char* caption, const char*, int) {
    fatalCaptions().push_back(caption);
    return 1;
  }
  KQ_FatalHandler previousFatal_ = nullptr;
};

}  // namespace demodtest
