// Table tests of the report's pure functions.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "CpuInfo.h"
#include "CrashReporter.h"
#include "Disassembler.h"
#include "FaultSections.h"
#include "Listing.h"
#include "SizeFormat.h"
#include "SystemSections.h"

namespace {

using namespace exguard;

// Units step by 1024 and parts that are zero are left out: 1073741829 is 1 GiB plus 5 bytes and
// gives "1g5", with no "0m0k" between. Gigabytes are the largest unit, so their count may run past
// one digit, as in "74g518m". Only a value of 0 writes a lone "0".
TEST(ExguardFormat, SizesSplitIntoGigaMegaKiloAndBytes) {
  const struct {
    uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {1024, "1k"},
      {1025, "1k1"},
      {1536, "1k512"},
      {2097152, "2m"},
      {1073741829, "1g5"},
      {2147483647, "1g1023m1023k1023"},
      {(12ull << 30) | (345ull << 20) | (678ull << 10) | 9, "12g345m678k9"},
      {(74ull << 30) | (518ull << 20), "74g518m"},
  };
  for (const auto& c : cases) {
    char text[32];
    FormatSize(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// The return value is the number of digits written, and the caller needs it because no null
// follows them. Zero counts as no digits at all: the result is 0 and the buffer stays untouched,
// so a caller that wants "0" has to write it itself.
TEST(ExguardFormat, DecimalWritesDigitsWithoutTerminator) {
  char text[12] = "xxxxxxxxxxx";
  EXPECT_EQ(FormatDecimal(0, text), 0);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(FormatDecimal(4294967295u, text), 10);
  // The largest 32-bit value takes ten digits; the eleventh character must still be the filler.
  EXPECT_EQ(std::string(text, 11), "4294967295x");
}

// Platform 1 is the Windows 95 line and 2 is NT, which is what tells the two 4.0 rows apart. In
// the 4.x line the minor number works as a range: 89 is still Windows 98, while 90 is Windows ME.
// Versions without a name of their own, such as 5.2 and 6.1, give plain "Windows".
TEST(ExguardFormat, WindowsNamesFollowVersionAndPlatform) {
  const struct {
    unsigned major, minor, platform;
    const char* name;
  } cases[] = {
      {3, 51, 2, "Windows NT 3.51"}, {4, 0, 2, "Windows NT 4.0"}, {4, 0, 1, "Windows 95"},   {4, 10, 1, "Windows 98"},
      {4, 89, 1, "Windows 98"},      {4, 90, 1, "Windows ME"},    {5, 0, 2, "Windows 2000"}, {5, 1, 2, "Windows XP"},
      {5, 2, 2, "Windows"},          {6, 1, 2, "Windows"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(WindowsName(c.major, c.minor, c.platform), c.name) << c.major << "." << c.minor;
}

TEST(ExguardFormat, ExceptionCodesHaveTheirNames) {
  const struct {
    DWORD code;
    const char* name;
  } cases[] = {
      // clang-format off
      {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"}, {0x80000003, "EXCEPTION_BREAKPOINT"},
      {0x80000004, "EXCEPTION_SINGLE_STEP"},           {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
      {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},         {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
      {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"}, {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
      {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"}, {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
      {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
      {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"}, {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
      {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},       {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
      {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
      {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},      {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_STREQ(ExceptionName(c.code), c.name);
  // A code without a name gives a null pointer, not an empty string, so callers must test for it
  // before printing.
  EXPECT_EQ(ExceptionName(0xE0001234), nullptr);
  EXPECT_EQ(ExceptionName(0), nullptr);
}

// The revision holds the model in its high byte and the stepping in its low byte: 0x0803 is model
// 8, stepping 3. When no exact row fits, some vendors fall back to a general name, as Intel family
// 16 gives "Intel" and AMD family 15 gives "AMD". Other combinations give an empty string, never
// null in these cases.
TEST(ExguardFormat, ProcessorNamesFromVendorFamilyModelAndStepping) {
  const struct {
    const char* vendor;
    int family;
    unsigned revision;
    const char* name;
  } cases[] = {
      {"GenuineIntel", 6, 0x0803, "Pentium III (Coppermine)"},
      {"GenuineIntel", 5, 0x0105, "Pentium 5V (FDIV)"},
      {"GenuineIntel", 5, 0x020B, "Pentium 3.5 V"},
      {"GenuineIntel", 5, 0x0203, "Intel"},  // no row: the family test names it
      {"GenuineIntel", 6, 0x0503, "Pentium II"},
      {"GenuineIntel", 6, 0x0A00, "Pentium III (Cascades)"},
      {"GenuineIntel", 15, 0x0000, "Pentium 4 (Willamette)"},
      {"GenuineIntel", 16, 0x0000, "Intel"},
      {"AuthenticAMD", 6, 0x0402, "AMD Athlon"},
      {"AuthenticAMD", 15, 0x0402, "AMD"},
      {"AuthenticAMD", 5, 0x0304, "AMD K5"},
      {"AuthenticAMD", 5, 0x0D07, "AMD K6-2+ or K6-III+"},
      {"CyrixInstead", 5, 0x0402, "Cyrix GXm"},
      {"CyrixInstead", 5, 0x0200, "Cyrix 6x86"},
      {"CyrixInstead", 6, 0x0105, "VIA Cyrix III (Joshua)"},
      {"CyrixInstead", 7, 0x0000, ""},
      {"NexGenDriven", 5, 0x0000, "NexGen Nx586"},
      {"CentaurHauls", 6, 0x0601, "VIA Cyrix III (Samuel)"},
      {"CentaurHauls", 6, 0x0701, ""},
      {"GenuineTMx86", 5, 0x0401, ""},
      {"RiseRiseRise", 5, 0x0000, ""},
      {"UMC UMC UMC ", 4, 0x0000, ""},
      {"SomethingNew", 6, 0x0803, ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(ProcessorNameFor(c.vendor, c.family, c.revision), c.name) << c.vendor << " " << c.family;
}

// The result is the zero-based position of the key: "Genuine" has seven letters, so "Intel" is
// found at 7. Position 0 is a hit, as with "Cyrix", and only -1 means absent, so the result must
// not be used as a truth value.
TEST(ExguardFormat, VendorKeysAreFoundAnywhereInTheText) {
  EXPECT_EQ(FindVendorKey("GenuineIntel", "Intel"), 7);
  EXPECT_EQ(FindVendorKey("AuthenticAMD", "AMD"), 9);
  EXPECT_EQ(FindVendorKey("CyrixInstead", "Cyrix"), 0);
  EXPECT_EQ(FindVendorKey("CyrixInstead", "Intel"), -1);
  // Twelve vendor characters and the terminating null.
  char vendor[13];
  GetCpuVendor(vendor);
  EXPECT_EQ(std::string(vendor).size(), 12u);
}

TEST(ExguardFormat, SpeedIsPositiveOrLeftOut) {
  EXPECT_EQ(MeasureCpuSpeed(0, 50, 15, 0x100), 0);
  EXPECT_EQ(MeasureCpuSpeed(1, 0, 15, 0x100), 0);
  // Both priorities are noted before the measurement and compared after it, since a measurement
  // that left either one changed would affect the rest of the process.
  int before = GetThreadPriority(GetCurrentThread());
  DWORD classBefore = GetPriorityClass(GetCurrentProcess());
  // The speed depends on the machine, so only its sign can be checked; 0 is allowed and stands for
  // no figure.
  EXPECT_GE(MeasureCpuSpeed(1, 10, 15, 0x100), 0);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), classBefore);
}

// One word packs the operand's kind, its modifiers and, from bit 20 up, a size number: 1 is byte,
// 2 word, 3 dword, 4 qword. kOperandMemory | (3u << 20) therefore gives "dword ptr ". Size 0 and
// the unlisted 12 write no size word, leaving "addr " and "ptr ". Bit 0x10000 adds "segment",
// except where kModString is set too: then only "string" appears. Every prefix that is not empty
// ends in a blank, because the operand text follows directly.
TEST(ExguardFormat, OperandPrefixWordsInModifierSizeKindOrder) {
  const struct {
    unsigned word;
    const char* prefix;
  } cases[] = {
      {kOperandRegister | (3u << 20), ""},  // registers carry no size word
      {kOperandImmediate | (1u << 20), "byte "},
      {kOperandImmediate | kModSigned | (3u << 20), "signed dword "},
      {kOperandRelative | kModSigned | (1u << 20), "signed byte rel "},
      {kOperandAbsolute, "addr "},
      {kOperandMemory | (3u << 20), "dword ptr "},
      {kOperandMemory | 0x10000 | (2u << 20), "segment word ptr "},
      {kOperandMemory | kModString | 0x10000 | (4u << 20), "string qword ptr "},
      {kOperandPointer | (5u << 20), "16byte ptr* "},
      {kOperandOffset | kModConst | (6u << 20), "const float32 offset "},
      {kOperandMemory | (7u << 20), "double ptr "},
      {kOperandMemory | (8u << 20), "long double ptr "},
      {kOperandMemory | (9u << 20), "BCD10 ptr "},
      {kOperandMemory | (10u << 20), "SIMD128 ptr "},
      {kOperandMemory | (11u << 20), "FPENV224 ptr "},
      {kOperandMemory | (12u << 20), "ptr "},
  };
  for (const auto& c : cases) {
    // A new ReportFile for each row, because its text accumulates.
    ReportFile file;
    PrintOperandFlags(file, c.word);
    EXPECT_EQ(file.text(), c.prefix) << std::hex << c.word;
  }
}

// A write that fails (a full disk) is remembered: the box must not claim a
// report that is not whole.
TEST(ExguardFormat, ReportFileTellsWhetherEveryWriteReachedTheFile) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // With 0 as its number GetTempFileNameA also creates the file, which is why OPEN_EXISTING works
  // below.
  GetTempFileNameA(folder, "exg", 0, path);
  // A handle opened only for reading makes the write fail, which stands in for the full disk.
  for (DWORD access : {DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
    // Share mode 0 lets the second pass open the file only after the first handle is closed. The
    // test does not close it, so it relies on ReportFile doing that when it goes out of scope.
    HANDLE handle = CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ReportFile file(handle);
    file.Write("line\n");
    // Write may only fill the buffer; the flush forces the attempt whose outcome Failed() reports.
    file.Flush();
    EXPECT_EQ(file.Failed(), access == GENERIC_READ);
  }
  DeleteFileA(path);
}

TEST(ExguardFormat, NoticeNamesTheReportOrSaysThereIsNone) {
  // Room for the longest path plus the fixed sentences around it.
  char text[MAX_PATH + 512];
  ComposeNotice("except.log", text, sizeof text);
  EXPECT_STREQ(text,
               "The application has generated an exception.\nThe debug log has been written to 'except.log'.\n"
               "Please send it to the application author to help to improve the application.\n"
               "Please press OK to end the process");
  ComposeNotice("C:\\temp\\except.log", text, sizeof text);
  EXPECT_NE(std::string(text).find("written to 'C:\\temp\\except.log'.\n"), std::string::npos);
  // A null path means that no log exists, so the request to send it must disappear along with its
  // name.
  ComposeNotice(nullptr, text, sizeof text);
  EXPECT_STREQ(text,
               "The application has generated an exception.\nNo debug log could be written.\n"
               "Please press OK to end the process");
}

}  // namespace
