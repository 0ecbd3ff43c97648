// The formulas behind the panel's DSP words and controls, by table.
#include <gtest/gtest.h>

#include <vector>

#include "ControlMath.h"
#include "DspWords.h"

namespace {

using namespace dspwords;

// The low byte acts as four pairs of bits. A lone bit widens to its whole pair (0x04 and 0x08 both
// give 0x0C), while two bits in different pairs stay as they are (0x05). Bits 10 to 15 are cleared
// first, so 0xFC0C gives 0x0C, and 0xFC00, left with nothing, falls back to 0x03 as 0 does. Bit 16
// survives and counts as a second bit, so in 0x10020 the 0x20 is not widened.
TEST(DspWords, ControlWordNormalisesTheSelectionAndAddsTheInputBits) {
  const struct {
    uint32_t selection;
    uint32_t word;
  } selections[] = {
      {0x00, 0x03}, {0x01, 0x03}, {0x02, 0x03},   {0x04, 0x0C},   {0x08, 0x0C},
      {0x10, 0x30}, {0x20, 0x30}, {0x40, 0xC0},   {0x80, 0xC0},   {0x05, 0x05},
      {0x50, 0x50}, {0x0C, 0x0C}, {0xFC0C, 0x0C}, {0xFC00, 0x03}, {0x10020, 0x10020},
  };
  for (const auto& c : selections) {
    SCOPED_TRACE(c.selection);
    EXPECT_EQ(NormaliseSelection(c.selection), c.word);
    // With no input set, ControlWord must add nothing to the normalised selection.
    EXPECT_EQ(ControlWord(c.selection, {}), c.word);
  }
  // Which input feeds the DSP, and the three state bits.
  const struct {
    ControlInputs in;
    uint32_t added;
  } inputs[] = {
      {{true, true, false, false, false, false}, 0x8000},   // IF playback
      {{true, false, false, false, false, false}, 0x4000},  // audio playback
      {{false, false, true, false, false, false}, 0x8000},  // test generator
      {{true, false, true, false, false, false}, 0x4000},   // playback wins over the generator
      {{false, true, false, false, false, false}, 0},       // the IF button alone plays nothing
      {{false, false, false, true, false, false}, 0x2000}, {{false, false, false, false, true, false}, 0x1000},
      {{false, false, false, false, false, true}, 0x400},  {{true, true, false, true, true, true}, 0xB400},
  };
  for (const auto& c : inputs) {
    SCOPED_TRACE(c.added);
    // 0x0C is a full pair that normalising leaves alone, so whatever differs comes from the
    // inputs. The last row sums 0x8000 + 0x2000 + 0x1000 + 0x400 = 0xB400.
    EXPECT_EQ(ControlWord(0x0C, c.in), 0x0Cu | c.added);
  }
}

TEST(DspWords, AgcWords) {
  // The gain is a power ratio, 10^(dB / 10) times 32767, cut to a whole number: -6 dB gives 0.2512
  // * 32767 = 8230. Gains above 0 dB stay at 32767, which keeps the word positive when read as a
  // signed 16-bit value.
  const struct {
    double db;
    uint16_t word;
  } gains[] = {{0, 32767}, {1, 0x7FFF}, {20, 0x7FFF}, {-6, 8230}, {-8, 5193}, {-10, 3276}, {-100, 0}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.db);
    EXPECT_EQ(AgcMaxGain(c.db), c.word);
  }
  // The words fit 2^31 * (10^(-3 / (48000 * seconds)) - 1), a fall to a thousandth in the given
  // time at 48000 steps a second. Times under 0.001, zero and negatives included, take the word of
  // 0.001.
  const struct {
    double seconds;
    int32_t word;
  } times[] = {{0, -287839423},     {-1, -287839423},   {0.0005, -287839423},
               {0.001, -287839423}, {0.025, -12326397}, {1.0, -309025}};
  for (const auto& c : times) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(AgcTimeCoefficient(c.seconds), c.word);
  }
}

