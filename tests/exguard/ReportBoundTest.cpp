// A report that takes longer than its bound ends with a line that says it
// was cut, so that the user is told in time and knows the report is partial.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "ReportText.h"
#include "ReportWriter.h"

namespace {

using namespace exguard;

const std::string kCutLine = "\n\nThe report was cut here: writing it took longer than ";

TEST(ExguardReportBound, APastBoundCutsTheReportWithALineThatSaysSo) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  alignas(16) static CONTEXT context;
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  EXCEPTION_POINTERS pointers{&record, &context};

  // Bound 0: past it from the first part on; the line comes once, at the end.
  ReportFile cut;
  WriteReport(cut, &pointers, GetCurrentThreadId(), 0, 0);
  EXPECT_TRUE(cut.text().ends_with(kCutLine + "0 seconds.\n")) << cut.text();
  EXPECT_EQ(Count(cut.text(), "The report was cut here"), 1u);
  EXPECT_EQ(cut.text().find("\nThread ID: "), std::string::npos);

  // Within the bound: the whole report, and no such line.
  ReportFile whole;
  WriteReport(whole, &pointers, GetCurrentThreadId(), 0);
  EXPECT_EQ(whole.text().find("The report was cut here"), std::string::npos);
  EXPECT_NE(whole.text().find("= the current thread\n"), std::string::npos);
}

}  // namespace
