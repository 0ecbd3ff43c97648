#pragma once
// The K751 receiver: the one receiver component the application creates. It
// binds OVK7510API, keeps the internal RSSI word and the receiver gain,
// offers IF gain in dB, pipelined tuning, the DSP demodulator's advanced
// mode and the recording state, and answers a few more plug-in codes.
#include "TmyK7.h"

using TRecordingEvent = TClosure<void(TObject* Sender, CONST_DEMODSIGNAL param, RECORDINGPARAMS* params)>;

class TmyK758 : public TmyK7 {
 public:
  explicit TmyK758(TComponent* AOwner);

  double GetSS() override;
  double GetLastSS() override;
  // The measuring signal read of the older models.
  virtual double GetOldSS();
  void UpdateNow() override;
  void CalcRecGain() override;
  bool ReadCalibration() override;
  void GetRadioDevCaps(RADIODEVCAPS** Block) override;
  int NotifyReceiver(int Cmd, unsigned long Value, int Size, void* Data) override;
  int GetSettings(unsigned long Code, int Size, void* Data) override;
  int QLXtoSQ(int Value) override { return Value - 140; }
  int SQtoQLX(int Value) override { return Value + 140; }

  void SetIfGainDB(int Db);
  int IfGainDB() const { return FIfGainDB; }
  int SetFreqPipelined(unsigned long Hz, int Now, long Parameter);
  int GetSSPipelined(int* Dbm, unsigned char* Raw, int* RssiLow, int* RssiHigh);
  void SetAdvancedMode(bool Value);
  bool GetAdvancedMode();
  virtual int GetTuneError();
  virtual void DoOnRecording(CONST_DEMODSIGNAL State, RECORDINGPARAMS* Params);
  CONST_DEMODSIGNAL Recording() const { return FRecording; }

  TRecordingEvent OnRecording;

 protected:
  AnsiString ApiLibraryName() const override { return "ovk7510api.dll"; }
  AnsiString ModelWord() const override { return "K751"; }
  void FillModes() override;
  bool RefusesCalibrationEdit() override { return false; }
  bool CalibrationValid(const OV_K7_CALIB& Record) override;
  int GainWord() const override { return 5; }

 private:
  int FIfGainDB = 0;
  CONST_DEMODSIGNAL FRecording = QLX_RECORDING_OFF;
};
