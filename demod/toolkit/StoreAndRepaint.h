#pragma once
// The setter shape shared by the controls: store a new value and repaint,
// nothing when the value is unchanged. True when it changed.
#include "KQ_Window.h"

template <typename T>
bool StoreAndRepaint(KQ_Window* window, T& field, T value) {
  if (field == value) return false;
  field = value;
  window->Invalidate(true);
  return true;
}