TEST(DspWords, ToneShiftPassbandAndBlankerWords) {
  // Hertz times 2^23 / 1000, with the fraction dropped: 800 gives 6710886.4, stored as 6710886.
  EXPECT_EQ(ToneFrequencyWord(800), 6710886);
  EXPECT_EQ(ToneFrequencyWord(1150), 9646899);
  EXPECT_EQ(ToneFrequencyWord(0), 0);
  // A point is scaled by 65536 / 48000 and wraps into 16 signed bits: 27000 gives 36864, which
  // becomes 36864 - 65536 = -28672.
  const struct {
    int32_t point;
    int16_t word;
  } points[] = {{12000, 16384}, {13150, 17954}, {10850, 14813}, {0, 0}, {27000, -28672}};
  for (const auto& c : points) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(IfShiftWord(c.point), c.word);
  }
  // The factor is 4.096 and the cut goes toward zero, so 100 and -100 (409.6 either way) give
  // words of equal size.
  EXPECT_EQ(PassbandWord(100), 409);
  EXPECT_EQ(PassbandWord(-100), -409);
  EXPECT_EQ(PassbandWord(0), 0);
  // The percentage scales 32767 (80 gives 26213.6, cut to 26213). Switched off, the level is
  // ignored and the word is full scale, the same as 100 percent.
  EXPECT_EQ(BlankerWord(true, 100), 32767);
  EXPECT_EQ(BlankerWord(true, 80), 26213);
  EXPECT_EQ(BlankerWord(true, 0), 0);
  EXPECT_EQ(BlankerWord(false, 80), 0x7FFF);
}

