// The K7 receiver classes against a stand-in API library: opening, tuning,
// fallbacks, block scans, calibration, the capability block and the K751's
// own plug-in codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ExeDir.h"
#include "QlxHostThread.h"
#include "ReceiverTrace.h"
#include "TempDir.h"
#include "TmyK745.h"
#include "TmyK755.h"
#include "TmyK758.h"
#include "fakeapi/FakeApiControl.h"
#include "vcltest/SeamFakes.h"

using rxtest::Trace;
using rxtest::Traced;
using Lines = std::vector<std::string>;

namespace {

using rxtest::ExeDir;

// The stand-in library beside the program.
class FakeApi : public FakeApiControl {
 public:
  // The library path is built from the program's own directory, so the result does not depend on
  // the current directory the tests are started from.
  explicit FakeApi(const std::string& file) : FakeApiControl(ExeDir() + "\\" + file) {}
};

// Counts by plain substring search and resumes one character after each hit, so overlapping hits
// count too. Callers end the wanted line with a newline, which keeps a longer log line with the
// same beginning from being counted.
size_t Count(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t pos = text.find(line); pos != std::string::npos; pos = text.find(line, pos + 1)) ++n;
  return n;
}

RADIO_INFO Info(const char* model = "K7PCIv13", uint32_t minHz = 9000, uint32_t maxHz = 30000000) {
  RADIO_INFO info{};
  info.size = sizeof info;
  std::memcpy(info.serial, "00001234", 8);
  std::memcpy(info.model, model, std::min<size_t>(8, std::strlen(model)));
  info.minFrequency = minHz;
  info.maxFrequency = maxHz;
  return info;
}

// The five arguments come back as calibration words 0 to 4 in this same order. The drop level and
// the gain keep their sign through int16_t, so -800 must be read back through a signed cast.
OV_K7_EEPROM Eeprom(int a, int b, int c, int d, int e) {
  OV_K7_EEPROM eep{};
  eep.agcStart = static_cast<uint16_t>(a);
  eep.agcMid = static_cast<uint16_t>(b);
  eep.agcEnd = static_cast<uint16_t>(c);
  eep.dropLevel = static_cast<int16_t>(d);
  eep.rxGain = static_cast<int16_t>(e);
  return eep;
}

const std::string kLevelCal = ExeDir() + "\\..\\levelcal.dll";

class K751 : public testing::Test {
 protected:
  // The receiver information and EEPROM words are in place before any test opens a receiver,
  // because Open is what reads them. This thread is registered as the host thread before the
  // receiver does anything.
  void SetUp() override {
    SetQlxHostThreadId(GetCurrentThreadId());
    api.SetInfo(Info());
    api.SetEeprom(Eeprom(880, 760, 540, -800, 720));
    rx.LoadDLL(api.path(), kLevelCal);
  }
  // The notification handler is cut before the library is freed, so nothing that happens while
  // freeing can be reported into the trace. The thread id goes back to 0 last, which leaves no
  // registration behind for the next test.
  void TearDown() override {
    rx.PluginNotify = nullptr;
    rx.FreeDLL();
    SetQlxHostThreadId(0);
  }
  // Notifications the receiver sent with a negative (private) code.
  Lines Private() {
    // Each entry is the code, a space and the value, in order of arrival: code -2 with value 3
    // reads "-2 3".
    Lines out;
    for (const auto& n : trace.notes)
      if (n.code < 0) out.push_back(std::to_string(n.code) + " " + std::to_string(n.value));
    return out;
  }

  vcltest::MessageBoxResponder boxes;
  FakeApi api{"fakeapi.dll"};
  // Must stay declared before rx, which holds on to it: members are destroyed in reverse order, so
  // the trace is still there while the receiver goes.
  Trace trace;
  Traced<TmyK758> rx{trace};
};

