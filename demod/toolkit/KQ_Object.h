#pragma once
// The root of every toolkit object. Objects live in the runtime's heap; an
// allocation that fails gives a null pointer instead of a constructed object,
// so callers of new check the result.
#include <cstddef>

class KQ_Object {
 public:
  KQ_Object() = default;
  virtual ~KQ_Object();
  KQ_Object(const KQ_Object&) = delete;
  KQ_Object& operator=(const KQ_Object&) = delete;

  static void* operator new(std::size_t bytes) noexcept;
  static void operator delete(void* block) noexcept;
};
