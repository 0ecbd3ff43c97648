/*
 * Drives a real receiver through a library loaded at run time, so a missing export becomes a
 * fallback value rather than a load failure. SetInit must load the libraries first; Open or
 * ChooseToOpen then obtains a handle, and Opened stores it in FRadio, reads the receiver's limits
 * and calibration and tells the plug-in host. Close undoes this while the library is still loaded.
 * The basic setters call the receiver and then the TmyReceiver setter, whose cached value answers
 * when a getter's export is missing. Block-scan levels return separately, as window messages
 * handled in WndProc.
 */
#include "TmyK7.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vcl/Seams.h"

namespace {

// Exports of the older models' libraries that the K751's library lacks.
using InternalCommandFn = int(__stdcall*)(int, uint8_t, unsigned long, unsigned long);
using SetPllSpeedFn = BOOL(__stdcall*)(int, BOOL);
using GetPllSpeedFn = int(__stdcall*)(int);
using BandsFn = BOOL(__stdcall*)(int, unsigned long*);

constexpr int kListCapacity = 32;
// Written into the size member before K7GetInfo and compared with the record size the library
// reports in ChooseToOpen, so both sides must agree on the layout of RADIO_INFO.
constexpr int kInfoSize = sizeof(RADIO_INFO);

bool InBand(int64_t hz, int64_t from, int64_t to) { return hz >= from && hz <= to; }

// Copies a text into a fixed field: NUL-padded, no terminator when full.
void CopyField(char* field, size_t width, const AnsiString& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

// The length is bounded by strnlen because a full field carries no terminator; a serial that uses
// all 8 characters must not be read beyond them.
AnsiString FixedText(const char* field, size_t width) { return AnsiString(field, strnlen(field, width)); }

}  // namespace

void InitCalibRecord(OV_K7_CALIB* Record) {
  std::memset(Record, 0, sizeof *Record);
  Record->guard = K7_CALIB_GUARD_OLD;
}

TmyK7::TmyK7(TComponent* AOwner) : TmyReceiver(AOwner), CalibSection("OV-K742") { InitCalibRecord(&FCalib); }

// FreeDLL is virtual, but called from a destructor it runs this class's version, since the derived
// parts are already gone.
TmyK7::~TmyK7() { FreeDLL(); }

// ---------------------------------------------------------------------------
// Libraries

void TmyK7::LoadDLL(const AnsiString& Api, const AnsiString& Cal) {
  FApi = LoadLibraryA(Api.c_str());
  FLevelCal = LoadLibraryA(Cal.c_str());
  FCalHandle = LEVELCAL_NO_HANDLE;
}

// Close comes first because it still needs the library's exports to stop a scan and release the
// handle. The cached addresses go with the library, as they would point into unloaded code.
// UnloadCalibration runs while FLevelCal is still set, because LevelCal returns null once it is
// cleared.
void TmyK7::FreeDLL() {
  Close();
  if (FApi) FreeLibrary(FApi);
  FApi = nullptr;
  FProcs.clear();
  UnloadCalibration();
  if (FLevelCal) FreeLibrary(FLevelCal);
  FLevelCal = nullptr;
}

bool TmyK7::GetInit() { return FApi && FLevelCal; }

void TmyK7::SetInit(bool Value) {
  if (Value == GetInit()) return;
  if (Value) LoadDLL(ApiLibraryName(), "levelcal.dll");
  else FreeDLL();
}

// Only addresses that were found are cached, so a missing export is looked up again on the next
// call and null is returned each time. The caller supplies the prototype and must test for null.
FARPROC TmyK7::ApiProc(const char* Name) {
  if (!FApi) return nullptr;
  auto it = FProcs.find(Name);
  if (it != FProcs.end()) return it->second;
  FARPROC proc = GetProcAddress(FApi, Name);
  if (proc) FProcs.emplace(Name, proc);
  return proc;
}

void TmyK7::Warn(const AnsiString& Text, const AnsiString& Caption) {
  ShowMessageBox(Text, Caption, MB_ICONWARNING | MB_TOPMOST);
}

// ---------------------------------------------------------------------------
// Opening and closing

bool TmyK7::Opened(int Handle, bool ClearDemo, int HostHandle) {
  // FRadio has to be set before DoGetRadioInfo and ReadCalibration, which reach the receiver
  // through it. A zero handle ends here, before the timer starts or the host hears anything.
  FRadio = Handle;
  if (!FRadio) return false;
  SetTimerEnabled(true);
  if (ClearDemo) FDemo = false;
  if (!DoGetRadioInfo()) {
    // The host never heard of this receiver, so it is not told it closes.
    Close();
    return false;
  }
  ReadCalibration();
  FAnnounced = true;
  if (PluginNotify.Assigned()) PluginNotify(RECEIVER_NOTIFY_OPENED, static_cast<unsigned long>(HostHandle), 0, nullptr);
  return FRadio > 0;
}

// An empty serial is passed on as null and leaves FDemo as Close set it, true; a non-empty one
// clears it once a handle is obtained. The host gets the real handle here, but 0 when a receiver
// is opened by index.
bool TmyK7::Open(const AnsiString& Serial) {
  Close();
  auto open = Api(OVK_EXPORT(K7Open));
  if (!open) return false;
  const int handle = open(Serial.empty() ? nullptr : Serial.c_str());
  return Opened(handle, !Serial.empty(), handle);
}

bool TmyK7::Open(int Index) {
  Close();
  auto open = Api(OVK_EXPORT(OpenRadioDevice));
  if (!open) return false;
  return Opened(open(Index), true, 0);
}

// FDemo is reset even when nothing is open, so an Open that fails leaves the object in the demo
// state. The scan and the timer stop while the handle is still valid, and the host hears of the
// closing before the handle is released. FAnnounced keeps that notice paired with the one from
// Opened.
void TmyK7::Close() {
  FDemo = true;
  if (!FRadio) return;
  StopBlockScan();
  SetTimerEnabled(false);
  auto close = Api(OVK_EXPORT(CloseRadioDevice));
  if (!close) return;
  if (FAnnounced && PluginNotify.Assigned()) PluginNotify(RECEIVER_NOTIFY_CLOSING, 0, 0, nullptr);
  FAnnounced = false;
  close(FRadio);
  FRadio = 0;
  std::memset(&FInfo, 0, sizeof FInfo);
}

// Lets a handler pick from the connected receivers and opens the pick by serial. The first entry
// is preselected; with an empty list, or when the handler sets an index outside the list, an empty
// serial is opened instead, which leaves FDemo true.
bool TmyK7::ChooseToOpen() {
  auto list = Api(OVK_EXPORT(K7GetRadioList2));
  if (!list) return false;
  std::vector<RADIO_INFO> infos(kListCapacity);
  std::memset(infos.data(), 0, infos.size() * sizeof(RADIO_INFO));
  uint32_t recordSize = 0;
  int count = list(infos.data(), kListCapacity * kInfoSize, &recordSize);
  if (recordSize != static_cast<uint32_t>(kInfoSize)) {
    ShowMessageBox("Incorrect K7API version !", "K7API Error", MB_ICONWARNING | MB_TOPMOST);
    count = 1;
  }
  // The library counts receivers that did not fit the buffer as well.
  count = std::min(count, kListCapacity);
  int chosen = count > 0 ? 0 : -1;
  if (OnChooseReceiver.Assigned()) OnChooseReceiver(this, infos.data(), count, chosen);
  if (chosen >= 0 && chosen < count) return Open(FixedText(infos[chosen].serial, 8));
  return Open(AnsiString());
}

void TmyK7::FillModes() {
  static constexpr int modes[] = {0, 1, 2, 4, 5, 8, 10, 11, 12, 13, 14};
  FFacilities.ModesCount = static_cast<int>(std::size(modes));
  for (int i = 0; i < FFacilities.ModesCount; ++i) FFacilities.SetModes(i, modes[i]);
}

// The record is cleared and its size filled in before the call. The frequency limits stored here
// are those SetFreq clamps to, so they are valid only after a successful call. FillModes is
// virtual and gives each model its own mode list.
bool TmyK7::DoGetRadioInfo() {
  auto info = Api(OVK_EXPORT(K7GetInfo));
  if (!info) return false;
  std::memset(&FInfo, 0, sizeof FInfo);
  FInfo.size = kInfoSize;
  if (!info(FRadio, &FInfo)) return false;
  FillModes();
  FFacilities.MinSquelch = -130;
  FFacilities.MaxSquelch = -30;
  FFacilities.MinFrequency = FInfo.minFrequency;
  FFacilities.MaxFrequency = FInfo.maxFrequency;
  FFacilities.MinAGC = 0;
  FFacilities.MaxAGC = 3;
  FFacilities.MinIFGain = 0;
  FFacilities.MaxIFGain = 100;
  return true;
}

bool TmyK7::IsConnected() {
  auto connected = Api(OVK_EXPORT(IsDeviceConnected));
  // Without the export or an open handle the answer is true, so a caller must still check its own
  // export. Only a negative answer from the library fires DoOnDisconnect.
  if (!connected || !FRadio) return true;
  if (connected(FRadio)) {
    FConnected = true;
    return true;
  }
  DoOnDisconnect();
  return false;
}

// ---------------------------------------------------------------------------
// Identity

AnsiString TmyK7::GetProductName() { return FixedText(FInfo.model, 8); }
AnsiString TmyK7::GetSerialNum() { return FixedText(FInfo.serial, 8); }

AnsiString TmyK7::GetInterfaceChar() {
  const AnsiString product = GetProductName();
  if (product.find("PCI") != AnsiString::npos) return "i";
  if (product.find("USB") != AnsiString::npos || product.find("SER") != AnsiString::npos) return "e";
  return {};
}

// A K742 whose product name contains "USB" becomes "K742e"; with "PCI" it becomes "K742i", and
// with none of the known words the suffix is empty.
AnsiString TmyK7::GetUserDefName() { return ModelWord() + GetInterfaceChar(); }

// Builds one block: the header, then one frequency range, then the mode records, with Ranges and
// Modes pointing into that same block. Size must therefore cover all three parts. The block the
// caller passed in is released and replaced, so *Block must be initialised before the call.
void TmyK7::GetRadioDevCaps(RADIODEVCAPS** Block) {
  const int modes = FFacilities.ModesCount;
  const uint32_t size = QLX_CAPS_HEADER_SIZE + sizeof(QLX_FREQRANGE) + modes * sizeof(QLX_MODEREC);
  RADIODEVCAPS* caps = QlxAllocCaps(size);
  QlxFreeCaps(*Block);
  *Block = caps;
  caps->Size = size;
  caps->HeaderSize = QLX_CAPS_HEADER_SIZE;
  caps->RangeRecordSize = sizeof(QLX_FREQRANGE);
  CopyField(caps->Manufacturer, sizeof caps->Manufacturer, GetManufacturer());
  AnsiString product = GetProductName() + (FDemo ? "-demo" : "");
  // A name of 8 characters plus "-demo" makes 13; when that is too long the front is cut, so the
  // demo suffix survives.
  if (product.size() > sizeof caps->Product) product = product.substr(product.size() - sizeof caps->Product);
  CopyField(caps->Product, sizeof caps->Product, product);
  CopyField(caps->Model, sizeof caps->Model, GetUserDefName());
  CopyField(caps->Serial, sizeof caps->Serial, GetSerialNum());
  caps->V156 = 0x00010000;
  caps->V164 = 1;
  caps->Features = 0x00016005;
  caps->V200 = 1;
  caps->SignalScale = 100;
  caps->RangeCount = 1;
  caps->Ranges = reinterpret_cast<QLX_FREQRANGE*>(reinterpret_cast<uint8_t*>(caps) + QLX_CAPS_HEADER_SIZE);
  caps->ModeCount = modes;
  caps->ModeRecordSize = sizeof(QLX_MODEREC);
  caps->Modes = reinterpret_cast<QLX_MODEREC*>(caps->Ranges + caps->RangeCount);
  caps->V240 = caps->V244 = caps->V248 = 1;
  caps->V260 = 15;
  caps->V272 = 100;
  caps->V276 = 31;
  caps->V280 = 1;
  caps->V388 = 0x00380160;
  caps->Ranges[0] = {PackFrequency(FFacilities.MinFrequency / 1000), PackFrequency(FFacilities.MaxFrequency / 1000), 1};
  for (int i = 0; i < modes; ++i) caps->Modes[i] = {FFacilities.GetModes(i), {100, 0, 11025, 1, 0, 0}};
}

// ---------------------------------------------------------------------------
// Settings: the receiver first, then the cache

int64_t TmyK7::GetFreq() { return FFrequency; }

// Clamps first, then checks the blocked bands. With IsUSversion set, 830000000 lies between
// 824000000 and 849000000, so the handler is told and both receiver and cache keep the old
// frequency.
void TmyK7::SetFreq(int64_t Hz) {
  if (Hz < FFacilities.MinFrequency) Hz = FFacilities.MinFrequency;
  if (Hz > FFacilities.MaxFrequency) Hz = FFacilities.MaxFrequency;
  if (IsUSversion && (InBand(Hz, 824000000, 849000000) || InBand(Hz, 869000000, 894000000))) {
    if (OnBlockedFrequency.Assigned()) OnBlockedFrequency(this, Hz);
    return;
  }
  if (ApiLoaded()) {
    auto tune = Api(OVK_EXPORT(SetFrequency));
    // The handler takes Hz by reference, so a value it changes is the one tuned and cached.
    if (OnK7FreqChanging.Assigned()) OnK7FreqChanging(this, Hz);
    if (tune && IsConnected()) tune(FRadio, PackFrequency(Hz));
  }
  TmyReceiver::SetFreq(Hz);
  GetLastSS();
}

int TmyK7::GetAtten() {
  auto get = Api(OVK_EXPORT(GetAtten));
  return get ? get(FRadio) : TmyReceiver::GetAtten();
}

void TmyK7::SetAtten(int Value) {
  // The cache is updated even when the export is missing or the receiver is disconnected; GetAtten
  // falls back on it only when its own export is missing. AGC, IF gain and power follow the same
  // pattern.
  if (auto set = Api(OVK_EXPORT(SetAtten)); set && IsConnected()) set(FRadio, Value);
  TmyReceiver::SetAtten(Value);
}

int TmyK7::GetAGC() {
  auto get = Api(OVK_EXPORT(GetAGC));
  return get ? get(FRadio) : TmyReceiver::GetAGC();
}

void TmyK7::SetAGC(int Value) {
  if (auto set = Api(OVK_EXPORT(SetAGC)); set && IsConnected()) set(FRadio, Value);
  TmyReceiver::SetAGC(Value);
}

int TmyK7::GetIFGain() {
  auto get = Api(OVK_EXPORT(GetIFGain));
  return get ? get(FRadio) : TmyReceiver::GetIFGain();
}

void TmyK7::SetIFGain(int Value) {
  if (auto set = Api(OVK_EXPORT(SetIFGain)); set && IsConnected()) set(FRadio, Value);
  TmyReceiver::SetIFGain(Value);
}

int TmyK7::GetPower() {
  auto get = Api(OVK_EXPORT(GetPower));
  return get ? get(FRadio) : TmyReceiver::GetPower();
}

void TmyK7::SetPower(int Value) {
  if (auto set = Api(OVK_EXPORT(SetPower)); set && IsConnected()) set(FRadio, Value);
  TmyReceiver::SetPower(Value);
}

// ---------------------------------------------------------------------------
// Signal levels

double TmyK7::GetSS() {
  auto raw = Api(OVK_EXPORT(GetRawSignalStrength));
  if (!raw) return FLevel;
  const int level = IsConnected() ? raw(FRadio) : -140;
  if (auto rssi = Api(OVK_EXPORT(K7GetInternalRSSI)); rssi && !FDemo) FInternalRSSI = rssi(FRadio);
  CalcRecGain();
  UpdateSignal(level, -1);
  return FLevel;
}

// Unlike GetSS, this refreshes neither the RSSI word nor the receiver gain. SetFreq calls it after
// each retune.
double TmyK7::GetLastSS() {
  if (auto last = Api(OVK_EXPORT(K7GetLastRawSS))) UpdateSignal(IsConnected() ? last(FRadio) : -140, -1);
  return FLevel;
}

// ---------------------------------------------------------------------------
// Block scan: results arrive as posted messages on the hidden window.

bool TmyK7::BlockScan(int* Frequencies, int Count, int Threshold, unsigned long Interval) {
  auto scan = Api(OVK_EXPORT(K7BlockScan));
  if (!scan || !IsConnected()) return false;
  if (!scan(FRadio, reinterpret_cast<uint32_t*>(Frequencies), static_cast<uint32_t>(Count), Threshold, Interval,
            Handle(), WM_K7_BLOCKSCAN))
    return false;
  // The scan mode changes only after the library accepted the list; WndProc drops levels while the
  // mode is 0.
  SetScanMode(1);
  return true;
}

void TmyK7::StopBlockScan() {
  if (!ApiLoaded()) return;
  if (auto stop = Api(OVK_EXPORT(K7StopBlockScan)); stop && IsConnected()) stop(FRadio);
  // The mode is cleared even if the receiver could not be told, so late results are ignored.
  // Pausing clears it as well, and ResumeBlockScan sets it again.
  SetScanMode(0);
}

void TmyK7::PauseBlockScan() {
  if (!ApiLoaded()) return;
  if (auto pause = Api(OVK_EXPORT(K7PauseBlockScan)); pause && IsConnected()) pause(FRadio);
  SetScanMode(0);
}

void TmyK7::ResumeBlockScan() {
  if (!ApiLoaded()) return;
  if (auto resume = Api(OVK_EXPORT(K7ResumeBlockScan)); resume && IsConnected()) resume(FRadio);
  SetScanMode(1);
}

void TmyK7::DoOnBlockScan(double Level, bool CanUpdate) {
  if (OnBlockScan.Assigned()) OnBlockScan(this, Level, CanUpdate);
}

void TmyK7::DoOnStopBlockScan() { FireEvent(OnStopBlockScan); }
void TmyK7::DoOnPauseBlockScan() { FireEvent(OnPauseBlockScan); }
void TmyK7::DoOnResumeBlockScan() { FireEvent(OnResumeBlockScan); }

void TmyK7::WndProc(TMessage& Message) {
  if (Message.Msg != WM_K7_BLOCKSCAN) {
    TmyReceiver::WndProc(Message);
    return;
  }
  // A null pointer marks the end of the scan and is tested before the mode, so the stop event
  // still fires when the mode is already 0.
  const auto* levels = reinterpret_cast<const int32_t*>(Message.WParam);
  if (!levels) {
    DoOnStopBlockScan();
    return;
  }
  // Levels that arrive after the scan was stopped are dropped.
  if (FScanMode == 0) return;
  const auto count = static_cast<int>(Message.LParam);
  // CanUpdate is true only for the last level of a batch: with 5 levels, for index 4. A handler
  // can so redraw once per message.
  for (int i = 0; i < count; ++i) DoOnBlockScan(Calibrate(static_cast<int>(levels[i]), 0), i == count - 1);
}

// ---------------------------------------------------------------------------
// Further receiver services

bool TmyK7::IsBusy() {
  auto busy = Api(OVK_EXPORT(K7IsBusy));
  return busy && busy(FRadio) != 0;
}

bool TmyK7::GetDebug(uint8_t* Buffer) {
  auto debug = Api(OVK_EXPORT(K7GetDebug));
  return debug && debug(FRadio, Buffer);
}

// The record goes to the library as it comes, so the caller fills in its size member first, as
// DoGetRadioInfo does.
bool TmyK7::GetDebugInfo(RADIO_INFO* Info) {
  auto info = Api(OVK_EXPORT(K7GetInfo));
  return info && info(FRadio, Info);
}

bool TmyK7::GetEEPROM(OV_K7_EEPROM* Eeprom) {
  auto eep = Api(OVK_EXPORT(K7GetEEP));
  return eep && eep(FRadio, Eeprom);
}

// Returns 0 when the export is missing, which a caller cannot tell from a command that returned 0.
int TmyK7::InternalCommand(TRecInternalCommand Command, unsigned long A, unsigned long B) {
  auto command = Api<InternalCommandFn>("K7InternalCommand");
  return command ? command(FRadio, Command, A, B) : 0;
}

void TmyK7::SetPllSpd(bool Value) {
  if (auto set = Api<SetPllSpeedFn>("SetPllSpeed")) set(FRadio, Value);
}

bool TmyK7::GetPllSpd() {
  auto get = Api<GetPllSpeedFn>("GetPllSpeed");
  return get && get(FRadio) != 0;
}

bool TmyK7::ReadBands(unsigned long* Bands) {
  auto read = Api<BandsFn>("ReadBands");
  return read && read(FRadio, Bands);
}

bool TmyK7::WriteBands(unsigned long* Bands) {
  auto write = Api<BandsFn>("WriteBands");
  return write && write(FRadio, Bands);
}

bool TmyK7::SetRefClk(unsigned long Hz) {
  auto set = Api(OVK_EXPORT(K7SetRefClock));
  if (!set || !IsConnected()) return false;
  RefClkSet = true;
  return set(FRadio, Hz) != 0;
}

unsigned long TmyK7::GetRefClk() {
  auto get = Api(OVK_EXPORT(K7GetRefClock));
  return get && IsConnected() ? static_cast<unsigned long>(get(FRadio)) : 0;
}

bool TmyK7::SetFreqAsync(uint64_t Hz) {
  auto set = Api(OVK_EXPORT(K7SetFreqAsync));
  if (!set || !IsConnected() || !set(FRadio, static_cast<uint32_t>(Hz))) return false;
  // Kept only for a request the library accepted; the cached frequency stays unchanged until
  // WaitForFreqAsync.
  FAsyncFrequency = Hz;
  return true;
}

// Ends a SetFreqAsync by passing its frequency through SetFreq, which brings the cache, events and
// level up to date. Call it only after a request succeeded: the stored frequency starts at 0,
// which SetFreq would raise to the minimum.
void TmyK7::WaitForFreqAsync() {
  auto wait = Api(OVK_EXPORT(K7WaitFreqAsync));
  if (!wait) return;
  if (IsConnected()) wait(FRadio);
  SetFreq(static_cast<int64_t>(FAsyncFrequency));
}

bool TmyK7::SetIF2Frequency(int Hz) {
  auto set = Api(OVK_EXPORT(SetIF2Frequency));
  return set && IsConnected() && set(FRadio, static_cast<uint32_t>(Hz));
}

int TmyK7::GetIF2Frequency() {
  auto get = Api(OVK_EXPORT(GetIF2Frequency));
  return get && IsConnected() ? static_cast<int>(get(FRadio)) : 0;
}
