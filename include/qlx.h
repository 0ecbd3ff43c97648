#pragma once
// The QLX plug-in protocol: what the host (OVK7510) and every plug-in
// (K751Demod among them) compile against. Four exports of a plug-in, one
// callback of the host, three code tables, the notification mask and the
// packed frequency. The records that travel with the codes are in
// qlx_records.h, the capability block in qlx_caps.h.
//
// The same number means different things in the three code tables (command
// 0x0D01 sets the attenuator, query 0x0D01 reads the AGC, notification 0x0D01
// reports the AGC), so each table has its own prefix and no constant is ever
// used across tables.
#include <cstdint>

#include "qlx_caps.h"
#include "qlx_records.h"

// The answer of every call that did not handle its code, and the plug-in
// handle of a plug-in that is not running.
constexpr int32_t QLX_NOT_HANDLED = INT32_MIN;  // 0x80000000

// Version word the host passes to qlxPluginInit.
constexpr int32_t QLX_HOST_VERSION = 0x100;
// Size of the name buffer the host passes to qlxPluginInit.
constexpr int32_t QLX_NAME_SIZE = 64;

// Host identity texts: 25 characters in groups of 3, 8, 7 and 4. A plug-in
// refuses a host that does not present the text it expects. The main window's
// host presents QLX_HOST_IDENTITY (the text K751Demod expects); a host that is
// not told otherwise presents the different default.
constexpr const char QLX_HOST_IDENTITY[] = "OVK-K7510APP-QLXHOST-0751";
constexpr const char QLX_DEFAULT_HOST_IDENTITY[] = "QLX-00000000-GENERIC-0100";
static_assert(sizeof(QLX_HOST_IDENTITY) == 26 && sizeof(QLX_DEFAULT_HOST_IDENTITY) == 26);

// PluginType, the answer of qlxPluginInit: 0 refuses the host; the category
// is in bits 8..15, flags in the low byte.
constexpr int32_t QLX_TYPE_CATEGORY_SHIFT = 8;
constexpr int32_t QLX_CATEGORY_DEMODULATOR = 4;
constexpr int32_t QLX_TYPE_FLAG_DOCKED_DEMOD = 0x80;  // with category 4 or 6: the application starts and docks it
constexpr int32_t QLX_TYPE_FLAG_NO_MENU = 0x40;
constexpr int32_t QLX_TYPE_FLAG_AUTOSTART = 0x20;
// Added by the host to a type it reports for a running plug-in.
constexpr int32_t QLX_TYPE_RUNNING = 0x10000;

inline constexpr int32_t QlxCategory(int32_t pluginType) { return (pluginType >> QLX_TYPE_CATEGORY_SHIFT) & 0xFF; }

// ---------------------------------------------------------------------------
// Exports of a plug-in (looked up by these undecorated names) and the host
// callback. All stdcall; buffers belong to the caller and live for the call.

struct RADIODEVCAPS;

typedef int32_t(__stdcall* QLXCALLBACK)(int32_t pluginHandle, int32_t cmd, uint32_t value, int32_t size, void* data);
typedef int32_t(__stdcall* QLX_PLUGIN_INIT)(int32_t hostVersion, const char* hostIdentity, char* name,
                                            int32_t nameSize);
typedef int32_t(__stdcall* QLX_PLUGIN_START)(int32_t hostHandle, RADIODEVCAPS* caps, QLXCALLBACK callback,
                                             uint32_t* notifyMask);
typedef int32_t(__stdcall* QLX_PLUGIN_NOTIFY)(int32_t hostHandle, int32_t code, uint32_t value, int32_t size,
                                              void* data);
typedef void(__stdcall* QLX_PLUGIN_DONE)(void);

constexpr const char QLX_EXPORT_INIT[] = "qlxPluginInit";
constexpr const char QLX_EXPORT_START[] = "qlxPluginStart";
constexpr const char QLX_EXPORT_NOTIFY[] = "qlxPluginNotify";
constexpr const char QLX_EXPORT_DONE[] = "qlxPluginDone";

