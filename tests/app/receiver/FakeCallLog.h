#pragma once
// The call log of a fake library: lines appended from any thread, handed to
// the test through a caller-owned buffer.
#include <cstring>
#include <mutex>
#include <string>

class FakeCallLog {
 public:
  void Append(const char* line) {
    std::lock_guard<std::mutex> guard(lock_);
    text_ += line;
    text_ += '\n';
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    text_.clear();
  }
  // Copies as much as fits (always terminated) and returns the whole length.
  int CopyTo(char* buffer, int size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (buffer && size > 0) {
      std::strncpy(buffer, text_.c_str(), size);
      buffer[size - 1] = '\0';
    }
    return static_cast<int>(text_.size());
  }

 private:
  std::mutex lock_;
  std::string text_;
};
