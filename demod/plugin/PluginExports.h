#pragma once
// The plug-in's four exports (stdcall, undecorated in the library), typed
// as the protocol's header binds them.
#include <cstdint>

#include "qlx.h"

#define QLX_EXPORT extern "C" __declspec(dllexport)

QLX_EXPORT int32_t __stdcall qlxPluginInit(int32_t hostVersion, const char* hostIdentity, char* nameBuffer,
                                           int32_t nameBufferSize);
QLX_EXPORT int32_t __stdcall qlxPluginStart(int32_t hostHandle, RADIODEVCAPS* record, QLXCALLBACK callback,
                                            uint32_t* notifyMask);
QLX_EXPORT int32_t __stdcall qlxPluginNotify(int32_t hostHandle, int32_t code, uint32_t value, int32_t size,
                                             void* data);
QLX_EXPORT void __stdcall qlxPluginDone();
