#pragma once
// The plug-in's name: what qlxPluginInit hands the host, the start of every
// panel caption, the data of the goodbye command and the name a panel
// recognises as its own when the host reports a stopped plug-in.
#include <cstdint>

// Writable, as the host may keep a pointer to what it was given.
extern char PluginName[17];  // "K751 Demodulator" and its terminator

// The word qlxPluginInit answers: a docked demodulator (category 4, bit 7),
// bit 0 set.
constexpr int32_t kPluginType = 0x481;
