// Starts the toolkit once for the whole program, in a known locale.
#include <windows.h>
#include <gtest/gtest.h>

#include "FormatNumber.h"
#include "Toolkit.h"

namespace {

class ToolkitEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ToolkitStartup(GetModuleHandleA(nullptr));
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    DecimalSeparator = LocaleDecimalSeparator();
  }
  void TearDown() override { ToolkitShutdown(); }
};

[[maybe_unused]] testing::Environment* const kToolkit = testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
