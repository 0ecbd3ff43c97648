// The settings record's defaults as stored bytes, the receiver key and the
// checks applied to records read from the file.
#include <gtest/gtest.h>

#include <cstring>

#include "SettingsRecord.h"

namespace {

// Reads by byte offset instead of by field name, so a field that moves within the struct fails the
// test even if its value is right. The copy needs no alignment, but offset plus the size of T must
// stay within the record.
template <typename T>
T At(const SettingsRecord& s, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&s) + offset, sizeof v);
  return v;
}

// Each mode takes 19 doubles, 152 bytes: indexes 0 to 14 are the presets, 15 to 18 the single
// values. Twenty modes end at 8 + 3040 = 3048, where the next field starts.
size_t ModeField(int mode, int index) { return 8 + 152 * mode + 8 * index; }
// Five 4-byte values for each mode, with offset counted in bytes from 0 to 16. The table runs to
// 4268 + 400 = 4668.
size_t FilterField(int mode, int offset) { return 4268 + 20 * mode + offset; }

// Existing settings files hold these bytes as they are, so moving or resizing a field would
// misread every stored record.
TEST(SettingsRecordTest, DefaultsStandAtTheirFileOffsets) {
  const SettingsRecord& d = DefaultSettings;
  struct Int {
    size_t offset;
    int32_t value;
  };
  const Int ints[] = {{0, 0},    {4, 0},     {3048, 800}, {3052, 0}, {3060, 0}, {3064, 10},    {3072, 10}, {3076, 0},
                      {3128, 0}, {3144, 10}, {3148, 0},   {3152, 0}, {3168, 0}, {3192, 0},     {3208, 1},  {3212, 0},
                      {3216, 0}, {3220, 0},  {3224, 1},   {4252, 0}, {4256, 0}, {4260, 16000}, {4668, 0}};
  for (const Int& i : ints) EXPECT_EQ(At<int32_t>(d, i.offset), i.value) << "offset " << i.offset;
  struct Real {
    size_t offset;
    double value;
  };
  const Real doubles[] = {{3080, 0.025}, {3088, 0.015}, {3096, 0.005}, {3104, 4},   {3112, 2}, {3120, 0.2},
                          {3136, 0},     {3160, 1000},  {3176, 15000}, {3184, 100}, {3200, 80}};
  // The comparison is exact: 0.025 has no exact binary form, so a default that had passed through
  // a float would fail here.
  for (const Real& r : doubles) EXPECT_EQ(At<double>(d, r.offset), r.value) << "offset " << r.offset;
  EXPECT_EQ(At<float>(d, 3132), 1000.0f);
  EXPECT_EQ(At<float>(d, 4264), 1000.0f);
  EXPECT_EQ(At<char>(d, 3228), '\0');
  EXPECT_EQ(At<char>(d, 4672), '\0');
  // The last 8 bytes, up to the record's end at 4712, are written to the file too and must have a
  // fixed value.
  for (size_t at = 4704; at < 4712; ++at) EXPECT_EQ(At<uint8_t>(d, at), 0) << "offset " << at;
}

// The gains in the last column are the values before conversion, which multiplies them by 16: 2
// becomes 32 and 4 becomes 64.
TEST(SettingsRecordTest, ModeBlockDefaults) {
  struct Row {
    int mode;
    double firstPreset, secondPreset, lastPreset, sagcReference, ifBandwidth, reserved, gain;
  };
  const Row rows[] = {
      {0, 3000, 3500, 10000, -10, 3000, 3000, 2}, {1, 3000, 3500, 10000, -10, 2000, 3000, 2},
      {2, 3000, 3500, 10000, -10, 2000, 3000, 2}, {3, 3000, 3500, 10000, -10, 2300, 3000, 2},
      {4, 1900, 2000, 3300, -8, 1150, 2300, 2},   {5, 1900, 2000, 3300, -8, 1150, 2300, 2},
      {6, 3000, 3500, 10000, -8, 2300, 3000, 2},  {7, 20, 50, 2500, -6, 250, 3000, 4},
      {8, 1000, 2000, 15000, -6, 6000, 3000, 2},  {9, 1000, 2000, 15000, -6, 6000, 3000, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    const SettingsRecord& d = DefaultSettings;
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 0)), r.firstPreset);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 1)), r.secondPreset);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 14)), r.lastPreset);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 15)), r.sagcReference);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 16)), r.ifBandwidth);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 17)), r.reserved);
    EXPECT_EQ(At<double>(d, ModeField(r.mode, 18)), r.gain);

    // Modes 8 and 9 differ from the rest in the last two filter fields only; the first three are
    // the same for all ten.
    const bool fm = r.mode >= 8;
    EXPECT_EQ(At<int32_t>(d, FilterField(r.mode, 0)), 1);
    EXPECT_EQ(At<float>(d, FilterField(r.mode, 4)), 300.0f);
    EXPECT_EQ(At<float>(d, FilterField(r.mode, 8)), 3000.0f);
    EXPECT_EQ(At<float>(d, FilterField(r.mode, 12)), fm ? -6.0f : 0.0f);
    EXPECT_EQ(At<int32_t>(d, FilterField(r.mode, 16)), fm ? 1 : 0);
  }
  const double cw[15] = {20, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(DefaultSettings.ModeSettings[7].IfPresets[i], cw[i]);
  // Mode ids 10 to 19 are all zero, in both tables.
  const char* from = reinterpret_cast<const char*>(&DefaultSettings);
  // Covers bytes 1528 to 3047, the second half of the mode table; the filter loop below does the
  // same for 4468 to 4667.
  for (size_t at = ModeField(10, 0); at < ModeField(20, 0); ++at) ASSERT_EQ(from[at], 0) << "offset " << at;
  for (size_t at = FilterField(10, 0); at < FilterField(20, 0); ++at) ASSERT_EQ(from[at], 0) << "offset " << at;
}

