/*
 * Ties each process-wide handle cache to its own lock and to the GDI call that makes a handle from
 * a record; the locks exist properly only between StartGdiCaches and StopGdiCaches, so cache use
 * belongs between those calls.
 */
#include "GdiCaches.h"

namespace {

// Plain functions have constant addresses, which lets the constinit caches below hold them.
HGDIOBJ MakePen(const LOGPEN& record) { return CreatePenIndirect(&record); }
HGDIOBJ MakeBrush(const LOGBRUSH& record) { return CreateBrushIndirect(&record); }
HGDIOBJ MakeFont(const LOGFONTA& record) { return CreateFontIndirectA(&record); }

}  // namespace

// Constant-initialised: usable before any constructor of another file runs.
KQThreadExclusion PenCacheLock{};
KQThreadExclusion BrushCacheLock{};
KQThreadExclusion FontCacheLock{};
constinit KQ_GdiCache<LOGPEN> PenCache{PenCacheLock, MakePen};
constinit KQ_GdiCache<LOGBRUSH> BrushCache{BrushCacheLock, MakeBrush};
constinit KQ_GdiCache<LOGFONTA> FontCache{FontCacheLock, MakeFont};

void StartGdiCaches() {
  KQThreadExclusion_Construct(&PenCacheLock);
  KQThreadExclusion_Construct(&BrushCacheLock);
  KQThreadExclusion_Construct(&FontCacheLock);
}

void StopGdiCaches() {
  KQThreadExclusion_Destruct(&FontCacheLock, 0);
  KQThreadExclusion_Destruct(&BrushCacheLock, 0);
  KQThreadExclusion_Destruct(&PenCacheLock, 0);
}
