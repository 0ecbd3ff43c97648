/*
 * Finds the library from the running executable's folder, so the working directory doesn't matter,
 * and holds it from constructor to Unload or destructor, freeing it only once.
 */
#include "ApiLibrary.h"

namespace apitest {

std::string LibraryPath(Variant variant) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  dir.resize(dir.find_last_of('\\') + 1);
  return variant == Variant::Simulated ? dir + "OVK7510API.dll" : dir + "..\\OVK7510API.dll";
}

ApiLibrary::ApiLibrary(Variant variant) { module_ = LoadLibraryA(LibraryPath(variant).c_str()); }

ApiLibrary::~ApiLibrary() { Unload(); }

void ApiLibrary::Unload() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

}  // namespace apitest
