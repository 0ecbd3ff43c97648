// The library's own demodulator: start and stop, parameter words, sample
// blocks, measurements and calibrated levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ChildProcess.h"
#include "DspFixture.h"
#include "DspImages.h"
#include "ProcessThreads.h"
#include "TempDir.h"
#include "ThreadRace.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

constexpr int kPci = 0;
constexpr int kUsb = 2;

// One transfer to DSP memory as the host port saw it.
struct HostWrite {
  uint32_t address;
  std::vector<uint16_t> words;
};

// Rebuilds the transfers from the logged register accesses of one device. Register 16 takes the
// address in two parts and register 0 the data: 0x8001 and then 0x0010 in register 16 start a
// transfer at 0x10010, and the words then written to register 0 belong to it.
std::vector<HostWrite> HostWrites(int device) {
  std::vector<HostWrite> writes;
  uint32_t high = 0;
  bool inWrite = false;
  for (int i = 0; i < SimHostPortLogCount(); ++i) {
    SimHostPortAccess a;
    SimHostPortLogEntry(i, &a);
    if (a.device != device || (a.reg != 0 && a.reg != 16)) continue;
    // A read ends the transfer: data words count again only after a new low address.
    if (a.op == kSimHostPortRead) {
      inWrite = false;
    } else if (a.reg == 16 && (a.value & 0x8000)) {
      // Bit 15 marks the upper address part. It stays in force for later transfers until another
      // one is written.
      high = a.value & 0x7FFF;
    } else if (a.reg == 16) {
      writes.push_back({high << 16 | a.value, {}});
      inWrite = true;
    } else if (inWrite) {
      writes.back().words.push_back(static_cast<uint16_t>(a.value));
    }
  }
  // An address that was set up only for reading leaves an entry without words, which is no write.
  std::erase_if(writes, [](const HostWrite& w) { return w.words.empty(); });
  return writes;
}

// What the client's callbacks received.
struct Blocks {
  std::mutex mutex;
  std::vector<std::vector<int16_t>> ifBlocks, audioBlocks;
  std::vector<uint32_t> ifRates, audioRates;

  static void __stdcall OnIf(void* user, const int16_t* s, uint32_t bytes, uint32_t rate) {
    auto* b = static_cast<Blocks*>(user);
    std::lock_guard lock(b->mutex);
    // The size comes in bytes, two to a sample. The samples are copied, so the tests can compare
    // them after the callback has returned.
    b->ifBlocks.emplace_back(s, s + bytes / 2);
    b->ifRates.push_back(rate);
  }
  static void __stdcall OnAudio(void* user, const int16_t* s, uint32_t bytes, uint32_t rate) {
    auto* b = static_cast<Blocks*>(user);
    std::lock_guard lock(b->mutex);
    b->audioBlocks.emplace_back(s, s + bytes / 2);
    b->audioRates.push_back(rate);
  }
  // Counts the blocks that have arrived in both streams, so index n - 1 is valid in all four
  // vectors' block lists only once n is reached here. It takes the lock itself, which is not
  // recursive: do not call it or WaitFor with the mutex held.
  size_t Count() {
    std::lock_guard lock(mutex);
    return std::min(ifBlocks.size(), audioBlocks.size());
  }
  bool WaitFor(size_t n, unsigned ms = 3000) {
    return ovktest::PumpUntil([&] { return Count() >= n; }, ms);
  }
};

// The helpers switch the demodulator on and off through the API, and look at DSP memory through
// the simulator, so that a check does not depend on the library's own getters.
class AdvancedMode : public DspTest {
 protected:
  std::vector<uint16_t> Peek(int device, uint32_t address, uint32_t n) {
    std::vector<uint16_t> w(n);
    SimDspPeek(device, 0, address, w.data(), n);
    return w;
  }
  uint16_t Word(int device, uint32_t address) { return Peek(device, address, 1)[0]; }
  // The low word comes first: 6710886 is 0x666666, stored as 0x6666 and then 0x0066.
  int32_t Long(int device, uint32_t address) {
    const auto w = Peek(device, address, 2);
    return static_cast<int32_t>(w[0] | static_cast<uint32_t>(w[1]) << 16);
  }
  int StartPci() {
    const int h = Open(kPci);
    EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1);
    return h;
  }
  // The simulated stream must be set going before the switch-on, because the start waits for
  // records that are in step and fails on a silent stream. The misalignment is set first, so that
  // the start has to cope with it.
  int StartUsb(uint32_t misalign = 0) {
    SimDemodMisalign(kUsb, misalign);
    SimDemodAutoRun(kUsb, 2);
    const int h = Open(kUsb);
    EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1);
    return h;
  }
  void Stop(int h) { EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 0, nullptr), 1); }
};

// The addresses in the exact order of the writes, shared by the PCI and USB start tests. The
// volume word 0x4016 appears four times because it is worked out from volume, gain, mode and soft
// AGC together, and is written again as these are set.
const std::vector<uint32_t> kDefaultsWritten = {
    // clang-format off
    0x400F, 0x4013, 0x4016,  // SetMode(AM) and its volume
    413,                     // audio filter
    0x4016,                  // audio gain
    0x4014,                  // squelch
    29,                      // IF filter
    0x4007, 0x4010,          // IF shift, ISB channel
    24,                      // notch
    0x4006,                  // blanker
    0x400B, 0x400D, 0x400A, 0x4016,  // soft AGC
    0x4016,                  // volume 15
    0x4018, 0x4021};         // running, FFT length
// clang-format on

