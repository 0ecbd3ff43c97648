#pragma once
// The plug-in's own copies of the host's capability block: each panel keeps
// one, relocated so that its pointer fields point into the copy.
#include "qlx_caps.h"

// A relocated copy of the block, or null for a null source, a block whose
// size word is smaller than a header or whose parts do not lie inside it
// (the relocation would write past the copy), or when the heap is exhausted.
RADIODEVCAPS* CopyHostRecord(const RADIODEVCAPS* source);
// Releases a copy made by CopyHostRecord; null is ignored.
void FreeHostRecord(RADIODEVCAPS* copy);
