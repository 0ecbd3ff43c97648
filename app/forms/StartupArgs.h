#pragma once
// The command-line rules of start-up, as plain functions over one argument,
// and the texts start-up builds (caption, progress line).
#include <cstdint>
#include <functional>

#include "qlx_records.h"
#include "vcl/System.h"

namespace startup {

// The first N characters of Arg, lower-cased, equal Prefix (lower case).
bool HasPrefix(const AnsiString& Arg, const char* Prefix);

// "/#serial": the serial, case kept.
bool SerialArg(const AnsiString& Arg, AnsiString& Serial);
// "/index=n": n, or -2 when n is not a number.
bool IndexArg(const AnsiString& Arg, int& Index);

// "/c<MHz>" (not "/cf", not "/client..."): the clock in MHz as typed, with
// '.' as the decimal point (no number reads as 0) and in Hz rounded; InRange is false when the Hz value
// does not fit the receiver's 32-bit clock word.
struct RefClock {
  double Mhz = 0;
  uint32_t Hz = 0;
  bool InRange = false;
};
bool RefClockArg(const AnsiString& Arg, RefClock& Clock);

// "/client:addr:port" or "/server:addr:port", already lower-cased: the
// block for the network plug-in. A missing address gives an empty one; a
// missing port, or one that is not a number of 0..65535, gives 0.
void NetParamsArg(const AnsiString& LowerArg, TNetPluginParams& Params);

// The main window's caption once the receiver is open.
AnsiString FinalCaption(const AnsiString& Title, const AnsiString& Serial, const AnsiString& Alias);

// Shortens Text until the part behind its first line break measures at most
// MaxWidth: each round keeps length - 4 characters and appends "...". It
// never loops: at 3 characters or fewer the text is taken as it is.
AnsiString FitProgressText(AnsiString Text, int MaxWidth, const std::function<int(const AnsiString&)>& Measure);

// "Version " + major + "." + minor immediately followed by the build.
AnsiString VersionText(unsigned Major, unsigned Minor, unsigned Build);

}  // namespace startup
