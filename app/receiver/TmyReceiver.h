#pragma once
// The application's model of one receiver. It caches every setting, raises
// one change event and hands one plug-in notification per change. The model
// classes (TmyK7 and its heirs) talk to the receiver first and then call the
// setters here, so a change from the user and one from a plug-in take the
// same road. Used alone it is the cache-only demo receiver.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "qlx.h"
#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/Messages.h"

// Mode numbers: 0 CW, 1 AM, 2 FM, 3 FMW, 4 LSB, 5 USB, 6 FMM, 7 FSK, 8 AMS,
// 9 DAB, 10 FM3, 11 FM6, 12 AMN, 13 DSB, 14 ISB.
using TReceiverMode = int;
constexpr TReceiverMode rmFM = 2;

// The receiver's notification closure, installed by the plug-in host.
using TPluginNotify = TClosure<void(int code, unsigned long value, int size, void* data)>;
// Audio spectrum from the demodulator: bw is the command's value, ss the
// levels (32-bit floats, as the demodulator sends them), Count their number.
using TAudioSSEvent = TClosure<void(TObject* Sender, DWORD bw, const float* ss, DWORD Count)>;

// Private codes of the notification closure; they never reach plug-ins.
constexpr int RECEIVER_NOTIFY_CLOSING = -1;  // the receiver closes: unload the plug-ins, detach
constexpr int RECEIVER_NOTIFY_OPENED = -2;   // value = the host handle for the plug-ins

constexpr int DEMOD_DATA_CAPACITY = 10240;

class TmyReceiver : public TComponent {
 public:
  explicit TmyReceiver(TComponent* AOwner);
  ~TmyReceiver() override;

  // Property getters and setters.
  virtual int64_t GetFreq();
  virtual void SetFreq(int64_t Hz);
  virtual TReceiverMode GetReceiverMode();
  virtual void SetReceiverMode(TReceiverMode Value);
  virtual int GetAtten();
  virtual void SetAtten(int Value);
  virtual int GetSquelch();  // receiver scale (dB)
  virtual void SetSquelch(int Db);
  virtual int GetSquelchNoise();
  virtual void SetSquelchNoise(int Value);
  virtual int GetAGC();
  virtual void SetAGC(int Value);
  virtual int GetSAGC();
  virtual void SetSAGC(int Value);
  virtual int GetIFGain();
  virtual void SetIFGain(int Value);
  virtual int GetReceiverVolume();
  virtual void SetReceiverVolume(int Value);
  virtual int GetMute();
  virtual void SetMute(int Value);
  virtual int GetScanMode();
  virtual void SetScanMode(int Value);
  virtual int GetPower();
  virtual void SetPower(int Value);
  virtual void SetUseNoiseSquelch(bool Value);
  // True only while the flag is set and the mode is FM.
  virtual bool GetUseNoiseSquelch();
  bool GetSquelchDefeat() const { return FSquelchDefeat; }
  virtual void SetSquelchDefeat(bool Value);
  virtual void SetIFshift(int Hz);
  virtual int GetIFshift();
  virtual void SetBandwidth(int Hz);
  virtual int GetBandwidth();
  virtual void SetAFC(bool Value);
  virtual bool GetAFC();
  virtual void SetPreAmp(int Value);
  virtual int GetPreAmp();
  int GetTimerInterval() const { return FTimerInterval; }
  virtual void SetTimerInterval(int Ticks);

  // A new signal sample: raw level 0..255, audio noise (-1 = none).
  virtual void UpdateSignal(int Raw, int Noise);
  virtual void SetSquelched(bool Value);
  virtual void SetTimerEnabled(bool On);
  virtual int SetSquelchParams(const SQUELCHPARAMS* Params, int Flags);
  virtual void DoOnDisconnect();

  virtual AnsiString GetProductName();
  virtual AnsiString GetManufacturer();
  virtual AnsiString GetUserDefName();
  virtual AnsiString GetSerialNum();
  virtual double GetSS();
  virtual bool GetSquelched();
  // Which of these settings anyone has given the receiver since it was
  // made: one never given holds the component's 0, not a user's choice.
  struct TGiven {
    bool Mode = false, Bandwidth = false, IFShift = false, Volume = false;
  };
  const TGiven& Given() const { return FGiven; }
  // Whether the squelch decision can ever close: not with the defeat on,
  // nor the level squelch with the AGC off (or not yet set), nor the noise
  // squelch outside FM.
  bool SquelchCanClose() const;
  // A plug-in's command and query on the receiver; QLX_NOT_HANDLED when not
  // carried out or not known.
  virtual int NotifyReceiver(int Cmd, unsigned long Value, int Size, void* Data);
  virtual int GetSettings(unsigned long Code, int Size, void* Data);
  virtual bool IsConnected();
  // Replaces *Block by a newly built capability block; the cache-only
  // receiver has none and leaves it alone.
  virtual void GetRadioDevCaps(RADIODEVCAPS** Block);
  // Tunes a frequency a plug-in posted; only on the plug-in host's thread.
  virtual void ApplyPendingFrequency();
  virtual void WndProc(TMessage& Message);
  virtual int QLXtoSQ(int Value);
  virtual int SQtoQLX(int Value);
  virtual int RawToLevel(int Raw);
  // The signal poll.
  virtual void UpdateNow();
  // Raw level to dB at a frequency (0 = the current one).
  virtual double Calibrate(int Raw, int64_t Hz);
  virtual void SetDemodData(int State, int Size, const void* Data);
  // How many bytes of demodulator data are kept.
  int DemodDataSize() const { return FDemodDataSize; }

