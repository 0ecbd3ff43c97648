// Keeping a restored window on the monitors that are there.
#include <gtest/gtest.h>

#include <vector>

#include "MonitorCheck.h"

namespace {

// Feeds window rectangles to CheckWindowOnMonitors and compares where they end up. Most cases run
// on a made-up layout that answers the two questions of TMonitorLayout from a list of rectangles,
// so they do not depend on the machine's screens. The last test uses the real monitors through
// TSystemMonitors.
struct Monitor {
  RECT bounds, work;
};

// Monitors side by side; the nearest one to a window is the one it overlaps
// most, else the one closest to its centre.
class FakeMonitors : public TMonitorLayout {
 public:
  explicit FakeMonitors(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {}
  // PtInRect leaves out the right and bottom edges, so x = 1920 belongs to RIGHT and not to MAIN.
  bool OnMonitor(POINT p) const override {
    for (const Monitor& m : monitors_)
      if (PtInRect(&m.bounds, p)) return true;
    return false;
  }
  RECT NearestWorkArea(const RECT& r) const override {
    const Monitor* best = &monitors_.front();
    long long bestScore = -(1LL << 40);
    for (const Monitor& m : monitors_) {
      RECT overlap;
      // An overlap scores its positive area and a gap its negated squared distance, so any overlap
      // beats every gap.
      const long long area = IntersectRect(&overlap, &m.bounds, &r)
                                 ? (long long)(overlap.right - overlap.left) * (overlap.bottom - overlap.top)
                                 : -Distance(m.bounds, r);
      if (area > bestScore) bestScore = area, best = &m;
    }
    return best->work;
  }

 private:
  static long long Distance(const RECT& a, const RECT& b) {
    const long long dx = (a.left + a.right - b.left - b.right) / 2, dy = (a.top + a.bottom - b.top - b.bottom) / 2;
    return dx * dx + dy * dy;
  }
  std::vector<Monitor> monitors_;
};

const Monitor MAIN{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};  // task bar at the bottom
const Monitor RIGHT{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};

RECT At(LONG left, LONG top, LONG width = 800, LONG height = 600) { return {left, top, left + width, top + height}; }

TEST(MonitorCheckTest, WindowsMoveIntoTheNearestWorkArea) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    RECT window, expected;
  };
  // A window whose corners all lie on monitors stays, even over the task bar: At(100, 460) ends at
  // 1060, below the work area's 1040 but above 1080. Others are moved: top 500 becomes 1040 - 600
  // = 440, and left 2200 without RIGHT becomes 1920 - 800 = 1120. The oversized window ends flush
  // right and bottom, at 1920 - 2000 = -80 and 1040 - 1100 = -60.
  const Case cases[] = {
      {"inside", {MAIN}, At(100, 100), At(100, 100)},
      {"flush with the right and bottom edges", {MAIN}, At(1120, 480), At(1120, 480)},
      {"over the task bar, corners on the monitor", {MAIN}, At(100, 460), At(100, 460)},
      {"left of the screen", {MAIN}, At(-50, 100), At(0, 100)},
      {"above the screen", {MAIN}, At(100, -10), At(100, 0)},
      {"below the screen", {MAIN}, At(100, 500), At(100, 440)},
      {"on a monitor that has gone", {MAIN}, At(2200, 300), At(1120, 300)},
      {"across two monitors", {MAIN, RIGHT}, At(1500, 100), At(1500, 100)},
      {"below the smaller monitor", {MAIN, RIGHT}, At(2200, 600), At(2200, 424)},
      {"larger than the work area", {MAIN}, At(-10, -10, 2000, 1100), At(-80, -60, 2000, 1100)},
  };
  for (const Case& c : cases) {
    const RECT got = CheckWindowOnMonitors(c.window, FakeMonitors(c.monitors));
    EXPECT_TRUE(EqualRect(&got, &c.expected))
        << c.what << ": " << got.left << "," << got.top << " " << got.right << "," << got.bottom;
  }
}

TEST(MonitorCheckTest, SystemMonitorsBringALostWindowBack) {
  RECT work;
  // This is the work area of the primary monitor, where the lost window is expected in the top
  // left corner.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const RECT got = CheckWindowOnMonitors(At(-30000, -30000, 200, 100), TSystemMonitors());
  EXPECT_EQ(got.left, work.left);
  EXPECT_EQ(got.top, work.top);
  EXPECT_EQ(got.right - got.left, 200);
  const RECT inside = At(work.left + 10, work.top + 10, 200, 100);
  const RECT kept = CheckWindowOnMonitors(inside, TSystemMonitors());
  EXPECT_TRUE(EqualRect(&kept, &inside));
}

}  // namespace
