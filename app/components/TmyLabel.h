#pragma once
// Unit myLabel: a label that stays readable on dark forms when disabled. It
// then draws its text in its own DisableColor, optionally over an engraved
// copy in BurriedColor one pixel lower right.
#include "vcl/CustomLabel.h"

class TmyLabel : public TCustomLabel {
 public:
  explicit TmyLabel(TComponent* AOwner);

  bool ShowBurried() const { return showBurried_; }
  void SetShowBurried(bool Value);
  TColor DisableColor() const { return disableColor_; }
  void SetDisableColor(TColor Value);
  TColor BurriedColor() const { return burriedColor_; }
  void SetBurriedColor(TColor Value);

 protected:
  void DoDrawText(TRect& Rect, UINT Flags) override;

 private:
  void SetDisabledLook(TColor& Field, TColor Value);

  bool showBurried_ = false;
  TColor disableColor_ = 0x202020;
  TColor burriedColor_ = 0x808080;
};

namespace myLabel {
void Register();
}
