#pragma once
// The report's output: a text-mode file (every "\n" becomes CRLF on disk)
// written through a fixed buffer, so that writing never needs the process
// heap, or an in-memory capture for checking sections on their own.
#include <windows.h>

#include <cstdint>
#include <string>

namespace exguard {

// Digits of an address in the report: 8 in the 32-bit build, 16 in 64-bit.
inline constexpr int kPointerDigits = static_cast<int>(sizeof(void*) * 2);

// A gate between the report's writer and a thread that may take the file
// over from it: each flush passes the gate, and once it is closed the
// writer's flushes are dropped.
enum FileGate : LONG { kGateOpen, kGateWriting, kGateClosed };

// Closes the gate, after a flush that is passing it has ended.
void CloseGate(volatile LONG* gate);

class ReportFile {
 public:
  ReportFile() = default;            // captures into text()
  explicit ReportFile(HANDLE file);  // owns the handle
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void Print(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void Write(const char* text);
  void Repeat(char c, int count);
  // An address as upper-case hexadecimal digits of pointer width.
  void Pointer(uintptr_t value);
  // The same in lower case (dump rows and their range).
  void PointerLower(uintptr_t value);
  // Pushes the buffer to the file, so a later fault loses nothing before it.
  void Flush();
  // True once a write to the file failed (a full disk): the report is not
  // whole.
  bool Failed() const { return failed_; }
  // The gate this file's flushes pass; none by default.
  void SetGate(volatile LONG* gate) { gate_ = gate; }

  const std::string& text() const { return capture_; }

 private:
  void Append(const char* text, size_t length);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string capture_;
  char buffer_[8192];
  size_t used_ = 0;
  bool failed_ = false;
  volatile LONG* gate_ = nullptr;
};

}  // namespace exguard
