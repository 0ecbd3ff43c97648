#pragma once
// The one trace the application keeps: a line in "c:\debug.log" for each
// plug-in library that fails to load.
#include "vcl/System.h"

void WritePluginTrace(const AnsiString& Text);
