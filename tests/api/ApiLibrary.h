#pragma once
// Loads the receiver API library the way its clients do (by name, exports
// bound with GetProcAddress) and unloads it at the end of the scope.
#include <windows.h>

#include <string>

#include "ovk7510api.h"

namespace apitest {

enum class Variant { Simulated, Production };

class ApiLibrary {
 public:
  explicit ApiLibrary(Variant variant = Variant::Simulated);
  ~ApiLibrary();
  ApiLibrary(const ApiLibrary&) = delete;
  ApiLibrary& operator=(const ApiLibrary&) = delete;

  HMODULE module() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  void Unload();

  template <typename Fn>
  Fn Bind(const char* name) const {
    return reinterpret_cast<Fn>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_ = nullptr;
};

// The production library sits one folder above the simulated one.
std::string LibraryPath(Variant variant);

}  // namespace apitest

#define API_FN(lib, name) ((lib).Bind<decltype(&name)>(#name))
