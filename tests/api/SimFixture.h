#pragma once
// A test with a clean simulator: no devices, no faults, an empty request log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "TableLayout.h"
#include "k7sim.h"

namespace apitest {

// Serial of the simulated device with this index: "SIM00001" for device 0.
inline std::string SerialOf(int device) {
  char serial[16];
  wsprintfA(serial, "SIM%05d", device + 1);
  return serial;
}

inline std::string PathOf(int device) {
  char path[260];
  SimGetPath(device, path, sizeof path);
  return path;
}

inline int SimDeviceCount() {
  int n = 0;
  while (SimRegs(n)) ++n;
  return n;
}

// The driver requests logged since the last SimClearLog.
inline std::vector<SimCall> SimLog() {
  std::vector<SimCall> calls(SimLogCount());
  for (size_t i = 0; i < calls.size(); ++i) SimLogEntry(static_cast<int>(i), &calls[i]);
  return calls;
}

inline int SimCalls(uint32_t code) {
  int n = 0;
  for (const SimCall& c : SimLog()) n += c.code == code;
  return n;
}

class SimTest : public testing::Test {
 protected:
  // The library discovers the simulated devices only when it creates the
  // table; a table still mapped by another process would hide them.
  // A library freed while one of its threads ran a client callback unloads
  // once that callback has returned, on a thread of its own: the previous
  // test's unload may still be on its way (the bound is far above it).
  void SetUp() override {
    ASSERT_TRUE(ovktest::WaitUntil([] { return !RawTable().valid(); }, 10000))
        << "the receiver table is held by another process: every test "
           "program that loads the library needs the ovk751api_table lock";
    SimReset();
  }
  void TearDown() override { SimReset(); }

  static void AddDevices(int count, bool usb = false) {
    for (int i = 0; i < count; ++i) {
      SimAddDevice(SerialOf(SimDeviceCount()).c_str(), usb);
    }
  }
};

}  // namespace apitest
