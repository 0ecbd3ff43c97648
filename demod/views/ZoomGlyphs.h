#pragma once
// The two 14 x 14 zoom glyphs of the image buttons that narrow (plus) and
// widen (minus) a display's span.
#include "KQDynamicPixMap.h"

// 0: zoom in (plus), 1: zoom out (minus).
const KQ_Image* ZoomGlyph(int which);
