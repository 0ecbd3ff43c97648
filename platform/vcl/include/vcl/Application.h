#pragma once
// The application object: title, message loop, message preview and the
// showing of language exceptions that escape event handlers.
#include <windows.h>

#include <exception>

#include "vcl/Closure.h"
#include "vcl/Component.h"

class TWinControl;

using TMessageEvent = TClosure<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TClosure<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize();

  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& Value) { title_ = Value; }

  // Runs the message loop until it takes the quit message that Terminate
  // posts (also when the main form's window is destroyed).
  void Run();
  // Handles every message waiting in this thread's queue, then returns.
  void ProcessMessages();
  // Handles one message; waits for one when the queue is empty.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TWinControl* MainForm() const { return mainForm_; }
  void SetMainForm(TWinControl* Form) { mainForm_ = Form; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool Value) { showMainForm_ = Value; }
  // Told by a windowed control when its window is gone: the loop ends when
  // that control is the main form.
  void ControlWindowDestroyed(TWinControl* Control);

  // A message box with the title as caption when none is given.
  int MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags);

  // Language exceptions that leave an event handler end up here: OnException
  // when assigned, else ShowException.
  void HandleException(TObject* Sender, const std::exception& E);
  void ShowException(const std::exception& E);

  // Sees every message taken from the queue before it is dispatched, also
  // inside modal loops that use HandleMessage; Handled = true stops it.
  TMessageEvent OnMessage;
  TExceptionEvent OnException;

private:
  // false when the queue was empty.
  bool ProcessMessage(MSG& Msg);
  void Dispatch(MSG& Msg);

  AnsiString title_;
  TWinControl* mainForm_ = nullptr;
  bool showMainForm_ = true;
  bool terminated_ = false;
};

extern TApplication* Application;
