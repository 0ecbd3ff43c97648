#pragma once
// Forms are built in code: each control is made with its owner, its name,
// its parent and its place in one call.
#include "vcl/WinControl.h"

template <class T>
T* MakeControl(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int Left, int Top, int Width,
               int Height) {
  T* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}
