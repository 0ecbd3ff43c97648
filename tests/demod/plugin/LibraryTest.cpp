// The built K751Demod.qlx seen only through its four exports, as a host sees
// it: loaded from the program folder one level up, beside its runtime.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "FakeHost.h"
#include "MessagePump.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"

namespace demodtest {
namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  s = s.substr(0, s.find_last_of('\\'));
  return s.substr(0, s.find_last_of('\\'));
}

TEST(PluginLibrary, RunsADemoPanelThroughItsExports) {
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
  EXPECT_EQ(init(QLX_HOST_VERSION, QLX_DEFAULT_HOST_IDENTITY, name, sizeof name), 0);
  ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  EXPECT_STREQ(name, "K751 Demodulator");

  {
    FakeHost host(notify, 5);
    host.relay = true;
    CapsBlock caps("Orvantis Communications", "K7PCIv13-demo", "**DEMO**");
    uint32_t mask = 0;
    const int32_t handle = start(5, caps.caps(), &FakeHost::Callback, &mask);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(mask, 0xFFF000F5u);
    const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    ASSERT_TRUE(IsWindow(window));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_GE(r.right - r.left, 470);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 2; }, 10000));

    notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, 5000));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host.Count(QLX_NOTIFY_PLUGIN_STOPPED), 0u);
    done();
  }
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetFileAttributesA(folder.file("K751Demod_Config.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace demodtest
