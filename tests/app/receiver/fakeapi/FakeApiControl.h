#pragma once
// The test's side of the stand-in API library: loads one build of it and
// drives it through its control exports. The stand-in starts clean.
#include <windows.h>

#include <string>
#include <utility>

#include "ovk7510api.h"

class FakeApiControl {
 public:
  // A path, or a library name found the way the clients find it.
  explicit FakeApiControl(std::string file) : path_(std::move(file)), module_(LoadLibraryA(path_.c_str())) { Reset(); }
  ~FakeApiControl() { FreeLibrary(module_); }
  FakeApiControl(const FakeApiControl&) = delete;
  FakeApiControl& operator=(const FakeApiControl&) = delete;

  const std::string& path() const { return path_; }
  HMODULE module() const { return module_; }
  // Forgets the results, records, registered callbacks and the log.
  void Reset() { Fn<void(__stdcall*)()>("fakeReset")(); }
  void Set(const char* name, int value) { Fn<void(__stdcall*)(const char*, int)>("fakeSetResult")(name, value); }
  void SetInfo(const RADIO_INFO& info) { Fn<void(__stdcall*)(const RADIO_INFO*)>("fakeSetInfo")(&info); }
  void SetEeprom(const OV_K7_EEPROM& e) { Fn<void(__stdcall*)(const OV_K7_EEPROM*)>("fakeSetEeprom")(&e); }
  // Runs the callback that this export registered on a thread of the
  // stand-in's own; false without one.
  bool Fire(const char* name) { return Fn<BOOL(__stdcall*)(const char*)>("fakeFire")(name) != FALSE; }
  std::string Log() {
    auto get = Fn<int(__stdcall*)(char*, int)>("fakeGetLog");
    std::string text(get(nullptr, 0) + 1, '\0');
    get(text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
  }
  bool Logged(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }
  bool Called(const std::string& name) { return Log().find(name + " ") != std::string::npos; }

 private:
  template <class F>
  F Fn(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }
  std::string path_;
  HMODULE module_;
};
