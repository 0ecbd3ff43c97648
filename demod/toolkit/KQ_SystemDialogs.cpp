#include "KQ_SystemDialogs.h"

namespace {

BOOL SystemOpenFile(OPENFILENAMEA* request) { return GetOpenFileNameA(request); }

void SystemHelp(HWND owner, const char* topic) {
  // The help viewer is looked up when asked for, so that a system without it
  // only misses the help.
  using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
  static HMODULE viewer = LoadLibraryA("hhctrl.ocx");
  if (!viewer) return;
  auto show = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpA")));
  if (!show) return;
  constexpr UINT kDisplayTopic = 0;
  show(owner, topic, kDisplayTopic, 0);
}

KQ_OpenFileFunction openFile = &SystemOpenFile;
KQ_HelpFunction help = &SystemHelp;

}  // namespace

KQ_OpenFileFunction SetOpenFileFunction(KQ_OpenFileFunction function) {
  const KQ_OpenFileFunction previous = openFile;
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
