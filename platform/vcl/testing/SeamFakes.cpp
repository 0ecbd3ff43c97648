/*
 * Replaces message boxes, beeps and the tick count with fakes for the length of a test. Each fake
 * installs its hook on construction and restores the previous one on destruction, so fakes of one
 * kind must nest. A mutex guards the records and scripted answers, so hooks may be called from
 * other threads while the test reads.
 */
#include "vcltest/SeamFakes.h"

#include <gtest/gtest.h>

namespace vcltest {

MessageBoxResponder::MessageBoxResponder() {
  previous_ = vcl::SetMessageBoxHook(
      [this](const AnsiString& text, const AnsiString& caption, UINT flags) { return Respond(text, caption, flags); });
}

MessageBoxResponder::~MessageBoxResponder() {
  vcl::SetMessageBoxHook(std::move(previous_));
  std::lock_guard<std::mutex> guard(lock_);
  if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " scripted message box answer(s) left unused";
}

MessageBoxResponder& MessageBoxResponder::Answer(int Button) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.push_back(Button);
  return *this;
}

int MessageBoxResponder::Respond(const AnsiString& text, const AnsiString& caption, UINT flags) {
  std::lock_guard<std::mutex> guard(lock_);
  boxes_.push_back({text, caption, flags});
  // The box is already recorded here, so an unexpected one still shows up in Boxes and Count.
  if (answers_.empty()) {
    ADD_FAILURE() << "Unexpected message box: caption \"" << caption << "\", text \"" << text << "\", flags 0x"
                  << std::hex << flags;
    return vcl::DefaultButton(flags);
  }
  const int button = answers_.front();
  answers_.pop_front();
  return button;
}

std::vector<BoxRecord> MessageBoxResponder::Boxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy made under the lock, so the caller can read it while more boxes arrive.
  return boxes_;
}

size_t MessageBoxResponder::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return boxes_.size();
}

BoxRecord MessageBoxResponder::Last() const {
  std::lock_guard<std::mutex> guard(lock_);
  // With no box so far the record is an empty one.
  return boxes_.empty() ? BoxRecord{} : boxes_.back();
}

void MessageBoxResponder::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  // Drops only the records; scripted answers stay queued and still count as unused at destruction.
  boxes_.clear();
}

BeepRecorder::BeepRecorder() {
  previous_ = vcl::SetBeepHook([this](UINT type) {
    std::lock_guard<std::mutex> guard(lock_);
    beeps_.push_back(type);
  });
}

BeepRecorder::~BeepRecorder() { vcl::SetBeepHook(std::move(previous_)); }

std::vector<UINT> BeepRecorder::Beeps() const {
  std::lock_guard<std::mutex> guard(lock_);
  return beeps_;
}

FakeTicks::FakeTicks(DWORD Start) : now_(Start) {
  // Reads now_ on each call, so a later change to it reaches the code under test.
  previous_ = vcl::SetTickHook([this] { return now_.load(); });
}

FakeTicks::~FakeTicks() { vcl::SetTickHook(std::move(previous_)); }

}  // namespace vcltest