// Three opens and one close are checked as one sequence of private notifications at the end.
// Opening over an open receiver closes that one first, so the second and third Open each send -1
// before their own -2, and the final Close sends the last -1.
TEST_F(K751, OpenAnnouncesTheHostHandleAndCloseTheEnd) {
  EXPECT_TRUE(rx.GetInit());
  EXPECT_TRUE(rx.Open(""));
  EXPECT_TRUE(api.Logged("K7Open 0 0")) << "the demo receiver is opened with no serial";
  EXPECT_TRUE(rx.Demo());
  EXPECT_TRUE(api.Logged("K7GetInfo 3 196"));
  EXPECT_EQ(rx.K7Facilities().MaxFrequency, 30000000);
  EXPECT_EQ(rx.K7Facilities().ModesCount, 8);
  EXPECT_EQ(rx.K7Facilities().GetModes(7), 2);
  EXPECT_EQ(rx.GetProductName(), "K7PCIv13");
  EXPECT_EQ(rx.GetSerialNum(), "00001234");
  EXPECT_EQ(rx.GetUserDefName(), "K751i");

  EXPECT_TRUE(rx.Open("00001234"));
  EXPECT_FALSE(rx.Demo());
  EXPECT_TRUE(rx.Open(2));
  EXPECT_TRUE(api.Logged("OpenRadioDevice 2 0"));
  rx.Close();
  // Demo is also true with nothing open, so it does not prove by itself that a demo receiver is
  // open.
  EXPECT_TRUE(rx.Demo());
  EXPECT_EQ(Private(), (Lines{"-2 3", "-1 0", "-2 3", "-1 0", "-2 0", "-1 0"}));
}

// The library does hand out handle 3 here, and only the information call after it fails. Open must
// then close that handle again, leave RadioHandle at 0 and send neither the -2 nor the -1
// notification.
TEST_F(K751, OpenThatCannotReadTheReceiverIsNeverAnnounced) {
  api.Set("K7GetInfo", 0);
  EXPECT_FALSE(rx.Open("00001234"));
  EXPECT_EQ(rx.RadioHandle(), 0);
  EXPECT_TRUE(api.Logged("CloseRadioDevice 3 0"));
  EXPECT_TRUE(Private().empty()) << "no -1 for a receiver the host never heard of";
}

// Runs the chooser three times: with a library whose record size does not match, with a proper
// list of three, and with an empty list and no handler. It succeeds each time, and the last run
// ends on the demo receiver.
TEST_F(K751, ChooseToOpen) {
  // Wrong record size: the message, then a choice among one record.
  api.Set("K7GetRadioList2", 3);
  // Any size other than sizeof(RADIO_INFO) makes the list unusable, since records after the first
  // would be read at wrong offsets. The handler is therefore offered one record although the
  // library reports three.
  api.Set("RecordSize", 100);
  // Answers are queued ahead, because the box comes up inside ChooseToOpen and the call does not
  // return before it is answered.
  boxes.Answer(IDOK);
  int seenCount = -1;
  rx.OnChooseReceiver = [&](TObject*, RADIO_INFO*, int count, int& chosen) {
    seenCount = count;
    chosen = 0;
  };
  EXPECT_TRUE(rx.ChooseToOpen());
  EXPECT_EQ(seenCount, 1);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().Text, "Incorrect K7API version !");
  EXPECT_EQ(boxes.Last().Caption, "K7API Error");

  // A chosen receiver is opened by its serial.
  api.Set("RecordSize", sizeof(RADIO_INFO));
  rx.OnChooseReceiver = [&](TObject*, RADIO_INFO* infos, int count, int& chosen) {
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(infos[1].serial, 8), "00001231");
    // The choice goes back through the reference as an index into infos, so 1 picks the second
    // record.
    chosen = 1;
  };
  EXPECT_TRUE(rx.ChooseToOpen());
  EXPECT_FALSE(rx.Demo());

  // No receivers and no handler: the demo receiver.
  rx.OnChooseReceiver = nullptr;
  api.Set("K7GetRadioList2", 0);
  EXPECT_TRUE(rx.ChooseToOpen());
  EXPECT_TRUE(rx.Demo());
}

