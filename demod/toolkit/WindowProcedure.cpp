// The toolkit's one window procedure: messages become virtual calls, mouse
// input is routed to windowless descendants, and the borderless frame gets
// its own hit-test bands and sizing limits.
#include "ExclusionScope.h"
#include "HandlerScope.h"
#include "KQ_Cursor.h"
#include "KQ_Window.h"

namespace {

int16_t LowSigned(LPARAM v) { return static_cast<int16_t>(LOWORD(v)); }
int16_t HighSigned(LPARAM v) { return static_cast<int16_t>(HIWORD(v)); }

// Mouse messages in message order mapped to the toolkit's event codes.
int MouseEvent(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE: return KQ_MOUSE_MOVE;
    case WM_LBUTTONDOWN: return KQ_MOUSE_LDOWN;
    case WM_LBUTTONUP: return KQ_MOUSE_LUP;
    case WM_LBUTTONDBLCLK: return KQ_MOUSE_LDBLCLK;
    case WM_RBUTTONDOWN: return KQ_MOUSE_RDOWN;
    case WM_RBUTTONUP: return KQ_MOUSE_RUP;
    case WM_RBUTTONDBLCLK: return KQ_MOUSE_RDBLCLK;
    case WM_MBUTTONDOWN: return KQ_MOUSE_MDOWN;
    case WM_MBUTTONUP: return KQ_MOUSE_MUP;
    case WM_MBUTTONDBLCLK: return KQ_MOUSE_MDBLCLK;
    default: return -1;
  }
}

HCURSOR HandleOf(const KQ_Cursor* cursor) { return cursor ? cursor->handle : nullptr; }

bool Contains(const KQ_Window* w, int px, int py) {
  return px >= w->x && px < w->x + w->width && py >= w->y && py < w->y + w->height;
}

bool AncestorBeingDeleted(const KQ_Window* w) {
  for (const KQ_Window* a = w->parent; a; a = a->parent)
    if (a->destroying) return true;
  return false;
}

}  // namespace

LRESULT CALLBACK KQ_Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto* window = reinterpret_cast<KQ_Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_CLOSE) {
    // A second close while the destructor pumps would delete it twice.
    if (window->destroying) return 0;
    // A member's destructor lower on this stack is pumping (it closes its own
    // members) and dispatched this close: destroyed now, this window would
    // wait for that member forever, and the member would then unlink itself
    // from a freed window. Deferring keeps the whole tree alive until the
    // member is gone; the member posts the close again as it unlinks.
    if (window->MemberBeingDestroyed()) {
      window->closeDeferred = true;
      return 0;
    }
    // The window, or one it owns, runs modally: its loop is lower on this
    // stack and would return into a deleted window. The run ends with a
    // cancel, and the close comes again once the running window is gone.
    if (window->EndModalRuns()) {
      window->closeDeferred = true;
      return 0;
    }
    // A handler of the window, or of one below it, runs a loop lower on this
    // stack that dispatched this close (a box, a host that pumps inside a
    // call): it would return into a deleted window, and the goodbye sent on
    // the way might let its library go. The close comes again when that
    // handler has returned. A window whose owner is already being deleted
    // cannot wait: the owner's deletion waits for it.
    if (KQ_HandlerScope::RunsIn(window) && !AncestorBeingDeleted(window)) {
      window->closeAwaitsHandler = true;
      return 0;
    }
    delete window;
    return 0;
  }
  KQ_HandlerScope scope(window);
  return window->HandleMessage(message, wParam, lParam);
}

