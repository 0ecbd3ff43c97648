/*
 * Ties control objects to native windows: it creates, recreates and destroys the window, lays out
 * child controls and dispatches messages. A window is made on demand after its parent's, and the
 * windows of its children follow. Messages enter at ControlWindowProc, which finds the linked
 * control, and go to WndProc, where mouse handling, reflection to children and painting come
 * before the rest. Text, bounds and timers are kept in the object, so they outlast a window and
 * are applied to the next one. While a window exists, stored bounds follow what it reports.
 */
#include "vcl/WinControl.h"

#include <algorithm>
#include <atomic>

#include "ControlCanvasList.h"
#include "GuardedCall.h"
#include "PostedMessageFilter.h"
#include "WindowClasses.h"
#include "vcl/Application.h"
#include "vcl/ModuleInstance.h"

namespace {
// The control whose window is being created on this thread: its first
// messages arrive before CreateWindowEx returns.
thread_local TWinControl* creatingControl = nullptr;
// Inside RecreateWnd: the focus leaves and comes back with the window, which
// is no change a handler should see.
thread_local int recreating = 0;

// Counts instead of setting a flag, so that nested recreations stay quiet until the outermost one
// ends, also when an exception leaves the scope.
class RecreateScope {
 public:
  RecreateScope() { ++recreating; }
  ~RecreateScope() { --recreating; }
};

// Realign and anchoring move children, whose moves ask for a realign.
class Reentry {
 public:
  // The object that finds the flag clear owns it and resets it at the end. A nested one reports
  // Entered() as false and leaves the flag set for the outer one.
  explicit Reentry(bool& Flag) : flag_(Flag), entered_(!Flag) { flag_ = true; }
  ~Reentry() {
    if (entered_) flag_ = false;
  }
  bool Entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};
}  // namespace

LRESULT CALLBACK ControlWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  TWinControl* control = vcl::detail::LinkedControl(wnd);
  if (!control && creatingControl) {
    control = creatingControl;
    // Taken once, on the first message: another window created while this one handles its creation
    // messages must not be bound to the same control.
    creatingControl = nullptr;
    control->AttachHandle(wnd);
  }
  if (!control) return DefWindowProcA(wnd, msg, wp, lp);
  vcl::detail::MessageDispatch dispatch;
  TMessage m{msg, wp, lp, 0};
  vcl::detail::CallGuarded(control, [&] { control->WndProc(m); });
  // WM_NCDESTROY is the last message a window gets, so the link is cut after WndProc has seen it.
  if (msg == WM_NCDESTROY) control->DetachHandle();
  return m.Result;
}

namespace {
UINT NextControlId() {
  // Unique among siblings in practice; 16 bits, as WM_COMMAND carries it.
  static std::atomic<UINT> count{0};
  // Stays within 1 to 65535 and skips 0: a count of 65534 gives 65535, and 65535 wraps to 1.
  return count.fetch_add(1) % 0xFFFF + 1;
}
}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), brush_(new TBrush), ctlId_(NextControlId()) {
  brush_->SetColor(Color());
}

// Children go before this control's own window, and the window before the parent link. The loop
// over controls_ relies on a deleted child taking itself out of the list, as this destructor does
// through RemoveControl.
TWinControl::~TWinControl() {
  Destroying();
  DestroyComponents();
  // Children that others own go with their parent, as their windows would.
  while (!controls_.empty()) delete controls_.back();
  DestroyHandle();
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  if (Parent()) Parent()->RemoveControl(this);
  delete brush_;
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  DestroyHandle();
}

TWinControl* TWinControl::FindControl(HWND Wnd) { return vcl::detail::LinkedControl(Wnd); }

// ---- window lifetime -------------------------------------------------------

HWND TWinControl::Handle() {
  HandleNeeded();
  return handle_;
}

// The parent's window must exist first, as a child window is created inside it. Creating the
// parent's window also creates those of its children, so this control may have its handle by the
// time CreateHandle is called, which then returns at once.
void TWinControl::HandleNeeded() {
  if (handle_) return;
  if (Parent()) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (handle_) return;
  // Sizes before the window were anchored already; the window's first
  // WM_SIZE only sets the reference.
  lastClientSize_ = SIZE{-1, -1};
  CreateWnd();
  if (!handle_) return;
  PlaceInZOrder();
  // Windows drops a window's timers along with the window, so the recorded ones are started on the
  // new handle.
  for (const auto& [id, interval] : timers_) SetTimer(handle_, id, interval, nullptr);
  // Runs over a copy, because creating a window can run handlers that add or remove controls.
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
  Realign();
}