TEST_F(K751, TuningClampsBlocksAndPacks) {
  // The range is widened to 3 GHz before Open, as the limits used for clamping come from the
  // information read at opening.
  api.SetInfo(Info("K7PCIv13", 9000, 3000000000u));
  ASSERT_TRUE(rx.Open(""));
  std::vector<int64_t> changing;
  rx.OnK7FreqChanging = [&](TObject*, int64_t& hz) { changing.push_back(hz); };
  std::vector<int64_t> blocked;
  rx.OnBlockedFrequency = [&](TObject*, int64_t hz) { blocked.push_back(hz); };

  // 100 Hz lies below the 9000 Hz minimum, so both the cached frequency and the one sent to the
  // library are 9000.
  rx.SetFreq(100);
  EXPECT_EQ(rx.GetFreq(), 9000);
  EXPECT_TRUE(api.Logged("SetFrequency 3 9000"));
  // This frequency goes out in tens of hertz with bit 31 set as the mark: 2000000010 / 10 =
  // 200000001, then 0x80000000 is added. The cached value stays in plain hertz.
  rx.SetFreq(2000000010);
  EXPECT_TRUE(api.Logged("SetFrequency 3 " + std::to_string(0x80000000u | 200000001u)));

  rx.IsUSversion = true;
  // 849000000 is still inside the blocked range and 849000001 is the first frequency past it. A
  // blocked request leaves the earlier frequency in place, which is why GetFreq still gives
  // 2000000010.
  rx.SetFreq(849000000);
  EXPECT_EQ(blocked, std::vector<int64_t>{849000000});
  EXPECT_EQ(rx.GetFreq(), 2000000010);
  rx.SetFreq(849000001);
  EXPECT_EQ(rx.GetFreq(), 849000001);

  // Not connected: the handler still hears of it, the receiver does not.
  api.Set("IsDeviceConnected", 0);
  rx.SetFreq(7000000);
  EXPECT_FALSE(api.Logged("SetFrequency 3 7000000"));
  EXPECT_EQ(rx.GetFreq(), 7000000);
  // Five SetFreq calls were made but four reached this handler: the blocked 849000000 is turned
  // away before OnK7FreqChanging is asked.
  EXPECT_EQ(changing.size(), 4u);

  // Without the library nobody is asked.
  Traced<TmyK758> bare(trace);
  bool asked = false;
  bare.OnK7FreqChanging = [&](TObject*, int64_t&) { asked = true; };
  bare.SetFreq(7000000);
  EXPECT_FALSE(asked);
}

// The same setters and getters run against two libraries. The full one answers for itself, and its
// answers differ from what was set, so a getter that wrongly returned the cache would be noticed.
// The partial one lacks these getters, so the cached values come back.
TEST_F(K751, GettersAskTheLibraryAndFallBackToTheCache) {
  ASSERT_TRUE(rx.Open(""));
  rx.SetAtten(1);
  rx.SetPower(1);
  EXPECT_EQ(rx.GetAtten(), -1) << "the library reports on as -1";
  EXPECT_EQ(rx.GetPower(), -1);
  // The test set neither of these, so 2 and 77 can only have come from the library.
  EXPECT_EQ(rx.GetAGC(), 2);
  EXPECT_EQ(rx.GetIFGain(), 77);
  EXPECT_TRUE(api.Logged("SetAtten 3 1"));
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_ATTENUATOR, 0, 0, nullptr), QLX_NOT_HANDLED) << "library still says on";
  EXPECT_EQ(rx.IsBusy(), true);
  EXPECT_EQ(rx.GetRefClk(), 20000000u);
  EXPECT_EQ(rx.GetTuneError(), -12);
  EXPECT_EQ(rx.InternalCommand(1, 2, 3), 0) << "not in the K751's library";
  EXPECT_FALSE(rx.GetPllSpd());
  unsigned long bands[4] = {};
  EXPECT_FALSE(rx.ReadBands(bands));

  FakeApi partial("fakeapi_partial.dll");
  partial.SetInfo(Info());
  Traced<TmyK758> old(trace);
  old.LoadDLL(partial.path(), kLevelCal);
  ASSERT_TRUE(old.Open(""));
  old.SetAtten(1);
  old.SetAGC(3);
  // The value 1 is the cached one as it was set; the full library would have answered -1.
  EXPECT_EQ(old.GetAtten(), 1);
  EXPECT_EQ(old.GetAGC(), 3);
  // Power was never set on this receiver and the library cannot tell, so the answer is -2,
  // distinct from the -1 that means on.
  EXPECT_EQ(old.GetPower(), -2);
  EXPECT_TRUE(old.IsConnected()) << "without the connection test a receiver counts as connected";
  // The fixture's TearDown handles rx and not this local receiver, so its handler is cut here
  // before it is destroyed.
  old.PluginNotify = nullptr;
}

