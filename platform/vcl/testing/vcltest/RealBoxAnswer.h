#pragma once
// A real message box of this thread, answered No from inside its own loop by
// a timer that first notes the box's owner. For the tests that check what
// the box belongs to; every other test answers boxes through the seam.
#include <windows.h>

#include <string>

#include "vcl/Seams.h"

namespace vcltest {

class RealBoxAnswer {
 public:
  // From now until destruction, boxes are real and the next one is answered.
  RealBoxAnswer() : previous_(vcl::SetMessageBoxHook(nullptr)) {
    seen_ = false;
    owner_ = nullptr;
    timer_ = SetTimer(nullptr, 0, 20, LookForBox);
  }
  ~RealBoxAnswer() {
    if (!seen_) KillTimer(nullptr, timer_);
    vcl::SetMessageBoxHook(previous_);
  }
  RealBoxAnswer(const RealBoxAnswer&) = delete;
  RealBoxAnswer& operator=(const RealBoxAnswer&) = delete;

  bool Seen() const { return seen_; }
  HWND Owner() const { return owner_; }

 private:
  static BOOL CALLBACK AnswerBox(HWND Window, LPARAM) {
    char name[16] = {};
    GetClassNameA(Window, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(Window)) return TRUE;
    seen_ = true;
    owner_ = GetWindow(Window, GW_OWNER);
    PostMessageA(Window, WM_COMMAND, IDNO, 0);
    return FALSE;
  }
  static void CALLBACK LookForBox(HWND, UINT, UINT_PTR Id, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
    if (seen_) KillTimer(nullptr, Id);
  }

  // Written and read on the test's thread only (the timer runs there).
  static inline bool seen_ = false;
  static inline HWND owner_ = nullptr;
  vcl::MessageBoxHook previous_;
  UINT_PTR timer_ = 0;
};

}  // namespace vcltest
