// Help > Help: the contents of "ovk751.chm" through the system's help
// library, loaded by name when first asked for.
#include "Help.h"

#include <utility>

#include "K7unit1.h"
#include "vcl/Seams.h"

namespace {

constexpr UINT kHelpShowContents = 1;
constexpr UINT kHelpCloseAll = 18;
constexpr UINT kHelpInitialize = 28;

class TSystemHelpLibrary : public THelpLibrary {
 public:
  using Entry = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
  TSystemHelpLibrary(HMODULE Library, Entry Help) : library_(Library), help_(Help) {}
  ~TSystemHelpLibrary() override { FreeLibrary(library_); }
  TSystemHelpLibrary(const TSystemHelpLibrary&) = delete;
  TSystemHelpLibrary& operator=(const TSystemHelpLibrary&) = delete;
  HWND HtmlHelp(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR Data) override {
    return help_(Caller, File, Command, Data);
  }

 private:
  HMODULE library_;
  Entry help_;
};

HelpLibraryHook& TheHook() {
  static HelpLibraryHook hook;
  return hook;
}

}  // namespace

std::unique_ptr<THelpLibrary> LoadHelpLibrary() {
  if (TheHook()) return TheHook()();
  HMODULE library = LoadLibraryA("hhctrl.ocx");
  if (!library) return nullptr;
  auto help = reinterpret_cast<TSystemHelpLibrary::Entry>(GetProcAddress(library, "HtmlHelpA"));
  if (!help) {
    FreeLibrary(library);
    return nullptr;
  }
  return std::make_unique<TSystemHelpLibrary>(library, help);
}

HelpLibraryHook SetHelpLibraryHook(HelpLibraryHook Hook) { return std::exchange(TheHook(), std::move(Hook)); }

void TK7form::Help2Click(TObject*) {
  // A library that shows a help window stays loaded: its window procedure
  // lives in it, and freeing it under an open window ends in a hang.
  // One that is already kept stays kept whatever this display does.
  std::unique_ptr<THelpLibrary> loaded = HelpLibrary ? nullptr : LoadHelpLibrary();
  THelpLibrary* library = HelpLibrary ? HelpLibrary.get() : loaded.get();
  if (!library) return;
  DWORD_PTR cookie = 0;
  library->HtmlHelp(nullptr, nullptr, kHelpInitialize, reinterpret_cast<DWORD_PTR>(&cookie));
  if (library->HtmlHelp(Handle(), "ovk751.chm", kHelpShowContents, 0)) {
    if (loaded) HelpLibrary = std::move(loaded);
    return;
  }
  Box("The Help file is missing.\nThere will be no help facilities available", MB_ICONWARNING | MB_TOPMOST);
}

void TK7form::CloseHelp() {
  if (!HelpLibrary) return;
  HelpLibrary->HtmlHelp(nullptr, nullptr, kHelpCloseAll, 0);
  HelpLibrary.reset();
}
