/*
 * Routes each pointer call to its installed hook or, where that hook is empty, to the Windows
 * cursor function, so hooks can be replaced singly.
 */
#include "PointerSeam.h"

#include <utility>

namespace {
TPointerHooks hooks;
}  // namespace

bool PointerPos(POINT& P) { return hooks.Get ? hooks.Get(P) : GetCursorPos(&P) != FALSE; }

void MovePointer(int X, int Y) {
  if (hooks.Move) hooks.Move(X, Y);
  else SetCursorPos(X, Y);
}

bool ConfinePointer(const RECT* R) { return hooks.Confine ? hooks.Confine(R) : ClipCursor(R) != FALSE; }

// Keeping the returned hooks lets a caller put them back later.
TPointerHooks SetPointerHooks(TPointerHooks Hooks) { return std::exchange(hooks, std::move(Hooks)); }
