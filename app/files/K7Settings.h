#pragma once
// The main window's settings of one receiver in "ovk751.ini": six sections
// named by a prefix and the receiver's serial number text ("**DEMO**" for
// the demo receiver) as a section name takes it (SerialName). Reading
// applies the load rules and never fails; a missing key gives its default.
// The window moves the values into its controls and the receiver in the
// order its start-up needs.
#include <array>
#include <cstdint>

#include "vcl/System.h"

extern const char* const SETTINGS_FILE;        // "ovk751.ini": in the Windows folder
extern const char* const DEFAULT_CAL_FILE;     // "ovk751.cal"
extern const char* const DEFAULT_MEMORY_FILE;  // "K7memory.k7m"
constexpr int MIN_SCOPE_HEIGHT = 170;
constexpr int RESOLUTION_COUNT = 10;

struct TVfoSettings {
  int64_t Frequency = 0;  // stored as its low 32 bits
  int Mode = 0;
  int Bandwidth = 0;  // Hz
  int Shift = 0;      // IF shift, Hz

  bool operator==(const TVfoSettings&) const = default;
};

struct TK7Settings {
  // "Receiver-"
  int64_t Frequency = 1000000;
  AnsiString CalFile = DEFAULT_CAL_FILE;
  int AGC = 2;
  bool Attenuator = false;
  int Squelch = -130;  // dBm
  bool Power = true;
  int IFGain = 60;    // dB
  bool Mute = false;  // Mute is only written; Volume and Mode are not applied
                      // at the start, only written back when nothing set them
  int Volume = 0;
  int Mode = 0;
  bool AFC = false;

  // "Application-"
  std::array<TVfoSettings, 4> Vfo{};
  int ActiveVfo = 1;  // 1..4; 0 when no VFO button is down (then not written)
  bool MHz = true;    // else kHz
  bool StayOnTop = false;
  int Left = 0;
  int Top = 100;
  AnsiString Demodulator;  // not written when empty
  AnsiString MemoryFile;   // loaded with a folder (see ReadSettings)
  int64_t Step = 1000;     // Hz, stored as its low 32 bits
  bool AutoStep = false;
  bool LocalTime = false;  // key TimeSource: "Local" rather than "UTC"

  // "Scanner-"
  int DelayMs = 5000;  // stored in whole seconds
  int ResumeRule = 1;  // stored as rule <> 0, so it loads as 1 or 0
  int MemGroups = 0;   // group k at bit 16 - k
  bool EnableGroups = false;
  bool StopOnFound = false;
  int ScanKind = 0;  // 0 Search, 1 Range, 2 Memory

  // "Scope-"
  int ScopeVisible = 0;  // 0 hidden, 1 scope, 2 compact strip
  int ScopeHeight = 200;
  int64_t ScopeStart = 500000;  // Hz, start and end stored as low 32 bits
  int64_t ScopeStop = 1800000;
  int64_t VBW = 10000;  // Hz
  int RBW = 0;          // index into the resolution table
  bool Continuous = false;
  bool ShowMin = true;
  bool ShowMax = true;
  bool ShowDiff = true;
  bool DoAvg = true;
  bool ShowMarker = true;
  bool MarkerZoom = true;
  bool DeltaMode = true;
  int Period = 0;      // s
  int SweepGain = 40;  // dB

  // "S-Meter-"
  int SMeterUnit = 0;  // 0 dBm, 1 S-units, 2 uV
  int SMeterPeak = 0;  // 0 Peak, 1 RMS, 2 Range
  bool SMeterAvg = false;
  int SMeterAvgTime = 1;  // s

  // "Exclusions-"
  bool ExclusionsEnabled = true;

  // The plot's range ends at the end field, or at the start when the end
  // lies below it.
  int64_t ScopePlotStop() const { return ScopeStop < ScopeStart ? ScopeStart : ScopeStop; }

  bool operator==(const TK7Settings&) const = default;
};

// Reads the receiver's sections. demodulatorName is the default of the
// Demodulator key; programFolder (with its separator) goes in front of a
// memory file name without a folder.
TK7Settings ReadSettings(const AnsiString& fileName, const AnsiString& serial, const AnsiString& demodulatorName,
                         const AnsiString& programFolder);
// Writes every key in the order Receiver, Application, Scanner, Scope,
// S-Meter, Exclusions. In slave mode the window position is left out.
// Raises EIniFileException when the file cannot be written.
void WriteSettings(const AnsiString& fileName, const AnsiString& serial, const TK7Settings& settings, bool slaveMode);
// The receiver's alias for the caption (never written by the program).
AnsiString ReadAlias(const AnsiString& fileName, const AnsiString& serial);

// The sweep's resolution bandwidth of a table index (clamped to 0..9), and
// its field text: whole kHz as "N kHz", else "N Hz" (15.625 Hz, 1 kHz).
double ResolutionHz(int index);
AnsiString ResolutionText(int index);