LRESULT KQ_Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      x = LowSigned(lParam);
      y = HighSigned(lParam);
      break;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) ChangeStateBits(KQSTATE_MINIMIZED, 0);
      else ChangeStateBits(0, KQSTATE_MINIMIZED);
      MoveResize(x, y, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ACTIVATE:
    case WM_ENABLE:
    case WM_ACTIVATEAPP:
    case WM_CHILDACTIVATE:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCMOUSEMOVE:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE: return 0;
    case WM_QUERYOPEN:
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
    case WM_MOUSEACTIVATE:
    case WM_NCACTIVATE:
    case WM_MOVING: return 1;
    case WM_SETFOCUS: SetFocused(1); return 0;
    case WM_KILLFOCUS: SetFocused(0); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(handle, &ps);
      if (!(state & KQSTATE_CLOSING) && IsVisibleInTree()) PaintBuffered(dc);
      EndPaint(handle, &ps);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (lParam == SW_PARENTCLOSING) {
        Show(SW_MINIMIZE);
        return 0;
      }
      if (lParam == SW_PARENTOPENING) {
        Show(SW_SHOW);
        return 0;
      }
      break;
    case WM_CANCELMODE:
      ClearState(KQSTATE_CAPTURE);
      if (capturedChild) capturedChild->ClearState(KQSTATE_CAPTURE);
      return 0;
    case WM_NCHITTEST: return HitTest(wParam, lParam);
    // Alt comes as a system key unless Ctrl is already down, and so does a
    // key released while Alt is held (the release of a Shift or Ctrl pressed
    // before it): key hooks see both kinds alike. What a hook leaves goes on
    // to the system (Alt+F4, the window menu).
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: {
      const int kind = message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? KQ_KEY_DOWN
                       : message == WM_KEYUP || message == WM_SYSKEYUP   ? KQ_KEY_UP
                                                                         : KQ_KEY_CHAR;
      if (OnKey(kind, static_cast<unsigned>(wParam))) return 0;
      break;
    }
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: Show(SW_MAXIMIZE); return 0;
        case SC_MINIMIZE: Show(SW_MINIMIZE); return 0;
        case SC_RESTORE: Show(SW_RESTORE); return 0;
        default: break;
      }
      break;
    case WM_TIMER:
      if (timerId) OnTimer();
      else KillTimer(handle, 1);
      return 0;
    case WM_SIZING: {
      ClampSizing(wParam, reinterpret_cast<RECT*>(lParam));
      break;
    }
    case WM_CAPTURECHANGED:
      ChangeStateBits(0, KQSTATE_CAPTURE);
      // Another window took the capture: a child that held it through this
      // handle no longer gets the mouse.
      if (reinterpret_cast<HWND>(lParam) != handle && capturedChild) {
        KQ_Window* child = capturedChild;
        capturedChild = nullptr;
        child->ChangeStateBits(0, KQSTATE_CAPTURE);
      }
      return 0;
    case WM_NCDESTROY:
      // The system destroyed the handle (say, with a host window it was put
      // into): later closes delete the object directly.
      SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
      {
        HWND dead = handle;
        handle = nullptr;
        return DefWindowProcA(dead, message, wParam, lParam);
      }
    default: {
      const int event = MouseEvent(message);
      if (event < 0) break;
      if (event == KQ_MOUSE_LDBLCLK && (state & KQSTATE_MINIMIZED)) {
        Show(SW_RESTORE);
        return 0;
      }
      RouteMouse(event, static_cast<unsigned>(wParam), LowSigned(lParam), HighSigned(lParam));
      return 0;
    }
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

void KQ_Window::RouteMouse(int event, unsigned keys, int mx, int my) {
  KQ_Window* w = this;
  for (;;) {
    if (!w->enabled || !(w->state & KQSTATE_SHOWN)) return;
    if (w->capturedChild == w || (w->state & KQSTATE_CAPTURE)) break;
    KQ_Window* target = w->capturedChild;
    if (!target) {
      for (KQ_Window* c = w->firstChild; c; c = c->nextSibling)
        if ((c->state & KQSTATE_SHOWN) && c->enabled && (c->style & KQWS_WINDOWLESS) && Contains(c, mx, my)) target = c;
    }
    if (!target) break;
    if (target->host == w) {
      for (KQ_Window* a = target; a && a != w; a = a->parent) {
        mx -= a->x;
        my -= a->y;
        if (a->state & KQSTATE_TOPLEVEL) break;
      }
    } else {
      mx -= target->x;
      my -= target->y;
    }
    w = target;
  }
  w->DeliverMouse(event, keys, mx, my);
}

void KQ_Window::DeliverMouse(int event, unsigned keys, int mx, int my) {
  const bool press = event == KQ_MOUSE_LDOWN || event == KQ_MOUSE_MDOWN || event == KQ_MOUSE_RDOWN;
  if (press && !focused) {
    KQ_Window* owner = this;
    while (!(owner->style & KQWS_OWNFOCUS) && !(owner->state & KQSTATE_TOPLEVEL) && owner->parent)
      owner = owner->parent;
    if (owner->host && owner->host->handle) SetFocus(owner->host->handle);
  }
  OnMouse(event, keys, mx, my);
}