// The loss is noticed when IsConnected is asked: the first false reports it and later ones stay
// silent. A true in between arms the report again, so two losses give two reports although false
// was returned three times.
TEST_F(K751, DisconnectionIsReportedOnce) {
  ASSERT_TRUE(rx.Open(""));
  api.Set("IsDeviceConnected", 0);
  EXPECT_FALSE(rx.IsConnected());
  EXPECT_FALSE(rx.IsConnected());
  api.Set("IsDeviceConnected", 1);
  EXPECT_TRUE(rx.IsConnected());
  api.Set("IsDeviceConnected", 0);
  EXPECT_FALSE(rx.IsConnected());
  int disconnects = 0;
  // Adds the comparison itself, 1 for each line that is exactly OnDisconnect and 0 for the others.
  for (const auto& line : trace.lines) disconnects += line == "OnDisconnect";
  EXPECT_EQ(disconnects, 2) << "once per loss";
}

TEST_F(K751, BlockScanResultsArriveAsMessages) {
  ASSERT_TRUE(rx.Open(""));
  std::vector<bool> updates;
  rx.OnBlockScan = [&](TObject*, double, bool canUpdate) { updates.push_back(canUpdate); };
  int stops = 0;
  rx.OnStopBlockScan = [&](TObject*) { ++stops; };
  int freqs[3] = {7000000, 7001000, 7002000};
  ASSERT_TRUE(rx.BlockScan(freqs, 3, 10, 50));
  // The library is given the number of the window message it should deliver its results with, so
  // no callback runs on a thread of its own.
  EXPECT_TRUE(api.Logged("K7BlockScan 3 " + std::to_string(WM_USER + 1)));
  EXPECT_EQ(rx.GetScanMode(), 1);
  int32_t levels[3] = {10, 200, 30};
  // SendMessage runs the window procedure before it returns, so the array on the stack lives long
  // enough and the handler's results can be checked on the next line. WPARAM carries the levels
  // and LPARAM their count.
  SendMessageA(rx.Handle(), WM_K7_BLOCKSCAN, reinterpret_cast<WPARAM>(levels), 3);
  // One call comes for each level, and only the last of a batch says the display may update, so a
  // batch of three repaints once.
  EXPECT_EQ(updates, (std::vector<bool>{false, false, true}));
  rx.SetScanMode(0);
  SendMessageA(rx.Handle(), WM_K7_BLOCKSCAN, reinterpret_cast<WPARAM>(levels), 3);
  EXPECT_EQ(updates.size(), 3u) << "dropped once the scan stopped";
  // No array and a count of 0 mark the end of the scan. Over the earlier SetScanMode(0) and this
  // message together the stop handler runs just once.
  SendMessageA(rx.Handle(), WM_K7_BLOCKSCAN, 0, 0);
  EXPECT_EQ(stops, 1);
}

TEST_F(K751, CalibrationWordsAreReadOrDefaulted) {
  ASSERT_TRUE(rx.Open(""));
  EXPECT_EQ(rx.CalibRecord().words[0], 880);
  EXPECT_EQ(static_cast<int16_t>(rx.CalibRecord().words[3]), -800);
  EXPECT_EQ(rx.CalibRecord().words[4], 720);

  // Just the gain differs from the words accepted above, 900 instead of 720, yet the whole set is
  // replaced by the defaults 855, 757, 537, -850 and 700. Reading still counts as successful; only
  // a failed EEPROM call returns false.
  api.SetEeprom(Eeprom(880, 760, 540, -800, 900));
  EXPECT_TRUE(rx.ReadCalibration());
  const uint16_t* w = rx.CalibRecord().words;
  EXPECT_EQ(std::vector<int>({w[0], w[1], w[2], static_cast<int16_t>(w[3]), w[4]}),
            std::vector<int>({855, 757, 537, -850, 700}));

  api.Set("K7GetEEP", 0);
  boxes.Answer(IDOK);
  EXPECT_FALSE(rx.ReadCalibration());
  EXPECT_EQ(boxes.Last().Text, "Unable to read the EEPROM !");
  EXPECT_EQ(boxes.Last().Caption, "K7 HW error");
}

