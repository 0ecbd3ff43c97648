// The main of every test executable: a child run (--child=NAME) skips
// GoogleTest and returns the child's own result.
#include <gtest/gtest.h>

#include "ChildProcess.h"

int main(int argc, char** argv) {
  int code = 0;
  if (ovktest::DispatchChild(argc, argv, code)) return code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