void KQ_Window::OnMouse(int event, unsigned, int mx, int my) {
  if (event == KQ_MOUSE_RDOWN && OnRightButton) {
    (OnRightButton.object->*OnRightButton.member)(this, mx, my);
  } else if (event == KQ_MOUSE_MOVE) {
    SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
  }
}

int KQ_Window::OnKey(int kind, unsigned key) {
  if (key == VK_TAB && (kind == KQ_KEY_CHAR || kind == KQ_KEY_DOWN)) {
    if (parent && !(state & KQSTATE_TOPLEVEL) && parent->firstChild) FocusNextTabStop();
    return 1;
  }
  const int k = static_cast<int>(key & 0xFF);
  switch (kind) {
    case KQ_KEY_CHAR: return OnChar(this, k) ? 1 : 0;
    case KQ_KEY_DOWN: return OnKeyDown(this, k) ? 1 : 0;
    case KQ_KEY_UP: return OnKeyUp(this, k) ? 1 : 0;
    default: return 0;
  }
}

LRESULT KQ_Window::HitTest(WPARAM wParam, LPARAM lParam) {
  const LRESULT fallback = DefWindowProcA(handle, WM_NCHITTEST, wParam, lParam);
  if (capturedChild) return fallback;
  int px = LowSigned(lParam), py = HighSigned(lParam);
  for (const KQ_Window* w = this; w; w = w->parent) {
    px -= w->x;
    py -= w->y;
    if (w->state & KQSTATE_TOPLEVEL) break;
  }
  for (const KQ_Window* c = firstChild; c; c = c->nextSibling)
    if ((c->state & KQSTATE_SHOWN) && (c->style & KQWS_WINDOWLESS) && Contains(c, px, py)) return fallback;
  if ((state & KQSTATE_MAXIMIZED) || px < 0 || py < 0 || px >= width || py >= height) return fallback;

  if (style & KQWS_RESIZABLE) {
    const int b = borderSize;
    int horizontal = 0, vertical = 0;  // -1 left/top, 1 right/bottom
    if (minWidth != maxWidth || minWidth == -1) horizontal = px < b ? -1 : px >= width - b ? 1 : 0;
    if (minHeight != maxHeight || minHeight == -1) vertical = py < b ? -1 : py >= height - b ? 1 : 0;
    struct Zone {
      LRESULT code;
      const KQ_Cursor* cursor;
    };
    // [vertical + 1][horizontal + 1]
    const Zone zones[3][3] = {
        {{HTTOPLEFT, CursorSizeNWSE}, {HTTOP, CursorSizeNS}, {HTTOPRIGHT, CursorSizeNESW}},
        {{HTLEFT, CursorSizeWE}, {0, nullptr}, {HTRIGHT, CursorSizeWE}},
        {{HTBOTTOMLEFT, CursorSizeNESW}, {HTBOTTOM, CursorSizeNS}, {HTBOTTOMRIGHT, CursorSizeNWSE}},
    };
    const Zone& zone = zones[vertical + 1][horizontal + 1];
    if (zone.code) {
      SetCursorShape(HandleOf(zone.cursor));
      return zone.code;
    }
  }
  if ((style & KQWS_CAPTIONDRAG) && py < client.top) {
    SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
    return HTCAPTION;
  }
  return fallback;
}

namespace {

// One axis of a proposed frame: a size below the minimum grows back, moving
// the near edge when that is the one dragged; a size above the maximum
// shrinks towards the near edge. Returns the size.
int ClampAxis(LONG& nearEdge, LONG& farEdge, int minimum, int maximum, bool nearDragged) {
  int size = farEdge - nearEdge;
  if (minimum != -1 && size < minimum) {
    if (nearDragged) nearEdge -= minimum - size;
    size = minimum;
  } else if (maximum != -1 && size > maximum) {
    size = maximum;
  }
  farEdge = nearEdge + size;
  return size;
}

}  // namespace

void KQ_Window::ClampSizing(WPARAM edge, RECT* r) {
  if (!r) return;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const int w = ClampAxis(r->left, r->right, minWidth, maxWidth, left);
  const int h = ClampAxis(r->top, r->bottom, minHeight, maxHeight, top);
  MoveResize(x, y, w, h);
}
