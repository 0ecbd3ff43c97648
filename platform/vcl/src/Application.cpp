/*
 * Runs the message loop. A message taken from the queue goes to the OnMessage handlers, then to
 * shortcut and dialog keys, then to the form's key preview, and reaches its window only if none of
 * them used it. The first form passed to FormCreated becomes the main form; the end of its window
 * posts the quit message, which sets terminated_ and so ends Run.
 */
#include "vcl/Application.h"

#include <algorithm>

#include "GuardedCall.h"
#include "vcl/ApplicationEvents.h"
#include "vcl/Form.h"
#include "vcl/Seams.h"
#include "vcl/UtilWindow.h"

namespace {
TApplication theApplication(nullptr);
}

TApplication* Application = &theApplication;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  // The process is ending: the window went with its thread already.
  handle_ = nullptr;
}

void TApplication::Initialize() { terminated_ = false; }

void TApplication::FormCreated(TCustomForm* Form) {
  Form->AfterConstruction();
  if (!mainForm_) {
    Form->HandleNeeded();
    mainForm_ = Form;
  }
}

void TApplication::Run() {
  terminated_ = false;
  if (mainForm_ && showMainForm_) {
    if (auto* form = dynamic_cast<TCustomForm*>(mainForm_)) form->Show();
    else mainForm_->SetVisible(true);
  }
  while (!terminated_) HandleMessage();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  // Sleeps only when the queue was empty. The quit message counts as a message taken, so the loop
  // does not wait after it.
  if (!ProcessMessage(msg) && !terminated_) WaitMessage();
}

void TApplication::Terminate() {
  // Terminated turns true when the loop takes the quit message.
  PostQuitMessage(0);
}

void TApplication::ControlWindowDestroyed(TWinControl* Control) {
  // The null test matters while there is no main form: null would equal mainForm_ and end the
  // program.
  if (Control && Control == mainForm_) Terminate();
}

HWND TApplication::Handle() {
  if (!handle_)
    handle_ = AllocateHWnd(TWndMethod([this](TMessage& m) {
      if (m.Msg == WM_TIMER) HintTimer(m);
      else m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
    }));
  return handle_;
}

void TApplication::AddEvents(TApplicationEvents* Events) {
  if (std::find(events_.begin(), events_.end(), Events) == events_.end()) events_.push_back(Events);
}

void TApplication::RemoveEvents(TApplicationEvents* Events) {
  events_.erase(std::remove(events_.begin(), events_.end(), Events), events_.end());
}

void TApplication::Minimize() {
  if (minimized_) return;
  // Set before the handlers run, so a nested call from one of them returns at once.
  minimized_ = true;
  if (mainForm_ && mainForm_->HandleAllocated() && IsWindowVisible(mainForm_->Handle()))
    ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
  OnMinimize(this);
  // Loops over a copy, because a handler may add or remove entries and so invalidate iterators of
  // events_.
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_)) e->OnMinimize(this);
}

void TApplication::Restore() {
  if (!minimized_) return;
  minimized_ = false;
  if (mainForm_ && mainForm_->HandleAllocated() && IsIconic(mainForm_->Handle()))
    ShowWindow(mainForm_->Handle(), SW_RESTORE);
  OnRestore(this);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_)) e->OnRestore(this);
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
  // Turns true only when the guarded block runs to its end, so a message that was used up, or
  // whose handler threw, is not dispatched.
  bool dispatch = false;
  vcl::detail::CallGuarded(this, [&] {
    bool handled = false;
    OnMessage(Msg, handled);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_)) {
      if (handled) break;
      e->OnMessage(Msg, handled);
    }
    if (handled) return;
    // Menu shortcuts and dialog keys go before the key is translated, the
    // form's key preview after: a key used up there reaches no control.
    if (TCustomForm::IsShortCutOrDialogKey(Msg)) return;
    TranslateMessage(&Msg);
    if (TCustomForm::PreviewKey(Msg)) return;
    dispatch = true;
  });
  if (!dispatch) return;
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
  // Ends the text with a full stop if it lacks one: "Disk full" is shown as "Disk full."
  if (!text.empty() && text.back() != '.') text += '.';
  ShowMessageBox(text, title_, MB_OK | MB_ICONSTOP);
}
