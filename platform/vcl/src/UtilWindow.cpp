/*
 * Creates message-only windows that forward their messages to a method. The window's user data
 * points to a heap copy of that method, made in AllocateHWnd and freed in DeallocateHWnd, so the
 * two calls must be paired.
 */
#include "vcl/UtilWindow.h"

#include "ControlCanvasList.h"
#include "GuardedCall.h"
#include "vcl/ModuleInstance.h"

namespace {

constexpr const char* kClassName = "OvkVclUtilWindow";

LRESULT CALLBACK UtilWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  // Messages sent during CreateWindowExA arrive before the user data is set and get default
  // handling.
  if (!method || !method->Assigned()) return DefWindowProcA(wnd, msg, wp, lp);
  // A timer's handler may draw on a control's canvas: its DC goes back
  // when this message ends, as after a control's own message.
  vcl::detail::MessageDispatch dispatch;
  TMessage m{msg, wp, lp, 0};
  vcl::detail::CallGuarded(nullptr, [&] { (*method)(m); });
  return m.Result;
}

void RegisterUtilClass() {
  // The static initializer runs once, even with several threads calling.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = UtilWndProc;
    wc.hInstance = vcl::ModuleInstance();
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  RegisterUtilClass();
  HWND wnd = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, vcl::ModuleInstance(), nullptr);
  if (!wnd) return nullptr;
  SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TWndMethod(std::move(Method))));
  return wnd;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
  // Unlinked before DestroyWindow, so the messages sent during destruction no longer reach the
  // method.
  SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
  DestroyWindow(Wnd);
  delete method;
}
