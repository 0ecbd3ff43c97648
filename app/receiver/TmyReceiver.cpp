/*
 * Keeps the cached state of a receiver and spreads its changes. A setter stores a value only if it
 * differs, then raises the event and notifies the plug-ins, so a repeated value ends there instead
 * of going round in circles. Signal samples pass through UpdateSignal, which calibrates the level,
 * stores the noise and then decides the squelch from both. A hidden window's timer drives polling
 * and tunes frequencies posted from other threads. Plug-in commands and queries end in the same
 * virtual setters and getters, so a model's overrides take part.
 */
#include "TmyReceiver.h"

#include <algorithm>
#include <cstring>

#include "QlxHostThread.h"
#include "vcl/UtilWindow.h"

namespace {
constexpr UINT_PTR kTimerId = 0;
constexpr UINT kTimerMs = 100;

int ClampRaw(int raw) { return std::clamp(raw, 0, 255); }
}  // namespace

TmyReceiver::TmyReceiver(TComponent* AOwner) : TComponent(AOwner), FDemodData(DEMOD_DATA_CAPACITY) {
  // Fills the record with a pattern that no ordinary level equals, so the first real squelch
  // setting counts as a change.
  std::memset(&FSquelch, 0xFE, sizeof FSquelch);
  // Windows delivers this window's messages to the thread that created it, so that thread must
  // pump messages for the timer to work.
  FHandle = AllocateHWnd(TWndMethod([this](TMessage& m) { WndProc(m); }));
}

TmyReceiver::~TmyReceiver() {
  if (FHandle) DeallocateHWnd(FHandle);
  FHandle = nullptr;
}

// ---------------------------------------------------------------------------
// Events and notifications

void TmyReceiver::FireEvent(const TNotifyEvent& Event) {
  if (Event.Assigned()) Event(this);
}

void TmyReceiver::Notify(int Code, unsigned long Value) {
  if (PluginNotify.Assigned()) PluginNotify(Code, Value, 0, nullptr);
}

void TmyReceiver::NotifySquelch(unsigned long Value) {
  // Plug-ins get a pointer to the live record, not a copy; Value tells them which part changed.
  if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_SQUELCH, Value, sizeof FSquelch, &FSquelch);
}

void TmyReceiver::DoOnFrequencyChanged() { FireEvent(OnFrequencyChanged); }
void TmyReceiver::DoOnModeChanged() { FireEvent(OnModeChanged); }
void TmyReceiver::DoOnVolumeChanged() { FireEvent(OnVolumeChanged); }
void TmyReceiver::DoOnMuteChanged() { FireEvent(OnMuteChanged); }
void TmyReceiver::DoOnAGCChanged() { FireEvent(OnAGCChanged); }
void TmyReceiver::DoOnAttenChanged() { FireEvent(OnAttenChanged); }
void TmyReceiver::DoOnIFGainChanged() { FireEvent(OnIFGainChanged); }
void TmyReceiver::DoOnPowerChanged() { FireEvent(OnPowerChanged); }
void TmyReceiver::DoOnSignalChanged() { FireEvent(OnSignalChanged); }
void TmyReceiver::DoOnSquelchChanged() { FireEvent(OnSquelchChanged); }
void TmyReceiver::DoOnSquelchedChanged() { FireEvent(OnSquelchedChanged); }
void TmyReceiver::DoOnScanModeChanged() { FireEvent(OnScanModeChanged); }
void TmyReceiver::DoOnAfcChanged() { FireEvent(OnAfcChanged); }
void TmyReceiver::DoOnDefeatChanged() { FireEvent(OnDefeatChanged); }
void TmyReceiver::DoOnPreAmpChanged() { FireEvent(OnPreAmpChanged); }
void TmyReceiver::DoOnBandwidthChanged() { FireEvent(OnBandwidthChanged); }
void TmyReceiver::DoOnIFShiftChanged() { FireEvent(OnIFShiftChanged); }

void TmyReceiver::DoOnDisconnect() {
  // The flag lets the event fire once, however often the loss of the receiver is reported.
  if (!FConnected) return;
  FConnected = false;
  FireEvent(OnDisconnect);
}

