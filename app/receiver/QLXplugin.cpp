/*
 * Loads one plug-in library, resolves its exports by name and runs its init, which supplies the
 * name and type. Load leaves Module set only when init returned a nonzero type.
 */
#include "QLXplugin.h"

namespace {
template <class Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}
}  // namespace

QLXplugin::~QLXplugin() { Release(); }

void QLXplugin::Release() {
  if (Module) FreeLibrary(Module);
  Module = nullptr;
}

DWORD QLXplugin::Load(const AnsiString& FilePath, const AnsiString& HostIdentity) {
  Path = FilePath;
  Name.clear();
  Handle = QLX_NOT_HANDLED;
  Mask = 0;
  Module = LoadLibraryA(FilePath.c_str());
  if (!Module) return GetLastError();
  qlxPluginInit = Export<QLX_PLUGIN_INIT>(Module, QLX_EXPORT_INIT);
  qlxPluginDone = Export<QLX_PLUGIN_DONE>(Module, QLX_EXPORT_DONE);
  qlxPluginStart = Export<QLX_PLUGIN_START>(Module, QLX_EXPORT_START);
  qlxPluginNotify = Export<QLX_PLUGIN_NOTIFY>(Module, QLX_EXPORT_NOTIFY);
  // The done export may be missing; the host tests it before the call.
  if (!qlxPluginInit || !qlxPluginStart || !qlxPluginNotify) {
    Release();
    return 0;
  }
  char name[QLX_NAME_SIZE] = {};
  PluginType = qlxPluginInit(QLX_HOST_VERSION, HostIdentity.c_str(), name, QLX_NAME_SIZE);
  if (PluginType == 0) {
    Release();
    return 0;
  }
  // The plug-in may have filled the whole buffer, so the last byte is set to end the string.
  name[QLX_NAME_SIZE - 1] = '\0';
  Name = name;
  return 0;
}

void QLXplugin::Notify(int HostHandle, int Code, uint32_t Value, int Size, void* Data) const {
  if (qlxPluginNotify) qlxPluginNotify(HostHandle, Code, Value, Size, Data);
}
