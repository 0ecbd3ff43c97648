// The main of every test executable: a child run (--child=NAME) skips
// GoogleTest and returns the child's own result.
#include <gtest/gtest.h>

#include <cstdio>

#include "ChildProcess.h"

namespace {

// A failed expectation inside a child is printed but belongs to no test; it
// still fails the child, so the parent's check of the exit code sees it.
constexpr int kChildExpectationFailed = 125;

// Kept in step with START_MARKER in testrun.in.
constexpr const char* kStartMarker = "[ovktest] started";

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (ovktest::DispatchChild(argc, argv, code)) {
    if (code == 0 && testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) code = kChildExpectationFailed;
    return code;
  }
  testing::InitGoogleTest(&argc, argv);
  // The test runner (testrun) starts a program a second time only when this
  // line is missing from its output: then it ended before its first test. A
  // child never prints it, so its output cannot pass for the parent's.
  std::fputs(kStartMarker, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return RUN_ALL_TESTS();
}