TEST_F(AdvancedMode, PciStartBootsThenWritesTheDefaultsInOrder) {
  const int h = Open(kPci);
  // Cleared after the open, so the log holds the start alone and the index of the first default
  // can be checked.
  SimHostPortClearLog();
  ASSERT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1);
  EXPECT_EQ(DSP_FN(GetAdvancedMode)(h), 1);
  EXPECT_EQ(SimDspProgram(kPci), kDspProgramDemodPci);
  const auto writes = HostWrites(kPci);
  auto first = std::find_if(writes.begin(), writes.end(), [](const HostWrite& w) { return w.address == 0x400F; });
  ASSERT_NE(first, writes.end());
  EXPECT_EQ(first - writes.begin(), 10) << "the ten records of the boot image come first";
  std::vector<uint32_t> order;
  for (auto it = first; it != writes.end(); ++it) order.push_back(it->address);
  EXPECT_EQ(order, kDefaultsWritten);
  // The last three writes, taken from the back: FFT length, running word and volume. The volume
  // word is 15 because the default gain is 1.
  EXPECT_EQ(writes.back().words, std::vector<uint16_t>{4096});
  EXPECT_EQ(writes[writes.size() - 2].words, std::vector<uint16_t>{160});
  EXPECT_EQ(writes[writes.size() - 3].words, std::vector<uint16_t>{15});
  EXPECT_EQ(SimRegs(kPci)->if2Frequency, 16000u);
  EXPECT_EQ(DSP_FN(GetMode)(h), 1);
  EXPECT_EQ(DSP_FN(GetIFBandwidth)(h), 5000u);
  EXPECT_EQ(DSP_FN(GetAudioBandwidth)(h), 2500u);
  EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 0) << "already on";
  Stop(h);
  EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 0, nullptr), 0) << "already off";
  EXPECT_EQ(DSP_FN(GetMode)(h), -1);
  EXPECT_FALSE(SimDspEventRegistered(kPci)) << "DSP 0 closed";
}

TEST_F(AdvancedMode, UsbStartBootsWaitsStartsTheStreamAndSynchronises) {
  SimClearLog();
  const int h = StartUsb();
  ASSERT_TRUE(SimDemodStarted(kUsb));
  // The requests in order, without the blocks' measurement reads.
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  for (int i = 0; i < SimLogCount(); ++i) {
    SimCall c;
    SimLogEntry(i, &c);
    uint32_t address = 0;
    // The DSP address lies 8 bytes into the request. It is picked out for other requests too, but
    // used only for DSP stores and reads.
    std::memcpy(&address, c.in + 8, 4);
    // These reads come with the blocks of the running stream, so their number and place differ
    // from run to run and would upset the comparison.
    if (c.code == IOCTL_K7_DSP_READ && address == 0x401A) continue;
    if (c.code == IOCTL_K7_DSP_STORE || c.code == IOCTL_K7_DSP_READ) seen.push_back({c.code, address});
    if (c.code == IOCTL_K7_STREAM_START) seen.push_back({c.code, 0});
  }
  // Ten boot records, then at least one ready poll, the running word and the stream start, then
  // the defaults. This guards the indexing below.
  ASSERT_GE(seen.size(), 10u + 3 + kDefaultsWritten.size());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(seen[i].first, IOCTL_K7_DSP_STORE) << "boot record " << i;
  size_t at = 10;
  // The ready word is polled as often as the DSP needs, so the first read is checked and the rest
  // of the run of reads is skipped.
  EXPECT_EQ(seen[at], std::make_pair(IOCTL_K7_DSP_READ, 0x4021u));
  while (at < seen.size() && seen[at].first == IOCTL_K7_DSP_READ) ++at;
  // On USB the running word goes out before the stream starts, and then a second time as part of
  // the defaults.
  EXPECT_EQ(seen[at++], std::make_pair(IOCTL_K7_DSP_STORE, 0x4018u));
  EXPECT_EQ(seen[at++], std::make_pair(IOCTL_K7_STREAM_START, 0u));
  std::vector<uint32_t> rest;
  // Everything left must be a default, so an extra store or a read of another address fails the
  // comparison too.
  for (; at < seen.size(); ++at) rest.push_back(seen[at].second);
  EXPECT_EQ(rest, kDefaultsWritten);
  EXPECT_EQ(Word(kUsb, 0x4018), 160);
  Stop(h);
  EXPECT_FALSE(SimStreamActive(kUsb, 0));
}

TEST_F(AdvancedMode, UsbRecordsComeInStepAfterAnyMisalignment) {
  // Each stream holds one constant value, so a block cut at the wrong place would mix 1234 with
  // -555 and match neither vector.
  const std::vector<int16_t> ifs(768, 1234);
  const std::vector<int16_t> audio(512, -555);
  SimDemodScript(kUsb, ifs.data(), audio.data(), nullptr);
  for (uint32_t stray : {0u, 1u, 3u, 7u}) {
    SCOPED_TRACE(stray);
    Blocks got;
    const int h = StartUsb(stray);
    ASSERT_EQ(DSP_FN(SetupStreams)(h, Blocks::OnIf, &got, Blocks::OnAudio, &got), 1);
    // Once past the sync records every block is whole data records.
    auto dataBlock = [&] {
      // Looks for one index at which both streams are right. Earlier blocks may differ, so the
      // first one is not required to match.
      std::lock_guard lock(got.mutex);
      for (size_t i = 0; i < got.ifBlocks.size() && i < got.audioBlocks.size(); ++i)
        if (got.ifBlocks[i] == ifs && got.audioBlocks[i] == audio) return true;
      return false;
    };
    EXPECT_TRUE(ovktest::PumpUntil(dataBlock, 3000));
    // The stop and the close come before got leaves its scope, as the library holds its address
    // for the callbacks. Auto-run goes off so that the next round starts from a still stream with
    // its own misalignment.
    Stop(h);
    SimDemodAutoRun(kUsb, 0);
    API_FN(*api_, CloseRadioDevice)(h);
  }
}

