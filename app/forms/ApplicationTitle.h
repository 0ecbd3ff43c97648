#pragma once
// The process-wide texts that every message box and the settings file use;
// the main window sets them once a receiver is open.
#include "vcl/System.h"

// Empty until a receiver is open.
extern AnsiString ApplicationTitle;
extern AnsiString SettingsFileName;
