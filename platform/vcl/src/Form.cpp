/*
 * Implements top-level forms: creating their window, showing, closing, modal runs and keyboard
 * handling. A change of visibility arrives as CM_VISIBLECHANGED and ends in ShowingChanged, which
 * creates, places and shows the window. Close asks CloseQuery and then acts on the chosen close
 * action, whereas in a modal run it just sets modalResult_ and leaves the rest to ShowModal's
 * loop. activeControl_ remembers the focus while the form is inactive. A form with a parent skips
 * the form-specific message handling and behaves as an ordinary control.
 */
#include "vcl/Form.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "WindowClasses.h"
#include "vcl/Application.h"
#include "vcl/DialogOwner.h"
#include "vcl/Menu.h"
#include "vcl/Screen.h"
#include "vcl/Seams.h"

namespace {

// Used both to create the window and to work out its frame beforehand, so the sizes computed
// without a window match the one made later.
void FormStyles(TBorderStyle Border, DWORD& Style, DWORD& ExStyle) {
  Style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  ExStyle = 0;
  switch (Border) {
    case bsNone: Style |= WS_POPUP; break;
    case bsSingle: Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
    case bsDialog:
      Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeable:
    default: Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
  }
}

// Windows disabled while a form runs modally, enabled again when it ends.
class TaskWindowsDisabled {
 public:
  explicit TaskWindowsDisabled(HWND Keep) : keep_(Keep) {
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
  }
  // Windows may have been destroyed during the run, so each handle is tested first.
  ~TaskWindowsDisabled() {
    for (HWND w : disabled_)
      if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
  TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND Wnd, LPARAM Self) {
    auto* self = reinterpret_cast<TaskWindowsDisabled*>(Self);
    // Windows that are already disabled are not recorded, so the end of this run does not enable
    // what someone else disabled, such as an outer modal run.
    if (Wnd != self->keep_ && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
      EnableWindow(Wnd, FALSE);
      self->disabled_.push_back(Wnd);
    }
    return TRUE;
  }
  HWND keep_;
  std::vector<HWND> disabled_;
};

// The control of a window, or of the nearest window around it that is ours
// (a combo box's inner edit belongs to the combo box).
TWinControl* ControlOfWindow(HWND Wnd) {
  for (HWND w = Wnd; w; w = GetParent(w))
    if (TWinControl* c = TWinControl::FindControl(w)) return c;
  return nullptr;
}

// Depth first, in the order of the Controls list, with a container ahead of its children. A hidden
// or disabled container drops out together with what it holds.
void CollectTabStops(TWinControl* Parent, std::vector<TWinControl*>& Out) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!w || !w->Visible() || !w->Enabled()) continue;
    if (w->TabStop()) Out.push_back(w);
    CollectTabStops(w, Out);
  }
}

// A control is asked before its children, and the first non-zero answer ends the search, so at
// most one control takes the key.
bool BroadcastDialogKey(TWinControl* Parent, WORD Key) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (c->Perform(CM_DIALOGKEY, Key, 0) != 0) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && BroadcastDialogKey(w, Key)) return true;
  }
  return false;
}

}  // namespace

TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  // Climbs to the outermost control. For a form placed inside another form this is the outer one,
  // and the result is null if the top is not a form.
  TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TCustomForm*>(top);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
  SetBounds(0, 0, 320, 240);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetParentFont(false);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // A window takes its menu along when destroyed; the menu component may
  // outlive this form.
  if (HandleAllocated() && menu_) ::SetMenu(Handle(), nullptr);
  if (menu_) menu_->SetWindow(nullptr);
}

void TCustomForm::AfterConstruction() {
  // Both ShowingChanged and ShowModal call this to make sure OnCreate has run; the flag keeps it
  // to a single time.
  if (created_) return;
  created_ = true;
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  DoDestroy();
  TWinControl::BeforeDestruction();
}

