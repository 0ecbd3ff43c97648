// KQ_Window: construction and teardown of the window tree, style and state
// rules, geometry, showing, focus and timers.
#include "KQ_Window.h"

#include <algorithm>
#include <type_traits>

#include "ExclusionScope.h"
#include "HandlerScope.h"
#include "KQ_MessagePump.h"
#include "Toolkit.h"

const char KQ_WindowClassName[] = "KQ_Window_K751Demod";
KQ_Window* WindowList = nullptr;
bool WindowClassRegistered = false;

namespace {

RECT WorkArea() {
  RECT work{0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

void RegisterWindowClass() {
  if (WindowClassRegistered) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = KQ_Window::WindowProc;
  wc.hInstance = ModuleHandle;
  wc.lpszClassName = KQ_WindowClassName;
  RegisterClassExA(&wc);
  // Set whatever the result: a class left registered by an earlier round of
  // windows still serves.
  WindowClassRegistered = true;
}

template <typename Object>
void ClearOnChange(void* context, Object*) {
  auto* window = static_cast<KQ_Window*>(context);
  ExclusionScope lock(&window->stateLock);
  uint32_t bit = KQSTATE_FONT;
  if constexpr (std::is_same_v<Object, KQ_Pen>) bit = KQSTATE_PEN;
  if constexpr (std::is_same_v<Object, KQ_Brush>) bit = KQSTATE_BRUSH;
  window->SetState(window->state & ~bit);
}

}  // namespace

KQ_Window::KQ_Window(KQ_Window* parentWindow, int px, int py, int w, int h, bool popup, uint64_t givenStyle) {
  KQThreadExclusion_Construct(&styleLock);
  KQThreadExclusion_Construct(&stateLock);
  KQString_Construct(&name);
  KQThreadExclusion_Construct(&childrenLock);

  const RECT work = WorkArea();
  RegisterWindowClass();

  listNext = WindowList;
  if (WindowList) WindowList->listPrevious = this;
  WindowList = this;
  parent = parentWindow;
  if (!parent) givenStyle &= ~KQWS_WINDOWLESS;

  x = px;
  y = py;
  width = w;
  height = h;
  maxWidth = work.right - work.left;
  maxHeight = work.bottom - work.top;
  KQString_Set_String(&name, "Untitled");
  style = givenStyle | KQWS_QUITONDESTROY;
  font.SetCharSet(ANSI_CHARSET);
  if (parent) font.SetFaceName(parent->font.record.lfFaceName);
  pen.OnChanged.Set(ClearOnChange<KQ_Pen>, this);
  brush.OnChanged.Set(ClearOnChange<KQ_Brush>, this);
  font.OnChanged.Set(ClearOnChange<KQ_Font>, this);

  if (parent && !popup) parent->AppendChild(this);
  if (style & KQWS_WINDOWLESS) {
    host = parent->host;
  } else {
    CreateHandle(popup);
    host = this;
  }

  ExclusionScope lock(&stateLock);
  SetState(state & ~KQSTATE_CREATING);
}

void KQ_Window::CreateHandle(bool popup) {
  const bool child = parent && !popup;
  DWORD exStyle = WS_EX_NOPARENTNOTIFY;
  if (popup) exStyle |= WS_EX_TOOLWINDOW;
  // Owned popups are owned only in the toolkit's own list, not by the system.
  const DWORD windowStyle = (child ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  handle = CreateWindowExA(exStyle, KQ_WindowClassName, name.text, windowStyle, x, y, width, height,
                           child ? parent->handle : nullptr, nullptr, ModuleHandle, nullptr);
  if (handle) SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (popup && parent) {
    parent->InsertPopup(this);
    ChangeStateBits(KQSTATE_TOPLEVEL, 0);
  }
}

void KQ_CloseWindow(KQ_Window* window) {
  if (window->handle) PostMessageA(window->handle, WM_CLOSE, 0, 0);
  else delete window;
}

// Closes the head of one of this window's lists until the list is empty;
// each window unlinks itself in its destructor.
void KQ_Window::CloseMembers(KQ_Window* head, bool popups) {
  while ((head = popups ? firstPopup : firstChild) != nullptr) {
    // A closing window whose handle is gone (destroyed by the system) will
    // never see its WM_CLOSE: it is deleted here instead.
    const bool closing = (head->state & KQSTATE_CLOSING) != 0;
    if (!head->destroying && (!closing || !head->handle)) {
      head->ChangeStateBits(KQSTATE_CLOSING, 0);
      KQ_CloseWindow(head);
    }
    const KQ_Window* now = popups ? firstPopup : firstChild;
    if (popups || handle || now == head) ProcessPendingMessages(nullptr);
  }
}

// True while the destructor of a window anywhere below this one runs (it is
// lower on the stack, pumping messages while it closes its own members).
bool KQ_Window::MemberBeingDestroyed() const {
  for (const KQ_Window* head : {firstPopup, firstChild})
    for (const KQ_Window* m = head; m; m = m->nextSibling)
      if (m->destroying || m->MemberBeingDestroyed()) return true;
  return false;
}

// Ends with -1 (cancel) every modal run of this window and of the windows
// below it; true when there was one. The runs are still on the stack: each
// returns, and deletes its window, once its loop sees the result.
bool KQ_Window::EndModalRuns() {
  bool found = false;
  if (modalWait) {
    found = true;
    if (*modalWait == 0) {
      *modalWait = -1;
      if (handle) PostMessageA(handle, WM_NULL, 0, 0);  // wakes the waiting loop
    }
  }
  for (KQ_Window* head : {firstPopup, firstChild})
    for (KQ_Window* m = head; m; m = m->nextSibling) found = m->EndModalRuns() || found;
  return found;
}

// For a window being deleted while a modal run below it is on the stack:
// that window stops being a member (its run deletes it once it has
// returned), so the deletion neither waits for it nor deletes it under its
// own loop.
void KQ_Window::ReleaseModalMembers() {
  for (bool popups : {true, false}) {
    for (KQ_Window* m = popups ? firstPopup : firstChild; m;) {
      KQ_Window* next = m->nextSibling;
      if (m->modalWait) {
        m->EndModalRuns();
        if (popups) RemovePopup(m);
        else RemoveChild(m);
        m->parent = nullptr;
        // Its own end must not end the program's message loop.
        m->style &= ~KQWS_QUITONDESTROY;
      } else {
        m->ReleaseModalMembers();
      }
      m = next;
    }
  }
}

// Called once this window is out of its parent's lists: an ancestor whose
// close waited for it gets the close again. One still waiting for another
// member defers once more; that member resumes it in turn.
void KQ_Window::ResumeDeferredCloses() {
  for (KQ_Window* w = parent; w; w = w->parent) {
    if (!w->closeDeferred) continue;
    w->closeDeferred = false;
    if (w->handle) PostMessageA(w->handle, WM_CLOSE, 0, 0);
  }
}

KQ_Window::~KQ_Window() {
  destroying = true;
  KQ_HandlerScope::Forget(this);
  ClearState(KQSTATE_CAPTURE);
  AddState(KQSTATE_CLOSING);
  StopTimer();

  ReleaseModalMembers();
  CloseMembers(firstPopup, true);
  CloseMembers(firstChild, false);

  {
    ExclusionScope lock(&styleLock);
    SetStyle(style & ~KQWS_RESIZEBUFFER);
  }
  DropBackBuffer();
  // Out of the parent's lists before the pump below: a parent closed by a
  // message dispatched there would otherwise wait for this window forever.
  Unlink();
  ResumeDeferredCloses();
  if (handle) {
    SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
    DestroyWindow(handle);
    handle = nullptr;
    ProcessPendingMessages(nullptr);
  }
  if (!parent && (style & KQWS_QUITONDESTROY)) PostQuitMessage(0);

  if (listPrevious) listPrevious->listNext = listNext;
  else if (WindowList == this) WindowList = listNext;
  if (listNext) listNext->listPrevious = listPrevious;
  if (!WindowList) {
    // The system keeps a library's classes after the library is unloaded; a
    // class left behind would send the next windows to a procedure that is
    // gone, so the class goes with the last window and comes back with the
    // next one.
    UnregisterClassA(KQ_WindowClassName, ModuleHandle);
    WindowClassRegistered = false;
  }

  KQThreadExclusion_Destruct(&childrenLock, 0);
  KQString_Destruct(&name, 0);
  KQThreadExclusion_Destruct(&stateLock, 0);
  KQThreadExclusion_Destruct(&styleLock, 0);
}

void KQ_Window::Unlink() {
  if (host && host != this && host->capturedChild == this) host->capturedChild = nullptr;
  if (!parent) return;
  if (state & KQSTATE_TOPLEVEL) parent->RemovePopup(this);
  else parent->RemoveChild(this);
}

void KQ_Window::Close() {
  {
    ExclusionScope lock(&stateLock);
    if (state & KQSTATE_CLOSING) return;
    state |= KQSTATE_CLOSING;
  }
  KQ_CloseWindow(this);
}

// --- child lists ---

void KQ_Window::AppendChild(KQ_Window* child) {
  ExclusionScope lock(&childrenLock);
  child->nextSibling = nullptr;
  KQ_Window** link = &firstChild;
  while (*link) link = &(*link)->nextSibling;
  *link = child;
}

void KQ_Window::InsertPopup(KQ_Window* popup) {
  ExclusionScope lock(&childrenLock);
  popup->nextSibling = firstPopup;
  firstPopup = popup;
}

namespace {
bool Unchain(KQ_Window** head, KQ_Window* member) {
  for (KQ_Window** link = head; *link; link = &(*link)->nextSibling) {
    if (*link == member) {
      *link = member->nextSibling;
      member->nextSibling = nullptr;
      return true;
    }
  }
  return false;
}
}  // namespace

void KQ_Window::RemovePopup(KQ_Window* popup) {
  ExclusionScope lock(&childrenLock);
  Unchain(&firstPopup, popup);
}

void KQ_Window::RemoveChild(KQ_Window* child) {
  bool removed;
  {
    ExclusionScope lock(&childrenLock);
    removed = Unchain(&firstChild, child);
  }
  if (removed && (child->style & KQWS_WINDOWLESS) && !(state & KQSTATE_CLOSING)) Invalidate(true);
}

// --- style and state ---

void KQ_Window::AddStyle(uint64_t mask) {
  ExclusionScope lock(&styleLock);
  SetStyle(style | mask);
}

void KQ_Window::RemoveStyle(uint64_t mask) {
  ExclusionScope lock(&styleLock);
  SetStyle(style & ~mask);
}

void KQ_Window::SetStyle(uint64_t newStyle) {
  ExclusionScope lock(&styleLock);
  newStyle = (newStyle & ~KQWS_WINDOWLESS) | (style & KQWS_WINDOWLESS);
  if (style & KQWS_WINDOWLESS) newStyle &= ~KQWS_TOPMOST;
  const uint64_t changed = style ^ newStyle;
  if (!changed) return;
  if ((changed & KQWS_RESIZEBUFFER) && !(newStyle & KQWS_RESIZEBUFFER) && backBuffer) {
    // Drops the kept buffer only; the next paint makes a new one and keeps it.
    DropBackBuffer();
    newStyle |= KQWS_RESIZEBUFFER;
  }
  if ((changed & KQWS_TOPMOST) && handle)
    SetWindowPos(handle, (newStyle & KQWS_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE);
  if ((changed & KQWS_RESIZABLE) && handle) {
    LONG_PTR ws = GetWindowLongPtrA(handle, GWL_STYLE);
    ws = (newStyle & KQWS_RESIZABLE) ? (ws | WS_THICKFRAME) : (ws & ~static_cast<LONG_PTR>(WS_THICKFRAME));
    SetWindowLongPtrA(handle, GWL_STYLE, ws);
  }
  style = newStyle;
}

void KQ_Window::ChangeStateBits(uint32_t set, uint32_t clear) {
  ExclusionScope lock(&stateLock);
  state = (state & ~clear) | set;
}

void KQ_Window::SetState(uint32_t newState) {
  ExclusionScope lock(&stateLock);
  newState = (newState & ~KQSTATE_TOPLEVEL) | (state & KQSTATE_TOPLEVEL);
  if ((newState & KQSTATE_CAPTURE) &&
      (!(newState & KQSTATE_SHOWN) || (!(newState & KQSTATE_TOPLEVEL) && !IsEnabledInTree())))
    newState &= ~KQSTATE_CAPTURE;
  // The object bits say what is selected into the drawing DC; without one
  // nothing is, or the first paint would keep the stock objects.
  if (!drawDC) newState &= ~(KQSTATE_PEN | KQSTATE_BRUSH | KQSTATE_FONT);
  const uint32_t changed = state ^ newState;
  SelectObjectsFor(changed, newState);
  ApplyCapture(changed, newState);
  state = newState;
}

void KQ_Window::SelectObjectsFor(uint32_t changed, uint32_t newState) {
  if (!drawDC) return;
  if (changed & KQSTATE_PEN) SelectObject(drawDC, (newState & KQSTATE_PEN) ? pen.GetHandle() : StockPen);
  if (changed & KQSTATE_BRUSH) SelectObject(drawDC, (newState & KQSTATE_BRUSH) ? brush.GetHandle() : StockBrush);
  if (changed & KQSTATE_FONT) SelectObject(drawDC, (newState & KQSTATE_FONT) ? font.GetHandle() : StockFont);
}

void KQ_Window::ApplyCapture(uint32_t changed, uint32_t newState) {
  if (!(changed & KQSTATE_CAPTURE) || !host) return;
  if (newState & KQSTATE_CAPTURE) {
    if (host->handle) SetCapture(host->handle);
    host->capturedChild = this;
  } else {
    host->capturedChild = nullptr;
    ReleaseCapture();
  }
}

void KQ_Window::ClearState(uint32_t mask) {
  ExclusionScope lock(&stateLock);
  SetState(state & ~mask);
}

void KQ_Window::AddState(uint32_t mask) {
  ExclusionScope lock(&stateLock);
  SetState(state | mask);
}

// --- geometry ---

int KQ_Window::SetX(int value) {
  if (value != x) MoveResize(value, y, width, height);
  return value;
}

int KQ_Window::SetY(int value) {
  if (value != y) MoveResize(x, value, width, height);
  return value;
}

int KQ_Window::SetWidth(int value) {
  if (value != width) MoveResize(x, y, value, height);
  return value;
}

int KQ_Window::SetHeight(int value) {
  if (value != height) MoveResize(x, y, width, value);
  return value;
}

void KQ_Window::MoveResize(int newX, int newY, int newWidth, int newHeight) {
  if (newX == x && newY == y && newWidth == width && newHeight == height) return;
  const bool sized = newWidth != width || newHeight != height;
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  if (sized) {
    ExclusionScope lock(&styleLock);
    if (style & KQWS_RESIZEBUFFER) {
      SetStyle(style & ~KQWS_RESIZEBUFFER);
      SetStyle(style | KQWS_RESIZEBUFFER);
    }
  }
  if (handle) MoveWindow(handle, x, y, width, height, TRUE);
  else Invalidate(true);
}

int KQ_Window::SetBorderSize(int pixels) {
  if (2 * pixels > width) pixels = width / 2;
  if (2 * pixels > height) pixels = height / 2;
  if (pixels != borderSize) {
    borderSize = pixels;
    if (!(state & KQSTATE_CLOSING)) Invalidate(true);
  }
  return pixels;
}

void KQ_Window::GetScreenPosition(int& sx, int& sy) const {
  const KQ_Window* w = this;
  while (w->parent && !(w->state & KQSTATE_TOPLEVEL)) {
    sx += w->x;
    sy += w->y;
    w = w->parent;
  }
  RECT r{};
  if (w->handle && GetWindowRect(w->handle, &r)) {
    sx += r.left;
    sy += r.top;
  }
}

KQ_Window* KQ_Window::TopWindow() {
  KQ_Window* w = this;
  while (w->parent && !(w->state & KQSTATE_TOPLEVEL)) w = w->parent;
  return w;
}

// --- enabling, showing, text ---

void KQ_Window::Enable(bool enable) {
  const int32_t flag = enable ? 1 : 0;
  if (flag == enabled) return;
  enabled = flag;
  if (!flag) {
    if (capturedChild) capturedChild->ClearState(KQSTATE_CAPTURE);
    ClearState(KQSTATE_CAPTURE);
  }
  if (handle) EnableWindow(handle, flag);
  if (!(state & KQSTATE_CLOSING)) Invalidate(true);
  for (KQ_Window* child = firstChild; child; child = child->nextSibling) child->InvalidateTree(true);
}

bool KQ_Window::IsEnabledInTree() const {
  for (const KQ_Window* w = this; w; w = w->parent) {
    if (w->state & KQSTATE_TOPLEVEL) break;
    if (!w->enabled) return false;
  }
  return true;
}

bool KQ_Window::IsVisibleInTree() const {
  for (const KQ_Window* w = this; w; w = w->parent) {
    if (!(w->state & KQSTATE_SHOWN)) return false;
    if (w->state & KQSTATE_TOPLEVEL) break;
  }
  return true;
}

int KQ_Window::Show(int command) {
  bool restoredFromMaximized = false;
  switch (command) {
    case SW_HIDE:
      needsRedraw.store(0);
      ChangeStateBits(0, KQSTATE_SHOWN | KQSTATE_MINIMIZED);
      break;
    case SW_MINIMIZE:
      ChangeStateBits(KQSTATE_MINIMIZED, KQSTATE_SHOWN);
      for (KQ_Window* p = firstPopup; p; p = p->nextSibling)
        if (p->state & KQSTATE_SHOWN) p->Show(SW_MINIMIZE);
      break;
    default:
      if (command == SW_MAXIMIZE) {
        ChangeStateBits(KQSTATE_MAXIMIZED, 0);
        restoreX = x, restoreY = y, restoreWidth = width, restoreHeight = height;
        const RECT work = WorkArea();
        const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
        // Unsigned, so that a maximum of -1 imposes no limit.
        const int w = static_cast<int>(std::min(static_cast<uint32_t>(workWidth), static_cast<uint32_t>(maxWidth)));
        const int h = static_cast<int>(std::min(static_cast<uint32_t>(workHeight), static_cast<uint32_t>(maxHeight)));
        MoveResize(work.left + (workWidth - w) / 2, work.top + (workHeight - h) / 2, w, h);
      } else if (command == SW_RESTORE && (state & KQSTATE_MAXIMIZED) && !(state & KQSTATE_MINIMIZED)) {
        ChangeStateBits(0, KQSTATE_MAXIMIZED);
        MoveResize(restoreX, restoreY, restoreWidth, restoreHeight);
        restoredFromMaximized = true;
      }
      ChangeStateBits(KQSTATE_SHOWN, KQSTATE_MINIMIZED);
      for (KQ_Window* p = firstPopup; p; p = p->nextSibling)
        if (p->state & (KQSTATE_SHOWN | KQSTATE_MINIMIZED)) p->Show(command);
      break;
  }

  if (!(state & KQSTATE_SHOWN)) {
    if (capturedChild) capturedChild->ClearState(KQSTATE_CAPTURE);
    ClearState(KQSTATE_CAPTURE);
    if ((style & KQWS_WINDOWLESS) && parent && !(parent->state & KQSTATE_CLOSING)) parent->Invalidate(true);
  } else if (!(state & KQSTATE_CLOSING)) {
    Invalidate(true);
  }

  if (!handle) return 1;
  // An owned popup hides instead of minimizing.
  if ((state & KQSTATE_TOPLEVEL) && command == SW_MINIMIZE) return ShowWindow(handle, SW_HIDE);
  if (command == SW_MAXIMIZE || restoredFromMaximized) return 1;
  return ShowWindow(handle, command);
}

void KQ_Window::SetText(const char* text) {
  KQString_Set_String(&name, text ? text : "");
  if ((!parent || (state & KQSTATE_TOPLEVEL)) && handle)
    SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.text));
  if (!(state & KQSTATE_CLOSING)) Invalidate(true);
}

COLORREF KQ_Window::SetTextColor(COLORREF color) {
  textColor = color;
  if (drawDC) ::SetTextColor(drawDC, color);
  return color;
}

int KQ_Window::SetFrameStyle(int kind) { return SetLook(frameKind, kind); }

COLORREF KQ_Window::SetFrameColor(COLORREF color) { return SetLook(frameColor, color); }

COLORREF KQ_Window::SetBackgroundColor(COLORREF color) { return SetLook(backgroundColor, color); }

int KQ_Window::SetBkMode(int mode) {
  bkMode = mode;
  if (drawDC) ::SetBkMode(drawDC, mode);
  return mode;
}

int KQ_Window::SetBkModeOnDC(int mode) const { return ::SetBkMode(drawDC, mode); }

// --- focus ---

int KQ_Window::SetFocused(int flag) {
  flag = flag ? 1 : 0;
  if (flag && !(style & KQWS_OWNFOCUS) && parent && !(state & KQSTATE_TOPLEVEL)) {
    if (parent->host && parent->host->handle) SetFocus(parent->host->handle);
    flag = 0;
  }
  const bool changed = focused != flag;
  focused = flag;
  if (changed) OnFocusChanged(this);
  return flag;
}

void KQ_Window::FocusNextTabStop() {
  if (!parent || (state & KQSTATE_TOPLEVEL)) return;
  KQ_Window* next = nullptr;
  KQ_Window* lowest = nullptr;
  for (KQ_Window* c = parent->firstChild; c; c = c->nextSibling) {
    if (c->tabIndex == 0 || c->tabIndex == tabIndex) continue;
    if (c->tabIndex > tabIndex && (!next || c->tabIndex < next->tabIndex)) next = c;
    if (!lowest || c->tabIndex < lowest->tabIndex) lowest = c;
  }
  KQ_Window* chosen = next ? next : lowest;
  if (!chosen) return;
  if (chosen->handle) SetFocus(chosen->handle);
  else chosen->SetFocused(1);  // a windowless stop has no handle to focus
}

void KQ_Window::SetCursorShape(HCURSOR cursor) {
  if (GetCursor() != cursor) SetCursor(cursor);
}

// --- the window timer ---

void KQ_Window::StartTimer(UINT milliseconds) {
  StopTimer();
  // Only a handle can carry the window timer; windowless controls use KQ_Timer.
  if (handle) timerId = SetTimer(handle, 1, milliseconds, nullptr);
}

int KQ_Window::StopTimer() {
  if (timerId) {
    KillTimer(handle, 1);
    timerId = 0;
  }
  return 1;
}

void KQ_Window::OnTimer() { StopTimer(); }

WPARAM KQ_Window::RunMessageLoop() {
  WPARAM exitCode = 0;
  while (RunMessageStep(&exitCode) > 0) {
  }
  return exitCode;
}
