#pragma once
// Helpers for tests of toolkit windows, shared by the toolkit's, the
// engine's and the views' tests: a hidden root window, rendering a window
// into a DIB, synthetic mouse and key input, a bounded pump and an answer
// for the fatal-error boxes.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../../../platform/vcl/testing/vcltest/DibSurface.h"
#include "KQ_FatalBox.h"
#include "KQ_Window.h"
#include "MessagePump.h"

namespace kqtest {

// Dispatches this thread's messages for ms milliseconds: only for a pause in
// which nothing may happen (or a gallery's time on screen).
inline void Pump(unsigned ms = 20) { ovktest::PumpFor(ms); }
// Dispatches what is queued now: the close or repaint just asked for.
inline void PumpPending() { ovktest::PumpPending(); }

// A window without parent that posts no WM_QUIT when destroyed, shown but
// left where it is. Closed and pumped away by the destructor.
class RootWindow {
 public:
  explicit RootWindow(int width = 300, int height = 200, uint64_t style = 0)
      : RootWindow(new KQ_Window(nullptr, 0, 0, width, height, false, style)) {}
  // Takes over a window made without parent (of a derived class, say).
  explicit RootWindow(KQ_Window* window) : window_(window) {
    window_->RemoveStyle(KQWS_QUITONDESTROY);
    window_->Show(SW_SHOWNOACTIVATE);
  }
  ~RootWindow() { Close(); }
  RootWindow(const RootWindow&) = delete;
  RootWindow& operator=(const RootWindow&) = delete;

  KQ_Window* get() const { return window_; }
  KQ_Window* operator->() const { return window_; }
  HWND hwnd() const { return window_ ? window_->handle : nullptr; }
  void Close() {
    if (!window_) return;
    window_->Close();
    window_ = nullptr;
    PumpPending();
  }

 private:
  KQ_Window* window_ = nullptr;
};

// Paints a window (and its windowless children) into a fresh DIB of the
// window's size, as WM_PAINT would, and returns the surface to read.
inline std::unique_ptr<DibSurface> Render(KQ_Window* w) {
  auto surface = std::make_unique<DibSurface>(w->width, w->height);
  w->PaintBuffered(surface->dc());
  return surface;
}

// The size of a text in a font like a window's default (height -11, weight
// 400, "Arial", ANSI): fonts here are substitutes, so tests compare with a
// measurement, never with fixed pixel widths.
inline SIZE MeasureText(const char* text, LONG height = -11, LONG weight = 400, const char* face = "Arial") {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Mouse messages are sent to a host handle in that host's coordinates.
inline LRESULT Mouse(HWND host, UINT message, WPARAM keys, int mx, int my) {
  return SendMessageA(host, message, keys, MAKELPARAM(static_cast<WORD>(mx), static_cast<WORD>(my)));
}

inline LRESULT Key(HWND h, UINT vk) {
  const LRESULT down = SendMessageA(h, WM_KEYDOWN, vk, 0);
  SendMessageA(h, WM_KEYUP, vk, 0xC0000000);
  return down;
}

// Key presses and releases that reached one window of this thread, counted
// as the message loop takes them: only then is it known where the system
// put the keys that were typed.
class TypedKeys {
 public:
  explicit TypedKeys(HWND target) : hook_(SetWindowsHookExA(WH_GETMESSAGE, &Count, nullptr, GetCurrentThreadId())) {
    target_ = target;
    count_ = 0;
  }
  ~TypedKeys() {
    if (hook_) UnhookWindowsHookEx(hook_);
    target_ = nullptr;
  }
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;
  bool hooked() const { return hook_ != nullptr; }
  void Reset() { count_ = 0; }
  int count() const { return count_; }

 private:
  static LRESULT CALLBACK Count(int code, WPARAM removed, LPARAM lp) {
    const auto* m = reinterpret_cast<const MSG*>(lp);
    if (code == HC_ACTION && removed == PM_REMOVE && m->hwnd && m->hwnd == target_ &&
        (m->message == WM_KEYDOWN || m->message == WM_KEYUP || m->message == WM_SYSKEYDOWN ||
         m->message == WM_SYSKEYUP))
      ++count_;
    return CallNextHookEx(nullptr, code, removed, lp);
  }
  static inline HWND target_ = nullptr;
  static inline int count_ = 0;
  HHOOK hook_;
};

// Makes target's top-level window the foreground window with the focus on
// target; false when windows of other programs keep taking it.
inline bool TakeKeyboardFocus(HWND target) {
  const HWND top = GetAncestor(target, GA_ROOT);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (GetForegroundWindow() == top && GetFocus() == target) return true;
    SetForegroundWindow(top);
    SetFocus(target);
    Pump(10);
  }
  return false;
}

// Presses keys on the keyboard in order and releases them in reverse, as a
// user does: the system chooses key or system-key messages (Alt before Ctrl
// comes as a system key) and sends them to the focused window. Tests that
// type give themselves the "keyboard" resource lock.
// Windows of other test programs running beside this one may take the focus
// at any moment, and keys typed then go to them: the keys are typed only
// once target holds the focus, and again (a few times at most) when not
// every press and release reached target. Before typing again, undo puts
// target back as it was before the keys (a part of them may have reached
// it). True when one try reached target whole; it has been handled then.
inline bool PressKeys(HWND target, std::initializer_list<WORD> keys, const std::function<void()>& undo = {}) {
  std::vector<INPUT> in;
  auto add = [&](WORD k, DWORD flags) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = flags;
    in.push_back(i);
  };
  for (WORD k : keys) add(k, 0);
  for (auto k = keys.end(); k != keys.begin();) add(*--k, KEYEVENTF_KEYUP);
  const int expected = static_cast<int>(in.size());
  TypedKeys typed(target);
  if (!typed.hooked()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!TakeKeyboardFocus(target)) continue;
    typed.Reset();
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    // Keys that went to another program never come: the bound only matters
    // then, or on a machine too loaded to deliver them sooner.
    if (ovktest::PumpUntil([&] { return typed.count() >= expected; }, 5000) && typed.count() == expected) return true;
    if (undo) undo();
  }
  return false;
}

