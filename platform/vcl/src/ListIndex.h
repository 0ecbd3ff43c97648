#pragma once
#include <string>

#include "vcl/StringList.h"

namespace vcl::detail {

// Raises EListError unless 0 <= Index < Limit.
inline void CheckListIndex(int Index, int Limit) {
  if (Index < 0 || Index >= Limit) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace vcl::detail