TEST_F(AdvancedMode, ADeadDspOrAMuteStreamFailsWithinTheBoundAndLeavesNothingOpen) {
  const int h = Open(kUsb);
  // The two failures come at different stages: first the DSP never reports ready, then it does but
  // no record arrives to synchronise with.
  for (bool dead : {true, false}) {
    SCOPED_TRACE(dead ? "DSP never ready" : "stream never in step");
    SimDemodDead(kUsb, dead);  // no auto-run: the stream stays silent
    // The unsigned difference taken below stays right even if the tick count wraps in between.
    const DWORD start = GetTickCount();
    EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 0);
    // The product's own wait is bounded at two seconds, which is the honest
    // time of this call on a loaded machine too; the check allows ten times
    // that. A wait that lost its bound runs on for good and fails it.
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_EQ(DSP_FN(GetAdvancedMode)(h), 0);
    EXPECT_FALSE(SimStreamActive(kUsb, 0));
    // A direct write is the probe: it returns 0 because the failed start has closed the DSP it had
    // opened.
    const uint16_t w = 0;
    EXPECT_EQ(DSP_FN(dspWrite)(h, 1, 1, 0x4000, &w, 1), 0u) << "DSP 0 closed again";
  }
  SimDemodDead(kUsb, FALSE);
  SimDemodAutoRun(kUsb, 2);
  EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1) << "and a later start works";
  Stop(h);
}

TEST_F(AdvancedMode, RefusedOnTheDemoForBadHandlesAndWhileOff) {
  const int demo = API_FN(*api_, K7Open)(nullptr);
  EXPECT_EQ(DSP_FN(SetAdvancedMode)(demo, 1, nullptr), 0);
  EXPECT_EQ(DSP_FN(SetAdvancedMode)(17, 1, nullptr), 0);
  const int h = Open(kPci);
  // The demo receiver, the handle 0 and a real receiver with the demodulator off must all answer
  // alike: -1 for the mode and 0 for the other calls, the setters included.
  for (int handle : {demo, 0, h}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(DSP_FN(GetAdvancedMode)(handle), 0);
    EXPECT_EQ(DSP_FN(GetMode)(handle), -1);
    EXPECT_EQ(DSP_FN(SetMode)(handle, 1), 0);
    EXPECT_EQ(DSP_FN(SetVolume)(handle, 3), 0);
    EXPECT_EQ(DSP_FN(GetVolume)(handle), 0u);
    EXPECT_EQ(DSP_FN(SetupStreams)(handle, nullptr, nullptr, nullptr, nullptr), 0);
  }
}

TEST_F(AdvancedMode, SettersWriteTheirParameterWords) {
  const int h = StartPci();
  // The cases run in order on one receiver and build on each other. Volume 40 is cut to 31, gain 3
  // makes the word 31 x 3 = 93, and gain 0 counts as 1 and brings back 31. A case whose set only
  // returns TRUE checks a second word that the case before it wrote.
  struct Case {
    const char* what;
    std::function<BOOL()> set;
    uint32_t address;
    // Two-word values are Hz x 2^27 / 16000. The 800 Hz tone gives 6710886. In LSB the same
    // address holds half the IF bandwidth, so 2400 gives 1200 Hz and 10066329.
    bool isLong;
    // The passband word is Hz x 65536 / 16000, so 9000 is cut to 8000 and gives 32768. The shift
    // word is (12000 + shift + passband) x 65536 / 48000: 20000 gives 27306 and 13000 gives 17749.
    // The blanker word is 32767 when off, and about half of that at 50.
    int32_t expected;
  } cases[] = {
      {"volume clamps", [&] { return DSP_FN(SetVolume)(h, 40); }, 0x4016, false, 31},
      {"volume x gain", [&] { return DSP_FN(SetAudioGain)(h, 3); }, 0x4016, false, 93},
      {"gain 0 is 1", [&] { return DSP_FN(SetAudioGain)(h, 0); }, 0x4016, false, 31},
      {"passband clamps", [&] { return DSP_FN(SetPassbandOffset)(h, 9000); }, 0x4009, false, 32768},
      {"shift follows passband", [&] { return TRUE; }, 0x4007, false, 27306},
      {"IF shift", [&] { return DSP_FN(SetPassbandOffset)(h, 0) && DSP_FN(SetIFShift)(h, 1000); }, 0x4007, false,
       17749},
      {"CW tone", [&] { return DSP_FN(SetCWTone)(h, 800); }, 0x4011, true, 6710886},
      {"LSB sideband", [&] { return DSP_FN(SetMode)(h, 4); }, 0x4013, false, 1},
      {"LSB mode word", [&] { return TRUE; }, 0x400F, false, 3},
      {"LSB half bandwidth", [&] { return DSP_FN(SetIFBandwidth)(h, 2400); }, 0x4011, true, 10066329},
      {"USB sideband", [&] { return DSP_FN(SetMode)(h, 5); }, 0x4013, false, 0xFFFF},
      {"FM mode word", [&] { return DSP_FN(SetMode)(h, 2); }, 0x400F, false, 4},
      {"blanker on", [&] { return DSP_FN(SetNoiseBlanker)(h, 1, 50); }, 0x4006, false, 16383},
      {"blanker off", [&] { return DSP_FN(SetNoiseBlanker)(h, 0, 50); }, 0x4006, false, 32767},
      {"squelch clamps", [&] { return DSP_FN(SetFMAFSquelchLevel)(h, 150); }, 0x4014, false, 99},
      {"ISB channel", [&] { return DSP_FN(SetISBAudioChannel)(h, 1); }, 0x4010, false, 1},
  };
  // Reordering or dropping a case changes the expected values of later ones and of the getters
  // after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.set(), 1);
    if (c.isLong) EXPECT_EQ(Long(kPci, c.address), c.expected);
    else EXPECT_EQ(Word(kPci, c.address), static_cast<uint16_t>(c.expected));
  }
  EXPECT_EQ(DSP_FN(GetVolume)(h), 31u);
  EXPECT_EQ(DSP_FN(GetPassbandOffset)(h), 0);
  EXPECT_EQ(DSP_FN(GetIFBandwidth)(h), 2400u);
  EXPECT_EQ(DSP_FN(GetFMAFSquelchLevel)(h), 99u);
  EXPECT_EQ(DSP_FN(SetPassbandOffset)(h, -9000), 1);
  EXPECT_EQ(DSP_FN(GetPassbandOffset)(h), -8000);
  // -8000 Hz is -32768, which has the same 16 bits as the 32768 of +8000, so only the getter tells
  // the two ends apart.
  EXPECT_EQ(Word(kPci, 0x4009), 0x8000);
  EXPECT_EQ(DSP_FN(SetMode)(h, 3), 0) << "FMW is no DSP mode";
  // The refused mode left the FM set in the table in place.
  EXPECT_EQ(DSP_FN(GetMode)(h), 2);
  Stop(h);
}

