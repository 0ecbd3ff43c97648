#include "PostedMessageFilter.h"

#include <windows.h>

namespace {

// The thread's hook; the system removes it with the thread.
thread_local HHOOK filterHook = nullptr;

// Sees every message a loop of the thread takes from its queue, the loops of
// modal boxes, menus and system dialogs too; a change to the message is what
// the loop gets.
LRESULT CALLBACK EmptyPostedStructures(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION) {
    auto* msg = reinterpret_cast<MSG*>(LParam);
    if (vcl::detail::CarriesStructure(msg->message)) {
      msg->message = WM_NULL;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

}  // namespace

namespace vcl::detail {

bool CarriesStructure(unsigned Msg) { return Msg == WM_NOTIFY || Msg == WM_DRAWITEM || Msg == WM_MEASUREITEM; }

void FilterPostedStructures() {
  if (filterHook) return;
  filterHook = SetWindowsHookExA(WH_GETMESSAGE, EmptyPostedStructures, nullptr, GetCurrentThreadId());
}

}  // namespace vcl::detail