// Puts the window directly below the nearest earlier sibling that has a window, or on top if there
// is none. Siblings without a handle are passed over and find their own place when created.
void TWinControl::PlaceInZOrder() {
  if (!handle_ || !Parent() || !(GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD)) return;
  // Windowed siblings stack in list order, the first on top (which is also
  // the tab order).
  HWND after = HWND_TOP;
  for (TControl* c : Parent()->controls_) {
    if (c == this) break;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_) after = w->handle_;
  }
  SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Called when a control that already has a window is inserted into a parent. If the parent has a
// window too, the existing one is converted in place and keeps its handle.
void TWinControl::AdoptedByParent() {
  if (!handle_) return;
  if (!Parent()->HandleAllocated()) {
    // Made again with the parent's window, as a child.
    destroyingHandle_ = true;
    DestroyHandle();
    destroyingHandle_ = false;
    return;
  }
  const LONG style = GetWindowLongA(handle_, GWL_STYLE);
  // SetParent does not touch these style bits, so popup is exchanged for child beforehand.
  SetWindowLongA(handle_, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
  ::SetParent(handle_, Parent()->handle_);
  // SWP_FRAMECHANGED makes Windows apply the new style; the position now counts from the parent's
  // client area.
  SetWindowPos(handle_, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  PlaceInZOrder();
}

void TWinControl::MoveToFront(TControl* Control) {
  auto it = std::find(controls_.begin(), controls_.end(), Control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) {
    // Windowless children paint in list order: the last is in front.
    controls_.push_back(Control);
    Control->Invalidate();
    return;
  }
  // For windowed children the front is the start of the list, the order in which PlaceInZOrder
  // stacks them when windows are made again.
  controls_.insert(controls_.begin(), Control);
  if (w->handle_)
    SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = TextField();
  const bool child = Parent() || parentWindow_;
  Params.Style = child ? (WS_CHILD | WS_CLIPSIBLINGS) : (WS_POPUP | WS_CLIPSIBLINGS);
  if (ControlStyle() & csAcceptsControls) Params.Style |= WS_CLIPCHILDREN;
  if (Visible()) Params.Style |= WS_VISIBLE;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  // Parent()->Handle() creates the parent's window if it does not exist yet.
  Params.WndParent = Parent() ? Parent()->Handle() : parentWindow_;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  Params.WinClassName = vcl::detail::ClassNameOf(*this);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  AnsiString className;
  WNDPROC def = vcl::detail::RegisterControlClass(params, ControlWindowProc, className);
  if (!def) throw EInvalidOperation("Cannot register window class " + params.WinClassName);
  // Stored before the window is created, since messages sent during creation already pass through
  // DefaultHandler.
  defWndProc_ = def;
  params.WinClassName = className;
  CreateWindowHandle(params);
  if (!handle_) throw EInvalidOperation("Cannot create window " + className);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
  // Windows may give the window other bounds than requested, so the real ones are read back.
  UpdateBoundsFromWindow();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  vcl::detail::FilterPostedStructures();
  // Lets ControlWindowProc bind the first message to this control, as the new handle is not known
  // here yet.
  creatingControl = this;
  // A child window's menu handle is its control ID.
  HMENU id = (Params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ctlId_)) : nullptr;
  HWND wnd =
      CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                      Params.Y, Params.Width, Params.Height, Params.WndParent, id, vcl::ModuleInstance(), nullptr);
  // Cleared again in case no message picked it up; otherwise a later window on this thread would
  // be bound to this control.
  creatingControl = nullptr;
  if (wnd && !handle_) AttachHandle(wnd);
}

void TWinControl::AttachHandle(HWND Wnd) {
  handle_ = Wnd;
  vcl::detail::LinkWindow(Wnd, this);
}

