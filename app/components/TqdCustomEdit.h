#pragma once
// Unit qdCustomEdit: the edit base of the components. With DefaultShadow
// false the border is painted in shades of the parent's colour instead of
// the system's.
#include "vcl/CustomEdit.h"

class TqdCustomEdit : public TCustomEdit {
public:
  explicit TqdCustomEdit(TComponent* AOwner);

  bool DefaultShadow() const { return defaultShadow_; }
  void SetDefaultShadow(bool Value);
  // The luminance change (0..360) of the innermost border line.
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value);

  void WndProc(TMessage& Message) override;

protected:
  // Paints the shaded border (DrawNC in the parent's brush colour); only
  // called while DefaultShadow is false.
  virtual void DrawShadow();

private:
  void DrawShadowIfOwn();

  bool defaultShadow_ = true;
  int shadowOffset_ = 50;
};
