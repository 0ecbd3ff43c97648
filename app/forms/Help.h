#pragma once
// The system's help library behind Help > Help. Loading it goes through one
// replaceable function, so tests can stand in for the library and see what
// the window keeps loaded and what it closes.
#include <windows.h>

#include <functional>
#include <memory>

// A loaded help library with its display entry. Destroying it frees the
// library.
class THelpLibrary {
 public:
  virtual ~THelpLibrary() = default;
  virtual HWND HtmlHelp(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR Data) = 0;
};

// The library by name, or nullptr when it or its display entry is missing
// (or the installed hook's answer).
std::unique_ptr<THelpLibrary> LoadHelpLibrary();

using HelpLibraryHook = std::function<std::unique_ptr<THelpLibrary>()>;
// Installs a hook (an empty one restores the real loading) and returns the
// hook it replaced.
HelpLibraryHook SetHelpLibraryHook(HelpLibraryHook Hook);
