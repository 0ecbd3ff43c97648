#pragma once
// Unit qdCustomEdit: the edit base of the components. With DefaultShadow
// false the border is painted in shades of the parent's colour instead of
// the system's.
#include "BorderShadow.h"
#include "vcl/CustomEdit.h"

class TqdCustomEdit : public TCustomEdit {
 public:
  explicit TqdCustomEdit(TComponent* AOwner);

  bool DefaultShadow() const { return shadow_.DefaultShadow(); }
  void SetDefaultShadow(bool Value) { shadow_.SetDefaultShadow(this, Value); }
  // The luminance change (0..360) of the innermost border line.
  int ShadowOffset() const { return shadow_.ShadowOffset(); }
  void SetShadowOffset(int Value);

  void WndProc(TMessage& Message) override;

 protected:
  // Paints the shaded border (DrawNC in the parent's brush colour); only
  // called while DefaultShadow is false.
  virtual void DrawShadow();

 private:
  void DrawShadowIfOwn();

  TBorderShadow shadow_;
};
