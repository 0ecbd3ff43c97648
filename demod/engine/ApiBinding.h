#pragma once
// Binding an outside library's exports by name. Each pointer field takes its
// type from the export's own prototype, so a binding that does not match the
// header fails to compile instead of failing at the call.
#include <windows.h>

#include "ovk7510api.h"
#include "ovk7xx_models_api.h"

// A pointer field for one export, null until bound.
#define RX_API_FIELD(name) decltype(&::name) name = nullptr;
// The export as its prototype's pointer type; null when module lacks it.
#define RX_API_LOOKUP(module, name) reinterpret_cast<decltype(&::name)>(GetProcAddress((module), #name))
// Binds the field of that name in table.
#define RX_API_BIND(module, table, name) ((table).name = RX_API_LOOKUP(module, name))

// One list of export names drives a table's fields and its binding, in the
// list's order:
//   #define MY_EXPORTS(X) X(K7Open) X(K7GetEEP)
//   struct MyApi { MY_EXPORTS(RX_API_FIELD) } api;
//   RX_API_BIND_EACH(module, api, MY_EXPORTS);
#define RX_API_BIND_EACH(module, table, list) \
  do {                                        \
    auto& rxTable = (table);                  \
    HMODULE rxModule = (module);              \
    list(RX_API_BIND_ONE)                     \
  } while (0)
#define RX_API_BIND_ONE(name) RX_API_BIND(rxModule, rxTable, name);
