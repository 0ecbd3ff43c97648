// Tuning and front-end requests against the simulated receiver.
#include <gtest/gtest.h>

#include <cstring>

#include "ApiLibrary.h"
#include "ReceiverFixture.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

// Sends tuning, gain, clock and calibration calls to a simulated receiver, then checks three
// things: the return value, the simulator's registers and the log of driver requests. The log
// shows which calls reach the driver and which are answered from cached values or refused
// beforehand. Tests that count requests or read entries by index depend on when the log was last
// cleared. The final test uses a demo handle, where calibration changes only the cached EEPROM
// image.
class Tuning : public ReceiverTest {};

// Both limits are in hertz and belong to the accepted range.
constexpr uint32_t kMin = 9000, kMax = 30000000;

}  // namespace

TEST_F(Tuning, RangeBoundsAreAcceptedAndOneHertzOutsideIsRefusedWithoutARequest) {
  const struct {
    uint32_t hz;
    bool inRange;
  } cases[] = {{kMin, true}, {kMax, true}, {kMin - 1, false}, {kMax + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    SimClearLog();
    // SetFrequency skips a value that is already set, so tuning elsewhere first makes sure the
    // case under test is sent. The log is cleared again to leave this request out of the count.
    API_FN(api(), SetFrequency)(h_, 5000000);  // a different frequency first
    SimClearLog();
    EXPECT_EQ(API_FN(api(), SetFrequency)(h_, c.hz), c.inRange);
    EXPECT_EQ(API_FN(api(), K7SetFreqAsync)(h_, c.hz), c.inRange);
    // The pipelined call returns 0 when it accepts the frequency and 1 when it is out of range.
    EXPECT_EQ(API_FN(api(), K7SetFreqPipelined)(h_, c.hz, TRUE, 0), c.inRange ? 0 : 1);
    EXPECT_EQ(API_FN(api(), K7SetFreqPipelined)(h_, c.hz, FALSE, 0), c.inRange ? 0 : 1);
    // Three of the four calls send a request at once; the pipelined call with FALSE only stores
    // the frequency.
    EXPECT_EQ(SimLogCount(), c.inRange ? 3 : 0);
    if (c.inRange) {
      EXPECT_EQ(SimRegs(0)->frequency, c.hz);
    }
  }
}

TEST_F(Tuning, OnlySetFrequencyAndSetAGCSkipAnUnchangedValue) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(API_FN(api(), SetFrequency)(h_, 7100000));
    EXPECT_TRUE(API_FN(api(), SetAGC)(h_, 2));
    EXPECT_TRUE(API_FN(api(), SetAtten)(h_, 1));
    EXPECT_TRUE(API_FN(api(), SetIFGain)(h_, 4));
    EXPECT_TRUE(API_FN(api(), K7SetFreqAsync)(h_, 7100000));
  }
  // SetFrequency sends one request over the two passes, while K7SetFreqAsync sends one in each.
  EXPECT_EQ(SimCalls(IOCTL_K7_SET_FREQUENCY), 1 + 2);
  EXPECT_EQ(SimCalls(IOCTL_K7_SET_AGC), 1);
  EXPECT_EQ(SimCalls(IOCTL_K7_SET_ATTENUATOR), 2);
  EXPECT_EQ(SimCalls(IOCTL_K7_SET_IF_GAIN), 2);
  EXPECT_EQ(SimRegs(0)->frequency, 7100000u);
  EXPECT_EQ(API_FN(api(), GetAtten)(h_), -1) << "on reads as all bits set";
  EXPECT_TRUE(API_FN(api(), SetAtten)(h_, 0));
  EXPECT_EQ(API_FN(api(), GetAtten)(h_), 0);
}

