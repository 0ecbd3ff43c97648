/*
 * Routes object allocation and release to the matching pair MemoryAlloc and MemoryFree.
 */
#include "KQ_Object.h"

#include "ovk751rt.h"

KQ_Object::~KQ_Object() = default;

void* KQ_Object::operator new(std::size_t bytes) noexcept { return MemoryAlloc(bytes); }

void KQ_Object::operator delete(void* block) noexcept { MemoryFree(block); }