// Feeds RSSI words through the plug-in command and reads the gain computed from them. The words
// are in tenths, so a result of 675 becomes a RecGain of 67.5.
TEST_F(K751, ReceiverGainFollowsTheRssiCurve) {
  ASSERT_TRUE(rx.Open(""));  // the demo receiver takes RSSI words from plug-ins
  OV_K7_CALIB calib{};
  calib.words[0] = 855;
  calib.words[1] = 757;
  calib.words[2] = 537;
  // The words are unsigned, so a negative level is stored as its 16-bit two's complement and has
  // to be read back through int16_t.
  calib.words[3] = static_cast<uint16_t>(-850);
  calib.words[4] = 700;
  const struct {
    uint32_t x;
    double gain;
  } cases[] = {
      {900, 70.0},  // at or above A: E
      {806, 67.5},  // between B and A: (806-757)*50/98 + 650 = 675
      {700, 52.8},  // below B
  };
  for (const auto& c : cases) {
    // The RSSI value sits in the upper sixteen bits of the parameter: 700 travels as 0x02BC0000.
    EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_RSSI, c.x << 16, sizeof calib, &calib), 0);
    EXPECT_NEAR(rx.RecGain, c.gain, 1e-9) << c.x;
  }
  // Equal words (a plug-in's record) must not divide by zero.
  calib.words[1] = calib.words[0];
  rx.NotifyReceiver(QLX_CMD_SET_RSSI, 700u << 16, sizeof calib, &calib);
  EXPECT_TRUE(std::isfinite(rx.RecGain));
}

// Each refused record breaks one rule: a gain of 900, A below B, A at 995, C at 290, or a drop
// level of -960. Zero words are accepted, all together or beside words that are set, as the first
// and last cases show.
TEST_F(K751, WritingCalibrationChecksFirst) {
  ASSERT_TRUE(rx.Open(""));
  struct Case {
    int a, b, c, d, e;
    bool ok;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, true},        {900, 800, 400, -800, 700, true}, {900, 800, 400, -800, 900, false},
      {800, 900, 400, 0, 0, false}, {995, 800, 400, 0, 0, false},     {900, 800, 290, 0, 0, false},
      {0, 0, 0, -960, 0, false},    {0, 0, 0, -700, 600, true},
  };
  for (const auto& c : cases) {
    OV_K7_CALIB rec;
    // Fills in the rest of the record, so that a refusal can only be due to the five words set
    // next.
    InitCalibRecord(&rec);
    rec.words[0] = c.a, rec.words[1] = c.b, rec.words[2] = c.c;
    rec.words[3] = static_cast<uint16_t>(c.d), rec.words[4] = c.e;
    // An answer is queued only for a refused record, since an accepted one is written without a
    // box.
    if (!c.ok) boxes.Answer(IDOK);
    EXPECT_EQ(rx.WriteCalibration(&rec), c.ok) << c.a << " " << c.b << " " << c.c << " " << c.d << " " << c.e;
    if (!c.ok) {
      EXPECT_EQ(boxes.Last().Text, "Bad calibrating values !");
    }
  }
  OV_K7_CALIB rec;
  InitCalibRecord(&rec);
  // The record is acceptable this time, so the write gets as far as the library and fails there,
  // with a different message from the one for bad values.
  api.Set("K7WrCalib", 0);
  boxes.Answer(IDOK);
  EXPECT_FALSE(rx.WriteCalibration(&rec));
  EXPECT_EQ(boxes.Last().Text, "Writing the EEPROM data failed !");
  EXPECT_EQ(boxes.Last().Caption, "K7 error");

  FakeApi partial("fakeapi_partial.dll");
  partial.SetInfo(Info());
  // Not a traced receiver, so there is no notification handler to clear at the end.
  TmyK758 old(nullptr);
  old.LoadDLL(partial.path(), kLevelCal);
  ASSERT_TRUE(old.Open(""));
  boxes.Answer(IDOK);
  EXPECT_FALSE(old.WriteCalibration(&rec));
  EXPECT_EQ(boxes.Last().Text, "Incorrect K7 API !");
}