// Forgets what was tied to the window, including mouse state and the reference size for anchoring,
// where -1 means none yet. A second call does nothing.
void TWinControl::DetachHandle() {
  if (!handle_) return;
  vcl::detail::UnlinkWindow(handle_);
  handle_ = nullptr;
  captureChild_ = nullptr;
  hoverChild_ = nullptr;
  mouseInWindow_ = false;
  lastClientSize_ = SIZE{-1, -1};
  // RecreateWnd, AdoptedByParent and RemoveControl set destroyingHandle_ on the control they act
  // on, so that this planned loss of its window is not reported.
  if (!destroyingHandle_) Application->ControlWindowDestroyed(this);
}

void TWinControl::DestroyWnd() {
  TextField() = Text();  // the window's text outlives the window
  HWND wnd = handle_;
  if (wnd) DestroyWindow(wnd);
  // Normally WM_NCDESTROY has detached the handle by now; this covers a window that ended without
  // it.
  if (handle_) DetachHandle();
}

// Goes through the children first: DestroyWindow on the parent would take their windows along
// before DestroyWnd could save their text.
void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

// Needed for settings that are read at creation only. Does nothing without a window, since the
// next CreateHandle picks the settings up anyway.
void TWinControl::RecreateWnd() {
  if (!handle_) return;
  HWND focus = GetFocus();
  // Remembered as a control, because the handles of this window and its children change.
  TWinControl* focused = focus && (focus == handle_ || IsChild(handle_, focus)) ? FindControl(focus) : nullptr;
  RecreateScope quiet;
  destroyingHandle_ = true;
  DestroyHandle();
  destroyingHandle_ = false;
  CreateHandle();
  if (focused && focused->handle_) ::SetFocus(focused->handle_);
}

void TWinControl::SetParentWindow(HWND Value) {
  if (Value == parentWindow_) return;
  parentWindow_ = Value;
  if (handle_ && !Parent()) RecreateWnd();
}

// The timer is recorded even without a window, and CreateHandle starts it later. Repeating an Id
// replaces its interval.
void TWinControl::StartTimer(UINT_PTR Id, UINT Interval) {
  timers_[Id] = Interval;
  if (handle_) SetTimer(handle_, Id, Interval, nullptr);
}

void TWinControl::StopTimer(UINT_PTR Id) {
  timers_.erase(Id);
  if (handle_) KillTimer(handle_, Id);
}

// Zero means that no timer is recorded under this Id.
UINT TWinControl::TimerInterval(UINT_PTR Id) const {
  const auto timer = timers_.find(Id);
  return timer == timers_.end() ? 0 : timer->second;
}

// ---- children ----------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) throw EInvalidOperation("Control index out of bounds");
  return controls_[static_cast<size_t>(Index)];
}

// Ignores null and a control that is already a child here. parent_ is set before the colour and
// font messages, so their handlers can reach the new parent.
void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->parent_ == this) return;
  controls_.push_back(AControl);
  AControl->parent_ = this;
  AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
  auto* w = dynamic_cast<TWinControl*>(AControl);
  // A window the control brings along is adopted; otherwise one is created if this control has its
  // own. With neither, creation waits for this control's CreateHandle.
  if (w && w->handle_) w->AdoptedByParent();
  else if (w && handle_) w->CreateHandle();
  if (!w) AControl->Invalidate();
  if (AControl->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it == controls_.end()) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    w->destroyingHandle_ = true;
    w->DestroyHandle();
    w->destroyingHandle_ = false;
  } else {
    // Done while parent_ is still set, so the control can still reach the surface it was painted
    // on.
    AControl->Invalidate();
  }
  // Searched again because destroying the window can run handlers that change controls_, which
  // would leave the first iterator stale.
  controls_.erase(std::find(controls_.begin(), controls_.end(), AControl));
  AControl->parent_ = nullptr;
  ChildGone(AControl);
  Realign();
}

// Drops pointers that would dangle once the child is deleted. The mouse capture is released only
// if this window holds it.
void TWinControl::ChildGone(TControl* Control) {
  if (captureChild_ == Control) {
    captureChild_ = nullptr;
    if (handle_ && GetCapture() == handle_) ReleaseCapture();
  }
  if (hoverChild_ == Control) hoverChild_ = nullptr;
}