// ---------------------------------------------------------------------------
// Settings: store on change, then event, signal poll, notification.

int64_t TmyReceiver::GetFreq() { return FFrequency; }

void TmyReceiver::SetFreq(int64_t Hz) {
  if (!Change(FFrequency, Hz)) return;
  DoOnFrequencyChanged();
  // The poll comes after the new frequency is stored, because Calibrate with 0 Hz works at the
  // current one.
  UpdateNow();
  Notify(QLX_NOTIFY_FREQUENCY, PackFrequency(Hz));
}

TReceiverMode TmyReceiver::GetReceiverMode() { return FMode; }

void TmyReceiver::SetReceiverMode(TReceiverMode Value) {
  // Recorded before the comparison: asking for mode 0 changes nothing on a new receiver, yet it is
  // still a choice.
  FGiven.Mode = true;
  if (!Change(FMode, Value)) return;
  DoOnModeChanged();
  Notify(QLX_NOTIFY_MODE, Value);
}

int TmyReceiver::GetAtten() { return FAttenuator; }

void TmyReceiver::SetAtten(int Value) {
  // The field starts at -2, so even a first value of 0 counts as a change and is announced.
  if (!Change(FAttenuator, Value)) return;
  DoOnAttenChanged();
  UpdateNow();
  Notify(QLX_NOTIFY_ATTENUATOR, Value);
}

int TmyReceiver::GetAGC() { return FAGC; }

void TmyReceiver::SetAGC(int Value) {
  if (!Change(FAGC, Value)) return;
  DoOnAGCChanged();
  UpdateNow();
  Notify(QLX_NOTIFY_AGC, Value);
}

int TmyReceiver::GetIFGain() { return FIFGain; }

void TmyReceiver::SetIFGain(int Value) {
  if (!Change(FIFGain, Value)) return;
  DoOnIFGainChanged();
  UpdateNow();
  Notify(QLX_NOTIFY_IF_GAIN, Value);
}

int TmyReceiver::GetSAGC() { return FSAGC; }

void TmyReceiver::SetSAGC(int Value) {
  if (!Change(FSAGC, Value)) return;
  UpdateNow();
  Notify(QLX_NOTIFY_SAGC, Value);
}

int TmyReceiver::GetReceiverVolume() { return FVolume; }

void TmyReceiver::SetReceiverVolume(int Value) {
  FGiven.Volume = true;
  // Clamped before the comparison, so 40 is stored as 31 and a second 40 changes nothing.
  Value = std::clamp(Value, 0, 31);
  if (!Change(FVolume, Value)) return;
  DoOnVolumeChanged();
  Notify(QLX_NOTIFY_VOLUME, Value);
}

int TmyReceiver::GetMute() { return FMute; }

void TmyReceiver::SetMute(int Value) {
  if (!Change(FMute, Value)) return;
  DoOnMuteChanged();
  Notify(QLX_NOTIFY_MUTE, Value);
}

int TmyReceiver::GetScanMode() { return FScanMode; }

void TmyReceiver::SetScanMode(int Value) {
  if (!Change(FScanMode, Value)) return;
  DoOnScanModeChanged();
  Notify(QLX_NOTIFY_SCAN_MODE, Value);
}

int TmyReceiver::GetPower() { return FPower; }

void TmyReceiver::SetPower(int Value) {
  if (!Change(FPower, Value)) return;
  DoOnPowerChanged();
  Notify(QLX_NOTIFY_POWER, Value);
}

int TmyReceiver::GetPreAmp() { return FPreAmp; }

void TmyReceiver::SetPreAmp(int Value) {
  if (!Change(FPreAmp, Value)) return;
  DoOnPreAmpChanged();
  Notify(QLX_NOTIFY_PREAMP, Value);
}

bool TmyReceiver::GetAFC() { return FAFC; }

void TmyReceiver::SetAFC(bool Value) {
  if (!Change(FAFC, Value)) return;
  DoOnAfcChanged();
  Notify(QLX_NOTIFY_AFC, Value);
}

int TmyReceiver::GetIFshift() { return FIFshift; }

