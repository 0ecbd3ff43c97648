// Help > Help: the contents of "ovk751.chm" through the system's help
// library, loaded by name when first asked for.
#include "K7unit1.h"
#include "vcl/Seams.h"

namespace {

using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
constexpr UINT kHelpShowContents = 1;
constexpr UINT kHelpCloseAll = 18;
constexpr UINT kHelpInitialize = 28;

HtmlHelpFn HtmlHelpIn(HMODULE Library) {
  return Library ? reinterpret_cast<HtmlHelpFn>(GetProcAddress(Library, "HtmlHelpA")) : nullptr;
}

}  // namespace

void TK7form::Help2Click(TObject*) {
  // A library that shows a help window stays loaded: its window procedure
  // lives in it, and freeing it under an open window ends in a hang.
  HMODULE library = HelpLibrary ? HelpLibrary : LoadLibraryA("hhctrl.ocx");
  HtmlHelpFn help = HtmlHelpIn(library);
  if (!help) {
    if (library && library != HelpLibrary) FreeLibrary(library);
    return;
  }
  DWORD_PTR cookie = 0;
  help(nullptr, nullptr, kHelpInitialize, reinterpret_cast<DWORD_PTR>(&cookie));
  if (help(Handle(), "ovk751.chm", kHelpShowContents, 0)) {
    HelpLibrary = library;
    return;
  }
  Box("The Help file is missing.\nThere will be no help facilities available", MB_ICONWARNING | MB_TOPMOST);
  if (library != HelpLibrary) FreeLibrary(library);
}

void TK7form::CloseHelp() {
  if (!HelpLibrary) return;
  if (HtmlHelpFn help = HtmlHelpIn(HelpLibrary)) help(nullptr, nullptr, kHelpCloseAll, 0);
  FreeLibrary(HelpLibrary);
  HelpLibrary = nullptr;
}