TEST_F(AdvancedMode, FilterBanksHoldTheFirstHalfOfTheDesignedTaps) {
  const int h = StartPci();
  ASSERT_EQ(DSP_FN(SetIFBandwidth)(h, 6000), 1);
  // 384 words are 192 taps of two words each. A symmetrical filter of 383 taps is fully described
  // by its first 191 and the centre one.
  const auto ifBank = Peek(kPci, 29, 384);
  int16_t peak = 0;
  for (size_t i = 0; i < ifBank.size(); i += 2) {
    EXPECT_EQ(ifBank[i + 1], 0) << i;
    // The taps are signed. Without the cast a small negative one would look like a value near
    // 65535 and become the peak.
    peak = std::max(peak, static_cast<int16_t>(ifBank[i]));
  }
  EXPECT_EQ(static_cast<int16_t>(ifBank[2 * 191]), peak) << "the 192nd tap is the centre of 383";
  // The centre tap of a low pass is twice the cutoff over the sample rate: 2 x 3000 / 48000 =
  // 0.125, which is 4096 where 32768 stands for 1. The margin leaves room for the window and
  // rounding.
  EXPECT_NEAR(peak, 32768.0 * 6000 / 48000, 200) << "a 3 kHz low pass at 48 kHz";
  ASSERT_EQ(DSP_FN(SetAudioBandwidth)(h, 3000), 1);
  // 256 words are 128 taps. The first is the outermost one, as in the IF bank.
  const auto audioBank = Peek(kPci, 413, 256);
  for (size_t i = 1; i < audioBank.size(); i += 2) EXPECT_EQ(audioBank[i], 0) << i;
  EXPECT_LT(static_cast<int16_t>(audioBank[0]), 100) << "the outer taps are small";
  Stop(h);
}

TEST_F(AdvancedMode, NotchSoftAgcAndTheirRecordsFollowTheFormulas) {
  const int h = StartPci();
  ASSERT_EQ(DSP_FN(SetNotchFilter)(h, 1, 1000, 100), 1);
  // The numbers fit a notch at 12000 + 1000 = 13000 Hz in a 48000 Hz signal, with 16384 for 1. The
  // pole radius is 1 - 3 x 100 / 48000 = 0.99375. Its square gives 16179, and 2 x 0.99375 x
  // cos(97.5 degrees) gives -4250.
  const int32_t notch[5] = {16281, 16281, 4250, -16179, -4250};
  // Here one address holds a whole two-word value, so the index steps by 1. In the 0x4000 range a
  // long takes two addresses, such as 0x400B and 0x400D.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Long(kPci, 24 + i), notch[i]) << i;
  ASSERT_EQ(DSP_FN(SetNotchFilter)(h, 1, -12000, 100), 1);
  // -12000 puts the notch at 0 Hz, for which the filter passes the signal unchanged: one
  // coefficient of 1 and four zeros. The getter still reports the setting as it was given.
  const int32_t through[5] = {16384, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Long(kPci, 24 + i), through[i]) << i;
  int hz = 0, width = 0;
  EXPECT_EQ(DSP_FN(GetNotchFilter)(h, &hz, &width), 1);
  EXPECT_EQ(hz, -12000);
  EXPECT_EQ(width, 100);

  ASSERT_EQ(DSP_FN(SetMode)(h, 1), 1);
  ASSERT_EQ(DSP_FN(SetVolume)(h, 10), 1);
  // The fields are size, maximum gain in dB, attack and decay in ms. A size of 16 covers all four.
  SOFT_AGC_PARAMS agc{16, 10, 5, 500};
  ASSERT_EQ(DSP_FN(SetSoftAGC)(h, &agc), 1);
  EXPECT_EQ(Word(kPci, 0x400A), 32767);
  // The values fit (10^(-1/n) - 1) x 2^31, with n the samples in the given time at 16000 per
  // second. An attack of 5 ms has n = 80 and gives -60928510; a decay of 500 ms has n = 8000.
  EXPECT_EQ(Long(kPci, 0x400B), -60928510);
  EXPECT_EQ(Long(kPci, 0x400D), -618006);
  EXPECT_EQ(Word(kPci, 0x4016), 20) << "soft AGC on: volume doubled in AM";
  // The caller's size limits what is filled in: 8 bytes reach only as far as the gain, so the
  // attack must keep its 0.
  SOFT_AGC_PARAMS back{8, 0, 0, 0};
  ASSERT_EQ(DSP_FN(GetSoftAGC)(h, &back), 1);
  EXPECT_EQ(back.size, 8u);
  EXPECT_EQ(back.maxGainDb, 10u);
  EXPECT_EQ(back.attackMs, 0u) << "only 8 bytes asked for";

  // The kept record comes back at the next start.
  Stop(h);
  ASSERT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1);
  back = SOFT_AGC_PARAMS{16, 0, 0, 0};
  DSP_FN(GetSoftAGC)(h, &back);
  EXPECT_EQ(back.decayMs, 500u);
  EXPECT_EQ(Long(kPci, 0x400D), -618006);

  SOFT_AGC_PARAMS off{16, 0, 0, 0};
  // A gain of 0 dB switches the soft AGC off, yet the time constants are still written. With 0 ms
  // as n = 0 the formula would have no value, hence the 1 ms, n = 16.
  DSP_FN(SetSoftAGC)(h, &off);
  EXPECT_EQ(Word(kPci, 0x400A), 0);
  EXPECT_EQ(Long(kPci, 0x400B), -287839423) << "0 ms taken as 1 ms";
  Stop(h);
}

