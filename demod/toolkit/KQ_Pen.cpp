/*
 * Edits a pen description through setters that each change one field with SetField.
 */
#include "KQ_Pen.h"

#include "GdiCaches.h"

KQ_Pen::KQ_Pen() {
  record.lopnStyle = PS_SOLID;
  record.lopnWidth.x = 1;
  record.lopnColor = RGB(0, 0, 0);
}

UINT KQ_Pen::SetStyle(UINT style) { return SetField(record.lopnStyle, style); }
LONG KQ_Pen::SetWidth(LONG width) { return SetField(record.lopnWidth.x, width); }
COLORREF KQ_Pen::SetColor(COLORREF color) { return SetField(record.lopnColor, color); }

// Compares first and calls Changed once after all three fields, so assigning an equal pen changes
// nothing. The y part of the width is neither compared nor copied.
void KQ_Pen::Assign(const KQ_Pen& other) {
  const LOGPEN& from = other.record;
  if (&other == this || (from.lopnStyle == record.lopnStyle && from.lopnWidth.x == record.lopnWidth.x &&
                         from.lopnColor == record.lopnColor))
    return;
  record.lopnStyle = from.lopnStyle;
  record.lopnWidth.x = from.lopnWidth.x;
  record.lopnColor = from.lopnColor;
  Changed();
}

KQ_GdiCache<LOGPEN>& KQ_Pen::Cache() { return PenCache; }
