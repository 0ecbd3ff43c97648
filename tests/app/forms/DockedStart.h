#pragma once
// The main window started in a child process on the simulated receiver, with
// the test plug-in's copies in the folder the host searches.
#include <functional>
#include <string>

#include "FakePlugins.h"
#include "MessagePump.h"
#include "SimReceivers.h"
#include "StartupChild.h"
#include "vcltest/SeamFakes.h"

namespace formtest {

// The exit-code bit of a start that did not come up.
constexpr int kStartFailed = 1;

// The children find the plug-in folder where the host does.
inline std::string PluginFolder() {
  char path[MAX_PATH] = {};
  GetEnvironmentVariableA("QLX_PLUGIN_PATH", path, MAX_PATH);
  return path;
}

// A copy of the test plug-in in the plug-in folder.
inline hosttest::FakePlug Plug(const char* File) { return hosttest::FakePlug(PluginFolder() + "\\" + File); }

// The main window started on the simulated receiver; the message about the
// calibration file this folder lacks is answered.
struct Started {
  // Setup may change the simulated device before the start.
  explicit Started(const std::function<void()>& Setup = {}) {
    Devices({"66666666"});
    if (Setup) Setup();
    boxes.Answer(IDOK);
    r = CreateMainWindow();
  }
  TK7formParts& w() { return *r.Form; }
  int StartFailure() const { return r.EventSet && !r.Form->OpenFailed ? 0 : kStartFailed; }
  vcltest::MessageBoxResponder boxes;
  StartResult r;
};

// Runs the demodulator start that start-up posted.
inline void RunPendingStart(TK7formParts& W) {
  ovktest::PumpUntil([&] {
    MSG m;
    return !PeekMessageA(&m, W.Handle(), WM_START_DEMODULATOR, WM_START_DEMODULATOR, PM_NOREMOVE);
  });
}

}  // namespace formtest
