#pragma once
// Start-up of the main window inside a test's child process: the start event
// is watched from before the window is made, and the message loop runs until
// the window closes (a failed start closes it by itself).
#include <windows.h>

#include "K7unit1.h"
#include "vcl/Application.h"

namespace formtest {

struct StartResult {
  TK7form* Form = nullptr;
  bool EventSet = false;
};

inline StartResult CreateMainWindow() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, kStartEventName);
  Application->SetShowMainForm(false);
  StartResult r;
  Application->CreateForm(r.Form);
  r.EventSet = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  CloseHandle(event);
  return r;
}

// Runs the loop; a window that stays open is closed first.
inline void RunUntilClosed(TK7form* Form, bool CloseIt) {
  if (CloseIt) PostMessageA(Form->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
}

}  // namespace formtest
