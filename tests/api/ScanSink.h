#pragma once
// A hidden window that records the block scan's result messages.
#include <windows.h>

#include <cstdint>

#include <vector>

namespace apitest {

struct ScanMessage {
  const uint32_t* first;  // null for the end message
  size_t count;
  std::vector<uint32_t> values;  // the batch as it was when the message arrived
};

class ScanSink {
 public:
  static constexpr UINT kMessage = WM_USER + 1;
  ScanSink();
  ~ScanSink();
  ScanSink(const ScanSink&) = delete;
  ScanSink& operator=(const ScanSink&) = delete;

  HWND window() const { return window_; }
  const std::vector<ScanMessage>& messages() const { return messages_; }
  int ends() const;
  // Pumps until n end messages have arrived (false on time-out).
  bool WaitForEnds(int n, unsigned timeoutMs = 5000);

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
  std::vector<ScanMessage> messages_;
};

}  // namespace apitest