// A control counts as containing itself; null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// P is in the coordinates of the children's bounds. Invisible children are passed over even when
// disabled ones are allowed.
TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls) const {
  auto hit = [&](TControl* c) {
    return c->Visible() && (c->Enabled() || AllowDisabled) && c->BoundsRect().Contains(P);
  };
  // Child windows cover the windowless children; among them the first in
  // the list is on top, among windowless ones the last.
  if (AllowWinControls)
    for (TControl* c : controls_)
      if (dynamic_cast<TWinControl*>(c) && hit(c)) return c;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (!dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  return nullptr;
}

// Offers the message to the children in list order until one sets a nonzero result. They share one
// TMessage, so changes made by one child are seen by the next. NotifyControls, by contrast,
// ignores results and does not stop early.
void TWinControl::Broadcast(TMessage& Message) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m{Msg, 0, 0, 0};
  for (TControl* c : std::vector<TControl*>(controls_)) c->WndProc(m);
}

// ---- layout ------------------------------------------------------------------

TRect TWinControl::ClientRect() {
  if (!handle_) return TControl::ClientRect();
  TRect r;
  GetClientRect(handle_, &r);
  return r;
}

TPoint TWinControl::ClientOrigin() {
  if (!handle_) return TControl::ClientOrigin();
  POINT p{0, 0};
  ::ClientToScreen(handle_, &p);
  return p;
}

// Needs Visible on this control and its ancestors, plus a window actually shown for the topmost
// one.
bool TWinControl::Showing() const {
  if (!Visible()) return false;
  if (Parent()) return Parent()->Showing();
  return handle_ && IsWindowVisible(handle_);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  // Compared after the constraints, so a request that they bring back to the present bounds has no
  // effect.
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  if (handle_) {
    // The window reports back through WM_WINDOWPOSCHANGED and WM_SIZE.
    SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const bool resized = AWidth != Width() || AHeight != Height();
  StoreBounds(ALeft, ATop, AWidth, AHeight);
  // Without a window no WM_SIZE comes: children follow here.
  if (resized) {
    AnchorChildren();
    Realign();
  }
  RequestAlign();
  if (resized && !InState(csLoading) && !InState(csDestroying)) Resize();
}

void TWinControl::BoundsChanged() {}

void TWinControl::UpdateBoundsFromWindow() {
  if (!handle_) return;
  RECT r;
  GetWindowRect(handle_, &r);
  HWND parent = GetParent(handle_);
  // GetWindowRect gives screen coordinates, but a child's bounds count from its parent's client
  // area. With that area at (100, 50), a child at screen (110, 70) gets Left 10 and Top 20. The
  // style test matters because GetParent returns the owner for a popup, whose bounds stay in
  // screen coordinates.
  if (parent && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  StoreBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A call made while a realign is running is dropped, not queued. Calls during loading are skipped
// as well, and Loaded makes up for them.
void TWinControl::Realign() {
  if (InState(csLoading) || InState(csDestroying)) return;
  Reentry once(aligning_);
  if (!once.Entered()) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  AlignControls(nullptr, r);
}

void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::Loaded() {
  TControl::Loaded();
  // The children's own Loaded came first, while this control was loading.
  Realign();
}

// Each aligned child takes a strip off Rect, and the next gets what is left. In 200 x 100, an
// alTop child 20 high takes the full width, an alLeft child 50 wide then gets 50 x 80 at (0, 20),
// and alClient gets 150 x 80 at (50, 20). Several alClient children share the same rectangle.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    std::vector<TControl*> aligned;
    for (TControl* c : controls_)
      if (c->Align() == a && c->Visible()) aligned.push_back(c);
    // Stacked from the edge by where they are now, not by list order (which
    // BringToFront changes); controls not placed yet keep list order.
    std::stable_sort(aligned.begin(), aligned.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->Top() < y->Top();
        case alBottom: return x->Top() > y->Top();
        case alLeft: return x->Left() < y->Left();
        case alRight: return x->Left() > y->Left();
        default: return false;
      }
    });
    for (TControl* c : aligned) {
      switch (a) {
        case alTop:
          c->SetBounds(Rect.left, Rect.top, Rect.Width(), c->Height());
          // The height is read again after SetBounds, as constraints may have changed it.
          Rect.top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.left, Rect.bottom - c->Height(), Rect.Width(), c->Height());
          Rect.bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.left, Rect.top, c->Width(), Rect.Height());
          Rect.left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.right - c->Width(), Rect.top, c->Width(), Rect.Height());
          Rect.right -= c->Width();
          break;
        default: c->SetBounds(Rect.left, Rect.top, Rect.Width(), Rect.Height()); break;
      }
    }
  }
}

