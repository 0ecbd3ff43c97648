#pragma once
// The K755: the K751 with filter tables and a switchable RF amplifier.
#include "TmyFilterModel.h"
#include "TmyK758.h"

class TmyK755 : public TmyFilterModel<TmyK758> {
 public:
  explicit TmyK755(TComponent* AOwner);

  void SetPreAmp(int Value) override;
  int GetPreAmp() override;
  void SetFreq(int64_t Hz) override;

 protected:
  AnsiString ApiLibraryName() const override { return "ovk755api.dll"; }
  AnsiString ModelWord() const override { return "K755"; }
};
