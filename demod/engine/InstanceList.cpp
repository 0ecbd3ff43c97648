/*
 * Keeps a growable array of panel pointers in two globals that change together; lookup and removal
 * are linear searches by address.
 */
#include "InstanceList.h"

#include "ovk751rt.h"

DemodPanel** InstanceList = nullptr;
int32_t InstanceCount = 0;

int AppendInstance(DemodPanel* panel) {
  const size_t bytes = (static_cast<size_t>(InstanceCount) + 1) * sizeof(DemodPanel*);
  void* grown = InstanceCount == 0 ? MemoryAlloc(bytes) : MemoryReAlloc(InstanceList, bytes);
  // Both globals are still untouched here, so a failed growth leaves the list as it was.
  if (!grown) return 0;
  InstanceList = static_cast<DemodPanel**>(grown);
  InstanceList[InstanceCount++] = panel;
  return 1;
}

void RemoveInstance(DemodPanel* panel) {
  for (int32_t i = 0; i < InstanceCount; ++i) {
    if (InstanceList[i] != panel) continue;
    // Lowered first, so that InstanceCount - i counts the pointers behind the gap: removing index
    // 0 of three moves two.
    --InstanceCount;
    MemoryCopy(&InstanceList[i], &InstanceList[i + 1], static_cast<size_t>(InstanceCount - i) * sizeof(DemodPanel*));
    if (InstanceCount == 0) {
      MemoryFree(InstanceList);
      InstanceList = nullptr;
    }
    return;
  }
}

bool IsInstance(const DemodPanel* panel) {
  for (int32_t i = 0; i < InstanceCount; ++i)
    if (InstanceList[i] == panel) return true;
  return false;
}
