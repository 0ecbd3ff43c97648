/*
 * Edits a LOGBRUSH record and reports real changes to the base class, with BrushCache as the
 * source of handles.
 */
#include "KQ_Brush.h"

#include "GdiCaches.h"

KQ_Brush::KQ_Brush() {
  record.lbStyle = BS_SOLID;
  record.lbColor = 0xC0C0C0;
  record.lbHatch = 1;
}

UINT KQ_Brush::SetStyle(UINT style) { return SetField(record.lbStyle, style); }
COLORREF KQ_Brush::SetColor(COLORREF color) { return SetField(record.lbColor, color); }

void KQ_Brush::Assign(const KQ_Brush& other) {
  // An equal record returns early and so skips Changed.
  if (&other == this || MemoryCompare(&other.record, &record, sizeof record) == 0) return;
  MemoryCopy(&record, &other.record, sizeof record);
  Changed();
}

KQ_GdiCache<LOGBRUSH>& KQ_Brush::Cache() { return BrushCache; }
