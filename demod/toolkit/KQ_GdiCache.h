#pragma once
// A process-wide cache of GDI objects of one kind: one entry, with a
// reference count, per byte-identical logical description. Entries stay in
// the order of creation. Every walk and change happens under the kind's lock,
// so any thread may use the cache; no operation holds two locks.
#include <windows.h>

#include <cstdint>

#include "ExclusionScope.h"
#include "ovk751rt.h"

template <typename Record>
class KQ_GdiCache {
 public:
  using Create = HGDIOBJ (*)(const Record& record);

  struct Entry {
    int32_t references;
    HGDIOBJ handle;
    Record record;
  };

  constexpr KQ_GdiCache(KQThreadExclusion& lock, Create create) : lock_(&lock), create_(create) {}
  KQ_GdiCache(const KQ_GdiCache&) = delete;
  KQ_GdiCache& operator=(const KQ_GdiCache&) = delete;

  KQThreadExclusion* Lock() const { return lock_; }

  // The shared handle for record, made when no entry describes it; 0 when
  // the system refuses the object (no entry is kept for it then).
  HGDIOBJ Acquire(const Record& record) {
    ExclusionScope hold(lock_);
    for (int32_t i = 0; i < count_; ++i) {
      if (MemoryCompare(&entries_[i].record, &record, sizeof(Record)) == 0) {
        ++entries_[i].references;
        return entries_[i].handle;
      }
    }
    HGDIOBJ handle = create_(record);
    if (!handle) return nullptr;
    if (count_ + 1 > capacity_) {
      auto grown = static_cast<Entry*>(MemoryReAlloc(entries_, sizeof(Entry) * (count_ + 1)));
      if (!grown) {
        DeleteObject(handle);
        return nullptr;
      }
      entries_ = grown;
      capacity_ = count_ + 1;
    }
    Entry& entry = entries_[count_++];
    entry.references = 1;
    entry.handle = handle;
    MemoryCopy(&entry.record, &record, sizeof(Record));
    return handle;
  }

  // Gives one reference back; the last one deletes the GDI object and removes
  // its entry, keeping the order of the others.
  void Release(HGDIOBJ handle) {
    ExclusionScope hold(lock_);
    const int32_t i = Find(handle);
    if (i < 0 || --entries_[i].references > 0) return;
    --count_;
    if (i < count_) MemoryCopy(&entries_[i], &entries_[i + 1], sizeof(Entry) * (count_ - i));
    DeleteObject(handle);
  }

  // Frees the array once no entry is left. Done under the lock, since
  // another thread may be growing the array at the same time.
  void FreeWhenEmpty() {
    ExclusionScope hold(lock_);
    if (count_ != 0 || !entries_) return;
    MemoryFree(entries_);
    entries_ = nullptr;
    capacity_ = 0;
  }

  int32_t Count() const {
    ExclusionScope hold(lock_);
    return count_;
  }
  // References to handle; 0 when no entry holds it.
  int32_t References(HGDIOBJ handle) const {
    ExclusionScope hold(lock_);
    const int32_t i = Find(handle);
    return i < 0 ? 0 : entries_[i].references;
  }
  HGDIOBJ HandleAt(int32_t index) const {
    ExclusionScope hold(lock_);
    return index >= 0 && index < count_ ? entries_[index].handle : nullptr;
  }

 private:
  int32_t Find(HGDIOBJ handle) const {
    for (int32_t i = 0; i < count_; ++i)
      if (entries_[i].handle == handle) return i;
    return -1;
  }

  KQThreadExclusion* lock_;
  Create create_;
  Entry* entries_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};