// The library takes its own gain scale, so 5 dB is sent as 10 and 130 dB as 100. IfGainDB must
// return the decibels as they were given and not the number that was sent.
TEST_F(K751, IfGainInDecibels) {
  ASSERT_TRUE(rx.Open(""));
  const std::pair<int, int> cases[] = {{5, 10}, {20, 28}, {60, 50}, {115, 86}, {130, 100}};
  for (const auto& [db, gain] : cases) {
    // Cleared for each case, so that the last note and last line looked at below belong to this
    // value and not to an earlier one.
    trace.Clear();
    rx.SetIfGainDB(db);
    EXPECT_TRUE(api.Logged("SetIFGain 3 " + std::to_string(gain))) << db;
    EXPECT_EQ(rx.IfGainDB(), db);
    ASSERT_FALSE(trace.notes.empty());
    EXPECT_EQ(trace.notes.back().code, QLX_NOTIFY_IF_GAIN_DB);
    EXPECT_EQ(trace.lines.back(), "OnIFGainChanged") << "fired again after the dB notification";
  }
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_IF_GAIN_DB, 60, 0, nullptr), 0);
  EXPECT_EQ(rx.GetSettings(QLX_GET_IF_GAIN_DB, 0, nullptr), 60);
}

TEST_F(K751, PipelinedTuningNotifiesPlainHertz) {
  ASSERT_TRUE(rx.Open(""));
  trace.Clear();
  EXPECT_EQ(rx.SetFreqPipelined(7050000, 1, 5), 2);
  EXPECT_TRUE(api.Logged("K7SetFreqPipelined 7050000 1005"));
  // The comparison covers the whole trace since Clear, so a pipelined retune gives one
  // notification and none of the component's own events.
  EXPECT_EQ(trace.lines, (Lines{"N 800 7050000 0"}));
}

// Covers the codes for recording and RSSI in both directions. The RSSI part works because the demo
// receiver is open; the end of the test repeats it with a hardware receiver, where the word is
// accepted and ignored.
TEST_F(K751, OwnPluginCodes) {
  ASSERT_TRUE(rx.Open(""));
  EXPECT_EQ(rx.GetSettings(QLX_GET_RECORDING, 0, nullptr), -1);
  std::vector<int> recordings;
  rx.OnRecording = [&](TObject*, CONST_DEMODSIGNAL state, RECORDINGPARAMS* params) {
    recordings.push_back(state);
    EXPECT_NE(params, nullptr);
  };
  RECORDINGPARAMS params{};
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_RECORDING, 3, sizeof params, &params), 0);
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_RECORDING, 3, sizeof params, &params), 0);
  // The unsigned parameter is read as signed, so 0xFFFFFFFF is the state -1, the same value that
  // is reported when nothing is being recorded. The handler runs on changes, so the repeated 3
  // before it does not show up in the list.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_RECORDING, 0xFFFFFFFFu, sizeof params, &params), 0);
  EXPECT_EQ(recordings, (std::vector<int>{3, -1}));
  EXPECT_EQ(rx.GetSettings(QLX_GET_RECORDING, 0, nullptr), -1);

  OV_K7_CALIB calib{};
  calib.guard = 0x1111;
  calib.words[0] = 901;
  calib.refClock = 0xABCDEF;
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_RSSI, 0x02BC0000, sizeof calib, &calib), 0);
  // Larger than the 18 bytes expected, 2 for the guard and 16 for the eight words, and filled with
  // 0xEE so that a write past them shows in byte 18.
  uint8_t out[22];
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(rx.GetSettings(QLX_GET_RSSI, sizeof out, out), 0x02BC0000);
  EXPECT_EQ(std::memcmp(out, &calib, 18), 0);
  EXPECT_EQ(out[18], 0xEE) << "only the guard and the eight words";

  // A hardware receiver takes no RSSI word from a plug-in.
  ASSERT_TRUE(rx.Open("00001234"));
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_RSSI, 0x01000000, 0, nullptr), 0);
  EXPECT_NE(rx.InternalRSSI(), 0x01000000u);
}

