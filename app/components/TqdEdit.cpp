/*
 * Puts the plain shaded edit on the QDComponents page.
 */
#include "TqdEdit.h"

#include "vcl/Registration.h"

void qdEdit::Register() { RegisterComponents("QDComponents", {"TqdEdit"}); }