// Moves or stretches unaligned children by the change in client size since the last call. If the
// width grows from 200 to 230, a child at 100 with width 50 moves to 130 when anchored right only,
// and widens to 80 when anchored left and right. Without a right or bottom anchor it keeps its
// place on that axis.
void TWinControl::AnchorChildren() {
  const TRect c = ClientRect();
  const SIZE now{c.Width(), c.Height()};
  const SIZE before = lastClientSize_;
  lastClientSize_ = now;
  // With no earlier size to compare, this call only records the reference.
  if (before.cx < 0) return;
  const int dx = now.cx - before.cx, dy = now.cy - before.cy;
  if (dx == 0 && dy == 0) return;
  for (TControl* ch : std::vector<TControl*>(controls_)) {
    if (ch->Align() != alNone) continue;
    const TAnchors a = ch->Anchors();
    int l = ch->Left(), t = ch->Top(), w = ch->Width(), h = ch->Height();
    if (a & akRight) (a & akLeft) ? w += dx : l += dx;
    if (a & akBottom) (a & akTop) ? h += dy : t += dy;
    ch->SetBounds(l, t, w, h);
  }
}

// ---- properties ------------------------------------------------------------------

void TWinControl::SetCtl3D(bool Value) {
  if (Value == ctl3D_) return;
  ctl3D_ = Value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == tabStop_) return;
  tabStop_ = Value;
  // The style bit can be changed on a live window, so no recreation is needed; without a window,
  // CreateParams sets it later.
  if (!handle_) return;
  LONG style = GetWindowLongA(handle_, GWL_STYLE);
  SetWindowLongA(handle_, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

// One hidden or disabled ancestor is enough to refuse the focus.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }

// ---- keyboard, wheel, focus -----------------------------------------------------

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { OnKeyPress(this, Key); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

// Returns true when the message is used up. A handler swallows a key by setting it to 0; another
// value replaces the key in the message, so default handling sees the new one. WM_SYSCHAR skips
// KeyPress but is still tried as an accelerator.
bool TWinControl::HandleKey(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(Message.WParam);
      if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) KeyDown(key, KeyboardShiftState());
      else KeyUp(key, KeyboardShiftState());
      if (key == 0) return true;
      Message.WParam = key;
      return false;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      char key = static_cast<char>(Message.WParam);
      if (Message.Msg == WM_CHAR) KeyPress(key);
      if (key == 0) return true;
      // Without the unsigned cast, a character such as 0xE9 would be sign-extended where char is
      // signed.
      Message.WParam = static_cast<unsigned char>(key);
      return DialogChar(Message);
    }
  }
  return false;
}

