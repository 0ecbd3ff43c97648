#pragma once
// The first step of every property setter of the components: a setter acts
// only when the value changes.

// Stores Value in Field when they differ; true when Field changed.
template <class T>
bool StoreChanged(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
