/*
 * Supplies the serial and folder parts of the per-receiver list file names, and the fallback
 * names; the demo receiver gets a fixed text.
 */
#include "ListFileNames.h"

#include "SerialName.h"
#include "vcl/SysUtils.h"

const char* const AUTOSTEP_FALLBACK_FILE = "autostep.k7s";
const char* const EXCLUSIONS_FALLBACK_FILE = "exclusions.k7e";
const char* const RANGES_FALLBACK_FILE = "ranges.k7r";

AnsiString ListFileSerial(const AnsiString& serialNum, bool demo) {
  return demo ? AnsiString("demo") : SerialName(serialNum, TSerialUse::FileName);
}

AnsiString ProgramFolder() { return ExtractFilePath(ParamStr(0)); }
