#include "HostRecord.h"

RADIODEVCAPS* CopyHostRecord(const RADIODEVCAPS* source) {
  if (!source) return nullptr;
  // The size word is all the block tells of its extent; QlxCopyCaps refuses
  // one that is shorter than a header or whose pointers lead outside it.
  return QlxCopyCaps(source, source->Size);
}

void FreeHostRecord(RADIODEVCAPS* copy) { QlxFreeCaps(copy); }
