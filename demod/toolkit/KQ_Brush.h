#pragma once
// A brush description (LOGBRUSH) whose HBRUSH comes from the process-wide
// brush cache.
#include "KQ_GdiObject.h"

class KQ_Brush : public KQ_GdiObject<KQ_Brush, LOGBRUSH, HBRUSH> {
 public:
  KQ_Brush();  // solid, 0xC0C0C0, hatch 1

  UINT SetStyle(UINT style);
  COLORREF SetColor(COLORREF color);
  void Assign(const KQ_Brush& other);

  static KQ_GdiCache<LOGBRUSH>& Cache();
};
