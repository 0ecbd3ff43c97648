#pragma once
// A real receiver of the K7 family: binds the model's receiver API library
// and the calibration library levelcal by name, and forwards every setting
// to the receiver before the cache. This class is the K742; the other models
// derive from it.
#include <windows.h>

#include <map>
#include <string>

#include "ExportBinder.h"
#include "TK7Facilities.h"
#include "TmyReceiver.h"
#include "ovk7510api.h"

using TChooseReceiverEvent = TClosure<void(TObject* Sender, RADIO_INFO* RadioInfos, int Count, int& Chosen)>;
using TBlockScanEvent = TClosure<void(TObject* Sender, double ss, bool CanUpdate)>;
using TK7FreqChangingEvent = TClosure<void(TObject* Sender, int64_t& Frequency)>;
using TBlockedFrequencyEvent = TClosure<void(TObject* Sender, int64_t freq)>;

// Command byte of the older models' internal command.
using TRecInternalCommand = uint8_t;

// Block-scan results posted by the API library: wParam = levels, lParam = count.
constexpr UINT WM_K7_BLOCKSCAN = WM_USER + 1;

// Fills a calibration record with zeros and the guard word of its layout.
void InitCalibRecord(OV_K7_CALIB* Record);

class TmyK7 : public TmyReceiver {
 public:
  explicit TmyK7(TComponent* AOwner);
  ~TmyK7() override;

  // Library binding.
  virtual void LoadDLL(const AnsiString& Api, const AnsiString& Cal);
  virtual void FreeDLL();
  virtual void SetInit(bool Value);
  virtual bool GetInit();

  // Opening and closing.
  virtual bool Open(const AnsiString& Serial);
  virtual bool Open(int Index);
  void Close();
  bool ChooseToOpen();
  virtual bool DoGetRadioInfo();
  int RadioHandle() const { return FRadio; }
  bool Demo() const { return FDemo; }
  const RADIO_INFO& RadioInfo() const { return FInfo; }

  // Receiver-facing settings.
  int64_t GetFreq() override;
  void SetFreq(int64_t Hz) override;
  int GetAtten() override;
  void SetAtten(int Value) override;
  int GetAGC() override;
  void SetAGC(int Value) override;
  int GetIFGain() override;
  void SetIFGain(int Value) override;
  int GetPower() override;
  void SetPower(int Value) override;
  AnsiString GetProductName() override;
  AnsiString GetUserDefName() override;
  AnsiString GetSerialNum() override;
  virtual AnsiString GetInterfaceChar();
  double GetSS() override;
  virtual double GetLastSS();
  bool IsConnected() override;
  void GetRadioDevCaps(RADIODEVCAPS** Block) override;
  void WndProc(TMessage& Message) override;

  // Signal levels and calibration.
  double Calibrate(int Raw, int64_t Hz) override;
  virtual double Calibrate(double Db, int64_t Hz);
  virtual void UnloadCalibration();
  void SetCalFile(const AnsiString& Name);
  const AnsiString& CalibrationFile() const { return FCalibrationFile; }
  AnsiString CalibSection;
  virtual void CalcRecGain();
  virtual bool ReadCalibration();
  virtual bool WriteCalibration(OV_K7_CALIB* Record);
  bool WriteCalib2(uint8_t Value);
  const OV_K7_CALIB& CalibRecord() const { return FCalib; }
  uint32_t InternalRSSI() const { return FInternalRSSI; }

  // Block scan.
  bool BlockScan(int* Frequencies, int Count, int Threshold, unsigned long Interval);
  void StopBlockScan();
  void PauseBlockScan();
  void ResumeBlockScan();
  virtual void DoOnBlockScan(double Level, bool CanUpdate);
  virtual void DoOnStopBlockScan();
  virtual void DoOnPauseBlockScan();
  virtual void DoOnResumeBlockScan();

  // Further receiver services.
  bool IsBusy();
  virtual bool GetDebug(uint8_t* Buffer);
  virtual bool GetDebugInfo(RADIO_INFO* Info);
  virtual bool GetEEPROM(OV_K7_EEPROM* Eeprom);
  virtual int InternalCommand(TRecInternalCommand Command, unsigned long A, unsigned long B);
  virtual void SetPllSpd(bool Value);
  virtual bool GetPllSpd();
  bool ReadBands(unsigned long* Bands);
  bool WriteBands(unsigned long* Bands);
  bool SetRefClk(unsigned long Hz);
  unsigned long GetRefClk();
  bool SetFreqAsync(uint64_t Hz);
  void WaitForFreqAsync();
  bool SetIF2Frequency(int Hz);
  int GetIF2Frequency();

  const TK7Facilities& K7Facilities() const { return FFacilities; }
  void SetK7Facilities(const TK7Facilities& Value) { FFacilities.Assign(Value); }

  bool RefClkSet = false;
  bool IsUSversion = false;
  double RecGain = 0;

  TChooseReceiverEvent OnChooseReceiver;
  TBlockScanEvent OnBlockScan;
  TNotifyEvent OnStopBlockScan;
  TNotifyEvent OnPauseBlockScan;
  TNotifyEvent OnResumeBlockScan;
  TK7FreqChangingEvent OnK7FreqChanging;
  TBlockedFrequencyEvent OnBlockedFrequency;

 protected:
  // What distinguishes the models.
  virtual AnsiString ApiLibraryName() const { return "ovk742api.dll"; }
  virtual AnsiString ModelWord() const { return "K742"; }
  virtual void FillModes();
  virtual bool RefusesCalibrationEdit();
  virtual bool CalibrationValid(const OV_K7_CALIB& Record);
  // The calibration word at E's place of the receiver-gain curve (1-based).
  virtual int GainWord() const { return 6; }

  // An export of the API library, looked up on first use; null when the
  // library or the export is missing. Exports that our headers declare are
  // named with OVK_EXPORT, which types them by their prototype; the older
  // models' exports with a prototype written beside the call.
  template <class F>
  F Api(ovk::ExportName<F> Name) {
    return Api<F>(Name.text);
  }
  template <class F>
  F Api(const char* Name) {
    return reinterpret_cast<F>(ApiProc(Name));
  }
  template <class F>
  F LevelCal(const char* Name) {
    return FLevelCal ? reinterpret_cast<F>(GetProcAddress(FLevelCal, Name)) : nullptr;
  }
  FARPROC ApiProc(const char* Name);
  bool ApiLoaded() const { return FApi != nullptr; }
  void Warn(const AnsiString& Text, const AnsiString& Caption);
  // The EEPROM image; tells the user when it cannot be read.
  bool ReadEepromOrWarn(OV_K7_EEPROM& Eeprom);
  double ReceiverGain(int A, int B, int C, int D, int E) const;

  int FRadio = 0;
  bool FDemo = true;
  OV_K7_CALIB FCalib{};
  RADIO_INFO FInfo{};
  AnsiString FCalibrationFile = "ovk742.cal";

 private:
  bool Opened(int Handle, bool ClearDemo, int HostHandle);

  HMODULE FApi = nullptr;
  HMODULE FLevelCal = nullptr;
  std::map<std::string, FARPROC> FProcs;
  uint64_t FAsyncFrequency = 0;
  TK7Facilities FFacilities;
  int FCalHandle = LEVELCAL_NO_HANDLE;
  // The plug-in host was told of the open receiver (and must hear it close).
  bool FAnnounced = false;
};
