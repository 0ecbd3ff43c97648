#pragma once
// The application object: title, message loop, message preview and the
// showing of language exceptions that escape event handlers.
#include <windows.h>

#include <exception>
#include <vector>

#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/Messages.h"
#include "vcl/Types.h"

class TWinControl;
class TCustomForm;
class TApplicationEvents;
class THintWindow;

using TMessageEvent = TClosure<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TClosure<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize();

  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& Value) { title_ = Value; }

  // Makes a form owned by the application and runs its OnCreate; the first
  // form made this way becomes the main form (after its OnCreate).
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    FormCreated(Reference);
  }

  // Shows the main form unless ShowMainForm is off, then runs the message
  // loop until it takes the quit message that Terminate posts (closing the
  // main form, or destroying its window, does that).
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

  // A hidden window of the application's own.
  HWND Handle();

  // Minimizes the main form and tells OnMinimize; Restore undoes it and
  // tells OnRestore.
  void Minimize();
  void Restore();
  bool Minimized() const { return minimized_; }

  // Hints: the pause before a control's hint shows, before the next one
  // shows, and before a shown hint hides (milliseconds).
  int HintPause() const { return hintPause_; }
  void SetHintPause(int Value) { hintPause_ = Value; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int Value) { hintShortPause_ = Value; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int Value) { hintHidePause_ = Value; }
  // Shows the hint of the control at the screen point now, below the point;
  // it hides after HintHidePause.
  void ActivateHint(const TPoint& CursorPos);
  void CancelHint();
  // The window that shows the hints (made on first use).
  THintWindow* HintWindow();

  // TApplicationEvents components register here to hear the events too.
  void AddEvents(TApplicationEvents* Events);
  void RemoveEvents(TApplicationEvents* Events);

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
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

 private:
  void FormCreated(TCustomForm* Form);
  void HintTimer(TMessage& Message);
  // false when the queue was empty.
  bool ProcessMessage(MSG& Msg);
  void Dispatch(MSG& Msg);

  AnsiString title_;
  TWinControl* mainForm_ = nullptr;
  bool showMainForm_ = true;
  bool terminated_ = false;
  bool minimized_ = false;
  HWND handle_ = nullptr;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  THintWindow* hintWindow_ = nullptr;
  std::vector<TApplicationEvents*> events_;
};

extern TApplication* Application;
