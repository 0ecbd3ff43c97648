/*
 * Finds the module that holds this code by the address of the function itself, so inside a DLL it
 * gives the DLL and not the program. The lookup runs once and takes no reference on the module.
 */
#include "vcl/ModuleInstance.h"

namespace vcl {

HINSTANCE ModuleInstance() {
  static const HINSTANCE instance = [] {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleInstance), &module);
    return module ? module : GetModuleHandleA(nullptr);
  }();
  return instance;
}

}  // namespace vcl