TEST_F(AdvancedMode, BlocksReachTheCallbacksWithTheirSizesAndRates) {
  std::vector<int16_t> ifs(768), audio(512);
  // Both ramps hold no value twice, so a lost, repeated or shifted sample shows up in the
  // comparison.
  for (int i = 0; i < 768; ++i) ifs[i] = static_cast<int16_t>(i * 7 - 2000);
  for (int i = 0; i < 512; ++i) audio[i] = static_cast<int16_t>(i - 256);
  SimDemodScript(kPci, ifs.data(), audio.data(), nullptr);
  const int h = StartPci();
  Blocks got;
  // The callbacks are in place before the first step, so block i of the lists is step i.
  ASSERT_EQ(DSP_FN(SetupStreams)(h, Blocks::OnIf, &got, Blocks::OnAudio, &got), 1);
  ASSERT_TRUE(InterruptsReady(kPci));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(SimDemodStep(kPci, 2000));
  ASSERT_TRUE(got.WaitFor(7));
  for (size_t i = 0; i < 7; ++i) {
    // No lock is needed here: seven steps were made and all seven blocks are in, so nothing adds
    // to the lists any more.
    EXPECT_EQ(got.ifBlocks[i], ifs) << i;
    EXPECT_EQ(got.audioBlocks[i], audio) << i;
    EXPECT_EQ(got.ifRates[i], 48000u);
    EXPECT_EQ(got.audioRates[i], 16000u);
  }
  Stop(h);
}

TEST_F(AdvancedMode, UsbBlocksGoOnAcrossTheEndOfTheRing) {
  std::vector<int16_t> ifs(768), audio(512);
  for (int i = 0; i < 768; ++i) ifs[i] = static_cast<int16_t>(i);
  // The audio comes in equal pairs: 1000, 1000, 1002, 1002 and so on. A stream that carries one
  // value of each pair can therefore still give back the full 512.
  for (int i = 0; i < 512; ++i) audio[i] = static_cast<int16_t>(1000 + i / 2 * 2);
  SimDemodScript(kUsb, ifs.data(), audio.data(), nullptr);
  const int h = StartUsb();
  // From here blocks come only from the steps below, one at a time, so each can be waited for.
  SimDemodAutoRun(kUsb, 0);
  Blocks got;
  DSP_FN(SetupStreams)(h, Blocks::OnIf, &got, Blocks::OnAudio, &got);
  // Past a whole ring's worth of blocks.
  const size_t blocks = 256000 / 2048 + 10;
  for (size_t i = 0; i < blocks; ++i) {
    ASSERT_TRUE(SimDemodStep(kUsb, 0)) << i;
    // Waiting for every block keeps the steps from running ahead of the reader.
    ASSERT_TRUE(got.WaitFor(i + 1)) << i;
  }
  std::vector<int16_t> duplicated(512);
  for (int i = 0; i < 512; ++i) duplicated[i] = audio[i / 2 * 2];
  {
    // Not held across the stop: a block arriving meanwhile would wait for it.
    std::lock_guard lock(got.mutex);
    // The last 20 blocks, 115 to 134, are compared, which covers the stream after it has gone
    // round.
    for (size_t i = blocks - 20; i < blocks; ++i) {
      EXPECT_EQ(got.ifBlocks[i], ifs) << i;
      EXPECT_EQ(got.audioBlocks[i], duplicated) << i;
      EXPECT_EQ(got.audioBlocks[i].size(), 512u);
    }
  }
  Stop(h);
}

