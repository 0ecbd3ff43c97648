#pragma once
// The system's open-file dialog and help viewer, each through one
// replaceable function so tests can answer them (a common dialog never
// returns under a display-less driver).
#include <windows.h>
#include <commdlg.h>

// Runs the open-file dialog; non-zero when the user chose a file.
using KQ_OpenFileFunction = BOOL (*)(OPENFILENAMEA* request);
// Shows a help topic ("file.chm::/topic.htm") for a window.
using KQ_HelpFunction = void (*)(HWND owner, const char* topic);

// Install a replacement and get the previous one; null restores the system's.
KQ_OpenFileFunction SetOpenFileFunction(KQ_OpenFileFunction function);
KQ_HelpFunction SetHelpFunction(KQ_HelpFunction function);

BOOL KQ_OpenFileDialog(OPENFILENAMEA* request);
void KQ_ShowHelpTopic(HWND owner, const char* topic);
// Closes the system help viewer's windows, where it has shown any.
void KQ_CloseHelp();
