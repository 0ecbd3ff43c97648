// The thread list of a process with hundreds of threads: every thread is
// listed, and the gap between a thread's two samples passes once for all of
// them, not once per thread (which would take such a report past its bound).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultPointers.h"
#include "FaultSections.h"
#include "ReportText.h"
#include "ReportWriter.h"

namespace {

using namespace exguard;

DWORD WINAPI WaitForStop(void* stop) {
  WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE);
  return 0;
}

TEST(ExguardThreadList, HundredsOfThreadsAreListedAndTheSampleGapPassesOnce) {
  constexpr int kThreads = 300;
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(stop, nullptr);
  std::vector<HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) {
    HANDLE t = CreateThread(nullptr, 64 * 1024, WaitForStop, stop, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(t, nullptr);
    threads.push_back(t);
  }

  EXCEPTION_POINTERS* pointers = exguardtest::AccessViolationPointers();
  // No bound: what is asserted is what the list waited for, which a loaded
  // machine cannot stretch; the clock would cut the report there.
  ReportFile file;
  WriteReport(file, pointers, GetCurrentThreadId(), 0, INFINITE);

  SetEvent(stop);
  for (HANDLE t : threads) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  CloseHandle(stop);

  EXPECT_GE(Count(file.text(), "\nThread ID: "), static_cast<size_t>(kThreads + 1));
  EXPECT_EQ(file.text().find("The report was cut here"), std::string::npos);
  // One gap, with room for a sleep that ends a tick early now and then; a
  // gap per thread would be 300 of them.
  EXPECT_LE(ThreadSampleSleptMs(), 2 * kThreadSampleGapMs);
}

}  // namespace