// Presses or releases one key on the keyboard with target holding the
// focus; true once this thread has taken the key in (GetKeyState shows it).
inline bool SendKey(HWND target, WORD key, bool down) {
  if (!TakeKeyboardFocus(target)) return false;
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = key;
  i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &i, sizeof i);
  return ovktest::PumpUntil([&] { return (GetKeyState(key) < 0) == down; }, 5000);
}

// A plain top-level window of this thread that can take the focus away from
// a window under test. It swallows the system keys, so a lone Alt opens no
// menu loop.
class OtherTopWindow {
 public:
  OtherTopWindow() {
    WNDCLASSA c{};
    c.lpfnWndProc = &Proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "OvkTestOtherTop";
    RegisterClassA(&c);  // fails harmlessly when registered before
    handle = CreateWindowExA(0, c.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 500, 10, 60, 40, nullptr, nullptr,
                             c.hInstance, nullptr);
  }
  ~OtherTopWindow() {
    if (handle) DestroyWindow(handle);
  }
  OtherTopWindow(const OtherTopWindow&) = delete;
  OtherTopWindow& operator=(const OtherTopWindow&) = delete;
  HWND handle = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR || m == WM_SYSCOMMAND) return 0;
    return DefWindowProcA(h, m, w, l);
  }
};

// Sets a key's held state in this thread's keyboard state, as GetKeyState
// reads it: code that reads the modifiers at a key a test sends as a
// message sees them as a user's keyboard would show them.
inline void SetKeyHeld(int key, bool held) {
  BYTE state[256];
  GetKeyboardState(state);
  state[key & 0xFF] = held ? static_cast<BYTE>(state[key & 0xFF] | 0x80) : static_cast<BYTE>(state[key & 0xFF] & 0x7F);
  SetKeyboardState(state);
}

// Keys held while it lives.
class HeldKeys {
 public:
  HeldKeys(std::initializer_list<int> keys) : keys_(keys) {
    for (int k : keys_) SetKeyHeld(k, true);
  }
  ~HeldKeys() {
    for (int k : keys_) SetKeyHeld(k, false);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  std::vector<int> keys_;
};

inline LRESULT Char(HWND h, char c) { return SendMessageA(h, WM_CHAR, static_cast<unsigned char>(c), 0); }

// Answers every fatal box with a fixed code while it lives and keeps what
// was asked.
class FatalBoxes {
 public:
  struct Box {
    std::string caption, text;
    int codes;
  };
  explicit FatalBoxes(int answer = 1) {
    current_ = this;
    answer_ = answer;
    previous_ = SetFatalHandler(&Answer);
  }
  ~FatalBoxes() {
    SetFatalHandler(previous_);
    current_ = nullptr;
  }
  const std::vector<Box>& boxes() const { return boxes_; }

 private:
  static int Answer(const char* caption, const char* text, int codes) {
    current_->boxes_.push_back({caption, text, codes});
    return current_->answer_;
  }
  static inline FatalBoxes* current_ = nullptr;
  int answer_;
  KQ_FatalHandler previous_;
  std::vector<Box> boxes_;
};

// Records a destruction after the whole KQ_Window part has run (a base
// listed before KQ_Window is destroyed after it), so a log shows the order in
// which windows really went, children before their parents.
struct DestroyRecord {
  ~DestroyRecord() {
    if (destroyed) ++*destroyed;
    if (log) log->push_back(label + ":gone");
  }
  int* destroyed = nullptr;
  std::vector<std::string>* log = nullptr;
  std::string label;
};

// A window that counts what the toolkit calls on it.
class ProbeWindow : public DestroyRecord, public KQ_Window {
 public:
  ProbeWindow(KQ_Window* parentWindow, int px, int py, int w, int h, bool popup, uint64_t windowStyle)
      : KQ_Window(parentWindow, px, py, w, h, popup, windowStyle) {}
  void Paint() override {
    ++paints;
    KQ_Window::Paint();
  }
  void OnMouse(int event, unsigned keys, int mx, int my) override {
    mouse.push_back({event, mx, my});
    if (log) log->push_back(label + ":mouse");
    KQ_Window::OnMouse(event, keys, mx, my);
  }
  void OnTimer() override {
    ++timers;
    KQ_Window::OnTimer();
  }
  struct MouseCall {
    int event, x, y;
  };
  int paints = 0;
  int timers = 0;
  std::vector<MouseCall> mouse;
};

}  // namespace kqtest
