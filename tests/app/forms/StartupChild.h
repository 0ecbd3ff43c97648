#pragma once
// Start-up of the main window inside a test's child process: the start event
// is watched from before the window is made, and the message loop runs until
// the window closes (a failed start closes it by itself).
//
// The tests see the window through its parts; only StartupChild.cpp knows
// the whole window, so that an edit of its handlers rebuilds one test object.
#include <windows.h>

#include <memory>

#include "MainWindowParts.h"

namespace formtest {

struct StartResult {
  TK7formParts* Form = nullptr;
  bool EventSet = false;
};

// The application's main window, as the program makes it.
StartResult CreateMainWindow();

// Runs the loop; a window that stays open is closed first.
void RunUntilClosed(TK7formParts* Form, bool CloseIt);

// A main window of its own, outside the application's forms: its controls
// and handlers without the start-up that the application's CreateForm runs.
std::unique_ptr<TK7formParts> NewMainWindow(TComponent* Owner);

}  // namespace formtest
