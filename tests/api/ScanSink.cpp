/*
 * Turns the scan's window messages into a list that tests can inspect. Proc finds its ScanSink
 * through the window's user data and appends to messages_, which WaitForEnds lets happen by
 * pumping messages.
 */
#include "ScanSink.h"

#include "MessagePump.h"

namespace apitest {

ScanSink::ScanSink() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ApiTestScanSink";
  // Fails for later sinks, as the class then exists already; their windows use that one.
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ScanSink::~ScanSink() { DestroyWindow(window_); }

int ScanSink::ends() const {
  int n = 0;
  for (const ScanMessage& m : messages_) n += m.first == nullptr;
  return n;
}

bool ScanSink::WaitForEnds(int n, unsigned timeoutMs) {
  return ovktest::PumpUntil([&] { return ends() >= n; }, timeoutMs);
}

LRESULT CALLBACK ScanSink::Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent while CreateWindowExA is still running.
  auto self = reinterpret_cast<ScanSink*>(GetWindowLongPtrA(w, GWLP_USERDATA));
  if (self && message == kMessage) {
    auto first = reinterpret_cast<const uint32_t*>(wParam);
    const size_t count = static_cast<size_t>(lParam);
    self->messages_.push_back(
        {first, count, first ? std::vector<uint32_t>(first, first + count) : std::vector<uint32_t>{}});
    return 0;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}

}  // namespace apitest
