#pragma once
// Keyboard shortcuts of menu items: a virtual key with shift bits.
#include <windows.h>

#include "vcl/ControlTypes.h"

using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD Key, TShiftState Shift);
// "Alt+X", "Ctrl+Shift+F5", "F5"; empty for scNone.
AnsiString ShortCutToText(TShortCut Value);
// The shortcut a key-down message stands for: its key with the shift keys
// held (Alt also from the message's own context bit, which a posted system
// key carries).
TShortCut ShortCutFromMessage(const MSG& Msg);
