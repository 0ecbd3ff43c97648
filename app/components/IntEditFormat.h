#pragma once
// The window-free core of the integer entry field: its text and its key
// filter.
#include "vcl/System.h"

// Hexadecimal is upper case with as few digits as needed (a negative value
// shows all eight).
AnsiString IntEditText(int Value, bool Hexadecimal);

// The key that goes on to the edit, 0 when dropped: backspace, digits and
// one '-'; in hexadecimal also 'a'..'f' (lower case only).
char FilterIntKey(char Key, const AnsiString& Text, bool Hexadecimal);
