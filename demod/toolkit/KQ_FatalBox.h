#pragma once
// The toolkit's fatal-error boxes (paint buffers, threads) all go through one
// replaceable function (the toolkit's message box by default), so a test
// can answer them.
//
// codes: button codes packed 4 bits each (0 = one OK button; 0x32 = Yes, No).
// The answer is the code of the pressed button (1 OK, 2 Yes, 3 No), or -1
// when the box was closed without one.
using KQ_FatalHandler = int (*)(const char* caption, const char* text, int codes);

// Installs a handler and returns the previous one; null restores the default.
KQ_FatalHandler SetFatalHandler(KQ_FatalHandler handler);

// Shows a fatal box. While one is open (its modal loop may paint and fail
// again), further failures are not shown and answer -1, so boxes never nest.
int KQ_ShowFatal(const char* caption, const char* text, int codes);
