#pragma once
// The mouse pointer as the components use it: reading and moving it, and
// confining it to a rectangle. The pointer is one for the whole desktop, so
// tests put a stand-in in its place through SetPointerHooks.
#include <windows.h>

#include <functional>

bool PointerPos(POINT& P);
void MovePointer(int X, int Y);
// Confines the pointer to R (screen coordinates); nullptr frees it.
bool ConfinePointer(const RECT* R);

struct TPointerHooks {
  std::function<bool(POINT&)> Get;
  std::function<void(int, int)> Move;
  std::function<bool(const RECT*)> Confine;
};

// Installs Hooks (an empty one restores the system's pointer) and returns
// the hooks it replaced.
TPointerHooks SetPointerHooks(TPointerHooks Hooks);
