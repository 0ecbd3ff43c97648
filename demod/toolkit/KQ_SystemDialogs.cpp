/*
 * Routes the open-file dialog and the help viewer through two function pointers that start at the
 * system versions and can be swapped.
 */
#include "KQ_SystemDialogs.h"

namespace {

BOOL SystemOpenFile(OPENFILENAMEA* request) { return GetOpenFileNameA(request); }

using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
HtmlHelpFn viewerEntry = nullptr;

// The help viewer is looked up when first asked for, so that a system
// without it only misses the help.
void SystemHelp(HWND owner, const char* topic) {
  // The static makes this a single attempt: a failed load is not retried.
  static HMODULE viewer = LoadLibraryA("hhctrl.ocx");
  if (!viewer) return;
  viewerEntry = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpA")));
  if (!viewerEntry) return;
  constexpr UINT kDisplayTopic = 0;
  viewerEntry(owner, topic, kDisplayTopic, 0);
}

KQ_OpenFileFunction openFile = &SystemOpenFile;
KQ_HelpFunction help = &SystemHelp;

}  // namespace

KQ_OpenFileFunction SetOpenFileFunction(KQ_OpenFileFunction function) {
  const KQ_OpenFileFunction previous = openFile;
  // Null selects the system function, so the pointer is never null when called.
  openFile = function ? function : &SystemOpenFile;
  return previous;
}

KQ_HelpFunction SetHelpFunction(KQ_HelpFunction function) {
  const KQ_HelpFunction previous = help;
  help = function ? function : &SystemHelp;
  return previous;
}

BOOL KQ_OpenFileDialog(OPENFILENAMEA* request) { return openFile(request); }

void KQ_ShowHelpTopic(HWND owner, const char* topic) { help(owner, topic); }

void KQ_CloseHelp() {
  constexpr UINT kCloseAll = 0x12;
  // Set only once SystemHelp has looked up the viewer, so closing never loads it.
  if (viewerEntry) viewerEntry(nullptr, nullptr, kCloseAll, 0);
}
