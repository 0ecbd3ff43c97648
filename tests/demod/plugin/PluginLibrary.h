#pragma once
// The built K751Demod.qlx loaded as a host loads it, from the program
// folder one level up (beside its runtime), with its four exports.
#include <windows.h>

#include <string>

#include "qlx.h"

namespace demodtest {

inline std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  s = s.substr(0, s.find_last_of('\\'));
  return s.substr(0, s.find_last_of('\\'));
}

struct PluginLibrary {
  PluginLibrary()
      : path(ProgramFolder() + "\\K751Demod.qlx"),
        module(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)),
        init(Export<QLX_PLUGIN_INIT>(QLX_EXPORT_INIT)),
        start(Export<QLX_PLUGIN_START>(QLX_EXPORT_START)),
        notify(Export<QLX_PLUGIN_NOTIFY>(QLX_EXPORT_NOTIFY)),
        done(Export<QLX_PLUGIN_DONE>(QLX_EXPORT_DONE)) {}
  bool loaded() const { return module && init && start && notify && done; }

  std::string path;
  HMODULE module;
  QLX_PLUGIN_INIT init;
  QLX_PLUGIN_START start;
  QLX_PLUGIN_NOTIFY notify;
  QLX_PLUGIN_DONE done;

 private:
  template <class F>
  F Export(const char* name) const {
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
  }
};

}  // namespace demodtest