void TmyReceiver::SetIFshift(int Hz) {
  FGiven.IFShift = true;
  if (!Change(FIFshift, Hz)) return;
  Notify(QLX_NOTIFY_IF_SHIFT, Hz);
  DoOnIFShiftChanged();
}

int TmyReceiver::GetBandwidth() { return FBandwidth; }

void TmyReceiver::SetBandwidth(int Hz) {
  FGiven.Bandwidth = true;
  if (!Change(FBandwidth, Hz)) return;
  Notify(QLX_NOTIFY_BANDWIDTH, Hz);
  DoOnBandwidthChanged();
}

int TmyReceiver::GetSquelch() { return QLXtoSQ(FSquelch.Level); }

void TmyReceiver::SetSquelch(int Db) {
  // The record keeps the plug-in scale, which lies 130 above the dB value: -100 dB is stored as
  // 30.
  const int level = SQtoQLX(Db);
  if (level == FSquelch.Level) return;
  FSquelch.Level = level;
  DoOnSquelchChanged();
  // Runs the squelch decision again on the last raw level; -1 keeps the stored noise.
  UpdateSignal(FRawLevel, -1);
  NotifySquelch(QLX_SQUELCH_LEVEL);
}

int TmyReceiver::GetSquelchNoise() { return FSquelch.Threshold; }

void TmyReceiver::SetSquelchNoise(int Value) {
  if (Value == FSquelch.Threshold) return;
  FSquelch.Threshold = Value;
  DoOnSquelchChanged();
  UpdateSignal(FRawLevel, -1);
  NotifySquelch(QLX_SQUELCH_THRESHOLD);
}

void TmyReceiver::SetSquelchDefeat(bool Value) {
  if (!Change(FSquelchDefeat, Value)) return;
  DoOnDefeatChanged();
  UpdateSignal(FRawLevel, -1);
  // Sent without a record, which marks Value as the defeat switch; the squelch command and query
  // use the same convention.
  Notify(QLX_NOTIFY_SQUELCH, Value);
}

// The flag survives a change of mode, so returning to FM brings the noise squelch back.
bool TmyReceiver::GetUseNoiseSquelch() { return FUseNoiseSquelch && FMode == rmFM; }

void TmyReceiver::SetUseNoiseSquelch(bool Value) {
  if (!Change(FUseNoiseSquelch, Value)) return;
  UpdateSignal(FRawLevel, FAudioNoise);
  NotifySquelch(Value ? QLX_SQUELCH_THRESHOLD : QLX_SQUELCH_LEVEL);
}

void TmyReceiver::SetSquelched(bool Value) {
  // Stored as a number because FSquelched starts at -2: the first decision, open or closed, is
  // therefore announced.
  const int state = Value ? 1 : 0;
  if (!Change(FSquelched, state)) return;
  DoOnSquelchedChanged();
  Notify(QLX_NOTIFY_SQUELCHED, state);
}

bool TmyReceiver::GetSquelched() { return FSquelched != 0; }

void TmyReceiver::SetTimerInterval(int Ticks) {
  if (!Change(FTimerInterval, Ticks)) return;
  // Drops the rest of the old countdown: the next tick brings it to 0 and the one after that may
  // poll.
  FTickCountdown = 1;
}

int TmyReceiver::SetSquelchParams(const SQUELCHPARAMS* Params, int Flags) {
  bool taken = false;
  // Flags choose which fields of Params count; the others are neither compared nor stored.
  if ((Flags & QLX_SQUELCH_LEVEL) && Params->Level != FSquelch.Level) {
    FSquelch.Level = Params->Level;
    taken = true;
  }
  if ((Flags & QLX_SQUELCH_THRESHOLD) && Params->Threshold != FSquelch.Threshold) {
    FSquelch.Threshold = Params->Threshold;
    taken = true;
  }
  if (taken) {
    DoOnSquelchChanged();
    if (PluginNotify.Assigned())
      PluginNotify(QLX_NOTIFY_SQUELCH, Flags, sizeof(SQUELCHPARAMS), const_cast<SQUELCHPARAMS*>(Params));
    UpdateSignal(FRawLevel, -1);
  }
  return 0;
}

