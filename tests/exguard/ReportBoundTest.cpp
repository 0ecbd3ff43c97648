// A report that takes longer than its bound ends with a line that says it
// was cut, so that the user is told in time and knows the report is partial.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "FaultPointers.h"
#include "ReportText.h"
#include "ReportWriter.h"

namespace {

using namespace exguard;

const std::string kCutLine = "\n\nThe report was cut here: writing it took longer than ";

TEST(ExguardReportBound, APastBoundCutsTheReportWithALineThatSaysSo) {
  EXCEPTION_POINTERS* pointers = exguardtest::AccessViolationPointers();

  // Bound 0: past it from the first part on; the line comes once, at the end.
  ReportFile cut;
  WriteReport(cut, pointers, GetCurrentThreadId(), 0, 0);
  EXPECT_TRUE(cut.text().ends_with(kCutLine + "0 seconds.\n")) << cut.text();
  EXPECT_EQ(Count(cut.text(), "The report was cut here"), 1u);
  EXPECT_EQ(cut.text().find("\nThread ID: "), std::string::npos);

  // Within the bound: the whole report, and no such line. The bound is one
  // no loaded machine reaches (a quiet one writes this in well under 1 s).
  ReportFile whole;
  WriteReport(whole, pointers, GetCurrentThreadId(), 0, INFINITE);
  EXPECT_EQ(whole.text().find("The report was cut here"), std::string::npos);
  EXPECT_NE(whole.text().find("= the current thread\n"), std::string::npos);
}

// A writer that comes back after the faulting thread took its report over
// writes nothing more: the file ends where the takeover left it.
TEST(ExguardReportBound, AClosedGateDropsTheWritersLaterFlushes) {
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string path = std::string(folder) + "exguard_gate_test.log";
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  HANDLE own = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS));
  volatile LONG gate = kGateOpen;
  {
    ReportFile writer(handle);
    writer.SetGate(&gate);
    writer.Write("before\n");
    writer.Flush();
    writer.Write("buffered when taken over\n");
    CloseGate(&gate);
    {
      ReportFile taker(own);
      taker.Write("cut\n");
    }
    writer.Write("after\n");
    writer.Flush();
  }
  HANDLE read =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(read, INVALID_HANDLE_VALUE);
  char text[256] = {};
  DWORD got = 0;
  ReadFile(read, text, sizeof text - 1, &got, nullptr);
  CloseHandle(read);
  DeleteFileA(path.c_str());
  EXPECT_EQ(std::string(text, got), "before\r\ncut\r\n");
}

}  // namespace
