#pragma once
// What a test of the application's plug-in host with the built demodulator
// stands on: answered boxes, the host thread named, and a plug-in folder
// holding a copy of K751Demod.qlx, registered as the search path.
#include <windows.h>

#include <string>

#include "QlxHostThread.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"
#include "TmyCustomQLXserver.h"
#include "vcltest/SeamFakes.h"

namespace demodtest {

class HostedPluginFolder {
 public:
  // from: the folder that holds the built K751Demod.qlx.
  explicit HostedPluginFolder(const std::string& from) : plugin_(Copied(folder_, from)), registry_(folder_.path()) {
    SetQlxHostThreadId(GetCurrentThreadId());
  }
  ~HostedPluginFolder() {
    TmyCustomQLXserver::AllowUnloadAgain();
    SetQlxHostThreadId(0);
  }
  // The copy's path; empty when the copy failed.
  const std::string& plugin() const { return plugin_; }
  std::string file(const char* name) const { return folder_.file(name); }

 private:
  static std::string Copied(const ovktest::TempDir& folder, const std::string& from) {
    const std::string to = folder.file("K751Demod.qlx");
    return CopyFileA((from + "\\K751Demod.qlx").c_str(), to.c_str(), FALSE) ? to : std::string();
  }
  vcltest::MessageBoxResponder boxes_;
  ovktest::TempDir folder_;
  std::string plugin_;
  ovktest::RegistrySearchPath registry_;
};

}  // namespace demodtest