TEST_F(AdvancedMode, MeasurementWordsGiveTuningErrorAmDepthAndDeviation) {
  const int h = StartPci();
  ASSERT_TRUE(InterruptsReady(kPci));
  // The words are envelope minimum and maximum, the error as low and high word, then the lowest
  // and highest deviation.
  const uint16_t words[6] = {1000, 3000, 0, 100, static_cast<uint16_t>(-2000), 4000};  // error 100 x 65536
  SimDemodScript(kPci, nullptr, nullptr, words);
  ASSERT_TRUE(SimDemodStep(kPci, 2000));
  ASSERT_TRUE(ovktest::PumpUntil([&] { return DSP_FN(GetTuneError)(h) == 100; }, 3000));
  // (3000 - 1000) / (3000 + 1000) is 50 percent.
  EXPECT_EQ(DSP_FN(GetAMDepth)(h), 50);
  // Deviation words are scaled by 16000 / 65536: 4000 gives 976 and -2000 gives -488. Measured
  // from the error of 100 the distances are 876 and 588, and the larger one counts.
  EXPECT_EQ(DSP_FN(GetFrequencyDeviation)(h), 876);  // hi 976 - 100 beats 100 - lo -488

  // The error words make 0xFFFFC000, or -16384. Over 65536 that is -0.25, which must come out as
  // 0. Minimum and maximum both 0 leave no sum to divide by.
  const uint16_t noEnvelope[6] = {0, 0, 0xC000, 0xFFFF, 0, 0};  // error -1
  SimDemodScript(kPci, nullptr, nullptr, noEnvelope);
  ASSERT_TRUE(SimDemodStep(kPci, 2000));
  // The error going from 100 to 0 shows that the new block has been taken in, so the depth read
  // next is the one kept from before and not merely an early reading.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return DSP_FN(GetTuneError)(h) == 0; }, 3000));
  EXPECT_EQ(DSP_FN(GetAMDepth)(h), 50) << "kept";
  Stop(h);
}

// Calibrated levels, with a calibration file that adds nothing: the level in
// dBm x 10 tells the 0..255 value that reached the calibration library.
class CalibratedLevel : public AdvancedMode {
 protected:
  void AddTestDevices() override {
    AddDevices(1, false);
    OV_K7_EEPROM e = DefaultEeprom();
    std::memcpy(e.model, "K7PCIv13", 8);
    std::memcpy(e.serial, "SIM00001", 8);
    // The three AGC points split the RSSI scale into ranges with different formulas. The tests
    // pick one reading in each: 50000, 35000 and 20000.
    e.agcStart = 40000;
    e.agcMid = 30000;
    e.agcEnd = 10000;
    e.dropLevel = -200;
    e.rxGain = 1000;
    SimSetEeprom(0, &e);
  }
  static OV_K7_EEPROM DefaultEeprom() {
    OV_K7_EEPROM e{};
    e.layoutVersion = 1;
    e.minFrequency = 9000;
    e.maxFrequency = 30000000;
    return e;
  }
  int StartCalibrated() {
    // One line for 0 to 100 MHz with a correction of 0, in the section that carries the receiver's
    // model name. The file must exist before the switch-on, which loads it.
    EXPECT_TRUE(ovktest::WriteFileBytes(dir_.file("flat.cal"), "[OV-K751]\n0 100000000 0\n"));
    const int h = Open(0);
    EXPECT_EQ(DSP_FN(SetAdvancedMode)(h, 1, dir_.file("flat.cal").c_str()), 1);
    return h;
  }
  // Sets the simulated RSSI and measures at once. The register holds the reading in its upper 16
  // bits, hence the shift.
  int LevelAt(int h, uint32_t rssi) {
    SimRegs(0)->rssi = rssi << 16;
    return DSP_FN(GetSignalStrengthdBm)(h);
  }
  ovktest::TempDir dir_;
};

TEST_F(CalibratedLevel, RawLevelFromTheCalibrationPointsReachesGetCS) {
  const int h = StartCalibrated();
  struct Case {
    uint32_t rssi;
    // As an example, raw 90 is 90 x 120 / 255 - 140 = -97.65 dBm, returned as -976.
    int level;  // raw 85, 90, 76 through raw * 120 / 255 - 140
  } cases[] = {{50000, -1000}, {35000, -976}, {20000, -1042}};
  for (const Case& c : cases) EXPECT_EQ(LevelAt(h, c.rssi), c.level) << c.rssi;
  // The last measurement is kept, here the one of the third case.
  EXPECT_EQ(DSP_FN(K7GetLastSSdBm)(h), -1042);
  Stop(h);
  SimRegs(0)->level = -777;
  EXPECT_EQ(LevelAt(h, 50000), -777) << "without the demodulator: the driver's level";
  ASSERT_EQ(DSP_FN(SetAdvancedMode)(h, 1, nullptr), 1);
  EXPECT_EQ(LevelAt(h, 50000), -777) << "the demodulator without a calibration file";
  Stop(h);
}

TEST_F(CalibratedLevel, EqualMidAndEndPointsGiveRawZeroWithoutDividingByZero) {
  OV_K7_EEPROM e{};
  ASSERT_TRUE(DSP_FN(K7GetEEP)(Open(0), &e));
  e.agcEnd = e.agcMid;
  // The library is unloaded before the EEPROM is replaced and then loaded anew, so that it works
  // from the changed contents and not from values read earlier.
  api_.reset();
  SimSetEeprom(0, &e);
  api_ = std::make_unique<ApiLibrary>();
  const int h = StartCalibrated();
  // Raw 0 is the bottom of the scale: 0 x 120 / 255 - 140 = -140 dBm. 20000 lies below the mid
  // point, where the distance from mid to end, now 0, is the divisor.
  EXPECT_EQ(LevelAt(h, 20000), -1400);
  EXPECT_EQ(LevelAt(h, 50000), -1000) << "above the mid point the formula holds";
  Stop(h);
}

