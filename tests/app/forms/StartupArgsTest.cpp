// The command-line rules and start-up texts, one argument at a time.
#include <gtest/gtest.h>

#include <cstring>

#include "StartupArgs.h"
#include "vcl/FormatSettings.h"

namespace {

using namespace startup;

TEST(StartupArgs, SerialAndIndex) {
  AnsiString serial;
  EXPECT_TRUE(SerialArg("/#Demo", serial));
  EXPECT_EQ(serial, "Demo") << "case kept";
  EXPECT_FALSE(SerialArg("/index=1", serial));

  struct Case {
    const char* arg;
    bool taken;
    int index;
  } cases[] = {
      {"/index=3", true, 3},    {"/INDEX=-1", true, -1}, {"/index=-5", true, -5},
      {"/index=abc", true, -2}, {"/index=", true, -2},   {"/indexx", false, 7},
  };
  for (const Case& c : cases) {
    int index = 7;
    EXPECT_EQ(IndexArg(c.arg, index), c.taken) << c.arg;
    EXPECT_EQ(index, c.index) << c.arg;
  }
}

TEST(StartupArgs, ReferenceClock) {
  struct Case {
    const char* arg;
    bool taken;
    bool inRange;
    uint32_t hz;
  } cases[] = {
      {"/c10", true, true, 10000000u},
      {"/C10.7", true, true, 10700000u},
      {"/c16.3840004", true, true, 16384000u},  // rounded to the nearest Hz
      {"/cxyz", true, true, 0u},                // no number reads as 0
      {"/c4294.967295", true, true, 4294967295u},
      {"/c5000", true, false, 0u},  // beyond the 32-bit clock word: refused
      {"/c-1", true, false, 0u},
      {"/cf", false, false, 0u},
      {"/client:a:1", false, false, 0u},
      {"/d", false, false, 0u},
  };
  // The command line reads the same whatever the user's number format.
  const char userSeparator = DecimalSeparator;
  for (char separator : {'.', ','}) {
    DecimalSeparator = separator;
    for (const Case& c : cases) {
      RefClock clock;
      EXPECT_EQ(RefClockArg(c.arg, clock), c.taken) << c.arg << " with " << separator;
      if (!c.taken) continue;
      EXPECT_EQ(clock.InRange, c.inRange) << c.arg << " with " << separator;
      EXPECT_EQ(clock.Hz, c.hz) << c.arg << " with " << separator;
    }
    EXPECT_EQ(DecimalSeparator, separator) << "the user's format is left as it was";
  }
  DecimalSeparator = userSeparator;
}

TEST(StartupArgs, NetworkPluginBlock) {
  // What is missing gives an empty address or port 0: the block is still sent.
  const struct {
    const char* arg;
    const char* address;
    int port;
  } cases[] = {
      {"/client:host.example:4533", "host.example", 4533},
      {"/client", "", 0},
      {"/client:host", "host", 0},
      {"/server::80", "", 80},
      {"/server:host:", "host", 0},
      {"/server:h:x", "h", 0},
      {"/server:h:70000", "h", 0},
      {"/server:h:-1", "h", 0},
      {"/server:h:1:2", "h", 0},
  };
  for (const auto& c : cases) {
    TNetPluginParams p;
    std::memset(&p, 0x55, sizeof p);
    NetParamsArg(c.arg, p);
    EXPECT_STREQ(p.Address, c.address) << c.arg;
    EXPECT_EQ(p.Port, c.port) << c.arg;
  }

  // An address longer than the field keeps its terminator.
  TNetPluginParams p;
  NetParamsArg("/server:" + AnsiString(200, 'a') + ":1", p);
  EXPECT_EQ(std::strlen(p.Address), 127u);
  EXPECT_EQ(p.Port, 1);
}

TEST(StartupArgs, CaptionSeparatorFollowsTheSerial) {
  EXPECT_EQ(FinalCaption("Orvantis K751", "12345678", "Shack"), "Orvantis K751 - #12345678 - Shack");
  EXPECT_EQ(FinalCaption("Orvantis K751", "A1234567", ""), "Orvantis K751 - #A1234567 - ");
  EXPECT_EQ(FinalCaption("Orvantis K751", "**DEMO**", ""), "Orvantis K751 - **DEMO** - ");
}

TEST(StartupArgs, ProgressTextIsShortenedToFit) {
  auto chars = [](const AnsiString& s) { return static_cast<int>(s.size()); };
  EXPECT_EQ(FitProgressText("Accessing hardware...", 100, chars), "Accessing hardware...");
  const AnsiString fitted = FitProgressText("Loading a very long list of plug-ins", 20, chars);
  EXPECT_LE(fitted.size(), 20u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  // Only the part after the first line break is judged.
  EXPECT_EQ(FitProgressText("A rather long first line\nshort", 10, chars), "A rather long first line\nshort");
  // Nothing fits: it still ends, with what is left of the shortening.
  EXPECT_EQ(FitProgressText("Initializing API...", -1, chars), "...");
  EXPECT_EQ(FitProgressText("abcd", 2, chars), "...");
  EXPECT_EQ(FitProgressText("ab", 1, chars), "ab");
}

TEST(StartupArgs, VersionTextJoinsMinorAndBuild) {
  EXPECT_EQ(VersionText(2, 0, 0), "Version 2.00");
  EXPECT_EQ(VersionText(1, 2, 34), "Version 1.234");
}

}  // namespace
