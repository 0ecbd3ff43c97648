#include "SerialName.h"

namespace {

// Letters and digits of any code page other than ASCII are left out too: a
// file name holds them only in the code page of the moment.
bool KeptAsItIs(char c, TSerialUse use) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // No file name may hold '*'.
  return c == '-' || c == '_' || c == ' ' || (c == '*' && use == TSerialUse::Section);
}

}  // namespace

AnsiString SerialName(const AnsiString& serial, TSerialUse use) {
  bool kept = true;
  for (char c : serial) kept = kept && KeptAsItIs(c, use);
  if (kept) return serial;
  static const char digits[] = "0123456789ABCDEF";
  AnsiString name("#");
  for (char c : serial) {
    const auto byte = static_cast<unsigned char>(c);
    name += digits[byte >> 4];
    name += digits[byte & 0xF];
  }
  return name;
}