  // Feeds a level that the caller measured itself.
  void SetSignalDb(double Db);

  // Stores a frequency to be tuned on the host's thread; safe from any thread.
  void PostFrequency(int64_t Hz);

  HWND Handle() const { return FHandle; }
  int RawLevel() const { return FRawLevel; }
  int AudioNoise() const { return FAudioNoise; }
  const SQUELCHPARAMS& SquelchRecord() const { return FSquelch; }

  TNotifyEvent OnFrequencyChanged;
  TNotifyEvent OnModeChanged;
  TNotifyEvent OnAGCChanged;
  TNotifyEvent OnAttenChanged;
  TNotifyEvent OnIFGainChanged;
  TNotifyEvent OnPowerChanged;
  TNotifyEvent OnSignalChanged;
  TNotifyEvent OnSquelchChanged;
  TNotifyEvent OnVolumeChanged;
  TNotifyEvent OnMuteChanged;
  TNotifyEvent OnScanModeChanged;
  TNotifyEvent OnSquelchedChanged;
  TAudioSSEvent OnAudioSS;
  TNotifyEvent OnAudioNoise;
  TNotifyEvent OnAfcChanged;
  TNotifyEvent OnDefeatChanged;
  TNotifyEvent OnPreAmpChanged;
  TNotifyEvent OnBandwidthChanged;
  TNotifyEvent OnIFShiftChanged;
  TNotifyEvent OnDisconnect;

  TPluginNotify PluginNotify;

 protected:
  virtual void DoOnFrequencyChanged();
  virtual void DoOnModeChanged();
  virtual void DoOnVolumeChanged();
  virtual void DoOnMuteChanged();
  virtual void DoOnAGCChanged();
  virtual void DoOnAttenChanged();
  virtual void DoOnIFGainChanged();
  virtual void DoOnPowerChanged();
  virtual void DoOnSignalChanged();
  virtual void DoOnSquelchChanged();
  virtual void DoOnSquelchedChanged();
  virtual void DoOnScanModeChanged();
  virtual void DoOnAfcChanged();
  virtual void DoOnDefeatChanged();
  virtual void DoOnPreAmpChanged();
  virtual void DoOnBandwidthChanged();
  virtual void DoOnIFShiftChanged();

  // PluginNotify with a value only.
  void Notify(int Code, unsigned long Value);
  // PluginNotify with the squelch record.
  void NotifySquelch(unsigned long Value);
  void FireEvent(const TNotifyEvent& Event);
  // Stores Value when it differs from Field; false when nothing changed.
  template <class T>
  static bool Change(T& Field, T Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
  }
  // "Read back": 0 when the getter now reports what was asked for.
  static int ReadBack(bool Matches) { return Matches ? 0 : QLX_NOT_HANDLED; }
  // The receiver commands and queries every model answers.
  int CommonCommand(int Cmd, unsigned long Value, int Size, void* Data);
  int CommonQuery(unsigned long Code, int Size, void* Data);

  int64_t FFrequency = 0;
  std::atomic<int64_t> FPendingFrequency{0};
  int FAttenuator = -2;
  int FAGC = -2;
  int FIFGain = -2;
  int FVolume = 0;
  int FMute = 0;
  int FScanMode = 0;
  int FPower = -2;
  int FSquelched = -2;
  int FIFshift = 0;
  int FBandwidth = 0;
  int FSAGC = -2;
  SQUELCHPARAMS FSquelch;
  int FSquelchFlags = 1;
  TReceiverMode FMode = 0;
  bool FSquelchDefeat = false;
  double FLevel = -2.0;
  int FRawLevel = 0;
  int FTimerInterval = 1000;
  bool FTimerEnabled = false;
  int FTickCountdown = 1;
  bool FAFC = false;
  int FPreAmp = 0;
  int FDemodDataState = 0;
  std::vector<uint8_t> FDemodData;
  int FDemodDataSize = 0;
  int FAudioNoise = 0;
  HWND FHandle = nullptr;
  bool FUseNoiseSquelch = false;
  TGiven FGiven;
  bool FConnected = true;
  uint32_t FInternalRSSI = 0;  // two 16-bit halves, kept by the model classes

 private:
  void TimerTick();
};
