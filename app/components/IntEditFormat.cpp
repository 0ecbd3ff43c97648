/*
 * Writes an int as decimal or hexadecimal text and decides, key by key, what may be typed, looking
 * at the present text only to refuse a second minus.
 */
#include "IntEditFormat.h"

#include "vcl/SysUtils.h"

AnsiString IntEditText(int Value, bool Hexadecimal) { return Hexadecimal ? IntToHex(Value, 1) : IntToStr(Value); }

char FilterIntKey(char Key, const AnsiString& Text, bool Hexadecimal) {
  if (Key == '\b' || (Key >= '0' && Key <= '9')) return Key;
  if (Key == '-') return Text.find('-') == AnsiString::npos ? Key : 0;
  if (Hexadecimal && Key >= 'a' && Key <= 'f') return Key;
  return 0;
}
