#pragma once
// The application's table of the receiver's mode names.

// The 15 mode names by mode number.
extern const char* const ModeNames[15];
