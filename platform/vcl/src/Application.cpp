#include "vcl/Application.h"

#include "GuardedCall.h"
#include "vcl/Seams.h"

namespace {
TApplication theApplication(nullptr);
}

TApplication* Application = &theApplication;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { terminated_ = false; }

void TApplication::Run() {
  terminated_ = false;
  while (!terminated_) HandleMessage();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg) && !terminated_) WaitMessage();
}

void TApplication::Terminate() {
  // Terminated turns true when the loop takes the quit message.
  PostQuitMessage(0);
}

void TApplication::ControlWindowDestroyed(TWinControl* Control) {
  if (Control && Control == mainForm_) Terminate();
}

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  Dispatch(Msg);
  return true;
}

void TApplication::Dispatch(MSG& Msg) {
  bool handled = false;
  vcl::detail::CallGuarded(this, [&] { OnMessage(Msg, handled); });
  if (handled) return;
  TranslateMessage(&Msg);
  DispatchMessageA(&Msg);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  return ShowMessageBox(Text, Caption.empty() ? title_ : Caption, Flags);
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (OnException.Assigned()) {
    OnException(Sender, E);
    return;
  }
  ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  AnsiString text = E.what();
  if (!text.empty() && text.back() != '.') text += '.';
  ShowMessageBox(text, title_, MB_OK | MB_ICONSTOP);
}
