/*
 * Gives the K755 its calibration names and RF amplifier, and makes GetFilterValue ask the receiver
 * again after a retune.
 */
#include "TmyK755.h"

TmyK755::TmyK755(TComponent* AOwner) : TmyFilterModel<TmyK758>(AOwner) {
  CalibSection = "OV-K755";
  FCalibrationFile = "ovk755.cal";
}

void TmyK755::SetPreAmp(int Value) {
  auto set = Api<BOOL(__stdcall*)(int, int)>("SetRFAmp");
  // Unlike the other setters, this caches the value only if the receiver accepted it.
  if (set && set(FRadio, Value)) TmyReceiver::SetPreAmp(Value);
}

int TmyK755::GetPreAmp() {
  auto get = Api<int(__stdcall*)(int)>("GetRFAmp");
  return get ? get(FRadio) : TmyReceiver::GetPreAmp();
}

void TmyK755::SetFreq(int64_t Hz) {
  TmyK758::SetFreq(Hz);
  // The receiver chooses its filter anew after every retune.
  FFilterValue = -1;
}
