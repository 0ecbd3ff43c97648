/*
 * Answers how many arguments the program got and what they are, splitting the command line again
 * for each question about them; index 0 is the program's path.
 */
#include <windows.h>

#include <vector>

#include "vcl/SysUtils.h"

namespace {

// Splits the command line the way programs receive it: blanks separate,
// double quotes group (and are removed).
std::vector<AnsiString> Arguments() {
  std::vector<AnsiString> args;
  const char* p = GetCommandLineA();
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    AnsiString arg;
    bool quoted = false;
    // A blank ends the argument only outside quotes, and quotes may begin in mid-word: "a b" c"d
    // e" gives a b and cd e. An empty pair of quotes gives an empty argument.
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"') quoted = !quoted;
      else arg += *p;
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace

int ParamCount() {
  const auto args = Arguments();
  // The program's name is not counted: prog x y gives 2.
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

AnsiString ParamStr(int Index) {
  if (Index == 0) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // On failure n is 0 and the path is empty.
    return AnsiString(path, n);
  }
  const auto args = Arguments();
  return Index > 0 && Index < static_cast<int>(args.size()) ? args[static_cast<size_t>(Index)] : AnsiString();
}
