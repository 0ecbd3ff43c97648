#pragma once
// A pen description (LOGPEN, all 16 bytes count for sharing, width y too)
// whose HPEN comes from the process-wide pen cache.
#include "KQ_GdiObject.h"

class KQ_Pen : public KQ_GdiObject<KQ_Pen, LOGPEN, HPEN> {
 public:
  KQ_Pen();  // solid, width 1, black

  UINT SetStyle(UINT style);
  LONG SetWidth(LONG width);
  COLORREF SetColor(COLORREF color);
  // Takes style, width x and colour of other.
  void Assign(const KQ_Pen& other);

  static KQ_GdiCache<LOGPEN>& Cache();
};
