#include "RadioList.h"

#include "ExportBinder.h"
#include "ovk7510api.h"
#include "ovk751rt.h"

RadioList::RadioList(const char* library) : library_(library) { Refresh(); }

RadioList::~RadioList() {
  if (records) MemoryFree(records);
}

void RadioList::Refresh() {
  HMODULE module = LoadLibraryA(library_);
  if (!module) return;
  if (auto list = OVK_BIND(module, K7GetRadioList2)) {
    uint32_t recordSize = 0;
    const int present = list(records, 0, &recordSize);
    const uint32_t wanted = present > 0 ? static_cast<uint32_t>(present) : 0;
    const size_t bytes = size_t{wanted} * sizeof(RADIO_INFO);
    // A failed resize keeps the old block (and frees nothing): the list is
    // then empty rather than longer than its records.
    if (void* resized = MemoryReAlloc(records, bytes)) {
      records = static_cast<RADIO_INFO*>(resized);
      count = wanted;
      MemorySet_Byte(records, 0, bytes);
      list(records, static_cast<uint32_t>(bytes), &recordSize);
    } else {
      count = 0;
    }
  }
  FreeLibrary(module);
}
