#pragma once
// Keys and text for the entry-field tests: messages sent straight to the
// field's window, as the keyboard would deliver them.
#include <windows.h>

#include "vcl/WinControl.h"

namespace entrytest {

inline void Type(TWinControl* field, const char* text) {
  for (const char* p = text; *p; ++p) SendMessageA(field->Handle(), WM_CHAR, static_cast<unsigned char>(*p), 1);
}

inline void Press(TWinControl* field, WORD key) { SendMessageA(field->Handle(), WM_KEYDOWN, key, 1); }

// The right margin that the edit keeps free of its text.
inline int RightMargin(TWinControl* field) { return HIWORD(SendMessageA(field->Handle(), EM_GETMARGINS, 0, 0)); }

}  // namespace entrytest