bool TWinControl::DialogChar(TMessage& Message) {
  // Accelerators: Alt+key always, a plain key when this control does not
  // take characters itself.
  if (Message.Msg == WM_CHAR && (Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) return false;
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  // Walks the whole control tree from the topmost parent with a stack instead of recursion. The
  // topmost control itself is not asked, and the first nonzero answer ends the search.
  std::vector<TWinControl*> pending{top};
  while (!pending.empty()) {
    TWinControl* w = pending.back();
    pending.pop_back();
    for (TControl* c : std::vector<TControl*>(w->controls_)) {
      if (c->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return true;
      if (auto* cw = dynamic_cast<TWinControl*>(c)) pending.push_back(cw);
    }
  }
  return false;
}

// ---- messages for children -----------------------------------------------------

bool TWinControl::ReflectToChild(TMessage& Message) {
  // The structure of a notification is the sender's: only one sent by this
  // thread (its controls) is read. Sent from another thread or process, the
  // pointer means nothing here; posted ones never arrive (the filter).
  if (vcl::detail::CarriesStructure(Message.Msg) && (!Message.LParam || InSendMessageEx(nullptr) != ISMEX_NOSEND))
    return false;
  HWND child = nullptr;
  switch (Message.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR: child = reinterpret_cast<HWND>(Message.LParam); break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (dis->CtlType != ODT_MENU) child = dis->hwndItem;
      break;
    }
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(Message.LParam)->hwndFrom; break;
    case WM_MEASUREITEM: {
      // Named by control ID only, and sent while the child's window is
      // still being created.
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (mis->CtlType == ODT_MENU) return false;
      for (TControl* c : controls_) {
        auto* w = dynamic_cast<TWinControl*>(c);
        // ctlId_ was given to the window in CreateWindowHandle, so the child can be found before
        // its handle is known.
        if (!w || w->ctlId_ != mis->CtlID) continue;
        Message.Result = w->Perform(CN_MEASUREITEM, Message.WParam, Message.LParam);
        return true;
      }
      return false;
    }
    default: return false;
  }
  TWinControl* target = FindControl(child);
  // A window with no linked control, or this control itself, leaves the message to the rest of
  // WndProc.
  if (!target || target == this) return false;
  // The CN_BASE offset lets the child tell a message about itself from one sent to it as a parent:
  // its own WM_COMMAND comes back as CN_BASE + WM_COMMAND.
  Message.Result = target->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  return true;
}

// ---- the message method ----------------------------------------------------------

void TWinControl::WndProc(TMessage& Message) {
  const UINT msg = Message.Msg;
  // These three get the message first and end it by returning true. What the switch below does not
  // return from goes on to TControl::WndProc.
  if (HandleMouse(Message)) return;
  if (ReflectToChild(Message)) return;
  if (HandlePaint(Message)) return;
  switch (msg) {
    // Sent back by the parent's ReflectToChild, so the child's own font and brush decide its
    // colours. The returned brush still belongs to brush_.
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSCROLLBAR: {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      SetBkColor(dc, ColorToRGB(brush_->Color()));
      Message.Result = reinterpret_cast<LRESULT>(brush_->Handle());
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      if (HandleKey(Message)) return;
      DefaultHandler(Message);
      return;
    case WM_SETFOCUS:
      // Default handling runs first, so the handler sees the focus change already completed.
      DefaultHandler(Message);
      if (!InState(csDestroying) && !recreating) DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(Message);
      if (!InState(csDestroying) && !recreating) DoExit();
      return;
    case WM_WINDOWPOSCHANGED: {
      // Taken from the stored bounds before they are overwritten, to tell a resize from a mere
      // move.
      const SIZE before{Width(), Height()};
      UpdateBoundsFromWindow();
      DefaultHandler(Message);
      // An aligned child that changed size moves its siblings.
      if (before.cx != Width() || before.cy != Height()) RequestAlign();
      return;
    }
    case WM_SIZE:
      DefaultHandler(Message);
      // Anchoring handles the unaligned children and Realign the aligned ones; Resize comes last,
      // when the layout is finished.
      AnchorChildren();
      Realign();
      if (!InState(csLoading) && !InState(csDestroying)) Resize();
      return;
    case CM_ENABLEDCHANGED:
      // Without a window nothing is lost: CreateParams reads Enabled and Visible at creation.
      if (handle_) EnableWindow(handle_, Enabled());
      return;
    case CM_VISIBLECHANGED:
      if (handle_) ShowWindow(handle_, Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
      return;
    case CM_COLORCHANGED:
      brush_->SetColor(Color());
      NotifyControls(CM_PARENTCOLORCHANGED);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
      NotifyControls(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    // The border is a creation style in CreateParams, so the window is made again. The 3D look
    // matters only with a single border, hence the test in the next case.
    case CM_BORDERCHANGED: RecreateWnd(); return;
    case CM_CTL3DCHANGED:
      if (borderStyle_ == bsSingle) RecreateWnd();
      NotifyControls(CM_PARENTCTL3DCHANGED);
      return;
    case CM_TEXTCHANGED: return;
    case WM_CLOSE:
      // Only a top-level form closes (it handles WM_CLOSE itself); the default
      // procedure would destroy a control's window under its living object.
      Message.Result = 0;
      return;
  }
  TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!handle_) {
    TControl::DefaultHandler(Message);
    return;
  }
  // CallWindowProcA is used because a stored window procedure may be a special handle that cannot
  // be called directly.
  Message.Result = CallWindowProcA(defWndProc_, handle_, Message.Msg, Message.WParam, Message.LParam);
}