TEST_F(K751, CapabilityBlockDescribesTheReceiver) {
  ASSERT_TRUE(rx.Open(""));
  // The address of the pointer is passed below, so the call can put a block of another size in its
  // place. Read caps only after that call and keep no earlier copy of the pointer.
  RADIODEVCAPS* caps = QlxAllocCaps(0);
  rx.GetRadioDevCaps(&caps);
  // One range record of 12 bytes and eight mode records of 28 follow the header. On 32 bits the
  // header is 400 bytes, which gives 400 + 12 + 224 = 636; its pointer fields make it larger on 64
  // bits.
  const uint32_t size = QLX_CAPS_HEADER_SIZE + 12 + 8 * 28;
  EXPECT_EQ(caps->Size, size);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(size, 636u);
  }
  EXPECT_EQ(caps->HeaderSize, QLX_CAPS_HEADER_SIZE);
  EXPECT_EQ(caps->RangeRecordSize, 12u);
  EXPECT_STREQ(caps->Manufacturer, "Orvantis Communications");
  EXPECT_STREQ(caps->Product, "K7PCIv13-demo");
  EXPECT_STREQ(caps->Serial, "00001234");
  EXPECT_STREQ(caps->Model, "K751i");
  const uint8_t* base = reinterpret_cast<const uint8_t*>(caps);
  // The ranges come straight after the header and the modes straight after the ranges, inside the
  // one block, so freeing caps releases them too.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(caps->Ranges), base + QLX_CAPS_HEADER_SIZE);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(caps->Modes), base + QLX_CAPS_HEADER_SIZE + 12);
  EXPECT_EQ(caps->Ranges[0].LowKHz, 9u);
  EXPECT_EQ(caps->Ranges[0].HighKHz, 30000u);
  EXPECT_EQ(caps->Ranges[0].Flag, 1u);
  EXPECT_EQ(caps->ModeCount, 8u);
  EXPECT_EQ(caps->ModeRecordSize, 28u);
  const int modes[] = {1, 8, 4, 5, 13, 14, 0, 2};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(caps->Modes[i].Mode, modes[i]);
    EXPECT_EQ(std::vector<int>(caps->Modes[i].Values, caps->Modes[i].Values + 6),
              std::vector<int>({100, 0, 11025, 1, 0, 0}));
  }
  const std::pair<uint32_t, uint32_t> words[] = {
      {caps->V156, 0x00010000}, {caps->V164, 1},          {caps->Features, 0x00016005},
      {caps->V200, 1},          {caps->V204, 0},          {caps->SignalScale, 120},
      {caps->RangeCount, 1},    {caps->V240, 1},          {caps->V244, 1},
      {caps->V248, 1},          {caps->V260, 15},         {caps->V268, 0},
      {caps->V272, 100},        {caps->V276, 31},         {caps->V280, 1},
      {caps->V292, 0},          {caps->V388, 0x00380160},
  };
  for (const auto& [got, want] : words) EXPECT_EQ(got, want);
  EXPECT_EQ(caps->Part172, nullptr);
  EXPECT_EQ(caps->Dsp, nullptr);
  EXPECT_TRUE(QlxCapsBlockValid(caps, caps->Size));

  // A hardware USB receiver: no demo mark, interface letter e.
  api.SetInfo(Info("K7USBv22"));
  ASSERT_TRUE(rx.Open("00001234"));
  // The block from the first call is handed in again to be filled anew, and the single QlxFreeCaps
  // below releases it.
  rx.GetRadioDevCaps(&caps);
  EXPECT_STREQ(caps->Product, "K7USBv22");
  EXPECT_STREQ(caps->Model, "K751e");
  QlxFreeCaps(caps);
}