void TmyReceiver::SetDemodData(int State, int Size, const void* Data) {
  // Never more than the block holds, and nothing from a missing buffer.
  const int size = Data ? std::clamp(Size, 0, DEMOD_DATA_CAPACITY) : 0;
  // The state is kept even when no bytes come with it, and there is no comparison: each call
  // notifies the plug-ins.
  FDemodDataState = State;
  if (size > 0) std::memcpy(FDemodData.data(), Data, size);
  FDemodDataSize = size;
  if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_DEMOD_DATA, State, size, const_cast<void*>(Data));
}

// ---------------------------------------------------------------------------
// Signal level and squelch

void TmyReceiver::UpdateSignal(int Raw, int Noise) {
  // Callers pass "no measurement" markers (-140, -1) as raw values; the
  // protocol and the calibration record carry 0..255 only.
  Raw = ClampRaw(Raw);
  // A frequency of 0 stands for the current one. The call is virtual, so a model's own calibration
  // applies here and to the squelch below.
  const double level = Calibrate(Raw, 0);
  // The raw value is stored only with a changed level; two raw values that calibrate to the same
  // dB leave the first in place.
  if (level != FLevel) {
    FLevel = level;
    FRawLevel = Raw;
    DoOnSignalChanged();
    if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_SIGNAL, RawToLevel(Raw), Raw, nullptr);
  }
  if (Noise >= 0) {
    FAudioNoise = Noise;
    Notify(QLX_NOTIFY_NOISE, Noise);
    FireEvent(OnAudioNoise);
  }
  // Decided last, from the level and noise stored above. With squelch level 30 (-100 dB) and the
  // AGC on, raw 64 gives about -104.9 dB under the base formula and closes it; raw 128 gives about
  // -79.8 dB and opens it. The noise squelch works the other way round: noise at or above the
  // threshold closes it.
  bool closed;
  if (FSquelchDefeat) closed = false;
  else if (FUseNoiseSquelch) closed = FAudioNoise >= FSquelch.Threshold && FMode == rmFM;
  else closed = QLXtoSQ(FSquelch.Level) > FLevel && FAGC > 0;
  SetSquelched(closed);
}

// Mirrors the branches at the end of UpdateSignal; a change to one must be made in the other.
bool TmyReceiver::SquelchCanClose() const {
  if (FSquelchDefeat) return false;
  return FUseNoiseSquelch ? FMode == rmFM : FAGC > 0;
}

void TmyReceiver::SetSignalDb(double Db) {
  // Turns dB into a raw value, -80 dB into 127, and the level that is finally stored comes from
  // Calibrate, not from Db itself.
  const int raw = static_cast<int>((Db + 140.0) * 255.0 / 120.0);
  UpdateSignal(ClampRaw(raw), -1);
}

double TmyReceiver::GetSS() { return FLevel; }

// Discards the result: the call matters for models whose GetSS fetches a new sample, while here it
// only reads the cache.
void TmyReceiver::UpdateNow() { GetSS(); }

// Runs from -130 dB at raw 0 to -30 dB at raw 255, whatever the frequency.
double TmyReceiver::Calibrate(int Raw, int64_t) { return Raw * 100.0 / 255.0 - 130.0; }

int TmyReceiver::QLXtoSQ(int Value) { return Value - 130; }
int TmyReceiver::SQtoQLX(int Value) { return Value + 130; }
// Scales 0..255 to 0..120 and drops the fraction, so 128 becomes 60.
int TmyReceiver::RawToLevel(int Raw) { return Raw * 120 / 255; }

// ---------------------------------------------------------------------------
// Identity

AnsiString TmyReceiver::GetProductName() { return "OV-demo"; }
AnsiString TmyReceiver::GetManufacturer() { return "Orvantis Communications"; }
AnsiString TmyReceiver::GetUserDefName() { return {}; }
AnsiString TmyReceiver::GetSerialNum() { return {}; }
bool TmyReceiver::IsConnected() { return true; }
void TmyReceiver::GetRadioDevCaps(RADIODEVCAPS**) {}

// ---------------------------------------------------------------------------
// Hidden window, timer and posted tuning

