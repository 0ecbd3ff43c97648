/*
 * Replaces the K742's library and calibration names; the constructor body runs after TmyK7's, so
 * its values override the defaults.
 */
#pragma once
// The K745: the K742 with filter tables.
#include "TmyFilterModel.h"

class TmyK745 : public TmyFilterModel<TmyK7> {
 public:
  explicit TmyK745(TComponent* AOwner) : TmyFilterModel<TmyK7>(AOwner) {
    CalibSection = "OV-K745";
    FCalibrationFile = "ovk745.cal";
  }

 protected:
  AnsiString ApiLibraryName() const override { return "ovk745api.dll"; }
  AnsiString ModelWord() const override { return "K745"; }
};