void TCustomForm::Release() {
  // Set before posting, because the CM_RELEASE handler frees the form only if it finds this flag.
  // Posting lets the handlers now on the stack return before the object goes away.
  releaseRequested_ = true;
  PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::DoCreate() { OnCreate(this); }

void TCustomForm::DoDestroy() {
  // Keeps OnDestroy to one call, however often the destruction path comes by.
  if (destroyed_) return;
  destroyed_ = true;
  OnDestroy(this);
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }

bool TCustomForm::CanResize(int& NewWidth, int& NewHeight) {
  bool resize = true;
  OnCanResize(this, NewWidth, NewHeight, resize);
  return resize;
}

// ---- window ------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (Parent() || ParentWindow()) return;  // a form placed inside a control
  FormStyles(formBorder_, Params.Style, Params.ExStyle);
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // The form shows itself once it is placed (ShowingChanged).
  Params.Style &= ~WS_VISIBLE;
  Params.WindowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
}

void TCustomForm::SetClientSize(int AWidth, int AHeight) {
  TControl::SetClientSize(AWidth, AHeight);
  // Without a window the outer size rests on a computed frame, so the wanted client size is noted
  // for CreateWnd to apply again on the real one. The bounds noted with it show whether the size
  // was changed in between.
  if (HandleAllocated()) return;
  pendingClient_ = SIZE{AWidth, AHeight};
  pendingBounds_ = SIZE{Width(), Height()};
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (menu_) {
    ::SetMenu(Handle(), menu_->Handle());
    menu_->SetWindow(Handle());
  }
  // A negative width means nothing is pending. If the bounds no longer match the noted ones, a
  // later resize has replaced the request and wins.
  if (pendingClient_.cx >= 0 && Width() == pendingBounds_.cx && Height() == pendingBounds_.cy)
    TControl::SetClientSize(pendingClient_.cx, pendingClient_.cy);
  pendingClient_ = SIZE{-1, -1};
  // Made again while shown (a new border style): show it again.
  if (Visible() && !Parent() && !showing_) ShowWindow(Handle(), SW_SHOWNA);
}

void TCustomForm::DestroyWnd() {
  // Destroying a window destroys the menu attached to it, so the menu is taken off first and can
  // be attached to the next window.
  if (HandleAllocated() && menu_) ::SetMenu(Handle(), nullptr);
  TWinControl::DestroyWnd();
}

void TCustomForm::FrameSize(int& Dx, int& Dy) {
  Dx = Dy = 0;
  if (Parent() || ParentWindow()) return;
  DWORD style, ex;
  FormStyles(formBorder_, style, ex);
  RECT r{0, 0, 0, 0};
  // Growing an empty rectangle leaves just the frame: if the sides become -8 and 8, Dx is 16. A
  // menu without items adds no bar and is not counted.
  AdjustWindowRectEx(&r, style, menu_ != nullptr && menu_->Items()->Count() > 0, ex);
  Dx = r.right - r.left;
  Dy = r.bottom - r.top;
}

TRect TCustomForm::ClientRect() {
  if (HandleAllocated()) return TWinControl::ClientRect();
  int dx, dy;
  FrameSize(dx, dy);
  // Clamped so that a form smaller than its frame reports an empty client area, not a negative
  // one.
  return TRect(0, 0, std::max(0, Width() - dx), std::max(0, Height() - dy));
}

void TCustomForm::SetBorderStyle(TBorderStyle Value) {
  if (Value == formBorder_) return;
  formBorder_ = Value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == formStyle_) return;
  formStyle_ = Value;
  // Unlike the border, the top-most state can be changed on a living window, so nothing is
  // recreated.
  if (HandleAllocated() && !Parent())
    SetWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() {
  // Until the window is on screen the requested state is the answer; ShowingChanged applies it
  // when the form is shown.
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return pendingState_;
  if (IsIconic(Handle())) return wsMinimized;
  if (IsZoomed(Handle())) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  pendingState_ = Value;
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  // Indexed by TWindowState, so the order must stay normal, minimized, maximized.
  static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
  ShowWindow(Handle(), commands[Value]);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == menu_) return;
  if (menu_) {
    // The old menu forgets the window and this form stops listening for its end before the new one
    // takes its place.
    menu_->SetWindow(nullptr);
    menu_->RemoveFreeNotification(this);
  }
  menu_ = Value;
  if (menu_) menu_->FreeNotification(this);
  // Without a window there is nothing to attach yet; CreateWnd does it from menu_.
  if (!HandleAllocated() || Parent()) return;
  ::SetMenu(Handle(), menu_ ? menu_->Handle() : nullptr);
  if (menu_) menu_->SetWindow(Handle());
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == menu_) {
    // The menu component is going away, so the window must give up its handle before the pointer
    // is cleared.
    if (HandleAllocated()) ::SetMenu(Handle(), nullptr);
    menu_ = nullptr;
  }
  if (AComponent == activeControl_) activeControl_ = nullptr;
}