void TmyReceiver::SetTimerEnabled(bool On) {
  // Repeated requests stop here, so the running timer is not restarted.
  if (!Change(FTimerEnabled, On)) return;
  if (On) SetTimer(FHandle, kTimerId, kTimerMs, nullptr);
  else KillTimer(FHandle, kTimerId);
}

void TmyReceiver::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) TimerTick();
  Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TmyReceiver::TimerTick() {
  // Comes before the countdown, so a posted frequency waits for the next tick and not for the next
  // poll.
  ApplyPendingFrequency();
  if (FTickCountdown == 0) {
    // No poll while scanning or with the power at 0, but the countdown starts again all the same.
    // A power of -2, not yet set, counts as on.
    if (FScanMode == 0 && FPower != 0) UpdateNow();
    // The poll takes a tick of its own: an interval of 4 polls every fifth tick, about every 500
    // ms.
    FTickCountdown = FTimerInterval;
  } else {
    --FTickCountdown;
  }
}

// There is a single slot: a later post replaces one not yet tuned, and 0 means empty, so posting 0
// Hz tunes nothing.
void TmyReceiver::PostFrequency(int64_t Hz) { FPendingFrequency.store(Hz); }

void TmyReceiver::ApplyPendingFrequency() {
  // On another thread the value stays in the slot until the host's thread comes by, because
  // SetFreq touches fields that have no lock.
  if (GetCurrentThreadId() != QlxHostThreadId()) return;
  // Taken and cleared in one step: a plug-in thread may post meanwhile.
  const int64_t hz = FPendingFrequency.exchange(0);
  if (hz != 0) SetFreq(hz);
}

// ---------------------------------------------------------------------------
// Plug-in commands and queries

int TmyReceiver::NotifyReceiver(int Cmd, unsigned long Value, int Size, void* Data) {
  // A waiting frequency is tuned first, so it cannot later overwrite what this command sets. A new
  // post is exempt, as it simply replaces the waiting one.
  if (Cmd != QLX_CMD_POST_FREQUENCY) ApplyPendingFrequency();
  return CommonCommand(Cmd, Value, Size, Data);
}

int TmyReceiver::GetSettings(unsigned long Code, int Size, void* Data) {
  // Tuned before answering, so a query on the host's thread reports the posted frequency.
  ApplyPendingFrequency();
  return CommonQuery(Code, Size, Data);
}

int TmyReceiver::CommonCommand(int Cmd, unsigned long Value, int Size, void* Data) {
  // Signed settings travel in the unsigned Value: an IF shift of -500 arrives as 0xFFFFFE0C and
  // becomes -500 again here.
  const int v = static_cast<int>(Value);
  switch (Cmd) {
    case QLX_CMD_SET_POWER:
      // Receivers report "on" as any non-zero value (the API's -1), so the
      // read-back compares on/off states.
      SetPower(v);
      return ReadBack((GetPower() != 0) == (v != 0));
    case QLX_CMD_POST_FREQUENCY: PostFrequency(UnpackFrequency(Value)); return 0;
    case QLX_CMD_SET_FREQUENCY: {
      const int64_t hz = UnpackFrequency(Value);
      SetFreq(hz);
      // Asks the virtual getter, so the answer reflects what the model reports and not merely that
      // the setter ran.
      return ReadBack(GetFreq() == hz);
    }
    case QLX_CMD_SET_MODE: SetReceiverMode(v); return ReadBack(GetReceiverMode() == v);
    case QLX_CMD_SET_BANDWIDTH: SetBandwidth(v); return 0;
    case QLX_CMD_SET_SQUELCH:
      // Without a record Value switches the defeat; with one it carries the flags for
      // SetSquelchParams.
      if (!Data) {
        SetSquelchDefeat(Value != 0);
        return 0;
      }
      if (Size < static_cast<int>(sizeof(SQUELCHPARAMS))) return QLX_NOT_HANDLED;
      return SetSquelchParams(static_cast<const SQUELCHPARAMS*>(Data), v);
    // Only the noise is new; the last raw level goes along so that the squelch can be decided
    // again.
    case QLX_CMD_SET_AUDIO_NOISE: UpdateSignal(FRawLevel, v); return 0;
    case QLX_CMD_SET_ATTENUATOR: SetAtten(v); return ReadBack((GetAtten() != 0) == (v != 0));
    case QLX_CMD_SET_AGC: SetAGC(v); return ReadBack(GetAGC() == v);
    case QLX_CMD_SET_IF_GAIN: SetIFGain(v); return ReadBack(GetIFGain() == v);
    case QLX_CMD_SET_SAGC: SetSAGC(v); return ReadBack(GetSAGC() == v);
    case QLX_CMD_SET_IF_SHIFT: SetIFshift(v); return 0;
    case QLX_CMD_SET_AFC: SetAFC(Value != 0); return 0;
    // An out-of-range volume is clamped and so fails the read-back: 40 sets 31 and returns
    // QLX_NOT_HANDLED.
    case QLX_CMD_SET_VOLUME: SetReceiverVolume(v); return ReadBack(GetReceiverVolume() == v);
    case QLX_CMD_SET_MUTE: SetMute(v); return ReadBack(GetMute() == v);
    case QLX_CMD_SET_DEMOD_DATA: SetDemodData(v, Size, Data); return 0;
    case QLX_CMD_STREAM_STATUS:
      if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_STREAM_STATUS, Value, Size, Data);
      return 0;
    case QLX_CMD_AUDIO_SPECTRUM:
      if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_AUDIO_SPECTRUM, Value, Size, Data);
      // Size is in bytes and a float takes four, so 1024 bytes are passed on as 256 levels.
      if (Size > 0 && Data && OnAudioSS.Assigned())
        OnAudioSS(this, Value, static_cast<const float*>(Data), static_cast<DWORD>(Size) / 4);
      return 0;
    case QLX_CMD_FORWARD:
      if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_FORWARDED, Value, Size, Data);
      return 0;
    default: return QLX_NOT_HANDLED;
  }
}