// qlxPluginStart's answer when the plug-in did not start.
constexpr int32_t QLX_START_FAILED = -1;

// ---------------------------------------------------------------------------
// Commands: plug-in to host, through QLXCALLBACK. 0 and 0x0800..0x1508 are
// receiver commands, the rest host commands.

constexpr int32_t QLX_CMD_SET_POWER = 0x0000;
constexpr int32_t QLX_CMD_POST_FREQUENCY = 0x0800;  // tuned later on the host's main thread
constexpr int32_t QLX_CMD_SET_FREQUENCY = 0x0801;
constexpr int32_t QLX_CMD_SET_MODE = 0x0900;
constexpr int32_t QLX_CMD_SET_BANDWIDTH = 0x0902;
constexpr int32_t QLX_CMD_SET_SQUELCH = 0x0B00;
constexpr int32_t QLX_CMD_SET_AUDIO_NOISE = 0x0B01;
constexpr int32_t QLX_CMD_SET_ATTENUATOR = 0x0D01;
constexpr int32_t QLX_CMD_SET_AGC = 0x0E00;
constexpr int32_t QLX_CMD_SET_IF_GAIN = 0x0E01;
constexpr int32_t QLX_CMD_SET_IF_GAIN_DB = 0x0E02;
constexpr int32_t QLX_CMD_SET_RSSI = 0x0E03;
constexpr int32_t QLX_CMD_SET_SAGC = 0x0E04;
constexpr int32_t QLX_CMD_SET_IF_SHIFT = 0x0F00;
constexpr int32_t QLX_CMD_SET_AFC = 0x1000;
constexpr int32_t QLX_CMD_SET_VOLUME = 0x1100;
constexpr int32_t QLX_CMD_SET_MUTE = 0x1101;
constexpr int32_t QLX_CMD_SET_DEMOD_DATA = 0x1106;
constexpr int32_t QLX_CMD_STREAM_STATUS = 0x110A;  // the one command accepted from any thread
constexpr int32_t QLX_CMD_AUDIO_SPECTRUM = 0x110B;
constexpr int32_t QLX_CMD_RECORDING = 0x110C;
constexpr int32_t QLX_CMD_FORWARD = 0x110D;
constexpr int32_t QLX_CMD_RESUME_SCANNER = 0x1402;
constexpr int32_t QLX_CMD_CLOSED = 0x4000;
constexpr int32_t QLX_CMD_SET_DISABLED = 0x4001;
constexpr int32_t QLX_CMD_GET_SETTING = 0x4002;  // value = a QLX_GET_* query code
constexpr int32_t QLX_CMD_SET_NOTIFY_MASK = 0x4003;
constexpr int32_t QLX_CMD_SET_MINIMIZED = 0x4004;
constexpr int32_t QLX_CMD_SET_VISIBLE = 0x4005;
constexpr int32_t QLX_CMD_SET_CAPABILITIES = 0x4006;
constexpr int32_t QLX_CMD_MEMORY_RECALL = 0x4100;
constexpr int32_t QLX_CMD_MEMORY_WRITE = 0x4101;
constexpr int32_t QLX_CMD_MEMORY_READ = 0x4102;
constexpr int32_t QLX_CMD_MEMORY_COUNT = 0x4103;
constexpr int32_t QLX_CMD_MEMORY_NEXT = 0x4104;
constexpr int32_t QLX_CMD_MEMORY_GET_FILE = 0x4105;
constexpr int32_t QLX_CMD_MEMORY_SET_FILE = 0x4106;
constexpr int32_t QLX_CMD_ENUM_PLUGINS = 0x4200;
constexpr int32_t QLX_CMD_START_PLUGIN = 0x4201;
constexpr int32_t QLX_CMD_STOP_PLUGIN = 0x4202;

constexpr int32_t QLX_CMD_RECEIVER_FIRST = 0x0800;  // with QLX_CMD_SET_POWER
constexpr int32_t QLX_CMD_RECEIVER_LAST = 0x1508;

