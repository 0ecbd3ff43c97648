#pragma once
// A named pipe that never sends. A reader that opens it and reads waits
// forever, as it would on a serial device such as COM1, unless it refuses
// what is not a disk file. ReturnsWithin breaks the pipe when the reader is
// still waiting, so that a reader without that check fails the test rather
// than hanging it.
#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace ovktest {

class StalledPipe {
 public:
  StalledPipe()
      : name_("\\\\.\\pipe\\ovk_stalled_" + std::to_string(GetCurrentProcessId())),
        pipe_(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                               nullptr)) {}
  ~StalledPipe() { Break(); }
  StalledPipe(const StalledPipe&) = delete;
  StalledPipe& operator=(const StalledPipe&) = delete;

  bool Open() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string& Name() const { return name_; }

  // Runs Read on a thread of its own; true when it ended within Ms.
  bool ReturnsWithin(int Ms, const std::function<void()>& Read) {
    std::packaged_task<void()> task(Read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    const bool inTime = done.wait_for(std::chrono::milliseconds(Ms)) == std::future_status::ready;
    if (!inTime) Break();
    reader.join();
    return inTime;
  }

 private:
  void Break() {
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    DisconnectNamedPipe(pipe_);
    CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

  std::string name_;
  HANDLE pipe_;
};

}  // namespace ovktest
