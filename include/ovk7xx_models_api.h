#pragma once
// Exports that only the API libraries of the family's other receiver models
// (OVK742API, OVK745API, OVK755API) offer. Those libraries are not part of
// this system; the plug-in's clients bind these names when present and the
// values they pass are fixed here: the receiver handle first, then
//  - CodecRead: two values passed through, the library's result back;
//  - CodecStart: a callback called with user on the library's codec thread,
//    -1 on success like StreamingStart;
//  - SetFMW: 1 = wide FM on, 0 = off.
#include "ovk7510api.h"

OVKAPI int __stdcall CodecRead(int handle, uint32_t first, uint32_t second);
OVKAPI int __stdcall CodecStart(int handle, STREAM_CALLBACK callback, void* user);
OVKAPI BOOL __stdcall CodecStop(int handle);
OVKAPI BOOL __stdcall SetFMW(int handle, int on);
