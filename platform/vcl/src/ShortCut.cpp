/*
 * Packs a key code and its modifiers into one shortcut value, writes such a value as text, and
 * builds one from a key message. The key sits in the low byte and the modifiers are flags added to
 * it.
 */
#include "vcl/ShortCut.h"

namespace {

AnsiString KeyName(WORD Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return AnsiString(1, static_cast<char>(Key));
  if (Key >= VK_F1 && Key <= VK_F24) {
    AnsiString name(1, 'F');
    name += std::to_string(Key - VK_F1 + 1);
    return name;
  }
  switch (Key) {
    case VK_BACK: return "BkSp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
  }
  return {};
}

}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // A code above 0xFF would not survive the low-byte mask in ShortCutToText.
  if (Key & 0xFF00) return scNone;
  TShortCut s = Key;
  if (Shift & ssShift) s |= scShift;
  if (Shift & ssCtrl) s |= scCtrl;
  if (Shift & ssAlt) s |= scAlt;
  return s;
}

AnsiString ShortCutToText(TShortCut Value) {
  const AnsiString key = KeyName(Value & 0xFF);
  // A key without a name gives empty text, even when modifiers are set.
  if (key.empty()) return {};
  AnsiString text;
  if (Value & scShift) text += "Shift+";
  if (Value & scCtrl) text += "Ctrl+";
  if (Value & scAlt) text += "Alt+";
  return text + key;
}

TShortCut ShortCutFromMessage(const MSG& Msg) {
  const WORD key = static_cast<WORD>(Msg.wParam);
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return scNone;
  TShiftState shift = KeyboardShiftState();
  // Bit 29 says that Alt was down. The message alone does not prove it: F10 also arrives as
  // WM_SYSKEYDOWN.
  if (Msg.message == WM_SYSKEYDOWN && (Msg.lParam & (1 << 29))) shift |= ssAlt;
  return ShortCut(key, shift);
}
