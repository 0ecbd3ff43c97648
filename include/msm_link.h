#pragma once
// The link between a slave instance of the application ("/msm") and an
// outside multi-receiver master program: the window messages that cross and
// the 5,200-byte state block they exchange by WM_COPYDATA. The master is not
// ours, so nothing here may change its layout or numbers.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "ovk_abi.h"
#include "qlx_records.h"

// The registered message a slave posts to every top-level window at its start
// (wParam: the slave's window).
constexpr const char* kMasterMessageName = "K7MSM";

// Received by the slave.
constexpr UINT WM_MSM_LINK = WM_USER;                // wParam master window, lParam top
constexpr UINT WM_MSM_ACTIVATE = WM_USER + 1;        // wParam 0 deactivate, else activate
constexpr UINT WM_MSM_NOTHING = WM_USER + 2;         // accepted, no effect
constexpr UINT WM_MSM_CLOSE = WM_USER + 3;           // also sent to the master when a slave closes
constexpr UINT WM_MSM_STOP_RECORDING = WM_USER + 5;  // to the slave; to the master it is the status
constexpr UINT WM_MSM_ENABLE = WM_USER + 8;          // wParam 0 enables, else disables
constexpr UINT WM_MSM_TUNE = WM_USER + 12;           // wParam kind, lParam count
constexpr UINT WM_MSM_QUERY = WM_USER + 13;          // wParam the window the answer goes to

// Sent to the master.
constexpr UINT WM_MSM_FREQUENCY = WM_USER + 4;  // low 32 bits of the frequency, mode
constexpr UINT WM_MSM_STATUS = WM_USER + 5;     // status, frequency for status 5
constexpr UINT WM_MSM_LEVEL = WM_USER + 6;      // level x 100, squelch x 100
constexpr UINT WM_MSM_FOUND_FILTER = WM_USER + 9;
constexpr UINT WM_MSM_FOUND_GAIN = WM_USER + 10;
constexpr UINT WM_MSM_FOUND_ATTEN = WM_USER + 11;

// Kinds of WM_MSM_TUNE.
constexpr WPARAM kMsmTuneKnob = 1;
constexpr WPARAM kMsmTuneStep = 2;
constexpr WPARAM kMsmTuneVolume = 3;

// WM_COPYDATA types (COPYDATASTRUCT.dwData).
constexpr ULONG_PTR kMsmRecordBlock = 4;    // to the slave: apply, then the recording command
constexpr ULONG_PTR kMsmSerial = 1024;      // to the master: the serial number with its zero
constexpr ULONG_PTR kMsmLabel = 1031;       // to the master: the band or memory label with its zero
constexpr ULONG_PTR kMsmStateBlock = 1037;  // either way: the state block

// The slave's statuses (WM_MSM_STATUS wParam).
constexpr WPARAM kMsmIdle = 0;
constexpr WPARAM kMsmScanning = 1;
constexpr WPARAM kMsmSweeping = 2;
constexpr WPARAM kMsmPaused = 3;
constexpr WPARAM kMsmRecording = 4;
constexpr WPARAM kMsmFound = 5;
constexpr WPARAM kMsmReceiverOff = 6;

// An int32 field that leaves the receiver's value as it is.
constexpr int32_t kMsmKeep = INT32_MIN;
// The SAGC, demodulator data and squelch defeat fields keep with -1.
constexpr int32_t kMsmKeepFlag = -1;
constexpr int kMsmDemodDataCapacity = 1024;

// Little-endian, as both sides run on x86.
struct TMSMStateBlock {
  RECORDINGPARAMS Recording;  // for the demodulator's recording command
  int32_t RecordingRequest;   // not 0: start (notification value 0); 0: value 3
  int32_t Reserved1;
  int64_t Frequency;  // Hz
  int32_t Mode;       // kMsmKeep = keep, as are the five below
  int32_t Bandwidth;  // Hz
  int32_t IfGainDB;
  int32_t Atten;
  int32_t AGC;
  int32_t IFShift;        // Hz
  double Squelch;         // dBm; taken only below 0
  int32_t SAGC;           // -1 keep
  int32_t DemodValue;     // -1 keep
  int32_t DemodSize;      // at most kMsmDemodDataCapacity
  int32_t SquelchDefeat;  // -1 keep
  uint8_t DemodData[kMsmDemodDataCapacity];
  uint8_t Reserved2[3072];
};
OVK_LAYOUT(sizeof(TMSMStateBlock) == 5200);
OVK_LAYOUT(offsetof(TMSMStateBlock, RecordingRequest) == 1040);
OVK_LAYOUT(offsetof(TMSMStateBlock, Frequency) == 1048);
OVK_LAYOUT(offsetof(TMSMStateBlock, Mode) == 1056);
OVK_LAYOUT(offsetof(TMSMStateBlock, Bandwidth) == 1060);
OVK_LAYOUT(offsetof(TMSMStateBlock, IfGainDB) == 1064);
OVK_LAYOUT(offsetof(TMSMStateBlock, Atten) == 1068);
OVK_LAYOUT(offsetof(TMSMStateBlock, AGC) == 1072);
OVK_LAYOUT(offsetof(TMSMStateBlock, IFShift) == 1076);
OVK_LAYOUT(offsetof(TMSMStateBlock, Squelch) == 1080);
OVK_LAYOUT(offsetof(TMSMStateBlock, SAGC) == 1088);
OVK_LAYOUT(offsetof(TMSMStateBlock, DemodValue) == 1092);
OVK_LAYOUT(offsetof(TMSMStateBlock, DemodSize) == 1096);
OVK_LAYOUT(offsetof(TMSMStateBlock, SquelchDefeat) == 1100);
OVK_LAYOUT(offsetof(TMSMStateBlock, DemodData) == 1104);
OVK_LAYOUT(offsetof(TMSMStateBlock, Reserved2) == 2128);
