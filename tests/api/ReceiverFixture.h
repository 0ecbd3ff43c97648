/*
 * Starts each derived test with the library freshly loaded, handle 1 open and an empty call log.
 */
#pragma once
// One simulated receiver, opened through the simulated library.
#include <memory>

#include "ApiLibrary.h"
#include "SimFixture.h"

namespace apitest {

class ReceiverTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    AddDevices(1);
    api_ = std::make_unique<ApiLibrary>();
    h_ = API_FN(*api_, OpenRadioDevice)(1);
    ASSERT_EQ(h_, 1);
    SimClearLog();
  }
  void TearDown() override {
    // Unloads the library, which releases the receiver, before the base class tears down.
    api_.reset();
    SimTest::TearDown();
  }
  const ApiLibrary& api() const { return *api_; }

  std::unique_ptr<ApiLibrary> api_;
  int h_ = 0;
};

}  // namespace apitest
