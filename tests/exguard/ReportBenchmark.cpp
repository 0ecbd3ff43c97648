// A benchmark, not a test: how long the crash report of a busy process takes.
//
//   exguard_bench [N ...]      (default: 0 5 20)
//
// For each N it runs itself as a child that starts N threads asleep in Sleep
// and then faults. The child carries the report writer (the same code as
// exguard.dll); each section marks its start, and the notifier, called once
// the report is closed, writes the marks out. Printed: the time from the
// fault to the finished report, the time of each section of the faulting
// thread and of each other thread's section.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CrashReporter.h"
#include "ReportWriter.h"
#include "ThreadAsleep.h"

namespace {

// ---- the child -------------------------------------------------------------

struct Mark {
  const char* name;
  LONGLONG at;
};
Mark g_marks[4096];
volatile LONG g_markCount = 0;
LONGLONG g_faultAt = 0;
char g_timesPath[MAX_PATH];

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

void OnSection(const char* name) {
  const LONG i = InterlockedIncrement(&g_markCount) - 1;
  if (i < static_cast<LONG>(sizeof g_marks / sizeof g_marks[0])) g_marks[i] = {name, Now()};
}

int __stdcall OnReportClosed(const char*, const char*) {
  const LONGLONG end = Now();
  FILE* f = std::fopen(g_timesPath, "w");
  if (!f) return IDOK;
  std::fprintf(f, "fault %lld\n", g_faultAt);
  const LONG count = g_markCount < 4096 ? g_markCount : 4096;
  for (LONG i = 0; i < count; ++i) std::fprintf(f, "%s %lld\n", g_marks[i].name, g_marks[i].at);
  std::fprintf(f, "end %lld\n", end);
  std::fclose(f);
  return IDOK;
}

LONG WINAPI ReportFilter(EXCEPTION_POINTERS* pointers) { exguard::RunCrashReport(pointers); }

DWORD WINAPI Asleep(void*) {
  Sleep(INFINITE);
  return 0;
}

volatile int* volatile g_nowhere = nullptr;

int Child(int threads, const char* timesPath) {
  std::snprintf(g_timesPath, sizeof g_timesPath, "%s", timesPath);
  exguard::SetNotifier(OnReportClosed);
  exguard::SetSectionMark(OnSection);
  SetUnhandledExceptionFilter(ReportFilter);
  std::vector<HANDLE> sleepers;
  for (int i = 0; i < threads; ++i) sleepers.push_back(CreateThread(nullptr, 0, Asleep, nullptr, 0, nullptr));
  for (HANDLE h : sleepers) {
    if (!exguardtest::WaitUntilAsleep(h)) return 3;
    CloseHandle(h);
  }
  g_faultAt = Now();
  return *g_nowhere;
}

// ---- the parent ------------------------------------------------------------

struct Span {
  std::string name;
  double ms;
};

struct Result {
  double total = -1;
  std::vector<Span> sections;   // of the faulting thread, in report order
  std::vector<double> threads;  // each other thread's section
};

Result Measure(int threads) {
  Result result;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string dir = std::string(folder) + "exguard_bench";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string times = dir + "\\times.txt";
  DeleteFileA(times.c_str());
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = "\"" + std::string(self) + "\" --child " + std::to_string(threads) + " \"" + times + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
    return result;
  WaitForSingleObject(pi.hProcess, 120000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  FILE* f = std::fopen(times.c_str(), "r");
  if (!f) return result;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  auto ms = [&](LONGLONG ticks) {
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
  };
  std::vector<std::pair<std::string, LONGLONG>> marks;
  char line[128];
  while (std::fgets(line, sizeof line, f)) {
    // "<section name> <counter>"; names may hold blanks.
    char* last = std::strrchr(line, ' ');
    if (!last) continue;
    *last = '\0';
    marks.emplace_back(line, std::atoll(last + 1));
  }
  std::fclose(f);
  DeleteFileA(times.c_str());
  DeleteFileA((dir + "\\except.log").c_str());
  if (marks.size() < 2) return result;
  result.total = ms(marks.back().second - marks.front().second);
  // Up to the thread section every mark starts a section of the faulting
  // thread; from there on each "thread" mark starts one thread's section and
  // the marks inside it (a waiting thread's registers) belong to it.
  size_t i = 1;
  for (; i + 1 < marks.size() && marks[i].first != "threads"; ++i)
    result.sections.push_back({marks[i].first, ms(marks[i + 1].second - marks[i].second)});
  LONGLONG threadStart = 0;
  bool inThread = false;
  for (; i < marks.size(); ++i) {
    const bool boundary = marks[i].first == "thread" || marks[i].first == "end";
    if (boundary && inThread) result.threads.push_back(ms(marks[i].second - threadStart));
    if (marks[i].first == "thread") {
      inThread = true;
      threadStart = marks[i].second;
    }
  }
  return result;
}

void Print(int threads, const Result& r) {
  if (r.total < 0) {
    std::printf("%2d threads: no figures (the child did not report)\n", threads);
    return;
  }
  std::printf("%2d threads: fault to finished report %8.1f ms\n", threads, r.total);
  for (const Span& s : r.sections) std::printf("    %-12s %8.1f ms\n", s.name.c_str(), s.ms);
  double sum = 0, most = 0;
  for (double t : r.threads) {
    sum += t;
    if (t > most) most = t;
  }
  std::printf("    %-12s %8.1f ms for %zu threads (each %.1f ms on average, at most %.1f ms)\n", "threads", sum,
              r.threads.size(), r.threads.empty() ? 0.0 : sum / static_cast<double>(r.threads.size()), most);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(std::atoi(argv[2]), argv[3]);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {0, 5, 20};
  std::printf("crash report of a process with N more threads asleep (%d-bit build)\n",
              static_cast<int>(sizeof(void*) * 8));
  std::vector<double> totals;
  for (int n : counts) {
    const Result r = Measure(n);
    Print(n, r);
    totals.push_back(r.total);
  }
  if (counts.size() > 1 && totals.front() > 0 && totals.back() > 0)
    std::printf("%d threads against %d threads: %.2f times\n", counts.back(), counts.front(),
                totals.back() / totals.front());
  return 0;
}
