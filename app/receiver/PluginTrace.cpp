/*
 * Appends one line per call, opening and closing the log each time.
 */
#include "PluginTrace.h"

#include <cstdio>

#include "vcl/Seams.h"

void WritePluginTrace(const AnsiString& Text) {
  FILE* f = std::fopen("c:\\debug.log", "ab");
  if (!f) return;
  std::fprintf(f, "%g: %s\n", (TickCount() % 100000) / 1000.0, Text.c_str());
  std::fclose(f);
}
