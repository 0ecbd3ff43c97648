// The main of every test executable: a child run (--child=NAME) skips
// GoogleTest and returns the child's own result.
#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace {

// A failed expectation inside a child is printed but belongs to no test; it
// still fails the child, so the parent's check of the exit code sees it.
constexpr int kChildExpectationFailed = 125;

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (ovktest::DispatchChild(argc, argv, code)) {
    if (code == 0 && testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) code = kChildExpectationFailed;
    return code;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
