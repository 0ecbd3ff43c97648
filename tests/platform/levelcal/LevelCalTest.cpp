/*
 * Drives the calibration library through its three exported calls, bound at run time. A file is
 * loaded into a handle; the handle, a model name and a frequency then turn a raw reading into dBm
 * in a LEVEL_RECORD, until the handle is unloaded. A refusal shows as a negative handle from the
 * load and as 0 from the lookup, with the level left as it was.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "StalledPipe.h"
#include "TempDir.h"
#include "levelcal.h"

namespace {

// Binds the library by name, as the application ("levelcal.dll") and the
// receiver API library ("LevelCal") do.
class LevelCal {
 public:
  // When the library or an export is missing, the pointers stay null, so bound() has to be checked
  // before calling through them. Each object holds its own module reference, so two of them can
  // share one library.
  explicit LevelCal(const char* name = "levelcal.dll") : module_(LoadLibraryA(name)) {
    if (!module_) return;
    load = reinterpret_cast<LoadCALFileFn>(GetProcAddress(module_, "LoadCALFile"));
    getCS = reinterpret_cast<GetCSFn>(GetProcAddress(module_, "GetCS"));
    unload = reinterpret_cast<UnloadFn>(GetProcAddress(module_, "Unload"));
  }
  ~LevelCal() {
    if (module_) FreeLibrary(module_);
  }
  bool bound() const { return load && getCS && unload; }
  HMODULE module() const { return module_; }

  LoadCALFileFn load = nullptr;
  GetCSFn getCS = nullptr;
  UnloadFn unload = nullptr;

 private:
  HMODULE module_;
};

// A value no conversion here is expected to produce, so finding it afterwards shows that dbm was
// not written.
constexpr double kNoLevel = 12345.0;

LEVEL_RECORD Record(uint8_t raw) {
  LEVEL_RECORD rec{};
  rec.size = sizeof(LEVEL_RECORD);
  rec.raw = raw;
  rec.dbm = kNoLevel;
  return rec;
}

// Rows give lower edge, upper edge and offset. Both comment signs, blank lines, a CRLF ending,
// uneven spacing and signed offsets all have to be accepted.
const char kTable[] =
    "# test calibration\n"
    "[OV-K751]\r\n"
    "  0        1000000   2.5\n"
    "1000000    2000000  -1\n"
    "\n"
    "; other model\n"
    "[OV-K742]\n"
    "0 30000000 +10\n";

class LevelCalFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.bound());
    ASSERT_TRUE(ovktest::WriteFileBytes(dir.file("t.cal"), kTable));
  }
  int Load(const std::string& text) {
    const std::string path = dir.file("x.cal");
    EXPECT_TRUE(ovktest::WriteFileBytes(path, text));
    return lib.load(path.c_str());
  }
  LevelCal lib;
  ovktest::TempDir dir;
};

TEST(LevelCalExports, BothLoadNamesGiveOneLibraryWithUndecoratedNames) {
  LevelCal byFile("levelcal.dll");
  LevelCal byName("LevelCal");
  ASSERT_TRUE(byFile.bound());
  EXPECT_EQ(byFile.module(), byName.module());
  // In a 32-bit build the GetCS arguments take 4 + 4 + 4 + 8 + 4 = 24 bytes, the 8 being the
  // 64-bit frequency.
  for (const char* decorated : {"LoadCALFile@4", "GetCS@24", "Unload@4", "_GetCS@24"})
    EXPECT_EQ(GetProcAddress(byFile.module(), decorated), nullptr) << decorated;
}

TEST_F(LevelCalFile, LevelIsRawScaleWithTheBandOffset) {
  const int h = lib.load(dir.file("t.cal").c_str());
  ASSERT_GE(h, 0);
  // The expected scale is -140 + raw * 120 / 255: raw 51 gives -116 and 102 gives -92, before the
  // offset. Cutting 0x100000000 to 32 bits would give 0 Hz, land in the first band and add 2.5.
  struct Case {
    const char* model;
    uint64_t hz;
    uint8_t raw;
    double dBm;
  } cases[] = {
      {"OV-K751", 0, 0, -140.0 + 2.5},         {"OV-K751", 999999, 255, -20.0 + 2.5},
      {"OV-K751", 1000000, 51, -116.0 - 1.0},   // upper edge belongs to the next band
      {"ov-k751", 1999999, 51, -117.0},         // model keys ignore case
      {"OV-K751", 2000000, 51, -116.0},         // outside every band: no offset
      {"OV-K751", 0x100000000ULL, 51, -116.0},  // the full 64-bit frequency counts
      {"OV-K742", 5000000, 102, -92.0 + 10.0},
  };
  for (const Case& c : cases) {
    LEVEL_RECORD rec = Record(c.raw);
    EXPECT_EQ(lib.getCS(h, c.model, -1, c.hz, &rec), LEVELCAL_FILLED) << c.model << " " << c.hz;
    EXPECT_NEAR(rec.dbm, c.dBm, 1e-9) << c.model << " " << c.hz;
    EXPECT_EQ(rec.raw, c.raw);
  }
  lib.unload(h);
}

TEST_F(LevelCalFile, NothingIsFilledForAnUnknownModelHandleOrShortRecord) {
  const int h = lib.load(dir.file("t.cal").c_str());
  ASSERT_GE(h, 0);
  LEVEL_RECORD rec = Record(100);
  EXPECT_EQ(lib.getCS(h, "OV-K755", -1, 1000, &rec), 0);
  EXPECT_EQ(lib.getCS(h + 1000, "OV-K751", -1, 1000, &rec), 0);
  EXPECT_EQ(lib.getCS(LEVELCAL_NO_HANDLE, "OV-K751", -1, 1000, &rec), 0);
  EXPECT_EQ(lib.getCS(h, nullptr, -1, 1000, &rec), 0);
  EXPECT_EQ(lib.getCS(h, "OV-K751", -1, 1000, nullptr), 0);
  rec.size = 8;
  EXPECT_EQ(lib.getCS(h, "OV-K751", -1, 1000, &rec), 0);
  EXPECT_EQ(rec.dbm, kNoLevel);

  lib.unload(h);
  // The size is made valid again; otherwise the short record would explain the refusal and the
  // unloaded handle would go untested.
  rec.size = sizeof(LEVEL_RECORD);
  EXPECT_EQ(lib.getCS(h, "OV-K751", -1, 1000, &rec), 0) << "unloaded handle";
  EXPECT_EQ(rec.dbm, kNoLevel);
}

TEST_F(LevelCalFile, UnloadToleratesAnyHandle) {
  const int h = lib.load(dir.file("t.cal").c_str());
  ASSERT_GE(h, 0);
  for (int any : {LEVELCAL_NO_HANDLE, -1, h + 77, INT_MIN, INT_MAX}) lib.unload(any);
  lib.unload(h);
  lib.unload(h);
  // A new load gets a fresh handle: the stale one stays dead.
  const int h2 = lib.load(dir.file("t.cal").c_str());
  EXPECT_GE(h2, 0);
  EXPECT_NE(h2, h);
  LEVEL_RECORD rec = Record(1);
  EXPECT_EQ(lib.getCS(h, "OV-K751", -1, 1, &rec), 0);
  lib.unload(h2);
}

TEST_F(LevelCalFile, FilesThatCannotBeUsedAreRefused) {
  EXPECT_LT(lib.load(dir.file("missing.cal").c_str()), 0);
  EXPECT_LT(lib.load(""), 0);
  EXPECT_LT(lib.load(nullptr), 0);
  // A good heading does not save a file with one bad line. The band from 100 to 100 is empty
  // because the upper edge is excluded.
  for (const char* bad : {
           "",                            // no model at all
           "0 100 1\n",                   // band before any model
           "[OV-K751]\n0 100\n",          // missing offset
           "[OV-K751]\n0 100 1 extra\n",  // trailing field
           "[OV-K751]\n100 100 1\n",      // empty band
           "[OV-K751]\n-5 100 1\n",       // negative frequency
           "[OV-K751]\n0 100 1dB\n",      // not a number
           "[OV-K751\n0 100 1\n",         // open section
           "[ ]\n0 100 1\n",              // empty key
       })
    EXPECT_LT(Load(bad), 0) << bad;
}

// A name that opens a device (COM1 in the settings) is refused at once;
// reading it would wait forever and the program would never start.
TEST_F(LevelCalFile, ANameThatIsNoDiskFileIsRefusedWithoutWaiting) {
  ovktest::StalledPipe device;
  ASSERT_TRUE(device.Open());
  // Starts at 0, which would pass for a handle, so the last check fails unless the load really
  // returned a refusal.
  int got = 0;
  EXPECT_TRUE(device.ReturnsWithin(3000, [&] { got = lib.load(device.Name().c_str()); }));
  EXPECT_LT(got, 0);
}

TEST(LevelCalShipped, ShippedFileIsFoundBesideTheLibraryByItsBareName) {
  LevelCal lib;
  ASSERT_TRUE(lib.bound());
  ovktest::TempDir elsewhere;
  char old[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
  const int h = lib.load("ovk751.cal");
  // The current directory belongs to the whole process. It is restored before the assertion, whose
  // early return would leave later tests running in the temporary directory.
  SetCurrentDirectoryA(old);
  ASSERT_GE(h, 0);
  LEVEL_RECORD rec = Record(0);
  for (uint64_t hz : {9000ULL, 10000000ULL, 30000000ULL}) {
    // Reset each round, so a level left from the previous frequency cannot pass. Raw 0 is -140,
    // which leaves the file's offset up to 3 dB either way.
    rec.dbm = kNoLevel;
    EXPECT_EQ(lib.getCS(h, "OV-K751", -1, hz, &rec), LEVELCAL_FILLED) << hz;
    EXPECT_NEAR(rec.dbm, -140.0, 3.0) << hz;
  }
  lib.unload(h);
}

}  // namespace
