#pragma once
// Forms: top-level windows with a frame, a menu, a close protocol and a modal
// run. Forms are built in code: the constructor makes the components with
// their names and binds the events; OnCreate runs once the constructor is
// done (CreateForm and NewForm see to that).
#include <windows.h>

#include "vcl/WinControl.h"

class TMainMenu;
class TButton;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

// Messages of the form level, in a range of their own.
constexpr UINT CM_DIALOGKEY = CM_BASE + 0x40;  // wParam: virtual key; 1 = taken
constexpr UINT CM_RELEASE = CM_BASE + 0x41;

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;
using TCanResizeEvent = TClosure<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Runs OnCreate, once; CreateForm and NewForm call it after construction.
  void AfterConstruction();
  // Frees the form once the messages now queued are handled (safe from
  // inside one of its own event handlers).
  void Release();

  TBorderStyle BorderStyle() const { return formBorder_; }
  void SetBorderStyle(TBorderStyle Value);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  TWindowState WindowState();
  void SetWindowState(TWindowState Value);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);

  // The focused control inside the form (while it is active), else the one
  // that will get the focus when it becomes active.
  TWinControl* ActiveControl();
  void SetActiveControl(TWinControl* Control);
  bool Active() const { return active_; }

  // Shows the form, activates it and brings it to the front.
  void Show();
  void Hide() { SetVisible(false); }
  // Runs the form modally: the other windows of the program are disabled
  // until ModalResult becomes non-zero, which closes the form.
  virtual int ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  bool Modal() const { return modal_; }

  // OnCloseQuery may refuse; then OnClose decides what closing does (hide
  // by default; the main form ends the program).
  void Close();
  virtual bool CloseQuery();

  TRect ClientRect() override;
  // A client size given before the window exists is kept for it, whatever
  // the frame and menu turn out to be.
  void SetClientSize(int AWidth, int AHeight);
  void SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
  void SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }
  void SetFocus() override;
  // Moves the focus to the next (or previous) control that takes the Tab
  // key, in the order of the children.
  void SelectNext(TWinControl* Current, bool Forward);

  void WndProc(TMessage& Message) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TCanResizeEvent OnCanResize;

  // Key handling of the message loop, for the form of the window a key
  // message is for: menu shortcuts and dialog keys (Tab, Enter, Esc) before
  // the message is translated, then the form's KeyPreview handlers. true:
  // the message is used up.
  static bool IsShortCutOrDialogKey(MSG& Msg);
  static bool PreviewKey(MSG& Msg);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Free runs OnDestroy while the whole form still stands.
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  // Whether the new size is taken (OnCanResize may change it).
  virtual bool CanResize(int& NewWidth, int& NewHeight);

 private:
  void ShowingChanged();
  void ApplyPosition();
  void CloseModal();
  bool DialogKey(HWND Target, WORD Key);
  void SetActiveControlField(TWinControl* Control);
  void FrameSize(int& Dx, int& Dy);

  TBorderStyle formBorder_ = bsSizeable;
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  bool keyPreview_ = false;
  TMainMenu* menu_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  bool active_ = false;
  // Set by Release, taken by the release message; the form's thread only.
  bool releaseRequested_ = false;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  bool created_ = false;
  bool showing_ = false;
  bool destroyed_ = false;
  TWindowState pendingState_ = wsNormal;
  // The client size asked for before the window existed, and the window
  // size it gave then (a later change of the size drops the request).
  SIZE pendingClient_{-1, -1};
  SIZE pendingBounds_{-1, -1};
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The form a control sits on, or nullptr.
TCustomForm* GetParentForm(TControl* Control);

// Makes a form and runs its OnCreate: new T(args...) then AfterConstruction.
template <class T, class... Args>
T* NewForm(Args&&... args) {
  T* form = new T(std::forward<Args>(args)...);
  form->AfterConstruction();
  return form;
}