TEST_F(CalibratedLevel, AgcSettingShiftsLevelsAboveTheDropThreshold) {
  OV_K7_EEPROM e{};
  ASSERT_TRUE(DSP_FN(K7GetEEP)(Open(0), &e));
  e.dropLevel = -1000;  // threshold -96
  e.rxGain = 900;       // g = -90
  api_.reset();
  SimSetEeprom(0, &e);
  api_ = std::make_unique<ApiLibrary>();
  const int h = StartCalibrated();
  // The levels stand for raw 107, 102 and 106. AGC 2 is the unshifted case: -90 dBm is (140 - 90)
  // x 255 / 120 = 106.25, cut to 106, which reads back as -90.1.
  for (auto [agc, level] : {std::pair{1, -896}, std::pair{3, -920}, std::pair{2, -901}}) {
    ASSERT_EQ(DSP_FN(SetAGC)(h, agc), 1);
    EXPECT_EQ(LevelAt(h, 50000), level) << "AGC " << agc;
  }
  Stop(h);
}

TEST_F(CalibratedLevel, SpectrumPeakOfAFullScaleToneEntersTheLevel) {
  std::vector<int16_t> tone(768);
  // The samples repeat 0, 32767, 0, -32767. Four samples to a period at 48000 Hz make a tone of 12
  // kHz.
  for (int i = 0; i < 768; ++i) tone[i] = static_cast<int16_t>(i % 4 == 1 ? 32767 : i % 4 == 3 ? -32767 : 0);
  SimDemodScript(0, tone.data(), nullptr, nullptr);
  const int h = StartCalibrated();
  ASSERT_TRUE(InterruptsReady(0));
  // Six blocks bring 6 x 768 = 4608 samples, enough for the FFT length of 4096; five would bring
  // only 3840.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(SimDemodStep(0, 2000));
  ASSERT_TRUE(SimDemodStep(0, 2000)) << "the sixth block was acknowledged";
  // 12 kHz at full scale through the Hann window: peak 0.25, -6.02 dB.
  EXPECT_EQ(LevelAt(h, 50000), -1061);
  Stop(h);
}

TEST_F(CalibratedLevel, SwitchingOffUnloadsTheCalibrationAndFreesTheLibrary) {
  int h = StartCalibrated();
  EXPECT_NE(GetModuleHandleA("levelcal.dll"), nullptr);
  Stop(h);
  EXPECT_EQ(GetModuleHandleA("levelcal.dll"), nullptr);

  // With the library held here, the library's calibration handle can be
  // seen to go: it is the one just before a handle taken now.
  HMODULE held = LoadLibraryA("levelcal.dll");
  ASSERT_NE(held, nullptr);
  auto load = reinterpret_cast<LoadCALFileFn>(GetProcAddress(held, "LoadCALFile"));
  auto getCS = reinterpret_cast<GetCSFn>(GetProcAddress(held, "GetCS"));
  ASSERT_EQ(DSP_FN(SetAdvancedMode)(h, 1, dir_.file("flat.cal").c_str()), 1);
  // Nothing else may load a calibration between the switch-on and this call, or mine - 1 would be
  // another handle.
  const int mine = load(dir_.file("flat.cal").c_str());
  LEVEL_RECORD rec{};
  rec.size = sizeof rec;
  EXPECT_EQ(getCS(mine - 1, "OV-K751", -1, 0, &rec), LEVELCAL_FILLED);
  Stop(h);
  EXPECT_EQ(getCS(mine - 1, "OV-K751", -1, 0, &rec), 0) << "unloaded";
  // The test's own handle still answers, so the stop released one calibration and did not clear
  // them all.
  EXPECT_EQ(getCS(mine, "OV-K751", -1, 0, &rec), LEVELCAL_FILLED);
  FreeLibrary(held);
}

// Switches the demodulator on with a calibration file, then lets the receiver
// go by closing it, unloading the library or ending the process.
OVK_CHILD(calibrated_then_leave) {
  // The argument is the way of leaving, a bar and the path of the calibration file. A bar cannot
  // occur in a Windows file name. The exit codes 1 to 5 tell which step failed.
  const size_t bar = arg.find('|');
  const std::string how = arg.substr(0, bar);
  ApiLibrary api;
  const int h = API_FN(api, K7Open)(SerialOf(0).c_str());
  if (!h) return 1;
  if (API_FN(api, SetAdvancedMode)(h, 1, arg.substr(bar + 1).c_str()) != 1) return 2;
  if (!GetModuleHandleA("levelcal.dll")) return 3;
  if (how == "close") return API_FN(api, CloseRadioDevice)(h) ? 0 : 4;
  // Ends the process on the spot: the destructor of api does not run, so the receiver is left
  // without a close or an explicit unload.
  if (how == "exit") ExitProcess(0);
  api.Unload();
  return GetModuleHandleA("levelcal.dll") ? 5 : 0;
}