TEST_F(Tuning, ARefusedSetterKeepsTheCachedValue) {
  ASSERT_TRUE(API_FN(api(), SetIFGain)(h_, 4));
  ASSERT_TRUE(API_FN(api(), SetFrequency)(h_, 1000000));
  SimFailCode(IOCTL_K7_SET_IF_GAIN, 1);
  SimFailCode(IOCTL_K7_SET_FREQUENCY, 1);
  EXPECT_FALSE(API_FN(api(), SetFrequency)(h_, 2000000));
  // The cache changes only after the driver accepts a value, so the refused 2000000 leaves 1000000
  // in place.
  EXPECT_EQ(API_FN(api(), GetFrequency)(h_), 1000000u);
  SimFailCode(IOCTL_K7_SET_IF_GAIN, 1);
  EXPECT_FALSE(API_FN(api(), SetIFGain)(h_, 6));
  EXPECT_EQ(API_FN(api(), GetIFGain)(h_), 4);
}

TEST_F(Tuning, PipelinedTuningStatusesAndFlags) {
  int dbm = 0, low = -1, high = -1;
  uint8_t raw = 0;
  // Returns 0 when a stored tuning was carried out and measured, 1 when none is pending and 2 when
  // the driver request fails.
  auto getSS = [&] { return API_FN(api(), K7GetSSPipelined)(h_, &dbm, &raw, &low, &high); };
  EXPECT_EQ(getSS(), 1) << "nothing pending";

  SimScriptLevel(0, 0, -700);  // measured at the frequency tuned before
  SimRegs(0)->frequency = 0;
  // The low and high outputs are the two 16-bit halves of this register, 0x5678 and 0x1234.
  SimRegs(0)->rssi = 0x12345678;
  ASSERT_EQ(API_FN(api(), K7SetFreqPipelined)(h_, 14000000, FALSE, 0x1A7), 0);
  EXPECT_EQ(SimLogCount(), 0) << "only stored";
  // The stored tuning is sent here, in one request that also measures, so the level returned
  // belongs to the frequency before it.
  EXPECT_EQ(getSS(), 0);
  EXPECT_EQ(dbm, -700);
  EXPECT_EQ(raw, 153);  // (-178500 + 331500) / 1000
  EXPECT_EQ(low, 0x5678);
  EXPECT_EQ(high, 0x1234);
  EXPECT_EQ(API_FN(api(), GetFrequency)(h_), 14000000u);
  SimCall call{};
  ASSERT_TRUE(SimLogEntry(0, &call));
  EXPECT_EQ(call.code, IOCTL_K7_TUNE_AND_MEASURE);
  EXPECT_EQ(call.inValue, 14000000u);
  EXPECT_EQ(call.outSize, 0xA70000u) << "the low 8 bits of the parameter, bit 31 clear";
  EXPECT_EQ(getSS(), 1) << "taken already";

  SimClearLog();
  ASSERT_EQ(API_FN(api(), K7SetFreqPipelined)(h_, 15000000, TRUE, 5), 0);
  ASSERT_TRUE(SimLogEntry(0, &call));
  // The parameter 5 sits in bits 16 to 23, and bit 31 asks for tuning without a measurement.
  EXPECT_EQ(call.outSize, 0x80050000u) << "tune only";
  EXPECT_EQ(API_FN(api(), GetFrequency)(h_), 15000000u);

  // A failed measurement forgets the frequency, so the next tuning is sent.
  API_FN(api(), K7SetFreqPipelined)(h_, 16000000, FALSE, 0);
  SimFailCode(IOCTL_K7_TUNE_AND_MEASURE, 1);
  EXPECT_EQ(getSS(), 2);
  EXPECT_EQ(API_FN(api(), GetFrequency)(h_), 0u);
  SimClearLog();
  // The cached frequency is now 0, so 15000000 counts as a change and is sent.
  EXPECT_TRUE(API_FN(api(), SetFrequency)(h_, 15000000));
  EXPECT_EQ(SimCalls(IOCTL_K7_SET_FREQUENCY), 1);

  SimFailCode(IOCTL_K7_TUNE_AND_MEASURE, 1);
  // With TRUE the request goes out inside this call, so a driver failure is returned here and not
  // by a later K7GetSSPipelined.
  EXPECT_EQ(API_FN(api(), K7SetFreqPipelined)(h_, 17000000, TRUE, 0), 2);
}

