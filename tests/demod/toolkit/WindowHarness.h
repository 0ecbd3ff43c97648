#pragma once
// Helpers for tests of toolkit windows, shared by the toolkit's, the
// engine's and the views' tests: a hidden root window, rendering a window
// into a DIB, synthetic mouse and key input, a bounded pump and an answer
// for the fatal-error boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../../../platform/vcl/testing/vcltest/DibSurface.h"
#include "KQ_FatalBox.h"
#include "KQ_Window.h"
#include "MessagePump.h"

namespace kqtest {

// Dispatches this thread's messages for ms milliseconds.
inline void Pump(unsigned ms = 20) { ovktest::PumpFor(ms); }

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
    Pump(10);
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

// Presses keys on the keyboard in order and releases them in reverse, as a
// user does: the system chooses key or system-key messages (Alt before Ctrl
// comes as a system key) and sends them to the focused window. Tests that
// type give themselves the "keyboard" resource lock.
// The target gets the focus first: windows of tests running beside this one
// may have taken it.
inline void PressKeys(HWND target, std::initializer_list<WORD> keys) {
  SetForegroundWindow(target);
  SetFocus(target);
  Pump(10);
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
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Pump(50);
}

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
  ProbeWindow(KQ_Window* parent, int x, int y, int w, int h, bool popup, uint64_t style)
      : KQ_Window(parent, x, y, w, h, popup, style) {}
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
