#pragma once
// Test stand-ins for the class library's seams. Each installs itself for its
// lifetime and puts the previous hook back when it goes.
#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "vcl/Seams.h"

namespace vcltest {

struct BoxRecord {
  AnsiString Text;
  AnsiString Caption;
  UINT Flags;
};

// Answers message boxes from a script and logs every box. A box without a
// scripted answer fails the running test at once (and gets its default
// button), instead of blocking as a real box would; answers left unused when
// the responder goes fail the test too.
class MessageBoxResponder {
 public:
  MessageBoxResponder();
  ~MessageBoxResponder();
  MessageBoxResponder(const MessageBoxResponder&) = delete;
  MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

  // Queues the button for the next box.
  MessageBoxResponder& Answer(int Button);
  std::vector<BoxRecord> Boxes() const;
  size_t Count() const;
  BoxRecord Last() const;
  void Clear();

 private:
  int Respond(const AnsiString& text, const AnsiString& caption, UINT flags);

  mutable std::mutex lock_;
  std::deque<int> answers_;
  std::vector<BoxRecord> boxes_;
  vcl::MessageBoxHook previous_;
};

// Records beeps instead of sounding them.
class BeepRecorder {
 public:
  BeepRecorder();
  ~BeepRecorder();
  std::vector<UINT> Beeps() const;

 private:
  mutable std::mutex lock_;
  std::vector<UINT> beeps_;
  vcl::BeepHook previous_;
};

// A tick count that moves only when the test says so.
class FakeTicks {
 public:
  explicit FakeTicks(DWORD Start = 1000);
  ~FakeTicks();
  void Advance(DWORD Ms) { now_ += Ms; }
  void Set(DWORD Value) { now_ = Value; }
  DWORD Now() const { return now_; }

 private:
  std::atomic<DWORD> now_;
  vcl::TickHook previous_;
};

}  // namespace vcltest