int TmyReceiver::CommonQuery(unsigned long Code, int Size, void* Data) {
  switch (static_cast<int>(Code)) {
    case QLX_GET_POWER: return GetPower() != 0 ? 1 : 0;
    case QLX_GET_FREQUENCY: return static_cast<int>(PackFrequency(FFrequency));
    case QLX_GET_MODE: return FMode;
    case QLX_GET_SIGNAL:
      // Called for its effect: a model may refresh FRawLevel before it is read below.
      GetSS();
      if (Size == 4 && Data) *static_cast<int32_t*>(Data) = FRawLevel;
      return RawToLevel(FRawLevel);
    case QLX_GET_SQUELCH:
      // One code has three answers: without a buffer the defeat state, with room for the record a
      // copy of it, and with a smaller buffer whether the squelch is closed.
      if (!Data) return FSquelchDefeat ? 1 : 0;
      if (Size >= static_cast<int>(sizeof(SQUELCHPARAMS))) {
        std::memcpy(Data, &FSquelch, sizeof FSquelch);
        return FSquelchFlags;
      }
      return GetSquelched() ? 1 : 0;
    case QLX_GET_SQUELCHED: return GetSquelched() ? 1 : 0;
    case QLX_GET_NOISE: return FAudioNoise;
    case QLX_GET_ATTENUATOR: return GetAtten() != 0 ? 1 : 0;
    case QLX_GET_BANDWIDTH: return GetBandwidth();
    case QLX_GET_AGC: return GetAGC();
    case QLX_GET_IF_GAIN: return GetIFGain();
    case QLX_GET_IF_SHIFT: return GetIFshift();
    case QLX_GET_AFC: return GetAFC() ? 1 : 0;
    case QLX_GET_SAGC: return GetSAGC();
    case QLX_GET_VOLUME: return GetReceiverVolume();
    case QLX_GET_MUTE: return GetMute();
    case QLX_GET_DEMOD_DATA: {
      // Copies no more than the buffer takes or the block holds. The return value is the state,
      // not the number of bytes copied.
      const int n = Data ? std::clamp(Size, 0, FDemodDataSize) : 0;
      if (n > 0) std::memcpy(Data, FDemodData.data(), n);
      return FDemodDataState;
    }
    case QLX_GET_SCAN_MODE: return GetScanMode();
    default: return QLX_NOT_HANDLED;
  }
}
