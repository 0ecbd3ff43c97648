#pragma once
// Forms are built in code: each control is made with its owner, its name,
// its parent and its place in one call.
#include <string>

#include "vcl/WinControl.h"

// A component name with its number appended: "qdSpeedButton" 7 ->
// "qdSpeedButton7" (appended, which keeps GCC's overlap warning quiet).
inline AnsiString Numbered(const char* Base, int N) {
  AnsiString s(Base);
  s += std::to_string(N);
  return s;
}

template <class T>
T* MakeControl(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int Left, int Top, int Width,
               int Height) {
  T* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

// An integer field's range, first value and unit. The unit is written into
// the buffered paint only, so the field is double-buffered.
template <class IntEdit>
IntEdit* SetUpIntEdit(IntEdit* Edit, int Min, int Max, int Value, const char* Unit) {
  Edit->SetMin(Min);
  Edit->SetMax(Max);
  Edit->SetValue(Value);
  Edit->SetUnit(Unit);
  Edit->SetDoubleBuffered(true);
  return Edit;
}