inline constexpr bool QlxIsReceiverCommand(int32_t cmd) {
  return cmd == QLX_CMD_SET_POWER || (cmd >= QLX_CMD_RECEIVER_FIRST && cmd <= QLX_CMD_RECEIVER_LAST);
}

// ---------------------------------------------------------------------------
// Queries: the value of QLX_CMD_GET_SETTING; the command's size and data are
// the query's buffer. 0x0100 and 0x0800..0x1001 are receiver queries.

constexpr int32_t QLX_GET_DISABLED = 0x0000;
constexpr int32_t QLX_GET_POWER = 0x0100;
constexpr int32_t QLX_GET_MEMORY_0 = 0x0200;
constexpr int32_t QLX_GET_MEMORY_1 = 0x0201;
constexpr int32_t QLX_GET_MEMORY_2 = 0x0202;
constexpr int32_t QLX_GET_PLUGIN_RUNNING = 0x0300;
constexpr int32_t QLX_GET_PLUGIN_STOPPED = 0x0301;
constexpr int32_t QLX_GET_FREQUENCY = 0x0800;
constexpr int32_t QLX_GET_MODE = 0x0900;
constexpr int32_t QLX_GET_SIGNAL = 0x0B00;
constexpr int32_t QLX_GET_SQUELCH = 0x0B01;
constexpr int32_t QLX_GET_SQUELCHED = 0x0B02;
constexpr int32_t QLX_GET_NOISE = 0x0B03;
constexpr int32_t QLX_GET_ATTENUATOR = 0x0C01;
constexpr int32_t QLX_GET_BANDWIDTH = 0x0D00;
constexpr int32_t QLX_GET_AGC = 0x0D01;
constexpr int32_t QLX_GET_IF_GAIN = 0x0D02;
constexpr int32_t QLX_GET_IF_SHIFT = 0x0D03;
constexpr int32_t QLX_GET_AFC = 0x0D04;
constexpr int32_t QLX_GET_IF_GAIN_DB = 0x0D06;
constexpr int32_t QLX_GET_RSSI = 0x0D07;
constexpr int32_t QLX_GET_SAGC = 0x0D08;
constexpr int32_t QLX_GET_VOLUME = 0x0E00;
constexpr int32_t QLX_GET_MUTE = 0x0E01;
constexpr int32_t QLX_GET_DEMOD_DATA = 0x0E06;
constexpr int32_t QLX_GET_RECORDING = 0x0E08;
constexpr int32_t QLX_GET_SCAN_MODE = 0x0F00;
constexpr int32_t QLX_GET_VISIBLE = 0x4002;
constexpr int32_t QLX_GET_CAPABILITIES = 0x4005;

inline constexpr bool QlxIsReceiverQuery(uint32_t code) {
  return code == static_cast<uint32_t>(QLX_GET_POWER) || (code >= 0x0800 && code <= 0x1001);
}

// ---------------------------------------------------------------------------
// Notifications: host to plug-ins, through qlxPluginNotify.

