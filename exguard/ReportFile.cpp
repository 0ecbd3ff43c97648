/*
 * Formats report text and passes it to Append, which either adds it to a string or buffers it for
 * the file; an INVALID_HANDLE_VALUE handle selects the string. Flush empties the buffer when it
 * fills, on request and on destruction, and holds the gate, if one is set, for the length of one
 * write.
 */
#include "ReportFile.h"

#include <cstdarg>
#include <cstdio>

namespace exguard {

ReportFile::ReportFile(HANDLE file) : file_(file) {}

ReportFile::~ReportFile() {
  Flush();
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void ReportFile::Print(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length: a text of 1500 characters is cut to 1023.
  Append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

void ReportFile::Write(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  Append(text, n);
}

void ReportFile::Repeat(char c, int count) {
  for (int i = 0; i < count; ++i) Append(&c, 1);
}

void ReportFile::Pointer(uintptr_t value) { Print("%0*llX", kPointerDigits, static_cast<unsigned long long>(value)); }

void ReportFile::PointerLower(uintptr_t value) {
  Print("%0*llx", kPointerDigits, static_cast<unsigned long long>(value));
}

void ReportFile::Append(const char* text, size_t length) {
  if (file_ == INVALID_HANDLE_VALUE) {
    capture_.append(text, length);
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    // Keeps room for two bytes, since a newline becomes CR and LF.
    if (used_ + 2 > sizeof buffer_) Flush();
    if (text[i] == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = text[i];
  }
}

void ReportFile::Flush() {
  if (file_ == INVALID_HANDLE_VALUE || used_ == 0) return;
  if (gate_ && InterlockedCompareExchange(gate_, kGateWriting, kGateOpen) != kGateOpen) {
    used_ = 0;  // the file was taken over
    return;
  }
  DWORD written = 0;
  // A short write counts as failed too, and the buffer is emptied either way, so nothing is
  // retried.
  if (!WriteFile(file_, buffer_, static_cast<DWORD>(used_), &written, nullptr) || written != used_) failed_ = true;
  used_ = 0;
  // The gate is still kGateWriting here, as CloseGate swaps it only from kGateOpen.
  if (gate_) InterlockedExchange(gate_, kGateOpen);
}

void CloseGate(volatile LONG* gate) {
  // A flush holds the gate only for one write to a local file.
  while (InterlockedCompareExchange(gate, kGateClosed, kGateOpen) == kGateWriting) Sleep(1);
}

}  // namespace exguard
