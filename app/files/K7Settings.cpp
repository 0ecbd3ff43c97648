/*
 * Moves one receiver's settings between a TK7Settings value and its sections of an ini file.
 * ReadSettings and WriteSettings build the section names from the serial, then pass the open file
 * to one helper per section; the single Exclusions key is handled in place. The read helpers
 * replace some out-of-range numbers and file names, while the write helpers store most values as
 * they stand. Key names are spelled out separately on the two sides, so a renamed key has to
 * change in both.
 */
#include "K7Settings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "SerialName.h"
#include "vcl/IniFile.h"
#include "vcl/SysUtils.h"

// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would be private to this source.
const char* const SETTINGS_FILE = "ovk751.ini";
const char* const DEFAULT_CAL_FILE = "ovk751.cal";
const char* const DEFAULT_MEMORY_FILE = "K7memory.k7m";

namespace {

const char* const OLD_CAL_FILE = "ovk742.cal";  // left behind by the older receiver's program
// The settings store an index into this table, so reordering or inserting entries changes what
// saved files mean. Fewer entries than RESOLUTION_COUNT would still compile and leave zeros at the
// end.
const double RESOLUTIONS[RESOLUTION_COUNT] = {15.625, 31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000};

// The names of one receiver's sections, with the serial as a section name
// takes it.
struct TSections {
  // Reading and writing both build their names here, so the same serial leads to the same
  // sections.
  explicit TSections(const AnsiString& serial) {
    const AnsiString name = SerialName(serial, TSerialUse::Section);
    Receiver = "Receiver-" + name;
    Application = "Application-" + name;
    Scanner = "Scanner-" + name;
    Scope = "Scope-" + name;
    SMeter = "S-Meter-" + name;
    Exclusions = "Exclusions-" + name;
  }
  AnsiString Receiver, Application, Scanner, Scope, SMeter, Exclusions;
};

// Counts from 0 while the keys count from 1: VFO 0 with "bw" gives "VFO1bw". With an empty suffix
// it gives "VFO1", distinct from the plain "VFO" key that holds the active one.
AnsiString VfoKey(int vfo, const char* what) { return "VFO" + IntToStr(vfo + 1) + what; }

// Frequencies the ini keeps as 32-bit integers: their low 32 bits, and back
// sign-extended.
int Low32(int64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

// Casting a NaN, an infinity or a value beyond the int64_t range is undefined, so these give the
// fallback. The limit of 9e18 lies just below the largest int64_t, about 9.22e18. A fraction is
// cut off.
int64_t FrequencyOf(double value, int64_t fallback) {
  if (!std::isfinite(value) || std::fabs(value) >= 9e18) return fallback;
  return static_cast<int64_t>(value);
}

// The older program's file name, in upper or lower case, is replaced by the default just as an
// empty one is.
AnsiString CalFileOf(const AnsiString& name) {
  return name.empty() || SameText(name, OLD_CAL_FILE) ? AnsiString(DEFAULT_CAL_FILE) : name;
}

// The empty name is replaced first, so the default also gets the program folder in front. A name
// that already has a folder part is kept as it is.
AnsiString MemoryFileOf(AnsiString name, const AnsiString& programFolder) {
  if (name.empty()) name = DEFAULT_MEMORY_FILE;
  return ExtractFilePath(name).empty() ? programFolder + name : name;
}

// The defaults come from a fresh TK7Settings, so changing an initializer in the header changes
// them here too.
void ReadReceiver(TIniFile& ini, const AnsiString& s, TK7Settings& t) {
  const TK7Settings d;
  t.Frequency = FrequencyOf(ini.ReadFloat(s, "Freq", static_cast<double>(d.Frequency)), d.Frequency);
  t.CalFile = CalFileOf(ini.ReadString(s, "CalFile", d.CalFile));
  t.AGC = ini.ReadInteger(s, "AGC", d.AGC);
  t.Attenuator = ini.ReadInteger(s, "Atten", 0) != 0;
  t.Squelch = ini.ReadInteger(s, "Squelch", d.Squelch);
  t.Power = ini.ReadBool(s, "Power", d.Power);
  t.IFGain = ini.ReadInteger(s, "IFGain", d.IFGain);
  t.AFC = ini.ReadBool(s, "AFC", d.AFC);
  // Not applied at the start: kept to be written back when nothing in the
  // run gives the receiver a mode or a volume.
  t.Volume = ini.ReadInteger(s, "Volume", d.Volume);
  t.Mode = ini.ReadInteger(s, "Mode", d.Mode);
}

// Unlike ReadReceiver, this spells its defaults out, such as 1000 for Step and 100 for Top; they
// have to be kept equal to the header's initializers by hand.
void ReadApplication(TIniFile& ini, const AnsiString& s, const AnsiString& demodulatorName,
                     const AnsiString& programFolder, TK7Settings& t) {
  for (int v = 0; v < 4; ++v) {
    TVfoSettings& vfo = t.Vfo[static_cast<size_t>(v)];
    vfo.Frequency = ini.ReadInteger(s, VfoKey(v, ""), 0);
    vfo.Mode = ini.ReadInteger(s, VfoKey(v, "mode"), 0);
    vfo.Bandwidth = ini.ReadInteger(s, VfoKey(v, "bw"), 0);
    vfo.Shift = ini.ReadInteger(s, VfoKey(v, "shift"), 0);
  }
  const int active = ini.ReadInteger(s, "VFO", 1);
  // A stored 0 or 5 selects VFO 1, so a load never yields the 0 that stands for no button down.
  t.ActiveVfo = active >= 2 && active <= 4 ? active : 1;
  t.MHz = ini.ReadInteger(s, "MHz", 1) == 1;
  t.StayOnTop = ini.ReadInteger(s, "Stayontop", 0) == 1;
  t.Left = ini.ReadInteger(s, "Left", 0);
  t.Top = ini.ReadInteger(s, "Top", 100);
  t.Demodulator = ini.ReadString(s, "Demodulator", demodulatorName);
  t.MemoryFile = MemoryFileOf(ini.ReadString(s, "MemoryFile", DEFAULT_MEMORY_FILE), programFolder);
  t.Step = ini.ReadInteger(s, "Step", 1000);
  t.AutoStep = ini.ReadInteger(s, "AutoStep", 0) == 1;
  t.LocalTime = ini.ReadBool(s, "TimeSource", false);
}

void ReadScanner(TIniFile& ini, const AnsiString& s, TK7Settings& t) {
  // The LL factor makes the product 64 bits wide before it is clamped: 5 gives 5000 ms, and
  // 3000000 gives 3000000000, which is limited to INT_MAX instead of overflowing.
  t.DelayMs = static_cast<int>(std::clamp(ini.ReadInteger(s, "DelayTime", 5) * 1000LL, static_cast<long long>(INT_MIN),
                                          static_cast<long long>(INT_MAX)));
  t.ResumeRule = ini.ReadBool(s, "OnLost", true) ? 1 : 0;
  t.MemGroups = ini.ReadInteger(s, "MemGroups", 0);
  t.EnableGroups = ini.ReadBool(s, "EnableGroups", false);
  t.StopOnFound = ini.ReadInteger(s, "StopOnFound", 0) != 0;
  const int kind = ini.ReadInteger(s, "Mode", 0);
  // Only 1 and 2 are taken over; any other number falls back to 0.
  t.ScanKind = kind == 1 || kind == 2 ? kind : 0;
}

void ReadScope(TIniFile& ini, const AnsiString& s, TK7Settings& t) {
  const TK7Settings d;
  t.ScopeVisible = ini.ReadInteger(s, "Visible", d.ScopeVisible);
  // Only the lower limit is enforced: a stored 50 becomes 170, while 400 stays.
  t.ScopeHeight = std::max(ini.ReadInteger(s, "Height", d.ScopeHeight), MIN_SCOPE_HEIGHT);
  // ReadInteger works with int, so the 64-bit defaults pass through Low32, which leaves values of
  // this size unchanged.
  t.ScopeStart = ini.ReadInteger(s, "Start", Low32(d.ScopeStart));
  t.ScopeStop = ini.ReadInteger(s, "Stop", Low32(d.ScopeStop));
  t.VBW = ini.ReadInteger(s, "VBW", Low32(d.VBW));
  // Keeps the index inside the resolution table: 12 becomes 9 and -1 becomes 0.
  t.RBW = std::clamp(ini.ReadInteger(s, "RBW", d.RBW), 0, RESOLUTION_COUNT - 1);
  t.Continuous = ini.ReadBool(s, "Continuous", d.Continuous);
  t.ShowMin = ini.ReadBool(s, "ShowMin", d.ShowMin);
  t.ShowMax = ini.ReadBool(s, "ShowMax", d.ShowMax);
  t.ShowDiff = ini.ReadBool(s, "ShowDiff", d.ShowDiff);
  t.DoAvg = ini.ReadBool(s, "DoAvg", d.DoAvg);
  t.ShowMarker = ini.ReadBool(s, "ShowMarker", d.ShowMarker);
  t.MarkerZoom = ini.ReadBool(s, "MarkerZoom", d.MarkerZoom);
  t.DeltaMode = ini.ReadBool(s, "DeltaMode", d.DeltaMode);
  t.Period = ini.ReadInteger(s, "Period", d.Period);
  t.SweepGain = ini.ReadInteger(s, "Gain", d.SweepGain);
}

void ReadSMeter(TIniFile& ini, const AnsiString& s, TK7Settings& t) {
  t.SMeterUnit = ini.ReadInteger(s, "Unit", 0);
  t.SMeterPeak = ini.ReadInteger(s, "Peak", 0);
  t.SMeterAvg = ini.ReadBool(s, "Avg", false);
  t.SMeterAvgTime = ini.ReadInteger(s, "AvgTime", 1);
}

void WriteReceiver(TIniFile& ini, const AnsiString& s, const TK7Settings& t) {
  // Written as a floating-point number, not through Low32, so this frequency is not cut to 32 bits
  // as the VFO frequencies are.
  ini.WriteFloat(s, "Freq", static_cast<double>(t.Frequency));
  ini.WriteString(s, "CalFile", t.CalFile);
  ini.WriteInteger(s, "AGC", t.AGC);
  ini.WriteBool(s, "Atten", t.Attenuator);
  ini.WriteInteger(s, "Squelch", t.Squelch);
  ini.WriteBool(s, "Power", t.Power);
  ini.WriteInteger(s, "IFGain", t.IFGain);
  ini.WriteBool(s, "Mute", t.Mute);
  ini.WriteInteger(s, "Volume", t.Volume);
  ini.WriteInteger(s, "Mode", t.Mode);
  ini.WriteBool(s, "AFC", t.AFC);
}

void WriteApplication(TIniFile& ini, const AnsiString& s, const TK7Settings& t, bool slaveMode) {
  // Four loops group the keys by kind, all frequencies before all modes. ReadApplication goes VFO
  // by VFO instead, which works because values are found by key name, not by position.
  for (int v = 0; v < 4; ++v) ini.WriteInteger(s, VfoKey(v, ""), Low32(t.Vfo[static_cast<size_t>(v)].Frequency));
  for (int v = 0; v < 4; ++v) ini.WriteInteger(s, VfoKey(v, "mode"), t.Vfo[static_cast<size_t>(v)].Mode);
  for (int v = 0; v < 4; ++v) ini.WriteInteger(s, VfoKey(v, "bw"), t.Vfo[static_cast<size_t>(v)].Bandwidth);
  for (int v = 0; v < 4; ++v) ini.WriteInteger(s, VfoKey(v, "shift"), t.Vfo[static_cast<size_t>(v)].Shift);
  // With no active VFO the key is left alone, so the choice stored earlier stays in the file.
  if (t.ActiveVfo >= 1 && t.ActiveVfo <= 4) ini.WriteInteger(s, "VFO", t.ActiveVfo);
  ini.WriteInteger(s, "MHz", t.MHz ? 1 : 0);
  ini.WriteInteger(s, "Stayontop", t.StayOnTop ? 1 : 0);
  // Skipping the keys leaves the position saved by an earlier run outside slave mode in place.
  if (!slaveMode) {
    ini.WriteInteger(s, "Left", t.Left);
    ini.WriteInteger(s, "Top", t.Top);
  }
  // An empty name would replace the stored one, and the next load would then find it instead of
  // the caller's default.
  if (!t.Demodulator.empty()) ini.WriteString(s, "Demodulator", t.Demodulator);
  ini.WriteString(s, "MemoryFile", t.MemoryFile);
  ini.WriteInteger(s, "Step", Low32(t.Step));
  ini.WriteInteger(s, "AutoStep", t.AutoStep ? 1 : 0);
  ini.WriteBool(s, "TimeSource", t.LocalTime);
}

void WriteScanner(TIniFile& ini, const AnsiString& s, const TK7Settings& t) {
  // The division drops the part below a second: 2500 ms is stored as 2 and loads as 2000.
  ini.WriteInteger(s, "DelayTime", t.DelayMs / 1000);
  ini.WriteBool(s, "OnLost", t.ResumeRule != 0);
  ini.WriteInteger(s, "MemGroups", t.MemGroups);
  ini.WriteBool(s, "EnableGroups", t.EnableGroups);
  ini.WriteInteger(s, "StopOnFound", t.StopOnFound ? 1 : 0);
  ini.WriteInteger(s, "Mode", t.ScanKind);
}

void WriteScope(TIniFile& ini, const AnsiString& s, const TK7Settings& t) {
  ini.WriteInteger(s, "Visible", t.ScopeVisible);
  ini.WriteInteger(s, "Height", t.ScopeHeight);
  ini.WriteInteger(s, "Start", Low32(t.ScopeStart));
  ini.WriteInteger(s, "Stop", Low32(t.ScopeStop));
  ini.WriteInteger(s, "VBW", Low32(t.VBW));
  ini.WriteInteger(s, "RBW", t.RBW);
  ini.WriteBool(s, "Continuous", t.Continuous);
  ini.WriteBool(s, "ShowMin", t.ShowMin);
  ini.WriteBool(s, "ShowMax", t.ShowMax);
  ini.WriteBool(s, "ShowDiff", t.ShowDiff);
  ini.WriteBool(s, "DoAvg", t.DoAvg);
  ini.WriteBool(s, "ShowMarker", t.ShowMarker);
  ini.WriteBool(s, "MarkerZoom", t.MarkerZoom);
  ini.WriteBool(s, "DeltaMode", t.DeltaMode);
  ini.WriteInteger(s, "Period", t.Period);
  ini.WriteInteger(s, "Gain", t.SweepGain);
}

void WriteSMeter(TIniFile& ini, const AnsiString& s, const TK7Settings& t) {
  ini.WriteInteger(s, "Unit", t.SMeterUnit);
  ini.WriteInteger(s, "Peak", t.SMeterPeak);
  ini.WriteInteger(s, "Avg", t.SMeterAvg ? 1 : 0);
  ini.WriteInteger(s, "AvgTime", t.SMeterAvgTime);
}

}  // namespace

TK7Settings ReadSettings(const AnsiString& fileName, const AnsiString& serial, const AnsiString& demodulatorName,
                         const AnsiString& programFolder) {
  TIniFile ini(fileName);
  const TSections sections(serial);
  TK7Settings t;
  // The helpers fill separate fields of t, so their order does not affect the result.
  ReadApplication(ini, sections.Application, demodulatorName, programFolder, t);
  ReadReceiver(ini, sections.Receiver, t);
  ReadScanner(ini, sections.Scanner, t);
  ReadScope(ini, sections.Scope, t);
  ReadSMeter(ini, sections.SMeter, t);
  t.ExclusionsEnabled = ini.ReadBool(sections.Exclusions, "Enable", true);
  return t;
}

void WriteSettings(const AnsiString& fileName, const AnsiString& serial, const TK7Settings& settings, bool slaveMode) {
  TIniFile ini(fileName);
  const TSections sections(serial);
  WriteReceiver(ini, sections.Receiver, settings);
  WriteApplication(ini, sections.Application, settings, slaveMode);
  WriteScanner(ini, sections.Scanner, settings);
  WriteScope(ini, sections.Scope, settings);
  WriteSMeter(ini, sections.SMeter, settings);
  ini.WriteBool(sections.Exclusions, "Enable", settings.ExclusionsEnabled);
}

// Reads from the Application section and gives an empty text when the key is missing.
// WriteApplication does not touch "Alias", so saving the settings does not set it.
AnsiString ReadAlias(const AnsiString& fileName, const AnsiString& serial) {
  return TIniFile(fileName).ReadString(TSections(serial).Application, "Alias", "");
}

// Clamps for itself, because an index set during the run has not passed through ReadScope.
double ResolutionHz(int index) { return RESOLUTIONS[std::clamp(index, 0, RESOLUTION_COUNT - 1)]; }

// The unit depends on whether the value in kHz is whole: 2000 Hz gives 2 and reads "2 kHz", while
// 500 Hz gives 0.5 and stays "500 Hz".
AnsiString ResolutionText(int index) {
  const double hz = ResolutionHz(index);
  const double khz = hz / 1000;
  return khz == std::floor(khz) ? FloatToStr(khz) + " kHz" : FloatToStr(hz) + " Hz";
}
