// Real crashes in a child process that loads exguard.dll by name; the parent
// reads the report and what the child's notifier was told.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"
#include "ThreadAsleep.h"
#include "exguard.h"

namespace {

constexpr DWORD kUnnamedCode = 0xE0001234;
constexpr DWORD kCraftedCode = 0xE0000042;
const std::string kHex = sizeof(void*) == 8 ? "[0-9A-F]{16}" : "[0-9A-F]{8}";
const std::string kRegSi = sizeof(void*) == 8 ? "RSI" : "ESI";

// ---- the child -------------------------------------------------------------

char g_boxPath[MAX_PATH];

// Answers the box in place of the user: what it was told goes to box.txt.
int __stdcall AnswerBox(const char* text, const char* caption) {
  FILE* f = std::fopen(g_boxPath, "wb");
  if (f) {
    std::fprintf(f, "%s\n---\n%s", caption, text);
    std::fclose(f);
  }
  return IDOK;
}

HANDLE g_waiting = nullptr;
DWORD WINAPI WaitingThread(void*) {
  SetEvent(g_waiting);
  Sleep(INFINITE);
  return 0;
}

// Counts in a register, so that two samples of its context differ.
volatile unsigned g_spin = 0;
DWORD WINAPI SpinningThread(void*) {
  for (unsigned i = 1;; ++i) g_spin = i;
}

volatile int g_zero = 0;
volatile int g_depth = 1;

int Recurse(int n) {
  volatile char block[2048];
  block[0] = static_cast<char>(n);
  if (g_depth == 0) return block[0];
  return Recurse(n + 1) + block[0];
}

// Address 4 as AV scenarios read it; volatile so no compiler sees through it.
volatile int* volatile g_badAddress = reinterpret_cast<volatile int*>(uintptr_t{4});
HANDLE g_go = nullptr;
DWORD WINAPI FaultingThread(void*) {
  WaitForSingleObject(g_go, INFINITE);
  return static_cast<DWORD>(*g_badAddress);
}

// Three calls deep, each with work after its call so that none is a jump,
// and none a leaf (the 64-bit build gives leaves no frame): the report's
// call stack follows their frame pointers.
__attribute__((noinline)) int Identity(int n) { return n + g_zero; }
__attribute__((noinline)) int Innermost(int n) { return *g_badAddress + Identity(n); }
__attribute__((noinline)) int Middle(int n) { return Innermost(n + 1) * 3 + g_zero; }
__attribute__((noinline)) int Outermost(int n) { return Middle(n + 1) * 5 + g_zero; }

// Holds the loader lock for good, as a thread stuck inside a module's
// start-up code: no new thread can start.
DWORD WINAPI LoaderLockHolder(void*) {
  using LockFn = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  auto lock = reinterpret_cast<LockFn>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock"));
  ULONG_PTR cookie = 0;
  if (lock) lock(0, nullptr, &cookie);
  SetEvent(g_go);
  Sleep(INFINITE);
  return 0;
}

// Takes the loader lock for good once the report has begun (its file is
// there): the report's next module lookup never returns.
DWORD WINAPI LateLoaderLockHolder(void*) {
  using LockFn = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  auto lock = reinterpret_cast<LockFn>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock"));
  SetEvent(g_go);
  while (GetFileAttributesA("except.log") == INVALID_FILE_ATTRIBUTES) Sleep(1);
  ULONG_PTR cookie = 0;
  if (lock) lock(0, nullptr, &cookie);
  Sleep(INFINITE);
  return 0;
}

// Threads enough that their samples, one after the other, would outlast the
// report's bound; each says it is about to sleep.
constexpr int kManyThreads = 300;
volatile LONG g_sleepers = 0;
DWORD WINAPI Sleeper(void*) {
  InterlockedIncrement(&g_sleepers);
  Sleep(INFINITE);
  return 0;
}

// Threads that keep starting short threads, as a busy program's pool does:
// each start takes the loader lock, which the report's own module lookups
// need as well.
constexpr int kStarters = 4;
volatile LONG g_starting = 0;
DWORD WINAPI ShortThread(void*) { return 0; }
DWORD WINAPI Starter(void*) {
  InterlockedIncrement(&g_starting);
  for (;;) {
    HANDLE thread = CreateThread(nullptr, 0, ShortThread, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }
}

// A report for crafted pointers: a nested record, a frame chain through a
// fake stack and ESI on a known buffer.
// The code sits among the program's own: return addresses must point to code.
__attribute__((section(".text$crafted")))
const unsigned char g_code[16] = {0xE8, 0, 0, 0, 0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xC3};
alignas(16) uintptr_t g_stack[16];
char g_buffer[64] = "crafted buffer contents";

void CraftedReport(ExguardCreateReportFn create, bool badNestedLink) {
  static EXCEPTION_RECORD inner{}, outer{};
  inner.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  inner.NumberParameters = 2;
  inner.ExceptionInformation[1] = 4;
  outer.ExceptionCode = kCraftedCode;
  outer.NumberParameters = 1;
  outer.ExceptionInformation[0] = 0x7f;
  outer.ExceptionRecord = badNestedLink ? reinterpret_cast<EXCEPTION_RECORD*>(uintptr_t{0x10}) : &inner;
  alignas(16) static CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  uintptr_t ret = reinterpret_cast<uintptr_t>(g_code) + 5;
  g_stack[0] = reinterpret_cast<uintptr_t>(&g_stack[4]);
  g_stack[1] = ret;
  g_stack[4] = reinterpret_cast<uintptr_t>(&g_stack[8]) + 1;  // odd: the chain ends there
  g_stack[5] = ret;
#ifdef _WIN64
  context.Rip = reinterpret_cast<uintptr_t>(g_code);
  context.Rsp = context.Rbp = reinterpret_cast<uintptr_t>(&g_stack[0]);
  context.Rsi = reinterpret_cast<uintptr_t>(g_buffer);
#else
  context.Eip = reinterpret_cast<uintptr_t>(g_code);
  context.Esp = context.Ebp = reinterpret_cast<uintptr_t>(&g_stack[0]);
  context.Esi = reinterpret_cast<uintptr_t>(g_buffer);
#endif
  EXCEPTION_POINTERS pointers{&outer, &context};
  create(&pointers);
}

void MakeUnwritable(const std::string& folder) { CreateDirectoryA((folder + "\\except.log").c_str(), nullptr); }

OVK_CHILD(crash) {
  const std::string scenario = arg.substr(0, arg.find('|'));
  const std::string dir = arg.substr(arg.find('|') + 1);
  SetCurrentDirectoryA(dir.c_str());
  std::snprintf(g_boxPath, sizeof g_boxPath, "%s\\box.txt", dir.c_str());
  if (scenario == "unwritable" || scenario == "noreport") {
    const std::string temp = dir + "\\tmp";
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    MakeUnwritable(dir);
    if (scenario == "noreport") MakeUnwritable(temp);
  }
  HMODULE guard = LoadLibraryA("exguard.dll");
  if (!guard) return 100;
  auto setNotifier = reinterpret_cast<ExguardSetNotifierFn>(GetProcAddress(guard, "SetReportNotifier"));
  auto create = reinterpret_cast<ExguardCreateReportFn>(GetProcAddress(guard, "CreateReport"));
  if (!setNotifier || !create ||
      create != reinterpret_cast<ExguardCreateReportFn>(GetProcAddress(guard, MAKEINTRESOURCEA(1))))
    return 101;
  setNotifier(AnswerBox);
  // The report samples the other threads as soon as it begins: the waiting
  // one must be asleep by then, even on a loaded machine.
  g_waiting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE waiting = CreateThread(nullptr, 0, WaitingThread, nullptr, 0, nullptr);
  CloseHandle(CreateThread(nullptr, 0, SpinningThread, nullptr, 0, nullptr));
  WaitForSingleObject(g_waiting, INFINITE);
  if (!exguardtest::WaitUntilAsleep(waiting)) return 102;
  CloseHandle(waiting);
  while (g_spin == 0) Sleep(1);

  if (scenario == "av" || scenario == "unwritable" || scenario == "noreport") {
    return *g_badAddress;
  } else if (scenario == "raise") {
    const ULONG_PTR params[2] = {1, 2};
    RaiseException(kUnnamedCode, EXCEPTION_NONCONTINUABLE, 2, params);
  } else if (scenario == "ud2") {
    __asm__ volatile("ud2");
  } else if (scenario == "div0") {
    return 7 / g_zero;
  } else if (scenario == "nullcall") {
    void (*volatile call)() = nullptr;
    call();
  } else if (scenario == "stack") {
    return Recurse(0);
  } else if (scenario == "terminate") {
    ExguardRaiseOnTerminate();
    throw std::runtime_error("nobody catches this");
  } else if (scenario == "twofaults") {
    g_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE a = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
    SetEvent(g_go);
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
  } else if (scenario == "loaderlock") {
    // As a fault inside a module's start-up code: the loader lock is held.
    using LockFn = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    auto lock = reinterpret_cast<LockFn>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock"));
    ULONG_PTR cookie = 0;
    if (!lock || lock(0, nullptr, &cookie) != 0) return 102;
    return *g_badAddress;
  } else if (scenario == "deepcall") {
    return Outermost(1);
  } else if (scenario == "otherloaderlock") {
    g_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, LoaderLockHolder, nullptr, 0, nullptr));
    WaitForSingleObject(g_go, INFINITE);
    return *g_badAddress;
  } else if (scenario == "laterloaderlock") {
    g_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, LateLoaderLockHolder, nullptr, 0, nullptr));
    WaitForSingleObject(g_go, INFINITE);
    return *g_badAddress;
  } else if (scenario == "heaplocked") {
    // As a fault inside the heap: the faulting thread holds the heap's lock.
    HeapLock(GetProcessHeap());
    return *g_badAddress;
  } else if (scenario == "badcontext") {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = kCraftedCode;
    EXCEPTION_POINTERS pointers{&record, reinterpret_cast<CONTEXT*>(uintptr_t{0x20})};
    create(&pointers);
  } else if (scenario == "crafted") {
    CraftedReport(create, false);
  } else if (scenario == "nested") {
    CraftedReport(create, true);
  } else if (scenario == "manythreads") {
    for (int i = 0; i < kManyThreads; ++i) CloseHandle(CreateThread(nullptr, 0, Sleeper, nullptr, 0, nullptr));
    while (g_sleepers < kManyThreads) Sleep(10);
    return *g_badAddress;
  } else if (scenario == "threadsstarting") {
    for (int i = 0; i < kStarters; ++i) CloseHandle(CreateThread(nullptr, 0, Starter, nullptr, 0, nullptr));
    while (g_starting < kStarters) Sleep(10);
    Sleep(200);  // the starts are under way
    return *g_badAddress;
  } else if (scenario == "nocontext") {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = kCraftedCode;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    create(&pointers);
  }
  return 0;
}

