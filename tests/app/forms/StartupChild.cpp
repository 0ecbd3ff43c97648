/*
 * Creates the main window for the tests and runs its loop, handing it out as TK7formParts.
 */
#include "StartupChild.h"

#include "K7unit1.h"
#include "vcl/Application.h"

namespace formtest {

StartResult CreateMainWindow() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, kStartEventName);
  Application->SetShowMainForm(false);
  StartResult r;
  TK7form* form = nullptr;
  Application->CreateForm(form);
  r.Form = form;
  // With a zero timeout this only polls: the event must already be set when CreateForm returns.
  r.EventSet = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  CloseHandle(event);
  return r;
}

void RunUntilClosed(TK7formParts* Form, bool CloseIt) {
  // Posted, not sent, so the close waits in the queue until Run dispatches it.
  if (CloseIt) PostMessageA(Form->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
}

std::unique_ptr<TK7formParts> NewMainWindow(TComponent* Owner) { return std::make_unique<TK7form>(Owner); }

}  // namespace formtest