// ---- showing -------------------------------------------------------------------

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::ApplyPosition() {
  TRect area(0, 0, Screen->Width(), Screen->Height());
  switch (position_) {
    case poMainFormCenter: {
      TWinControl* main = Application->MainForm();
      // The main form cannot be centred on itself, so it falls back to the screen, as does a form
      // shown when there is no main form.
      if (main && main != this) area = main->BoundsRect();
      break;
    }
    case poScreenCenter: break;
    default: return;
  }
  // Half the spare space goes on either side: in an area starting at 100 and 800 wide, a form 320
  // wide is placed at 340.
  SetBounds(area.left + (area.Width() - Width()) / 2, area.top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::ShowingChanged() {
  if (Visible()) {
    AfterConstruction();
    // Keeps CreateWnd from showing the window at once, before it is placed and OnShow has run.
    showing_ = true;
    HandleNeeded();
    ApplyPosition();
    DoShow();
    static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    // OnShow may have hidden the form again, so its visibility is checked once more. A state set
    // in the handler is still picked up here.
    if (Visible()) ShowWindow(Handle(), commands[pendingState_]);
    showing_ = false;
    // Done after the window is shown, so that the remembered control can take the focus.
    if (activeControl_ && activeControl_->CanFocus()) ::SetFocus(activeControl_->Handle());
    return;
  }
  // A form that has had no window was not on screen, so OnHide does not run for it.
  if (!HandleAllocated()) return;
  DoHide();
  ShowWindow(Handle(), SW_HIDE);
}

TWinControl* TCustomForm::ActiveControl() {
  // While the form is active the real focus decides; otherwise, or when the focus is on the form
  // itself, the remembered control is returned.
  if (HandleAllocated() && active_) {
    TWinControl* focused = ControlOfWindow(GetFocus());
    if (focused && focused != this && ContainsControl(focused)) return focused;
  }
  return activeControl_;
}

void TCustomForm::SetActiveControlField(TWinControl* Control) {
  if (Control == activeControl_) return;
  // The free notification moves along with the pointer, so Notification can clear activeControl_
  // when that control is destroyed.
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = Control;
  if (Control) Control->FreeNotification(this);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  // The form itself and controls outside it are refused, while null is accepted and clears the
  // choice.
  if (Control && (Control == this || !ContainsControl(Control)))
    throw EInvalidOperation("The active control must be a control of the form");
  SetActiveControlField(Control);
  if (Control && HandleAllocated() && Visible() && Control->CanFocus()) ::SetFocus(Control->Handle());
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
  if (activeControl_ && activeControl_->CanFocus()) ::SetFocus(activeControl_->Handle());
  else ::SetFocus(Handle());
}

void TCustomForm::SelectNext(TWinControl* Current, bool Forward) {
  std::vector<TWinControl*> stops;
  CollectTabStops(this, stops);
  if (stops.empty()) return;
  // Where the focus is now: the tab stop that is or holds Current.
  auto it = std::find_if(stops.begin(), stops.end(), [&](TWinControl* w) { return w == Current; });
  // An exact match goes first. Failing that, a tab stop that contains Current marks the position,
  // for a focused control that is not a tab stop itself.
  if (it == stops.end())
    it = std::find_if(stops.begin(), stops.end(),
                      [&](TWinControl* w) { return Current && w->ContainsControl(Current); });
  size_t next;
  // With no known position, Tab starts at the first stop and Shift+Tab at the last.
  if (it == stops.end()) next = Forward ? 0 : stops.size() - 1;
  else {
    const size_t at = static_cast<size_t>(it - stops.begin());
    // Both directions wrap around. Adding the size before subtracting 1 keeps the unsigned value
    // from underflowing: from 0 of 5 backwards it is (0 + 4) % 5 = 4.
    next = Forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  }
  ::SetFocus(stops[next]->Handle());
}

// ---- closing and the modal run -----------------------------------------------------

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form does not close here: the result ends a pass of the loop in ShowModal, and
  // CloseModal then asks CloseQuery.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whichever action was chosen, apart from caNone,
  // which has already returned.
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  // A refusal clears the result again, and the loop in ShowModal goes on. caHide needs no step
  // here, since the end of the run hides the form.
  if (action == caNone) modalResult_ = mrNone;
  else if (action == caFree) Release();
}

int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  AfterConstruction();
  // Whatever holds the mouse, such as a drag in progress, is told to stop, because its window is
  // about to be disabled.
  if (GetCapture()) SendMessageA(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  HWND previous = GetActiveWindow();
  modalResult_ = mrNone;
  modal_ = true;
  {
    // Owned for this run by the window it was opened from, the form stays
    // above that window, even a top-most one, and the window manager knows
    // it as that window's dialog. One form is opened from several windows,
    // and an owner's end would take the form's window with it: the owner
    // goes with the run.
    HWND owner = vcl::DialogOwner();
    // A window cannot be owned by itself or by a window that it owns, directly or through others;
    // the form then runs without an owner.
    if (owner == Handle() || GetAncestor(owner, GA_ROOTOWNER) == Handle()) owner = nullptr;
    // Declared before others, so it runs after it: the other windows are enabled again before this
    // form hides. Otherwise Windows would find no enabled window here to activate and might turn
    // to another program. The guards also do this when something in the run throws.
    struct ModalEnd {
      TCustomForm* form;
      ~ModalEnd() {
        form->modal_ = false;
        form->Hide();
        if (form->HandleAllocated()) SetWindowLongPtrA(form->Handle(), GWLP_HWNDPARENT, 0);
      }
    } end{this};
    SetWindowLongPtrA(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // Built before Show, with the form's own window as the exception, so the form is the one that
    // still takes input.
    TaskWindowsDisabled others(Handle());
    Show();
    if (auto hook = vcl::CurrentShowModalHook(vcl::detail::ClassNameOf(*this))) {
      const int answer = hook(*this);
      // A result set on the form while the hook ran takes precedence over the hook's answer.
      if (modalResult_ == mrNone) modalResult_ = answer;
      if (modalResult_ != mrNone) CloseModal();
    } else {
      do {
        Application->HandleMessage();
        // When the application is ending the run stops without asking CloseQuery, so a refusal
        // cannot hold it up.
        if (Application->Terminated()) modalResult_ = mrCancel;
        else if (modalResult_ != mrNone) CloseModal();
      } while (modalResult_ == mrNone);
    }
  }
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  return modalResult_;
}

// ---- keys --------------------------------------------------------------------

bool TCustomForm::DialogKey(HWND Target, WORD Key) {
  if (Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE) return false;
  // Alt and Ctrl combinations are left to shortcuts and to the focused control.
  if (KeyboardShiftState() & (ssAlt | ssCtrl)) return false;
  // Asked without the key message: given one, a multi-line edit switches to
  // its dialog mode and answers Esc with a WM_CLOSE to its parent, Enter with
  // DM_GETDEFID and Tab with WM_NEXTDLGCTL, none of which a form's controls
  // understand.
  const LRESULT code = SendMessageA(Target, WM_GETDLGCODE, 0, 0);
  if (Key == VK_TAB) {
    // A multi-line edit wants "all keys" but not Tab: Tab still moves on.
    if (code & DLGC_WANTTAB) return false;
    // Shift reverses the direction. The target may be an inner window, such as a combo box's edit,
    // so its control is looked up first.
    SelectNext(ControlOfWindow(Target), !(KeyboardShiftState() & ssShift));
    return true;
  }
  // A control that asks for all keys keeps Enter and Esc for itself.
  if (code & DLGC_WANTALLKEYS) return false;
  // Enter and Esc: a default, cancel or focused button takes them.
  return BroadcastDialogKey(this, Key);
}

bool TCustomForm::IsShortCutOrDialogKey(MSG& Msg) {
  if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
  TCustomForm* form = GetParentForm(ControlOfWindow(Msg.hwnd));
  if (!form || form->InState(csDestroying)) return false;
  // Menu shortcuts come before dialog keys, and they alone apply to WM_SYSKEYDOWN.
  if (form->menu_ && form->menu_->IsShortCut(Msg)) return true;
  return Msg.message == WM_KEYDOWN && form->DialogKey(Msg.hwnd, static_cast<WORD>(Msg.wParam));
}

bool TCustomForm::PreviewKey(MSG& Msg) {
  const UINT m = Msg.message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP && m != WM_CHAR) return false;
  TWinControl* target = ControlOfWindow(Msg.hwnd);
  TCustomForm* form = GetParentForm(target);
  // The form's own keys reach its handlers the ordinary way.
  if (!form || form == target || !form->keyPreview_ || form->InState(csDestroying)) return false;
  if (m == WM_CHAR) {
    char key = static_cast<char>(Msg.wParam);
    form->KeyPress(key);
    // A handler swallows the character by setting it to 0; returning true tells the caller that
    // the message is used up.
    if (key == 0) return true;
    // Passing through unsigned char prevents sign extension: 0xE9 stays 0xE9 instead of becoming a
    // large value with its upper bits set.
    Msg.wParam = static_cast<unsigned char>(key);
    return false;
  }
  WORD key = static_cast<WORD>(Msg.wParam);
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) form->KeyDown(key, KeyboardShiftState());
  else form->KeyUp(key, KeyboardShiftState());
  if (key == 0) return true;
  // The handler may have replaced the key, so the message goes on with the new code.
  Msg.wParam = key;
  return false;
}