// Opens the receiver after another process and measures: a fault here would
// be a call through that process's calibration entry.
OVK_CHILD(open_and_measure) {
  ApiLibrary api;
  const int h = API_FN(api, K7Open)(SerialOf(0).c_str());
  if (!h) return 1;
  if (API_FN(api, GetAdvancedMode)(h) != 0) return 2;
  // With the demodulator off the level must be the driver's own, read from the simulator state
  // that both processes see.
  if (API_FN(api, GetSignalStrengthdBm)(h) != SimRegs(0)->level) return 3;
  // Switching off must be refused as already off. Only then does a full on and off show that the
  // receiver is usable.
  if (API_FN(api, SetAdvancedMode)(h, 0, nullptr) != 0) return 4;
  if (API_FN(api, SetAdvancedMode)(h, 1, nullptr) != 1) return 5;
  if (API_FN(api, SetAdvancedMode)(h, 0, nullptr) != 1) return 6;
  return API_FN(api, CloseRadioDevice)(h) ? 0 : 7;
}

TEST_F(CalibratedLevel, TheNextProcessFindsTheDemodulatorOffWhereverTheLastOneLeft) {
  ASSERT_TRUE(ovktest::WriteFileBytes(dir_.file("flat.cal"), "[OV-K751]\n0 100000000 0\n"));
  // A level that the calibrated formula could not give by chance, since at a flat correction it
  // would have to match raw 132 and the RSSI set.
  SimRegs(0)->level = -777;
  for (const char* how : {"close", "unload", "exit"}) {
    SCOPED_TRACE(how);
    // The first child leaves the receiver in the given way, and the second one opens it. Running
    // them one after the other makes the second start from what the first left behind.
    EXPECT_EQ(ovktest::RunChild("calibrated_then_leave", std::string(how) + "|" + dir_.file("flat.cal")), 0);
    EXPECT_EQ(ovktest::RunChild("open_and_measure"), 0);
  }
}

TEST(ApiExports, ExactlyTheNinetyFiveUndecoratedNames) {
  ApiLibrary api(Variant::Production);
  ASSERT_TRUE(api);
  auto base = reinterpret_cast<const uint8_t*>(api.module());
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // In a loaded module the addresses in the PE headers are offsets from its base, so the export
  // table can be walked directly in memory.
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> all;
  // Only exports with a name are listed here; one exported by ordinal alone would not be counted.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) all.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  EXPECT_EQ(all.size(), 95u);
#ifndef _WIN64
  // Only 32-bit stdcall names can carry the "@N" decoration; 64-bit names never do.
  for (const auto& n : all) EXPECT_EQ(n.find('@'), std::string::npos) << n;
#endif
  // The count alone would miss one name swapped for another, so names that must not be exported,
  // and a list of those that must, are looked up as well.
  for (const char* absent : {"K7InternalCommand", "SetPllSpeed", "GetPllSpeed", "ReadBands", "WriteBands", "CodecRead",
                             "CodecStart", "CodecStop", "SetFMW"})
    EXPECT_EQ(GetProcAddress(api.module(), absent), nullptr) << absent;
  for (const char* present :
       // clang-format off
       {"SetAdvancedMode", "GetAdvancedMode", "SetupStreams", "SetMode", "GetMode", "SetIFBandwidth", "GetIFBandwidth",
        "SetIFShift", "GetIFShift", "SetPassbandOffset", "GetPassbandOffset", "SetAudioBandwidth", "GetAudioBandwidth",
        "SetAudioGain", "GetAudioGain", "SetVolume", "GetVolume", "SetSoftAGC", "GetSoftAGC", "SetNotchFilter",
        "GetNotchFilter", "SetNoiseBlanker", "GetNoiseBlanker", "SetFMAFSquelchLevel", "GetFMAFSquelchLevel",
        "SetISBAudioChannel", "GetISBAudioChannel", "SetCWTone", "GetCWTone", "GetTuneError",
        "GetFrequencyDeviation", "GetAMDepth", "dspOpen", "dspClose", "dspReset", "dspWrite", "dspRead", "dspBoot",
        "VectorOpen", "VectorClose", "VectorSetFrequency", "VectorSetPower"})
    // clang-format on
    EXPECT_NE(GetProcAddress(api.module(), present), nullptr) << present;
}

}  // namespace

TEST_F(AdvancedMode, EightThreadsSwitchingItOnAndOffLeaveOneConsistentState) {
  SimDemodAutoRun(kUsb, 2);
  for (int device : {kPci, kUsb}) {
    SCOPED_TRACE(device == kPci ? "PCI" : "USB");
    const int h = Open(device);
    // Counted after the open, so threads that belong to the open receiver are not taken for
    // leftovers of the demodulator.
    const int threadsBefore = ThreadsOfThisProcess();
    const DWORD until = GetTickCount() + 3000;
    ASSERT_TRUE(RaceThreads(
        8,
        [&](int i) {
          // Starting at k = i makes half the threads begin with on and half with off. Results are
          // ignored, because a call that finds the state already set returns 0. The signed
          // difference keeps the deadline right if the tick count wraps.
          for (int k = i; static_cast<LONG>(GetTickCount() - until) < 0; ++k)
            DSP_FN(SetAdvancedMode)(h, k & 1, nullptr);
        },
        60000));
    // Whichever call came last, the reported state and the program in the DSP must agree.
    EXPECT_EQ(DSP_FN(GetAdvancedMode)(h) != 0, SimDspProgram(device) != 0);
    if (DSP_FN(GetAdvancedMode)(h)) Stop(h);
    EXPECT_EQ(SimDspProgram(device), 0);
    // Threads may take a moment to end after the stop, so the count is polled and not read once.
    EXPECT_TRUE(ovktest::PumpUntil([&] { return ThreadsOfThisProcess() <= threadsBefore; }))
        << ThreadsOfThisProcess() - threadsBefore << " threads left";
    EXPECT_EQ(API_FN(*api_, CloseRadioDevice)(h), TRUE);
  }
}
