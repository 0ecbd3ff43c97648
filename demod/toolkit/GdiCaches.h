#pragma once
// The three process-wide caches of pens, brushes and fonts with their locks.
#include <windows.h>

#include "KQ_GdiCache.h"

extern KQThreadExclusion PenCacheLock;
extern KQThreadExclusion BrushCacheLock;
extern KQThreadExclusion FontCacheLock;
extern KQ_GdiCache<LOGPEN> PenCache;
extern KQ_GdiCache<LOGBRUSH> BrushCache;
extern KQ_GdiCache<LOGFONTA> FontCache;

// Builds the locks (pen, brush, font) before any window exists, and destroys
// them in the reverse order.
void StartGdiCaches();
void StopGdiCaches();
