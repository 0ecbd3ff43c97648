#pragma once
#include <windows.h>

namespace vcl {

// The window a dialog opened now belongs to: this thread's active window, or
// the main form when none is active (nullptr without either). An owned
// window stays above its owner, also above a top-most one.
HWND DialogOwner();

}  // namespace vcl
