#pragma once
// Records that travel with QLX codes between the host and its plug-ins.
// None holds a pointer, so each has one layout in every build.
#include <cstddef>
#include <cstdint>

#include "ovk_abi.h"

// Squelch record (command QLX_CMD_SET_SQUELCH, query QLX_GET_SQUELCH,
// notification QLX_NOTIFY_SQUELCH). The level is on the plug-in scale:
// receiver dB + 130 (K742) or + 140 (K751). The last 12 bytes belong to the
// plug-ins; the application's own record keeps 0xFE there.
struct SQUELCHPARAMS {
  int32_t Level;
  int32_t Threshold;  // noise-squelch threshold, compared with the audio noise value
  uint8_t Opaque[12];
};
OVK_LAYOUT(sizeof(SQUELCHPARAMS) == 20);
OVK_LAYOUT(offsetof(SQUELCHPARAMS, Threshold) == 4);
OVK_LAYOUT(offsetof(SQUELCHPARAMS, Opaque) == 8);

// Recording state of the demodulator: -1 not recording, 0 IF, 3 audio.
typedef int8_t CONST_DEMODSIGNAL;
constexpr CONST_DEMODSIGNAL QLX_RECORDING_OFF = -1;
constexpr CONST_DEMODSIGNAL QLX_RECORDING_IF = 0;
constexpr CONST_DEMODSIGNAL QLX_RECORDING_AUDIO = 3;

// Recording request and report (QLX_CMD_RECORDING, QLX_NOTIFY_RECORD). The
// application passes it through whole; the last two words belong to the
// demodulator.
struct RECORDINGPARAMS {
  char Path[1024];    // NUL-terminated
  int32_t WriteMode;  // 0 overwrite, 1 append, 2 a new file with the number raised by 1
  int32_t PauseBelowSquelch;
  int32_t StopSizeKiB;   // 0 = none
  int32_t SplitSizeKiB;  // 0 = none; read with write mode 1 only
};
OVK_LAYOUT(sizeof(RECORDINGPARAMS) == 1040);
OVK_LAYOUT(offsetof(RECORDINGPARAMS, WriteMode) == 1024);
OVK_LAYOUT(offsetof(RECORDINGPARAMS, PauseBelowSquelch) == 1028);
OVK_LAYOUT(offsetof(RECORDINGPARAMS, StopSizeKiB) == 1032);
OVK_LAYOUT(offsetof(RECORDINGPARAMS, SplitSizeKiB) == 1036);

// One memory channel as plug-ins see it (QLX_CMD_MEMORY_*); the channel
// number travels in the command's value, 1..9999.
constexpr uint32_t QLX_MEMORY_ENTRY_SIZE = 464;
constexpr uint32_t QLX_MEMORY_EXCLUDED = 1;  // flags bit 0: left out of memory scans

struct MEMORYENTRY {
  uint32_t Size;  // QLX_MEMORY_ENTRY_SIZE; an entry with another size is refused
  uint8_t Reserved0[64];
  uint32_t Frequency;  // packed
  uint8_t Reserved1[4];
  int32_t Mode;
  uint8_t Reserved2[4];
  int32_t SquelchDbm;
  uint8_t Reserved3[52];
  uint32_t Groups;  // group k (1..16) at bit 16 - k
  uint8_t Reserved4[24];
  uint32_t Flags;
  char Callsign[32];  // NUL-terminated
  char Comment[32];   // NUL-terminated
  uint8_t Reserved5[228];
};
OVK_LAYOUT(sizeof(MEMORYENTRY) == 464);
OVK_LAYOUT(offsetof(MEMORYENTRY, Frequency) == 68);
OVK_LAYOUT(offsetof(MEMORYENTRY, Mode) == 76);
OVK_LAYOUT(offsetof(MEMORYENTRY, SquelchDbm) == 84);
OVK_LAYOUT(offsetof(MEMORYENTRY, Groups) == 140);
OVK_LAYOUT(offsetof(MEMORYENTRY, Flags) == 168);
OVK_LAYOUT(offsetof(MEMORYENTRY, Callsign) == 172);
OVK_LAYOUT(offsetof(MEMORYENTRY, Comment) == 204);
OVK_LAYOUT(offsetof(MEMORYENTRY, Reserved5) == 236);

// Address and port for the network client and server plug-ins
// (QLX_NOTIFY_CLIENT_PARAMS, QLX_NOTIFY_SERVER_PARAMS).
#pragma pack(push, 1)
struct TNetPluginParams {
  char Address[128];  // at most 127 characters, NUL-terminated
  uint16_t Port;
};
#pragma pack(pop)
OVK_LAYOUT(sizeof(TNetPluginParams) == 130);
OVK_LAYOUT(offsetof(TNetPluginParams, Port) == 128);
