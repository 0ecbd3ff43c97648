/*
 * Reads single command-line arguments into values and builds a few start-up texts, without
 * touching a window. The parsers that return a bool leave their output untouched when they return
 * false, so one argument can be offered to each in turn. NetParamsArg gives no such answer and
 * expects an argument that is already recognised and lower-cased.
 */
#include "StartupArgs.h"

#include <cmath>
#include <cstring>

#include "vcl/FormatSettings.h"
#include "vcl/SysUtils.h"

namespace startup {

bool HasPrefix(const AnsiString& Arg, const char* Prefix) {
  return LowerCase(Arg.substr(0, std::strlen(Prefix))) == Prefix;
}

bool SerialArg(const AnsiString& Arg, AnsiString& Serial) {
  if (!HasPrefix(Arg, "/#")) return false;
  Serial = Arg.substr(2);
  return true;
}

bool IndexArg(const AnsiString& Arg, int& Index) {
  if (!HasPrefix(Arg, "/index=")) return false;
  if (!TryStrToInt(Arg.substr(7), Index)) Index = -2;
  return true;
}

bool RefClockArg(const AnsiString& Arg, RefClock& Clock) {
  // Both exceptions also begin with "/c" and would otherwise be taken as a clock of 0 MHz.
  if (!HasPrefix(Arg, "/c") || LowerCase(Arg) == "/cf" || HasPrefix(Arg, "/client")) return false;
  // The command line is written with '.' whatever the user's number format.
  const char userSeparator = DecimalSeparator;
  // The separator is shared state, so nothing may return before it is put back.
  DecimalSeparator = '.';
  double mhz = 0;
  if (!TryStrToFloat(Arg.substr(2), mhz)) mhz = 0;
  DecimalSeparator = userSeparator;
  Clock.Mhz = mhz;
  const double hz = std::round(mhz * 1000000.0);
  // A clock the receiver's 32-bit word cannot hold is refused rather than
  // wrapped into some other frequency.
  Clock.InRange = std::isfinite(hz) && hz >= 0 && hz <= 4294967295.0;
  // The range check comes first because casting a double that does not fit is undefined.
  Clock.Hz = Clock.InRange ? static_cast<uint32_t>(hz) : 0;
  return true;
}

void NetParamsArg(const AnsiString& LowerArg, TNetPluginParams& Params) {
  std::memset(&Params, 0, sizeof Params);
  const size_t first = LowerArg.find(':');
  const AnsiString rest = first == AnsiString::npos ? AnsiString() : LowerArg.substr(first + 1);
  const size_t second = rest.find(':');
  const AnsiString address = rest.substr(0, second);
  // Cutting the address one byte short keeps a zero from the cleared block as its terminator.
  const size_t n = std::min(address.size(), sizeof Params.Address - 1);
  std::memcpy(Params.Address, address.data(), n);
  int port = 0;
  if (second != AnsiString::npos && TryStrToInt(rest.substr(second + 1), port) && port >= 0 && port <= 65535)
    Params.Port = static_cast<uint16_t>(port);
}

AnsiString FinalCaption(const AnsiString& Title, const AnsiString& Serial, const AnsiString& Alias) {
  const bool numeric = !Serial.empty() && static_cast<unsigned char>(Serial[0]) >= '0';
  return Title + (numeric ? " - #" : " - ") + Serial + " - " + Alias;
}

AnsiString FitProgressText(AnsiString Text, int MaxWidth, const std::function<int(const AnsiString&)>& Measure) {
  for (;;) {
    const size_t brk = Text.find('\n');
    const AnsiString judged = brk == AnsiString::npos ? Text : Text.substr(brk + 1);
    if (Measure(judged) <= MaxWidth || Text.size() <= 3) return Text;
    // Four characters go and three come back, so each round is one shorter: "abcdefgh" becomes
    // "abcd...", then "abc...".
    Text = Text.substr(0, Text.size() - 4) + "...";
  }
}

AnsiString VersionText(unsigned Major, unsigned Minor, unsigned Build) {
  return "Version " + std::to_string(Major) + "." + std::to_string(Minor) + std::to_string(Build);
}

}  // namespace startup
