#pragma once
// A loaded library over simulated receivers, for the tests of DSP access and
// of what is built on it.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "ApiLibrary.h"
#include "MessagePump.h"
#include "SimFixture.h"
#include "k7simdsp.h"

namespace apitest {

// Records which callbacks ran, in order, and on which thread.
struct CallbackLog {
  std::mutex mutex;
  std::vector<int> tags;
  std::vector<DWORD> threads;
  std::vector<int> priorities;

  void Add(int tag) {
    std::lock_guard lock(mutex);
    tags.push_back(tag);
    threads.push_back(GetCurrentThreadId());
    priorities.push_back(GetThreadPriority(GetCurrentThread()));
  }
  size_t Count() {
    std::lock_guard lock(mutex);
    return tags.size();
  }
  bool WaitFor(size_t n, unsigned ms = 3000) {
    return ovktest::PumpUntil([&] { return Count() >= n; }, ms);
  }
};

class DspTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    AddTestDevices();
    api_ = std::make_unique<ApiLibrary>();
    ASSERT_TRUE(*api_);
  }
  void TearDown() override {
    api_.reset();
    SimTest::TearDown();
  }
  // Devices 0 and 1 PCI, device 2 USB, unless a test needs others.
  virtual void AddTestDevices() {
    AddDevices(2, false);
    AddDevices(1, true);
  }
  int Open(int device) { return API_FN(*api_, K7Open)(SerialOf(device).c_str()); }
  // Waits until the interrupt thread of the device has registered its event.
  static bool InterruptsReady(int device) {
    return ovktest::PumpUntil([&] { return SimDspEventRegistered(device) != FALSE; }, 3000);
  }
  static bool ThreadEnded(DWORD id, DWORD ms = 3000) {
    HANDLE t = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!t) return true;
    const bool ended = WaitForSingleObject(t, ms) == WAIT_OBJECT_0;
    CloseHandle(t);
    return ended;
  }

  std::unique_ptr<ApiLibrary> api_;
};

#define DSP_FN(name) API_FN(*api_, name)

}  // namespace apitest