TEST_F(K751, LevelsAreCalibratedThroughLevelcal) {
  ovktest::TempDir dir;
  const std::string cal = dir.file("test.cal");
  // The section name is the model key. Each line gives a lower and an upper frequency in hertz and
  // the correction in dB for that span.
  ovktest::WriteFileBytes(cal, "[OV-K751]\n0 10000000 2.0\n10000000 40000000 -3.0\n");
  rx.SetCalFile(cal);
  // The raw level maps 0 to 255 onto 120 dB above -140, so 127 is about -80.24, and the correction
  // of 2.0 makes it about -78.24.
  EXPECT_NEAR(rx.Calibrate(127, 7000000), 127 * 120.0 / 255 - 140 + 2.0, 1e-9);
  EXPECT_NEAR(rx.Calibrate(127, 15000000), 127 * 120.0 / 255 - 140 - 3.0, 1e-9);
  // A level already in dB is turned back into a raw one first: (-80 + 140) * 255 / 120 = 127.5,
  // cut to 127. That is why the expected value is the same as for the integer 127.
  EXPECT_NEAR(rx.Calibrate(-80.0, 15000000), 127 * 120.0 / 255 - 140 - 3.0, 1e-9);

  // Another model key than the file knows: the component's own formula.
  rx.CalibSection = "OV-K999";
  // Without a matching section the result is 51 * 100 / 255 - 130 = -110, with no correction. A
  // missing file gives the same number below, and the file name is then empty.
  EXPECT_NEAR(rx.Calibrate(51, 7000000), 51 * 100.0 / 255 - 130, 1e-9);

  rx.SetCalFile(dir.file("missing.cal"));
  EXPECT_NEAR(rx.Calibrate(51, 7000000), -110.0, 1e-9);
  EXPECT_EQ(rx.CalibrationFile(), "");
}

// --- Other models ---

TEST_F(K751, OtherModels) {
  TmyK755 k755(nullptr);
  k755.LoadDLL(api.path(), kLevelCal);
  ASSERT_TRUE(k755.Open(""));
  EXPECT_EQ(k755.GetUserDefName(), "K755i");
  k755.SetSquelch(-90);
  EXPECT_EQ(k755.SquelchRecord().Level, 50);
  k755.SetPreAmp(1);
  EXPECT_TRUE(api.Logged("SetRFAmp 3 1"));
  EXPECT_EQ(k755.GetFilterValue(), 0x1234);
  k755.SetFreq(7000000);
  EXPECT_EQ(k755.GetFilterValue(), 0x1234);
  // Counted over the whole log, which works because the K745 below has not added its own reads
  // yet.
  EXPECT_EQ(Count(api.Log(), "GetFilterVal 3 0\n"), 2u) << "read again after the retune";

  TmyK745 k745(nullptr);
  k745.LoadDLL(api.path(), kLevelCal);
  ASSERT_TRUE(k745.Open(""));
  EXPECT_EQ(k745.GetUserDefName(), "K745i");
  EXPECT_EQ(k745.K7Facilities().ModesCount, 11);
  // The log is shared with the K755 above, so everything counted for the K745 starts from this
  // length.
  const size_t before = api.Log().size();
  EXPECT_EQ(k745.GetFilterValue(), 0x1234);
  EXPECT_EQ(k745.GetFilterValue(), 0x1234);
  const std::string asked = api.Log().substr(before);
  EXPECT_EQ(asked, "GetFilterVal 3 0\n") << "asked once, then cached";
  EXPECT_EQ(k745.SetFilterValue(0x56), 0x56);
  // Setting replaces the low byte and keeps the high byte already cached, so 0x1234 becomes 0x1256
  // without another read.
  EXPECT_EQ(k745.GetFilterValue(), 0x1256);
  // -1 drops the cached value, and the next GetFilterValue has to ask the library again.
  EXPECT_EQ(k745.SetFilterValue(-1), -1);
  k745.GetFilterValue();
  EXPECT_EQ(Count(api.Log().substr(before), "GetFilterVal 3 0\n"), 2u) << "asked again";

  FakeApi partial("fakeapi_partial.dll");
  partial.SetInfo(Info());
  // Its own trace, so that an empty list below speaks for this receiver alone.
  Trace t;
  Traced<TmyK755> noAmp(t);
  noAmp.LoadDLL(partial.path(), kLevelCal);
  ASSERT_TRUE(noAmp.Open(""));
  t.Clear();
  // The partial library has no amplifier call, so the setting is refused whole: the getter stays
  // at 0 and neither an event nor a notification goes out.
  noAmp.SetPreAmp(1);
  EXPECT_EQ(noAmp.GetPreAmp(), 0);
  EXPECT_TRUE(t.lines.empty());
  noAmp.PluginNotify = nullptr;
}

}  // namespace
