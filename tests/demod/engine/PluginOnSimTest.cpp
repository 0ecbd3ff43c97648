// The built K751Demod.qlx, through its exports only, on a simulated PCI
// receiver: it boots its program and keeps the block hand-shake going.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "FakeHost.h"
#include "MessagePump.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"
#include "k7dspmap.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  s = s.substr(0, s.find_last_of('\\'));
  return s.substr(0, s.find_last_of('\\'));
}

TEST(PluginOnSim, BuiltPluginRunsAPciReceiver) {
  SimReset();
  SimAddDevice("SIM00001", FALSE);
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry(folder.path());
  const std::string library = ProgramFolder() + "\\K751Demod.qlx";
  HMODULE module = LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << library;
  auto init = reinterpret_cast<QLX_PLUGIN_INIT>(GetProcAddress(module, QLX_EXPORT_INIT));
  auto start = reinterpret_cast<QLX_PLUGIN_START>(GetProcAddress(module, QLX_EXPORT_START));
  auto notify = reinterpret_cast<QLX_PLUGIN_NOTIFY>(GetProcAddress(module, QLX_EXPORT_NOTIFY));
  auto done = reinterpret_cast<QLX_PLUGIN_DONE>(GetProcAddress(module, QLX_EXPORT_DONE));
  ASSERT_TRUE(init && start && notify && done);
  char name[QLX_NAME_SIZE] = {};
  ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  {
    demodtest::FakeHost host(notify, 5);
    host.relay = true;
    demodtest::CapsBlock caps("Orvantis Communications", "K7PCIv13", "SIM00001");
    uint32_t mask = 0;
    ASSERT_NE(start(5, caps.caps(), &demodtest::FakeHost::Callback, &mask), -1);
    EXPECT_EQ(SimDspProgram(0), kDspProgramDemodPci);
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(SimDemodStep(0, 2000)) << "block " << i << " not acknowledged";
      ovktest::PumpFor(0);
    }
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 5; }, 5000));
    notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, 5000));
    done();
  }
  FreeLibrary(module);
  SimReset();
}

}  // namespace
