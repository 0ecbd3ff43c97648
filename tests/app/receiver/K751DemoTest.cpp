// The K751 receiver component on the real receiver API library's demo
// receiver, as the application runs without hardware.
#include <gtest/gtest.h>

#include "QlxHostThread.h"
#include "TmyK758.h"
#include "vcltest/SeamFakes.h"

namespace {

TEST(K751Demo, OpensTheDemoReceiver) {
  vcltest::MessageBoxResponder boxes;
  SetQlxHostThreadId(GetCurrentThreadId());
  TmyK758 rx(nullptr);
  // No paths are given here: the receiver looks for both libraries itself, so GetInit tells
  // whether they were found.
  rx.SetInit(true);
  ASSERT_TRUE(rx.GetInit()) << "ovk7510api.dll and levelcal.dll beside the program";
  ASSERT_TRUE(rx.Open(""));
  EXPECT_TRUE(rx.Demo());
  EXPECT_EQ(rx.GetProductName(), "K7PCIv13");
  EXPECT_EQ(rx.GetSerialNum(), "**DEMO**");
  EXPECT_EQ(rx.GetUserDefName(), "K751i");
  EXPECT_EQ(rx.K7Facilities().MinFrequency, 9000);
  EXPECT_EQ(rx.K7Facilities().MaxFrequency, 30000000);
  std::vector<int> modes;
  for (int i = 0; i < rx.K7Facilities().ModesCount; ++i) modes.push_back(rx.K7Facilities().GetModes(i));
  EXPECT_EQ(modes, (std::vector<int>{1, 8, 4, 5, 13, 14, 0, 2}));
  EXPECT_TRUE(rx.IsConnected());

  rx.UpdateNow();
  // The same gain that calibration words 855, 757, 537, -850 and 700 give for an RSSI word of 700.
  EXPECT_NEAR(rx.RecGain, 52.8, 1e-9);

  rx.SetFreq(7050000);
  EXPECT_EQ(rx.GetFreq(), 7050000);
  rx.SetFreq(40000000);
  EXPECT_EQ(rx.GetFreq(), 30000000) << "clamped to the receiver's range";
  rx.SetAtten(1);
  EXPECT_NE(rx.GetAtten(), 0);
  // The command succeeds because the attenuator reads back as off afterwards. A library that kept
  // reporting on would make it unhandled.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_ATTENUATOR, 0, 0, nullptr), 0);
  EXPECT_EQ(rx.GetAtten(), 0);

  // Starts as an empty block that the receiver fills or replaces through the pointer's address;
  // the test owns the result and frees it.
  RADIODEVCAPS* caps = QlxAllocCaps(0);
  rx.GetRadioDevCaps(&caps);
  EXPECT_STREQ(caps->Product, "K7PCIv13-demo");
  EXPECT_STREQ(caps->Serial, "**DEMO**");
  EXPECT_EQ(caps->Ranges[0].LowKHz, 9u);
  EXPECT_EQ(caps->Ranges[0].HighKHz, 30000u);
  QlxFreeCaps(caps);

  rx.Close();
  EXPECT_EQ(rx.RadioHandle(), 0);
  SetQlxHostThreadId(0);
}

}  // namespace
