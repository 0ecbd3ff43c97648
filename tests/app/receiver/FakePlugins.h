#pragma once
// Plug-in folders filled with copies of the test plug-in, and access to a
// loaded copy's log and control exports.
#include <windows.h>

#include <string>
#include <vector>

#include "ExeDir.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"
#include "qlx.h"

namespace hosttest {

using rxtest::ExeDir;

// One copy of the test plug-in, seen through its control exports.
class FakePlug {
 public:
  explicit FakePlug(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  HMODULE Module() const { return GetModuleHandleA(path_.c_str()); }
  bool Loaded() const { return Module() != nullptr; }

  std::string Log() const {
    auto get = Fn<int32_t(__stdcall*)(char*, int32_t)>("fakeGetLog");
    if (!get) return "(not loaded)";
    std::string text(get(nullptr, 0) + 1, '\0');
    get(text.data(), static_cast<int32_t>(text.size()));
    text.resize(text.size() - 1);
    return text;
  }
  void ClearLog() const {
    if (auto f = Fn<void(__stdcall*)()>("fakeClearLog")) f();
  }
  // Log lines that begin with the prefix.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    const std::string text = Log();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
      pos = end + 1;
    }
    return out;
  }
  int Send(int cmd, uint32_t value = 0, int size = 0, void* data = nullptr) const {
    return Fn<int32_t(__stdcall*)(int32_t, uint32_t, int32_t, void*)>("fakeSend")(cmd, value, size, data);
  }
  int SendFromThread(int cmd, uint32_t value = 0, int size = 0, void* data = nullptr) const {
    return Fn<int32_t(__stdcall*)(int32_t, uint32_t, int32_t, void*)>("fakeSendFromThread")(cmd, value, size, data);
  }
  int Handle() const { return Fn<int32_t(__stdcall*)()>("fakeHandle")(); }

 private:
  template <class F>
  F Fn(const char* name) const {
    HMODULE m = Module();
    return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
  }
  std::string path_;
};

// A temporary plug-in folder.
class PluginFolder {
 public:
  // Copies a build of the test plug-in ("fakeplug", "fakeplug_nodone",
  // "fakeplug_nonotify") as File with its configuration.
  FakePlug Add(const std::string& file, const std::string& config, const std::string& build = "fakeplug") {
    const std::string path = dir_.file(file);
    CopyFileA((ExeDir() + "\\" + build + ".qlx").c_str(), path.c_str(), FALSE);
    ovktest::WriteFileBytes(path + ".cfg", config);
    return FakePlug(path);
  }
  void AddBytes(const std::string& file, const std::string& bytes) { ovktest::WriteFileBytes(dir_.file(file), bytes); }
  const std::string& path() const { return dir_.path(); }

 private:
  ovktest::TempDir dir_;
};

// Points QLX_PLUGIN_PATH at a folder for the lifetime of the object.
class PluginPathVariable {
 public:
  explicit PluginPathVariable(const std::string& folder) { SetEnvironmentVariableA("QLX_PLUGIN_PATH", folder.c_str()); }
  ~PluginPathVariable() { SetEnvironmentVariableA("QLX_PLUGIN_PATH", nullptr); }
};

using ovktest::RegistrySearchPath;

}  // namespace hosttest