TEST(DspWords, NotchCoefficients) {
  // The ten words are five signed 32-bit values, low word first: 43660, 0xFFFF is 43660 - 65536 =
  // -21876. A notch that is off ignores frequency and width and gives 16384 followed by zeros.
  const struct {
    bool on;
    double frequency, width;
    std::vector<uint16_t> words;
  } cases[] = {
      {false, 1000, 100, {16384, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {true, 0, 100, {16281, 0, 16281, 0, 0, 0, 0xC0CD, 0xFFFF, 0, 0}},
      {true, -6000, 1000, {15469, 0, 15469, 0, 43660, 0xFFFF, 51136, 0xFFFF, 21722, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    // The array is not cleared, so NotchWords has to write all ten words, also for a notch that is
    // off.
    uint16_t words[10];
    NotchWords(c.on, c.frequency, c.width, words);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 10), c.words);
  }
}

// Silence wins over everything else. With SAGC on, the mode's gain is ignored in favour of 16 (31
// * 16 = 496), and halving comes last: 31 * 3 = 93 becomes 46.
TEST(DspWords, VolumeWord) {
  const struct {
    int32_t level;
    bool silenced, sagc;
    int32_t gain;
    bool halve;
    int32_t word;
  } cases[] = {
      {31, false, true, 32, false, 496},   // SAGC on: times 16
      {31, false, false, 32, false, 992},  // FM or SAGC off: times the mode's gain
      {31, true, true, 32, false, 0},      // squelched, scanning or power off
      {31, false, true, 32, true, 248},    // audio playback in AM
      {31, false, false, 3, true, 46},     // halved toward zero
      {0, false, false, 32, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(VolumeWord(c.level, c.silenced, c.sagc, c.gain, c.halve), c.word);
  }
}

// The step is 10 up to a size of 200 and 100 above it, and is reported even when nothing is
// dragged and the value stays as it is. Steps of 10 cut toward zero (-155 gives -150); for values
// that are not widths, steps of 100 round halves upward (250 gives 300, -250 gives -200). Widths
// follow their own rule: 205 goes to 300, and 1 stays 1 instead of dropping to 0.
TEST(ControlMath, DraggedValuesSnap) {
  const struct {
    double value;
    bool width, dragging;
    double snapped;
    int32_t step;
  } cases[] = {
      {250, false, true, 300, 100},   {-250, false, true, -200, 100},  {155, false, true, 150, 10},
      {-155, false, true, -150, 10},  {200, false, true, 200, 10},     {-205, false, true, -200, 100},
      {1234, false, true, 1200, 100}, {1234, false, false, 1234, 100}, {155, false, false, 155, 10},
      {2301, true, true, 2300, 100},  {205, true, true, 300, 100},     {155, true, true, 150, 10},
      {1, true, true, 1, 10},         {-150, true, false, -150, 10},   {-7, false, true, 0, 10},
  };
  for (const auto& c : cases) {
    // Several rows share a value, so the trace also names the two flags.
    SCOPED_TRACE(testing::Message() << c.value << (c.width ? " width" : "") << (c.dragging ? " dragged" : ""));
    const controlmath::Snapped s = controlmath::SnapValue(c.value, c.width, c.dragging);
    EXPECT_EQ(s.value, c.snapped);
    EXPECT_EQ(s.dragStep, c.step);
  }
}

// Each zoom step changes the span by 2000, between 4000 and 20000, and the range must stay within
// -10000 to 10000. Both ends move together, so the span survives: 7000 to 11000 becomes 6000 to
// 10000. The low end is then cut toward zero to a multiple of span / 20: for span 10000 around
// 1150, -3850 becomes -3500, and for span 18000, -10000 becomes -9900.
TEST(ControlMath, ZoomKeepsTheSpanWithinItsLimitsAndTheRangeInsideTheIf) {
  const struct {
    int32_t span;
    int direction;
    int32_t centre;
    int32_t newSpan, low, high;
    uint32_t fft;
  } cases[] = {
      {20000, 1, 0, 20000, -10000, 10000, 1536},  // widest already
      {20000, -1, 0, 18000, -9000, 9000, 1536},
      {4000, -1, 0, 4000, -2000, 2000, 3000},  // narrowest already
      {6000, -1, 0, 4000, -2000, 2000, 3000},
      {4000, 0, 9000, 4000, 6000, 10000, 3000},     // pushed back below the top
      {18000, 0, -8000, 18000, -9900, 8100, 1536},  // pushed back above the bottom
      {8000, 1, 1150, 10000, -3500, 6500, 1536},    // cut to steps of span / 20
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.span << " " << c.direction << " " << c.centre);
    const controlmath::ZoomRange z = controlmath::ZoomFor(c.span, c.direction, c.centre);
    EXPECT_EQ(z.span, c.newSpan);
    EXPECT_EQ(z.low, c.low);
    EXPECT_EQ(z.high, c.high);
    EXPECT_EQ(z.fftLength, c.fft);
  }
}

// The kHz form holds only up to and including 3000000 Hz; one hertz more gives MHz even when kHz
// is asked for. In MHz the last three digits go to the fine part, in kHz they stay in the first.
// Zero groups at the end are dropped, but 7000300 keeps its middle zeros as "7.000". The last row
// exceeds 32 bits, so the frequency has to stay 64-bit throughout.
TEST(ControlMath, CarrierLabelText) {
  const struct {
    int64_t hertz;
    bool khz;
    char separator;
    const char *first, *fine, *unit;
  } cases[] = {
      // clang-format off
      {7050300, false, '.', "7.050", "300", " MHz"}, {7000000, false, '.', "7", "", " MHz"},
      {7000300, false, '.', "7.000", "300", " MHz"}, {7050000, false, '.', "7.050", "", " MHz"},
      {7050300, false, ',', "7,050", "300", " MHz"}, {7050300, true, '.', "7.050", "300", " MHz"},
      {1234567, true, '.', "1234.567", "", " kHz"},  {1234000, true, '.', "1234", "", " kHz"},
      {1234005, true, ',', "1234,005", "", " kHz"},  {3000000, true, '.', "3000", "", " kHz"},
      {3000001, true, '.', "3.000", "001", " MHz"},  {1234567, false, '.', "1.234", "567", " MHz"},
      {12345678901LL, false, '.', "12345.678", "901", " MHz"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hertz);
    const controlmath::CarrierLabel label = controlmath::CarrierLabelText(c.hertz, c.khz, c.separator);
    EXPECT_EQ(label.first, c.first);
    EXPECT_EQ(label.fine, c.fine);
    EXPECT_EQ(label.unit, c.unit);
  }
}

}  // namespace
