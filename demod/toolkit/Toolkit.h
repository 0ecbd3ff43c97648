#pragma once
// Start-up and shutdown of the toolkit, and the globals they set. The plug-in
// calls ToolkitStartup from its entry point at process attach and
// ToolkitShutdown at detach; test programs call them around their tests.
// Nothing here relies on the order of C++ static initialisation.
#include <windows.h>

// The plug-in's module instance handle: the window class, the windows and the
// cursors are made with it.
extern HINSTANCE ModuleHandle;

// The system objects that a window's drawing context holds while its own pen,
// brush or font is not selected.
extern HGDIOBJ StockPen;    // BLACK_PEN
extern HGDIOBJ StockBrush;  // NULL_BRUSH
extern HGDIOBJ StockFont;   // SYSTEM_FONT

void ToolkitStartup(HINSTANCE instance);
void ToolkitShutdown();
