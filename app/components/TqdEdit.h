#pragma once
// Unit qdEdit: the plain shaded edit.
#include "TqdCustomEdit.h"

class TqdEdit : public TqdCustomEdit {
 public:
  using TqdCustomEdit::TqdCustomEdit;
};

namespace qdEdit {
void Register();
}
