#pragma once
// The common part of KQ_Pen, KQ_Brush and KQ_Font: a logical description and
// the GDI handle for it, taken lazily from the kind's cache. A change of the
// description tells the owner first (OnChanged, so it can deselect the old
// handle from its drawing context), then gives the old handle back.
#include <windows.h>

#include "KQ_Callback.h"
#include "KQ_GdiCache.h"
#include "KQ_Object.h"
#include "ovk751rt.h"

template <typename Derived, typename Record, typename Handle>
class KQ_GdiObject : public KQ_Object {
 public:
  Handle handle = nullptr;  // 0 until the first GetHandle
  Record record;
  KQ_Callback<void(Derived*)> OnChanged;

  Handle GetHandle() {
    if (!handle) handle = static_cast<Handle>(Cache().Acquire(record));
    return handle;
  }

  void ReleaseHandle() {
    if (!handle) return;
    Cache().Release(handle);
    handle = nullptr;
  }

  // Called outside the cache's lock: the owner may select other objects.
  void Changed() {
    if (!handle) return;
    OnChanged(static_cast<Derived*>(this));
    ReleaseHandle();
  }

 protected:
  KQ_GdiObject() { MemorySet_Byte(&record, 0, sizeof(Record)); }
  ~KQ_GdiObject() override {
    ReleaseHandle();
    Cache().FreeWhenEmpty();
  }

  static KQ_GdiCache<Record>& Cache() { return Derived::Cache(); }

  // The setters' rule: an equal value changes nothing; a new one is stored
  // and the handle, if any, goes back to the cache.
  template <typename T>
  T SetField(T& field, T value) {
    if (field == value) return value;
    field = value;
    Changed();
    return value;
  }
};
