#pragma once
// Binding a library's exports by name. The pointer type comes from the
// export's own prototype in its header, so a binding that does not match the
// header fails to compile instead of failing at the call:
//
//   auto open = OVK_BIND(module, K7Open);     // decltype(&::K7Open); null when missing
//   Lookup(OVK_EXPORT(K7Open))                // name and type for a lookup of one's own
//
// A table of exports from one list of names, bound in the list's order:
//
//   #define MY_EXPORTS(X) X(K7Open) X(K7GetEEP)
//   struct MyApi { MY_EXPORTS(OVK_EXPORT_FIELD) } api;
//   OVK_BIND_EACH(module, api, MY_EXPORTS);
//
// Exports that no header of ours declares (system libraries loaded by name)
// are bound with ovk::BindExport<Type>(module, "Name") and a prototype
// written beside the call.
#include <windows.h>

namespace ovk {

// An export's name together with the pointer type of its prototype.
template <class Fn>
struct ExportName {
  const char* text;
};

// The export of module as Fn; null when the module or the export is missing.
// The fallback name is looked up when the first is missing (a system library
// that exports only the ANSI form of a name).
template <class Fn>
Fn BindExport(HMODULE module, const char* name, const char* fallback = nullptr) {
  if (!module) return nullptr;
  FARPROC proc = GetProcAddress(module, name);
  if (!proc && fallback) proc = GetProcAddress(module, fallback);
  return reinterpret_cast<Fn>(proc);
}

template <class Fn>
Fn BindExport(HMODULE module, ExportName<Fn> name) {
  return BindExport<Fn>(module, name.text);
}

}  // namespace ovk

// The export's name with the type its header declares.
#define OVK_EXPORT(name) (::ovk::ExportName<decltype(&::name)>{#name})
// The export of module, typed by its header's prototype; null when missing.
#define OVK_BIND(module, name) ::ovk::BindExport((module), OVK_EXPORT(name))
// A pointer field named and typed after the export, null until bound.
#define OVK_EXPORT_FIELD(name) decltype(&::name) name = nullptr;
// Binds every field of table that list names (see above).
#define OVK_BIND_EACH(module, table, list) \
  do {                                     \
    auto& ovkTable = (table);              \
    HMODULE ovkModule = (module);          \
    list(OVK_BIND_ONE)                     \
  } while (0)
#define OVK_BIND_ONE(name) ovkTable.name = OVK_BIND(ovkModule, name);
