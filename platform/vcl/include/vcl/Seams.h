#pragma once
// The process-wide seams of the class library: message boxes, beeps and the
// tick count. Every message box of the program goes through ShowMessageBox,
// so tests can answer it; a real message box would
// never return on a machine without a display.
#include <windows.h>

#include <functional>

#include "vcl/System.h"

// Shows a message box (or asks the installed hook) and returns the button:
// IDOK, IDCANCEL, IDYES, IDNO ...
int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags);
void SoundBeep(UINT Type);
DWORD TickCount();

namespace vcl {

using MessageBoxHook = std::function<int(const AnsiString& Text, const AnsiString& Caption, UINT Flags)>;
using BeepHook = std::function<void(UINT Type)>;
using TickHook = std::function<DWORD()>;

// Each setter installs a hook (an empty one restores the real function) and
// returns the hook it replaced.
MessageBoxHook SetMessageBoxHook(MessageBoxHook Hook);
BeepHook SetBeepHook(BeepHook Hook);
TickHook SetTickHook(TickHook Hook);

// The button a box answers when its default button is pressed (the flags'
// MB_DEFBUTTONn choice within its MB_OK.. button set).
int DefaultButton(UINT Flags);

}  // namespace vcl