// ---- the message method -------------------------------------------------------------

void TCustomForm::WndProc(TMessage& Message) {
  if (Parent()) {  // a form inside another control is an ordinary control
    TWinControl::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case CM_VISIBLECHANGED: ShowingChanged(); return;
    case CM_RELEASE:
      // Anyone can post the message, another process too: only the form's
      // own request frees it, which never skips its close.
      if (std::exchange(releaseRequested_, false)) Free();
      return;
    case WM_CLOSE: Close(); return;
    case WM_COMMAND:
      // A zero LParam and a zero high word mark a menu command; control notifications and
      // accelerators carry other values.
      if (Message.LParam == 0 && HIWORD(Message.WParam) == 0 && menu_ && menu_->DispatchCommand(LOWORD(Message.WParam)))
        return;
      break;
    case WM_ACTIVATE:
      // The default handling runs first because it gives the focus to the form's window on
      // activation. The code below then moves it on to the remembered control.
      DefaultHandler(Message);
      if (InState(csDestroying)) return;
      if (LOWORD(Message.WParam) != WA_INACTIVE) {
        active_ = true;
        if (activeControl_ && activeControl_->CanFocus()) ::SetFocus(activeControl_->Handle());
        OnActivate(this);
      } else {
        TWinControl* focused = ControlOfWindow(GetFocus());
        // Remembers where the focus was, so that the next activation can return to it.
        if (focused && focused != this && ContainsControl(focused)) SetActiveControlField(focused);
        active_ = false;
        OnDeactivate(this);
      }
      return;
    case WM_GETMINMAXINFO: {
      DefaultHandler(Message);
      auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      // The system's own limits are filled in first, and a constraint of 0 leaves the matching one
      // as it is.
      const TSizeConstraints& c = Constraints();
      if (c.MinWidth > 0) info->ptMinTrackSize.x = c.MinWidth;
      if (c.MinHeight > 0) info->ptMinTrackSize.y = c.MinHeight;
      if (c.MaxWidth > 0) info->ptMaxTrackSize.x = c.MaxWidth;
      if (c.MaxHeight > 0) info->ptMaxTrackSize.y = c.MaxHeight;
      return;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
      if (!(pos->flags & SWP_NOSIZE) && !InState(csDestroying)) {
        int w = pos->cx, h = pos->cy;
        // CanResize may adjust the size as well as refuse it. A refusal blocks just the resize,
        // and a move in the same request still goes through.
        if (CanResize(w, h)) {
          pos->cx = w;
          pos->cy = h;
        } else {
          pos->flags |= SWP_NOSIZE;
        }
      }
      break;
    }
    case WM_SYSCOMMAND:
      if (Application->MainForm() == this) {
        // The system uses the low four bits of the command internally, so they are masked off
        // before comparing.
        const WPARAM command = Message.WParam & 0xFFF0;
        if (command == SC_MINIMIZE) {
          Application->Minimize();
          return;
        }
        // Restoring counts for the application only from the minimized state; a maximized main
        // form takes the default path.
        if (command == SC_RESTORE && HandleAllocated() && IsIconic(Handle())) {
          Application->Restore();
          return;
        }
      }
      break;
  }
  TWinControl::WndProc(Message);
}