TEST_F(Tuning, FrontEndQueriesAndReferenceClock) {
  SimRegisters* r = SimRegs(0);
  r->lockStatus = 3;
  r->busy = 9;
  r->if1Gain = 44;
  r->rssi = 0xABCD0001;
  std::memset(r->debug, 0x5A, sizeof r->debug);
  EXPECT_EQ(API_FN(api(), K7GetLock)(h_, TRUE), 3);
  EXPECT_EQ(API_FN(api(), K7IsBusy)(h_), 9);
  EXPECT_EQ(API_FN(api(), GetIF1ManGain)(h_), 44);
  EXPECT_EQ(API_FN(api(), K7GetInternalRSSI)(h_), 0xABCD0001u);
  uint8_t debug[64] = {};
  EXPECT_TRUE(API_FN(api(), K7GetDebug)(h_, debug));
  // Checking the last byte shows that the copy reaches the end of the 64-byte block.
  EXPECT_EQ(debug[63], 0x5A);
  SimCall call{};
  // Entry 0 is the K7GetLock request, the first call made above, and its TRUE argument arrives as
  // an output size of 1.
  SimLogEntry(0, &call);
  EXPECT_EQ(call.outSize, 1u) << "lock flag as output size";

  // A nonzero clock selects the external source, and 0 goes back to the internal one.
  EXPECT_TRUE(API_FN(api(), K7SetRefClock)(h_, 10000000));
  EXPECT_EQ(r->refSource, K7_REFCLOCK_EXTERNAL);
  EXPECT_EQ(API_FN(api(), K7GetRefClock)(h_), 10000000);
  EXPECT_TRUE(API_FN(api(), K7SetRefClock)(h_, 0));
  EXPECT_EQ(r->refSource, K7_REFCLOCK_INTERNAL);
  SimFailCode(IOCTL_K7_GET_REFERENCE_CLOCK, 1);
  EXPECT_EQ(API_FN(api(), K7GetRefClock)(h_), -1);
}