// The key is stored in front of each record in the settings file and is how a receiver finds its
// own, so a changed result would cut receivers off from their saved settings.
TEST(SettingsRecordTest, SerialKeys) {
  struct Row {
    const char* serial;
    uint32_t key;
  };
  const Row rows[] = {
      {"12345678", 0x10745678},
      {"**DEMO**", 0x9996EE9A},
      {"00000000", 0xFE400000},  // only the third character's base differs
      {"99999999", 0x97D99999},
  };
  for (const Row& r : rows) EXPECT_EQ(SerialKey(r.serial), r.key) << r.serial;

  // A short serial in its 16-byte field: whatever follows the terminator
  // does not change the key.
  char clean[16] = "1234";
  char stale[16] = "1234";
  // The terminator is at index 4, so the stray letters fill 5 to 7, still within the first eight
  // characters that a full serial would use.
  std::memcpy(stale + 5, "XYZ", 3);
  EXPECT_EQ(SerialKey(clean), SerialKey(stale));
  EXPECT_EQ(SerialKey(clean), 0x1070CCD0u);
}

// The flag set here is what lets a later load leave the gains alone; without it they would be
// multiplied by 16 again at each start.
TEST(SettingsRecordTest, ConversionMultipliesEveryGainOnce) {
  SettingsRecord s = DefaultSettings;
  ConvertAudioGains(&s);
  EXPECT_EQ(s.ConfigConversionFlag, 1);
  for (int m = 0; m < kSettingsModeCount; ++m) {
    EXPECT_EQ(s.ModeSettings[m].AudioGain, DefaultSettings.ModeSettings[m].AudioGain * 16) << m;
  }
  EXPECT_EQ(s.ModeSettings[7].AudioGain, 64);
  EXPECT_EQ(s.ModeSettings[9].AudioGain, 16);
}

// A value outside its range becomes 0 and is not moved to the nearest limit: mode 20 gives 0, not
// 19. The ranges kept are 0 to 19 for the mode, 0 to 3 for the speed and 0 to 2 for the secondary
// output.
TEST(SettingsRecordTest, RecordsFromTheFileAreMadeSafe) {
  struct Row {
    int32_t modeId, sagcSpeed;
    uint8_t secondary;
    int32_t wantMode, wantSagc;
    uint8_t wantSecondary;
  };
  const Row rows[] = {
      {1, 3, 2, 1, 3, 2},                           // in range, AMN included: kept
      {19, 0, 0, 19, 0, 0},   {20, 4, 3, 0, 0, 0},  // one past each table
      {-1, -1, 255, 0, 0, 0}, {0x7FFFFFFF, 1000, 200, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SettingsRecord s = DefaultSettings;
    s.ModeId = r.modeId;
    s.SagcSpeed = r.sagcSpeed;
    s.SecondaryOutput = r.secondary;
    // Fills both names to the last byte, with no terminator left. The check has to put one in the
    // final byte, hence the lengths 1023 and 31 below; otherwise strlen would run on into the next
    // fields.
    std::memset(s.RecordFileName, 'a', sizeof s.RecordFileName);
    std::memset(s.WaveOutDeviceName, 'b', sizeof s.WaveOutDeviceName);
    CheckLoadedSettings(&s);
    EXPECT_EQ(s.ModeId, r.wantMode) << r.modeId;
    EXPECT_EQ(s.SagcSpeed, r.wantSagc) << r.sagcSpeed;
    EXPECT_EQ(s.SecondaryOutput, r.wantSecondary) << int(r.secondary);
    EXPECT_EQ(std::strlen(s.RecordFileName), 1023u);
    EXPECT_EQ(std::strlen(s.WaveOutDeviceName), 31u);
  }
}

}  // namespace
