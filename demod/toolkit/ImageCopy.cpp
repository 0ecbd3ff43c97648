/*
 * Copies an image record with its palette and pixels into separate memory blocks, all or nothing,
 * and frees them again as a set.
 */
#include "ImageCopy.h"

#include <algorithm>

#include "ovk751rt.h"

KQ_Image* KQ_DuplicateImage(const KQ_Image* source) {
  if (!source) return nullptr;
  auto* copy = static_cast<KQ_Image*>(MemoryDuplicate(source, sizeof(KQ_Image)));
  if (!copy) return nullptr;
  const int32_t entries = std::max<int32_t>(source->paletteCount, 0);
  const bool wantsPalette = entries && source->palette;
  const bool wantsPixels = source->pixels && source->pixelBytes;
  // The duplicated record still holds the source's pointers; both are replaced before the failure
  // check, as KQ_FreeImageCopy would otherwise free the caller's data.
  copy->palette = wantsPalette ? static_cast<uint32_t*>(MemoryDuplicate(source->palette, 4u * entries)) : nullptr;
  copy->pixels = wantsPixels ? MemoryDuplicate(source->pixels, source->pixelBytes) : nullptr;
  if ((wantsPalette && !copy->palette) || (wantsPixels && !copy->pixels)) {
    KQ_FreeImageCopy(copy);
    return nullptr;
  }
  return copy;
}

void KQ_FreeImageCopy(KQ_Image* copy) {
  if (!copy) return;
  MemoryFree(copy->palette);
  MemoryFree(copy->pixels);
  MemoryFree(copy);
}
