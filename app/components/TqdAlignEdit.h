#pragma once
// Unit qdAlignEdit: a shaded edit whose text is aligned left, right or
// centred.
#include "TqdCustomEdit.h"

// The edit style bit of an alignment: ES_RIGHT, ES_CENTER or none.
DWORD AlignmentEditStyle(TAlignment Alignment);

class TqdAlignEdit : public TqdCustomEdit {
 public:
  explicit TqdAlignEdit(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  // Re-creates the window so that the style takes effect.
  void SetAlignment(TAlignment Value);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TAlignment alignment_ = taRightJustify;
};

namespace qdAlignEdit {
void Register();
}