// ---- the parent ------------------------------------------------------------

std::string Lf(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

struct CrashResult {
  DWORD code;
  std::string report;  // LF line ends
  std::string box;     // caption, "---", text
};

CrashResult Crash(const std::string& scenario, const ovktest::TempDir& dir) {
  CrashResult r;
  r.code = static_cast<DWORD>(ovktest::RunChild("crash", scenario + "|" + dir.path(), 60000));
  r.report = Lf(ovktest::ReadFileBytes(dir.file("except.log")));
  r.box = ovktest::ReadFileBytes(dir.file("box.txt"));
  return r;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string OwnPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

std::string Quoted(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)");
}

const std::string kCutLine = "\n\nThe report was cut here: writing it took longer than 10 seconds.\n";

const std::string kNoticeTail =
    "Please send it to the application author to help to improve the application.\n"
    "Please press OK to end the process";

// The sections before the exception, in order and in their formats.
void ExpectSystemSections(const std::string& report) {
  const std::string size = "(0|(\\d+g)?(\\d+m)?(\\d+k)?\\d*)";
  const std::regex head(
      std::string("^").append(Quoted(OwnPath())) +
      "\nCMD Line: [^\n]*--child=crash[^\n]*\n"
      "\\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d{1,2}:\\d{1,2}:\\d{1,2}\\.\\d{1,3}\n\n"
      "(OS details:\n   Version: \\d+\\.\\d+\\.\\d+\n   OS type=Windows[^\n]*\n)?"
      "Processor details:\n   number of processors: \\d+\n   processor type: \\d+\n"
      "   processor level: \\d+\n   processor revision: [0-9a-f]{4}\n(   [A-Z][^\n]*\n)?(   Speed: [1-9]\\d* MHz\n)?\n"
      "Memory:\n   free: " +
      size + "\n   total: " + size + "\n   swap: " + size +
      "\n"
      "Disks:\n(   [A-Z]:\\\\: [^\n]+\n)+\n"
      "\nModules:\n");
  EXPECT_TRUE(std::regex_search(report, head)) << report.substr(0, 1500);
  const std::regex module("\t" + kHex + " - " + kHex +
                          "\t[^\t\n]+\t\\[\\d+/\\d+\\](\tVersion \\d+\\.\\d+\\.\\d+\\.\\d+)?");
  size_t at = report.find("\nModules:\n");
  ASSERT_NE(at, std::string::npos);
  at += 10;
  int modules = 0;
  for (size_t end; (end = report.find('\n', at)) != std::string::npos && report[at] == '\t'; at = end + 1, ++modules)
    EXPECT_TRUE(std::regex_match(report.substr(at, end - at), module)) << report.substr(at, end - at);
  EXPECT_GE(modules, 3);
  EXPECT_NE(report.find("\texguard.dll\t"), std::string::npos);
}

// A line break and a rule of count characters.
std::string Rule(char c, size_t count) {
  std::string rule(1, '\n');
  rule.append(count, c);
  return rule;
}

// The fault sections in order; returns the text from the exception record on.
std::string ExpectFaultSections(const std::string& report, const std::string& record) {
  size_t start = report.find(record);
  EXPECT_NE(start, std::string::npos) << "no " << record;
  if (start == std::string::npos) return {};
  std::string fault = report.substr(start);
  size_t stack = fault.find(Rule('=', 98).append("\nThe call stack:\n"));
  size_t last = fault.find("\nThe last stack frame:\n\n");
  size_t disasm = fault.find("\nDisassembly:\n");
  size_t rule = fault.find(Rule('=', 98).append("\n"), disasm);
  size_t threads = fault.find(std::string("\n\n").append(Rule('=', 84)).append("\nThread ID: "));
  EXPECT_TRUE(stack < last && last < disasm && disasm < rule && rule < threads && threads != std::string::npos)
      << fault.substr(0, 3000);
  return fault;
}

void ExpectThreads(const std::string& fault) {
  EXPECT_TRUE(
      std::regex_search(fault, std::regex("\nThread ID: [0-9a-f]+,\tusagecount=\\d+,\tpriority=[0-9a-f]+[+-]\\d+ "
                                          "= the current thread\n")));
  EXPECT_NE(fault.find("running\n"), std::string::npos);
  EXPECT_NE(fault.find("not running (?), the context follows:\n"), std::string::npos);
}

void ExpectBoxNamesReport(const CrashResult& r, const std::string& path) {
  EXPECT_EQ(r.box, OwnPath() +
                       "\n---\nThe application has generated an exception.\n"
                       "The debug log has been written to '" +
                       path + "'.\n" + kNoticeTail);
}

TEST(CrashReport, AccessViolationWritesTheWholeReportAndEndsWithItsCode) {
  ovktest::TempDir dir;
  CrashResult r = Crash("av", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  ExpectBoxNamesReport(r, "except.log");
  ExpectSystemSections(r.report);
  std::string fault = ExpectFaultSections(r.report, "EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x");
  EXPECT_TRUE(std::regex_search(
      fault, std::regex("^EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x" + kHex + "\nParams:  0x00 0x04 \n\n")));
  EXPECT_TRUE(std::regex_search(fault, std::regex("\n[ER]IP=0x[0-9a-f]+ ")));
  // The faulting instruction is listed, marked, with its address.
  EXPECT_TRUE(std::regex_search(fault, std::regex("\n==>\t" + kHex + "\t[0-9a-f ]{24}\t[a-z]+ ")));
  ExpectThreads(fault);
}

struct Scenario {
  const char* name;
  DWORD code;
  const char* record;  // how the exception record begins
};

TEST(CrashReport, EachFaultReachesTheReport) {
  const Scenario scenarios[] = {
      {"raise", kUnnamedCode, "e0001234 Non continuable\nAddress: 0x"},
      {"ud2", EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION Continuable\nAddress: 0x"},
      {"div0", EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO Continuable\nAddress: 0x"},
      {"nullcall", EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x"},
      {"stack", EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
      {"terminate", kExguardUncaughtCppException, "e0435050 Non continuable\nAddress: 0x"},
      // No other thread can start while the faulting one holds the loader lock.
      {"loaderlock", EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ovktest::TempDir dir;
    CrashResult r = Crash(s.name, dir);
    EXPECT_EQ(r.code, s.code);
    ExpectBoxNamesReport(r, "except.log");
    ExpectSystemSections(r.report);
    std::string fault = ExpectFaultSections(r.report, s.record);
    if (std::string(s.name) == "raise") {
      EXPECT_NE(fault.find("\nParams:  0x01 0x02 \n"), std::string::npos);
    }
    if (std::string(s.name) == "ud2") {
      EXPECT_TRUE(std::regex_search(fault, std::regex("\n==>\t" + kHex + "\t0f0b {20}\tud2")));
    }
    if (std::string(s.name) == "nullcall") {
      // Nothing to list at address 0: the listing centres on the call that
      // jumped there, found before the return address on the stack.
      EXPECT_NE(fault.find("Address: 0x" + std::string(sizeof(void*) * 2, '0') + "\n"), std::string::npos);
      EXPECT_TRUE(std::regex_search(fault, std::regex("\n==>\t" + kHex + "\t[0-9a-f ]{24}\tcall ")))
          << fault.substr(0, 4000);
    }
    ExpectThreads(fault);
  }
}

TEST(CrashReport, CraftedPointersGiveNestedRecordsFramesAndDumps) {
  ovktest::TempDir dir;
  CrashResult r = Crash("crafted", dir);
  EXPECT_EQ(r.code, kCraftedCode);
  std::string fault = ExpectFaultSections(r.report, "e0000042 Continuable\n");
  EXPECT_TRUE(std::regex_search(
      fault, std::regex("^e0000042 Continuable\nAddress: 0x0+\nParams:  0x7f \n\nAssociated\n"
                        "EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x0+\nParams:  0x00 0x04 \n\n\n")));
  // Only the control and integer blocks were given.
  size_t stack = fault.find("The call stack:");
  std::string registers = fault.substr(0, stack);
  EXPECT_EQ(registers.find("DR0="), std::string::npos);
  EXPECT_EQ(registers.find("FPU:"), std::string::npos);
  EXPECT_EQ(registers.find("GS="), std::string::npos);
  EXPECT_EQ(registers.find("Extended registers:"), std::string::npos);
  // Two frames, oldest first, each at the call before its return address;
  // the odd saved frame pointer ends the chain.
  std::string calls = fault.substr(stack, fault.find("\nThe last stack frame:") - stack);
  int frames = 0;
  for (size_t at = 0; (at = calls.find("\nLast instruction:\n", at)) != std::string::npos; ++at) ++frames;
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(std::regex_search(calls, std::regex("\n" + kHex + ": exguard_crash_test\\.exe ")));
  EXPECT_TRUE(std::regex_search(calls, std::regex("\nLast instruction:\n\t" + kHex + "\te800000000 {14}\tcall ")));
  EXPECT_NE(fault.find("\nDumping " + kRegSi + " ["), std::string::npos);
  EXPECT_NE(fault.find("crafted buffer contents"), std::string::npos);
}

TEST(CrashReport, WithoutAContextTheThreadsFollowTheRecord) {
  ovktest::TempDir dir;
  CrashResult r = Crash("nocontext", dir);
  EXPECT_EQ(r.code, kCraftedCode);
  const std::string text = "e0000042 Continuable\nAddress: 0x" + std::string(sizeof(void*) * 2, '0') + "\n";
  size_t record = r.report.find(text);
  ASSERT_NE(record, std::string::npos) << r.report;
  EXPECT_EQ(r.report.find(std::string("\n\n").append(Rule('=', 84)).append("\nThread ID: "), record),
            record + text.size());
  EXPECT_EQ(r.report.find("The call stack:", record), r.report.find("The call stack:", r.report.find("Thread ID:")));
}

TEST(CrashReport, ConcurrentFaultsWriteOneReport) {
  ovktest::TempDir dir;
  CrashResult r = Crash("twofaults", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  ExpectBoxNamesReport(r, "except.log");
  size_t first = r.report.find("EXCEPTION_ACCESS_VIOLATION");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.report.find("EXCEPTION_ACCESS_VIOLATION", first + 1), std::string::npos);
  EXPECT_EQ(r.report.find("\nModules:\n"), r.report.rfind("\nModules:\n"));
  EXPECT_TRUE(r.report.ends_with("\n")) << r.report.substr(r.report.size() - 200);
}

// Links the faulting code hands over are tested before they are followed:
// what cannot be read is left out and the rest of the report follows.
TEST(CrashReport, UnreadableRecordLinksAndContextsAreLeftOut) {
  for (const char* scenario : {"nested", "badcontext"}) {
    SCOPED_TRACE(scenario);
    ovktest::TempDir dir;
    CrashResult r = Crash(scenario, dir);
    EXPECT_EQ(r.code, kCraftedCode);
    ExpectBoxNamesReport(r, "except.log");
    size_t record = r.report.find("e0000042 Continuable\nAddress: 0x");
    ASSERT_NE(record, std::string::npos) << r.report;
    EXPECT_EQ(r.report.find("\nAssociated\n"), std::string::npos);
    EXPECT_NE(r.report.find("= the current thread\n", record), std::string::npos);
    EXPECT_TRUE(r.report.ends_with("\n"));
  }
}

// The frames of the faulting thread are found through the frame pointers
// that every module of ours keeps; the walk ends before it leaves the stack.
TEST(CrashReport, CallStackNamesTheCallersOfTheFaultingFunction) {
  ovktest::TempDir dir;
  CrashResult r = Crash("deepcall", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  std::string fault = ExpectFaultSections(r.report, "EXCEPTION_ACCESS_VIOLATION Continuable\n");
  size_t stack = fault.find("The call stack:");
  std::string calls = fault.substr(stack, fault.find("\nThe last stack frame:") - stack);
  std::regex frame("\n" + kHex + ": exguard_crash_test\\.exe ");
  auto frames = std::distance(std::sregex_iterator(calls.begin(), calls.end(), frame), std::sregex_iterator());
  EXPECT_GE(frames, 3) << calls.substr(0, 6000);
}

// A report whose writer does not come back (its thread cannot start, or it
// waits for a lock the faulting code holds or another thread keeps) does not
// keep the process: after a bounded wait the faulting thread ends the report
// with the line that says it was cut, tells the user and ends the process
// with the exception's code.
TEST(CrashReport, AStuckReportIsCutAndTheUserToldStill) {
  struct Stuck {
    const char* scenario;
    bool fileOpened;  // whether the writer came as far as its file
  };
  for (const Stuck& s : {Stuck{"otherloaderlock", false}, Stuck{"heaplocked", false}, Stuck{"laterloaderlock", true}}) {
    SCOPED_TRACE(s.scenario);
    ovktest::TempDir dir;
    const DWORD start = GetTickCount();
    CrashResult r = Crash(s.scenario, dir);
    EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
    // The wait is 15 s; twice that leaves room for a loaded machine.
    EXPECT_LT(GetTickCount() - start, 30000u);
    if (!s.fileOpened) {
      EXPECT_EQ(r.box, OwnPath() +
                           "\n---\nThe application has generated an exception.\n"
                           "No debug log could be written.\nPlease press OK to end the process");
      continue;
    }
    ExpectBoxNamesReport(r, "except.log");
    EXPECT_TRUE(r.report.starts_with(OwnPath() + "\nCMD Line: ")) << r.report;
    EXPECT_TRUE(r.report.ends_with(kCutLine)) << r.report;
    EXPECT_EQ(Count(r.report, "The report was cut here"), 1u);
  }
}

// A crash in a process of hundreds of threads is reported and the user told.
// A whole report lists every thread; on a loaded machine the report may pass
// its 10 s bound, and then it ends with the line that says it was cut. That
// the sample gap passes once for all threads, which keeps such a report well
// within its bound, is tested on the thread list itself, with no bound.
TEST(CrashReport, HundredsOfThreadsAreReportedAndTheUserTold) {
  ovktest::TempDir dir;
  CrashResult r = Crash("manythreads", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  ExpectBoxNamesReport(r, "except.log");
  EXPECT_TRUE(r.report.starts_with(OwnPath() + "\nCMD Line: ")) << r.report.substr(0, 2000);
  const size_t cuts = Count(r.report, "The report was cut here");
  if (cuts == 0) {
    // The sleepers, the two helper threads and the faulting one.
    EXPECT_GE(Count(r.report, "\nThread ID: "), static_cast<size_t>(kManyThreads + 3));
  } else {
    EXPECT_EQ(cuts, 1u);
    EXPECT_TRUE(r.report.ends_with(kCutLine));
  }
}

// While threads keep starting, the report's module lookups wait for the
// loader lock behind every new thread, for as long as chance has it: the
// report still ends, whole or with the line that says it was cut, and the
// user is told. Several runs, as how long a lookup waits is a matter of chance.
TEST(CrashReport, ThreadsThatKeepStartingStillGetTheReportAndTheNotice) {
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    ovktest::TempDir dir;
    CrashResult r = Crash("threadsstarting", dir);
    EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
    ExpectBoxNamesReport(r, "except.log");
    EXPECT_TRUE(r.report.starts_with(OwnPath() + "\nCMD Line: ")) << r.report;
    const size_t cuts = Count(r.report, "The report was cut here");
    if (cuts == 0) {
      EXPECT_NE(r.report.find("= the current thread\n"), std::string::npos) << r.report;
    } else {
      EXPECT_EQ(cuts, 1u);
      EXPECT_TRUE(r.report.ends_with(kCutLine)) << r.report;
    }
  }
}

TEST(CrashReport, UnwritableFolderFallsBackToTheTemporaryFolder) {
  ovktest::TempDir dir;
  CrashResult r = Crash("unwritable", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  const std::string fallback = dir.path() + "\\tmp\\except.log";
  ExpectBoxNamesReport(r, fallback);
  std::string report = Lf(ovktest::ReadFileBytes(fallback));
  ExpectSystemSections(report);
  EXPECT_NE(report.find("EXCEPTION_ACCESS_VIOLATION Continuable"), std::string::npos);
}

TEST(CrashReport, NoWritableFolderSaysSoInTheBox) {
  ovktest::TempDir dir;
  CrashResult r = Crash("noreport", dir);
  EXPECT_EQ(r.code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(r.box, OwnPath() +
                       "\n---\nThe application has generated an exception.\n"
                       "No debug log could be written.\nPlease press OK to end the process");
}

}  // namespace
