#pragma once
// Hidden message windows whose messages go to a member function. The window
// belongs to the thread that allocates it; messages posted from any thread
// arrive there.
#include <windows.h>

#include "vcl/Closure.h"
#include "vcl/Messages.h"

using TWndMethod = TClosure<void(TMessage& Message)>;

// Creates a message-only window. Each message goes to Method with Result
// preset to 0; the method calls DefWindowProc itself for what it does not
// handle. Without a method, every message gets the default handling.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
