// Signal level measurement and the 0..255 scale.
#include <gtest/gtest.h>

#include "ApiLibrary.h"
#include "SimFixture.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

// Sets the simulated level register and checks that the fresh measurements and the stored last
// values agree on it, first on simulated hardware and then on a demo handle. Each measurement that
// succeeds replaces the last level, which the two K7GetLast calls return.
class SignalLevel : public SimTest {};

}  // namespace

TEST_F(SignalLevel, LevelsMapOntoTheRawScale) {
  AddDevices(1);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  const struct {
    int32_t dbm;
    int raw;
  } cases[] = {{-1300, 0}, {-1301, 0}, {-300, 255}, {-1000, 76}, {0, 255}, {-1299, 0}, {-800, 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbm);
    SimRegs(0)->level = c.dbm;
    EXPECT_EQ(API_FN(api, GetRawSignalStrength)(h), c.raw);
    EXPECT_EQ(API_FN(api, GetSignalStrengthdBm)(h), c.dbm);
    EXPECT_EQ(API_FN(api, K7GetLastSSdBm)(h), c.dbm);
    EXPECT_EQ(API_FN(api, K7GetLastRawSS)(h), c.raw);
  }
}

TEST_F(SignalLevel, AMeasurementQueriesTwiceAndAFailedOneKeepsTheLastLevel) {
  AddDevices(1);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  SimRegs(0)->level = -900;
  SimClearLog();
  ASSERT_EQ(API_FN(api, GetSignalStrengthdBm)(h), -900);
  const std::vector<SimCall> log = SimLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].inValue, 17u);
  EXPECT_EQ(log[1].inValue, 8u);

  SimFailCode(IOCTL_K7_QUERY_LEVEL, 2);
  EXPECT_EQ(API_FN(api, GetSignalStrengthdBm)(h), 0);
  // A failed measurement counts as level 0, so its raw value is 255; a good one at -900 would give
  // 102.
  EXPECT_EQ(API_FN(api, GetRawSignalStrength)(h), 255);
  EXPECT_EQ(API_FN(api, K7GetLastSSdBm)(h), -900);
}

TEST(DemoSignalLevel, MeasurementsStayInRangeAndBecomeTheLastLevel) {
  ApiLibrary api(Variant::Production);
  const int h = API_FN(api, K7Open)(nullptr);
  EXPECT_EQ(API_FN(api, K7GetLastSSdBm)(h), 0) << "fresh table";
  int low = 0, high = -10000, last = 0;
  for (int i = 0; i < 1000; ++i) {
    last = API_FN(api, GetSignalStrengthdBm)(h);
    low = std::min(low, last);
    high = std::max(high, last);
  }
  EXPECT_GE(low, -1300);
  EXPECT_LE(high, -300);
  EXPECT_LT(low, high) << "levels vary";
  EXPECT_EQ(API_FN(api, K7GetLastSSdBm)(h), last);
  // This takes a new measurement, so the last raw value is compared with it and not with the
  // loop's last level.
  const int raw = API_FN(api, GetRawSignalStrength)(h);
  EXPECT_EQ(API_FN(api, K7GetLastRawSS)(h), raw);
}