TEST_F(Tuning, CalibrationWritesCheckTheGuardFirst) {
  // The older record is rewritten in place to the current layout, whatever the handle.
  uint8_t record[22] = {};
  const uint16_t old[] = {K7_CALIB_GUARD_OLD, 1, 2, 3, 4, 7, 8};
  std::memcpy(record, old, sizeof old);
  const uint32_t clock = 19990000;
  std::memcpy(record + 14, &clock, 4);
  // Handle 0 makes the call fail, yet the record is still rewritten.
  EXPECT_FALSE(API_FN(api(), K7WrCalib)(0, reinterpret_cast<OV_K7_CALIB*>(record)));
  OV_K7_CALIB upgraded;
  std::memcpy(&upgraded, record, sizeof upgraded);
  // Two zero words are inserted at positions 4 and 5, which moves 7 and 8 to the end. The guard
  // keeps its old value.
  const uint16_t words[] = {1, 2, 3, 4, 0, 0, 7, 8};
  EXPECT_EQ(upgraded.guard, K7_CALIB_GUARD_OLD);
  EXPECT_EQ(0, std::memcmp(upgraded.words, words, sizeof words));
  EXPECT_EQ(upgraded.refClock, clock);

  OV_K7_CALIB unknown{};
  unknown.guard = 0x1234;
  unknown.words[0] = 99;
  EXPECT_FALSE(API_FN(api(), K7WrCalib)(h_, &unknown));
  EXPECT_EQ(unknown.words[0], 99);
  EXPECT_FALSE(API_FN(api(), K7WrCalib2)(h_, 0x1234, 5));
  // Neither the call on handle 0 nor the two with an unknown guard reached the driver.
  EXPECT_EQ(SimLogCount(), 0);

  // On the receiver: stored, then the EEPROM is read again.
  OV_K7_CALIB c{};
  c.guard = K7_CALIB_GUARD;
  c.words[0] = 1000;
  c.refClock = 20000500;
  ASSERT_TRUE(API_FN(api(), K7WrCalib)(h_, &c));
  RADIO_INFO info{};
  info.size = sizeof info;
  API_FN(api(), K7GetInfo)(h_, &info);
  EXPECT_EQ(info.agcStart, 1000u);
  EXPECT_EQ(info.refClock, 20000500u);
  EXPECT_EQ(SimCalls(IOCTL_K7_STORE_CALIBRATION), 1);

  SimClearLog();
  // Only the low 8 bits are used, so 0x137 becomes 0x37. The gain is set first, then stored, and
  // then the EEPROM is read back.
  ASSERT_TRUE(API_FN(api(), K7WrCalib2)(h_, K7_CALIB_GUARD_OLD, 0x137));
  const std::vector<SimCall> log = SimLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].code, IOCTL_K7_SET_IF1_GAIN);
  EXPECT_EQ(log[0].inValue, 0x37u);
  EXPECT_EQ(log[1].code, IOCTL_K7_STORE_IF1_CALIBRATION);
  EXPECT_EQ(log[1].inValue, K7_CALIB_GUARD_OLD);
  EXPECT_EQ(log[1].outSize, 0x37u);
  EXPECT_EQ(log[2].code, IOCTL_K7_READ_EEPROM);
  // The structure still holds the earlier K7GetInfo result, so this is the value before the write;
  // the next call refreshes it.
  EXPECT_EQ(info.dac[1], 0x09);
  API_FN(api(), K7GetInfo)(h_, &info);
  EXPECT_EQ(info.dac[1], 0x37);
}

TEST(DemoCalibration, WritesGoIntoTheCachedImageOnly) {
  ApiLibrary api(Variant::Production);
  const int h = API_FN(api, K7Open)(nullptr);
  OV_K7_CALIB c{};
  c.guard = K7_CALIB_GUARD;
  // Each word gets its own value, 100 to 107, so a word stored in the wrong field would show up.
  for (int i = 0; i < 8; ++i) c.words[i] = static_cast<uint16_t>(100 + i);
  c.words[1] = 0;  // a zero word is not written
  c.refClock = 20000001;
  ASSERT_TRUE(API_FN(api, K7WrCalib)(h, &c));
  ASSERT_TRUE(API_FN(api, K7WrCalib2)(h, K7_CALIB_GUARD_OLD, 0x1FE));
  OV_K7_EEPROM e;
  API_FN(api, K7GetEEP)(h, &e);
  EXPECT_EQ(e.agcStart, 100);
  // Word 1 was zero, so this field keeps the 0xFFFF it had before.
  EXPECT_EQ(e.agcMid, 0xFFFF);
  EXPECT_EQ(e.agcEnd, 102);
  EXPECT_EQ(e.dropLevel, 103);
  EXPECT_EQ(e.rssiTop, -1) << "words 5 and 6 are not taken";
  EXPECT_EQ(e.rssiRef, 0xFFFF);
  EXPECT_EQ(e.rxGain, 106);
  EXPECT_EQ(e.rssiRef2, 107);
  EXPECT_EQ(e.refClock[0], 20000001u);
  EXPECT_EQ(e.dac[1], 0xFE);
  RADIO_INFO info{};
  info.size = sizeof info;
  API_FN(api, K7GetInfo)(h, &info);
  // K7GetInfo still returns the old values, although the image read by K7GetEEP already has 100
  // and 20000001.
  EXPECT_EQ(info.agcStart, 0xFFFFu) << "not rebuilt";
  EXPECT_EQ(info.refClock, 20001234u);
}