constexpr int32_t QLX_NOTIFY_POWER = 0x0100;
constexpr int32_t QLX_NOTIFY_MEMORY_RECALLED = 0x0200;
constexpr int32_t QLX_NOTIFY_MEMORY_WRITTEN = 0x0201;  // a MEMORYENTRY (464) or the application's record (92)
constexpr int32_t QLX_NOTIFY_MEMORY_FILE = 0x0202;
constexpr int32_t QLX_NOTIFY_PLUGIN_STARTED = 0x0300;
constexpr int32_t QLX_NOTIFY_PLUGIN_STOPPED = 0x0301;
constexpr int32_t QLX_NOTIFY_FREQUENCY = 0x0800;
constexpr int32_t QLX_NOTIFY_MODE = 0x0900;
constexpr int32_t QLX_NOTIFY_SIGNAL = 0x0B00;  // value: level 0..120; size: raw level 0..255; no data
constexpr int32_t QLX_NOTIFY_SQUELCH = 0x0B01;
constexpr int32_t QLX_NOTIFY_SQUELCHED = 0x0B02;
constexpr int32_t QLX_NOTIFY_NOISE = 0x0B03;
constexpr int32_t QLX_NOTIFY_ATTENUATOR = 0x0C01;
constexpr int32_t QLX_NOTIFY_PREAMP = 0x0C02;
constexpr int32_t QLX_NOTIFY_BANDWIDTH = 0x0D00;
constexpr int32_t QLX_NOTIFY_AGC = 0x0D01;
constexpr int32_t QLX_NOTIFY_IF_GAIN = 0x0D02;
constexpr int32_t QLX_NOTIFY_IF_SHIFT = 0x0D03;
constexpr int32_t QLX_NOTIFY_AFC = 0x0D04;
constexpr int32_t QLX_NOTIFY_AUDIO_SPECTRUM = 0x0D05;
constexpr int32_t QLX_NOTIFY_IF_GAIN_DB = 0x0D06;
constexpr int32_t QLX_NOTIFY_RSSI = 0x0D07;
constexpr int32_t QLX_NOTIFY_SAGC = 0x0D08;
constexpr int32_t QLX_NOTIFY_VOLUME = 0x0E00;
constexpr int32_t QLX_NOTIFY_MUTE = 0x0E01;
constexpr int32_t QLX_NOTIFY_DEMOD_DATA = 0x0E06;
constexpr int32_t QLX_NOTIFY_STREAM_STATUS = 0x0E07;
constexpr int32_t QLX_NOTIFY_RECORD = 0x0E08;
constexpr int32_t QLX_NOTIFY_FORWARDED = 0x0E13;
constexpr int32_t QLX_NOTIFY_SCAN_MODE = 0x0F00;
constexpr int32_t QLX_NOTIFY_CLOSE = 0x4000;  // to one plug-in, never masked
constexpr int32_t QLX_NOTIFY_MINIMIZED = 0x4001;
constexpr int32_t QLX_NOTIFY_VISIBLE = 0x4002;
constexpr int32_t QLX_NOTIFY_CAPABILITIES = 0x4005;
constexpr int32_t QLX_NOTIFY_CLIENT_PARAMS = 0x400A;
constexpr int32_t QLX_NOTIFY_SERVER_PARAMS = 0x400B;

// Values of QLX_NOTIFY_SQUELCH with a record, and of the squelch record's
// flags: which part of the record is meant.
constexpr uint32_t QLX_SQUELCH_LEVEL = 1;
constexpr uint32_t QLX_SQUELCH_THRESHOLD = 2;

// ---------------------------------------------------------------------------
// Notification mask: a plug-in's word, owned by the host. A code below
// 0x4000 is withheld when bit ((code >> 8) & 31) is set; codes from 0x4000 up
// always go out.

inline constexpr bool QlxMaskDelivers(int32_t code, uint32_t mask) {
  return code >= 0x4000 || ((mask >> ((code >> 8) & 31)) & 1u) == 0;
}

// ---------------------------------------------------------------------------
// Packed frequency: the 32-bit form of a frequency in Hz. Up to
// 2,000,000,000 Hz the value itself; above, the frequency in units of 10 Hz
// with bit 31 set.

constexpr uint32_t QLX_FREQ_TENS = 0x80000000u;

inline constexpr uint32_t PackFrequency(int64_t hz) {
  // The form holds 0 .. 0x7FFFFFFF tens of Hz. Outside that, the low bits
  // would name an unrelated frequency (a negative one comes back as about
  // 21 GHz), so the nearest frequency that the form holds is packed.
  if (hz < 0) return 0;
  if (hz / 10 > 0x7FFFFFFF) return 0x7FFFFFFFu | QLX_FREQ_TENS;
  // Compared as a floating-point value, as the protocol defines it.
  if (static_cast<double>(hz) > 2000000000.0) return static_cast<uint32_t>(hz / 10) | QLX_FREQ_TENS;
  return static_cast<uint32_t>(hz);
}

inline constexpr int64_t UnpackFrequency(uint32_t packed) {
  if (packed & QLX_FREQ_TENS) return static_cast<int64_t>(packed & ~QLX_FREQ_TENS) * 10;
  return packed;
}
