/*
 * Stores the border settings and acts on real changes only.
 */
#include "BorderShadow.h"

#include <algorithm>

#include "StoreChanged.h"

void TBorderShadow::SetDefaultShadow(TWinControl* Control, bool Value) {
  if (!StoreChanged(defaultShadow_, Value)) return;
  // RDW_FRAME is what brings WM_NCPAINT; invalidating alone reaches only the client area.
  if (Control->HandleAllocated()) RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

bool TBorderShadow::SetShadowOffset(int Value) { return StoreChanged(offset_, std::clamp(Value, 0, 360)); }
