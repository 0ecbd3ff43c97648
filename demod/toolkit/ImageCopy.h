#pragma once
// Deep copies of image records in runtime memory: the record, its palette
// and its pixel data, so a window can keep an image the caller may free.
#include "KQDynamicPixMap.h"

// A copy of source, or null when source is null or memory ran out (a copy
// that lost part of its data would draw garbage).
KQ_Image* KQ_DuplicateImage(const KQ_Image* source);
void KQ_FreeImageCopy(KQ_Image* copy);
