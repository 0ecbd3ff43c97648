// The cache-only receiver component: setters, squelch, timer, posted tuning.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "MessagePump.h"
#include "QlxHostThread.h"
#include "ReceiverTrace.h"
#include "TK7Facilities.h"

using rxtest::Trace;
using rxtest::Traced;
using Lines = std::vector<std::string>;

namespace {

// The setter runs twice per case; the expected lines belong to the first run, and the second must
// leave the trace empty.
struct SetterCase {
  const char* name;
  std::function<void(TmyReceiver&)> set;
  Lines expected;
};

TEST(ReceiverSetters, EachChangeRaisesItsEventAndNotificationInOrder) {
  // An N line holds the notification code in hex, its value and a size: "N e00 31 0" is code 0xE00
  // with value 31. The order of lines matters, since most setters raise the event first while
  // IFshift and Bandwidth notify first.
  const SetterCase cases[] = {
      {"Frequency", [](TmyReceiver& r) { r.SetFreq(7000000); }, {"OnFrequencyChanged", "UpdateNow", "N 800 7000000 0"}},
      {"Mode", [](TmyReceiver& r) { r.SetReceiverMode(5); }, {"OnModeChanged", "N 900 5 0"}},
      // The first real value after the start value -2 always notifies.
      {"Attenuator", [](TmyReceiver& r) { r.SetAtten(0); }, {"OnAttenChanged", "UpdateNow", "N c01 0 0"}},
      {"AGC", [](TmyReceiver& r) { r.SetAGC(1); }, {"OnAGCChanged", "UpdateNow", "N d01 1 0"}},
      {"IFGain", [](TmyReceiver& r) { r.SetIFGain(50); }, {"OnIFGainChanged", "UpdateNow", "N d02 50 0"}},
      {"SAGC", [](TmyReceiver& r) { r.SetSAGC(2); }, {"UpdateNow", "N d08 2 0"}},
      {"Volume clamped", [](TmyReceiver& r) { r.SetReceiverVolume(40); }, {"OnVolumeChanged", "N e00 31 0"}},
      {"Mute", [](TmyReceiver& r) { r.SetMute(1); }, {"OnMuteChanged", "N e01 1 0"}},
      {"ScanMode", [](TmyReceiver& r) { r.SetScanMode(1); }, {"OnScanModeChanged", "N f00 1 0"}},
      {"Power", [](TmyReceiver& r) { r.SetPower(1); }, {"OnPowerChanged", "N 100 1 0"}},
      {"PreAmp", [](TmyReceiver& r) { r.SetPreAmp(1); }, {"OnPreAmpChanged", "N c02 1 0"}},
      {"AFC", [](TmyReceiver& r) { r.SetAFC(true); }, {"OnAfcChanged", "N d04 1 0"}},
      {"IFshift notifies first", [](TmyReceiver& r) { r.SetIFshift(500); }, {"N d03 500 0", "OnIFShiftChanged"}},
      {"Bandwidth notifies first",
       [](TmyReceiver& r) { r.SetBandwidth(6000); },
       {"N d00 6000 0", "OnBandwidthChanged"}},
      {"Squelch", [](TmyReceiver& r) { r.SetSquelch(-90); }, {"OnSquelchChanged", "N b01 1 20"}},
      {"SquelchNoise", [](TmyReceiver& r) { r.SetSquelchNoise(7); }, {"OnSquelchChanged", "N b01 2 20"}},
      {"SquelchDefeat", [](TmyReceiver& r) { r.SetSquelchDefeat(true); }, {"OnDefeatChanged", "N b01 1 0"}},
      {"UseNoiseSquelch",
       [](TmyReceiver& r) { r.SetUseNoiseSquelch(true); },
       {"N b03 0 0", "OnAudioNoise", "N b01 2 20"}},
      {"Squelched", [](TmyReceiver& r) { r.SetSquelched(true); }, {"OnSquelchedChanged", "N b02 1 0"}},
  };
  for (const auto& c : cases) {
    // A new receiver per case keeps start values intact. The trace is declared first so that it
    // outlives the receiver writing to it.
    Trace trace;
    Traced<TmyReceiver> rx(trace);
    rx.UpdateSignal(0, -1);  // settle level and squelch state so that only the setter shows
    trace.Clear();
    c.set(rx);
    EXPECT_EQ(trace.lines, c.expected) << c.name;
    trace.Clear();
    c.set(rx);
    EXPECT_EQ(trace.lines, Lines{}) << c.name << ": an equal value does nothing";
  }
}

// 40 is stored as 31, so a following 31 counts as equal and stays silent. Comparing before
// clamping would make a repeated 40 notify each time.
TEST(ReceiverSetters, VolumeIsClampedBeforeTheComparison) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  rx.SetReceiverVolume(40);
  EXPECT_EQ(rx.GetReceiverVolume(), 31);
  trace.Clear();
  rx.SetReceiverVolume(31);
  EXPECT_TRUE(trace.lines.empty());
  rx.SetReceiverVolume(-5);
  EXPECT_EQ(rx.GetReceiverVolume(), 0);
}

// Shifts the scale by 140 where the base class uses 130. The two overrides must stay inverses, or
// GetSquelch would not return what SetSquelch was given: -90 becomes 50 and 50 becomes -90.
class K751Scale : public TmyReceiver {
 public:
  K751Scale() : TmyReceiver(nullptr) {}
  int QLXtoSQ(int v) override { return v - 140; }
  int SQtoQLX(int v) override { return v + 140; }
};

TEST(ReceiverSetters, SquelchIsStoredOnThePluginScale) {
  TmyReceiver rx(nullptr);
  rx.SetSquelch(-90);
  // -90 + 130 = 40 on the default scale.
  EXPECT_EQ(rx.SquelchRecord().Level, 40);
  EXPECT_EQ(rx.GetSquelch(), -90);
  // The 12 bytes behind level and threshold keep their fill.
  EXPECT_EQ(rx.SquelchRecord().Opaque[11], 0xFE);

  K751Scale k;
  k.SetSquelch(-90);
  EXPECT_EQ(k.SquelchRecord().Level, 50);
  EXPECT_EQ(k.GetSquelch(), -90);
}

TEST(ReceiverSignal, SetSignalDbConvertsAndClamps) {
  TmyReceiver rx(nullptr);
  rx.SetSignalDb(-80);
  // The scale maps -130..-30 dB to 0..255, so -80 dB is 50 / 100 * 255 = 127.5, stored as 127.
  EXPECT_EQ(rx.RawLevel(), 127);
  rx.SetSignalDb(0);
  EXPECT_EQ(rx.RawLevel(), 255);
  rx.SetSignalDb(-200);
  EXPECT_EQ(rx.RawLevel(), 0);
  EXPECT_DOUBLE_EQ(rx.GetSS(), -130.0);
}

// -140 passed as a raw level is clamped to 0 and still notifies; 300 becomes 255, which reads as
// -30 dB.
TEST(ReceiverSignal, RawLevelsOutsideTheScaleAreClamped) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  rx.UpdateSignal(-140, -1);
  EXPECT_EQ(rx.RawLevel(), 0);
  ASSERT_FALSE(trace.notes.empty());
  EXPECT_EQ(trace.notes[0].code, QLX_NOTIFY_SIGNAL);
  EXPECT_EQ(trace.notes[0].size, 0);
  rx.UpdateSignal(300, -1);
  EXPECT_EQ(rx.RawLevel(), 255);
  EXPECT_DOUBLE_EQ(rx.GetSS(), -30.0);
}

TEST(ReceiverSignal, UnchangedLevelStillDecidesTheSquelch) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  rx.UpdateSignal(51, -1);  // -110 dB
  rx.SetSquelch(-50);       // AGC still -2: the level squelch cannot close
  // Setting the AGC does not re-evaluate the squelch by itself; it stays open until the next
  // signal update.
  rx.SetAGC(1);
  EXPECT_FALSE(rx.GetSquelched());
  trace.Clear();
  // The same level raises no signal lines, yet the decision runs: -110 dB lies below -50 dB and
  // the AGC is now on, so the squelch closes.
  rx.UpdateSignal(51, -1);
  EXPECT_EQ(trace.lines, (Lines{"OnSquelchedChanged", "N b02 1 0"}));
  EXPECT_TRUE(rx.GetSquelched());
}

// One set of inputs to the squelch decision. Defeat wins over everything, then the noise squelch
// replaces the level squelch when selected.
struct SquelchCase {
  const char* name;
  bool defeat;
  bool noiseSquelch;
  int mode;
  int agc;  // -2 = never set
  int raw;
  int noise;
  bool closed;
};

TEST(ReceiverSignal, SquelchDecision) {
  // Squelch level -90 dB, noise threshold 10.
  const SquelchCase cases[] = {
      {"defeat opens", true, false, 1, 1, 0, -1, false},
      {"level below squelch", false, false, 1, 1, 0, -1, true},
      {"level above squelch", false, false, 1, 1, 255, -1, false},
      {"AGC off", false, false, 1, 0, 0, -1, false},
      {"AGC never set", false, false, 1, -2, 0, -1, false},
      {"noise squelch FM noisy", false, true, 2, 1, 255, 10, true},
      {"noise squelch FM quiet", false, true, 2, 1, 0, 9, false},
      {"noise squelch not FM", false, true, 1, 1, 0, 50, false},
      {"defeat over noise squelch", true, true, 2, 1, 0, 50, false},
  };
  for (const auto& c : cases) {
    TmyReceiver rx(nullptr);
    // Skipping the setter leaves the start value -2 in place, which is the case under test.
    if (c.agc != -2) rx.SetAGC(c.agc);
    rx.SetReceiverMode(c.mode);
    rx.SetSquelchNoise(10);
    rx.SetSquelch(-90);
    rx.SetUseNoiseSquelch(c.noiseSquelch);
    rx.SetSquelchDefeat(c.defeat);
    // The update comes last so that the decision sees all the settings made above.
    rx.UpdateSignal(c.raw, c.noise);
    EXPECT_EQ(rx.GetSquelched(), c.closed) << c.name;
  }
}

TEST(ReceiverSignal, SquelchParamsTakeOnlyTheFlaggedParts) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  rx.UpdateSignal(0, -1);
  trace.Clear();
  SQUELCHPARAMS p{};
  p.Level = 30;
  p.Threshold = 12;
  // Only the threshold is flagged, so the level of 30 in the same record must not reach the
  // receiver.
  EXPECT_EQ(rx.SetSquelchParams(&p, QLX_SQUELCH_THRESHOLD), 0);
  EXPECT_EQ(rx.GetSquelchNoise(), 12);
  EXPECT_NE(rx.SquelchRecord().Level, 30);
  EXPECT_EQ(trace.lines, (Lines{"OnSquelchChanged", "N b01 2 20"}));
  EXPECT_EQ(trace.notes.back().data, &p) << "the caller's record is relayed";
  trace.Clear();
  // The record's level still differs from the stored one, but without its flag it does not count
  // as a change.
  EXPECT_EQ(rx.SetSquelchParams(&p, QLX_SQUELCH_THRESHOLD), 0);
  EXPECT_TRUE(trace.lines.empty());
}

// Ticks driven through the window procedure, as the 100 ms timer sends them.
std::vector<int> PollTicks(TmyReceiver& rx, int& polls, int ticks) {
  // Collects the numbers of the ticks, counted from 1, on which the poll counter moved. The
  // counter must be the one belonging to the given receiver.
  std::vector<int> at;
  for (int t = 1; t <= ticks; ++t) {
    const int before = polls;
    // SendMessageA returns only after the window procedure has handled the tick, so the counter
    // can be compared at once.
    SendMessageA(rx.Handle(), WM_TIMER, 0, 0);
    if (polls != before) at.push_back(t);
  }
  return at;
}

TEST(ReceiverTimer, PollScheduleFollowsTheInterval) {
  Trace trace;
  {
    Traced<TmyReceiver> rx(trace);
    rx.SetTimerInterval(2);
    rx.SetPower(1);
    // An interval of 2 polls first on tick 2 and then leaves two ticks idle between polls, giving
    // 2, 5 and 8.
    EXPECT_EQ(PollTicks(rx, rx.polls, 9), (std::vector<int>{2, 5, 8}));
  }
  {
    Traced<TmyReceiver> rx(trace);
    rx.SetTimerInterval(2);
    rx.SetPower(1);
    // Power stays on here, so scanning alone is what suppresses the polls.
    rx.SetScanMode(1);
    EXPECT_TRUE(PollTicks(rx, rx.polls, 9).empty()) << "scanning";
  }
  {
    Traced<TmyReceiver> rx(trace);
    rx.SetTimerInterval(2);
    rx.SetPower(0);
    EXPECT_TRUE(PollTicks(rx, rx.polls, 9).empty()) << "power off";
  }
}

// Counts timer messages and then hands each message on, so the receiver's own processing still
// runs.
class TickCounter : public TmyReceiver {
 public:
  TickCounter() : TmyReceiver(nullptr) {}
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_TIMER) ++ticks;
    TmyReceiver::WndProc(m);
  }
  int ticks = 0;
};

TEST(ReceiverTimer, RealTimerTicksEveryHundredMilliseconds) {
  TickCounter rx;
  const DWORD start = GetTickCount();
  rx.SetTimerEnabled(true);
  // A loaded machine may deliver ticks late, never early: only the lower
  // bound says something about the interval.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return rx.ticks >= 3; }, 10000)) << rx.ticks;
  // The 250 ms bound leaves slack for the coarse steps of GetTickCount. The unsigned subtraction
  // stays correct if the counter wraps in between.
  EXPECT_GE(GetTickCount() - start, 250u) << "three ticks take about 300 ms";
  rx.SetTimerEnabled(false);
  const int stopped = rx.ticks;
  // A pause that checks that nothing happens: more than two intervals
  // without a tick.
  ovktest::PumpFor(250);
  EXPECT_EQ(rx.ticks, stopped);
}

// Declares the test thread to be the host thread, which makes the worker a foreign one. The id is
// global to the tests, so it is reset to 0 afterwards.
class PendingFrequency : public testing::Test {
 protected:
  void SetUp() override { SetQlxHostThreadId(GetCurrentThreadId()); }
  void TearDown() override { SetQlxHostThreadId(0); }

  // A plug-in thread posts a frequency and asks about it; neither tunes.
  void PostFromWorker(TmyReceiver& rx) {
    // Both results start at -1, so the expected 0 can only come from the calls.
    int posted = -1;
    int asked = -1;
    std::thread worker([&] {
      posted = rx.NotifyReceiver(QLX_CMD_POST_FREQUENCY, 7050000, 0, nullptr);
      asked = rx.GetSettings(QLX_GET_FREQUENCY, 0, nullptr);
    });
    // Joining before the checks ensures that the worker has written both locals, which it captures
    // by reference.
    worker.join();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rx.GetFreq(), 0);
  }
};

TEST_F(PendingFrequency, IsTunedByTheNextTickCommandOrQueryOnTheHostThread) {
  // The command and the query have nothing to do with frequency, which shows that the pending
  // value is tuned alongside whatever the call itself does.
  const std::pair<const char*, std::function<void(TmyReceiver&)>> triggers[] = {
      {"timer tick", [](TmyReceiver& rx) { SendMessageA(rx.Handle(), WM_TIMER, 0, 0); }},
      {"command", [](TmyReceiver& rx) { rx.NotifyReceiver(QLX_CMD_SET_MUTE, 1, 0, nullptr); }},
      {"query", [](TmyReceiver& rx) { rx.GetSettings(QLX_GET_MODE, 0, nullptr); }},
  };
  for (const auto& [name, trigger] : triggers) {
    TmyReceiver rx(nullptr);
    PostFromWorker(rx);
    trigger(rx);
    EXPECT_EQ(rx.GetFreq(), 7050000) << name;
  }
}

// Both posts come from the host thread, where an ordinary command would tune what is pending. The
// posting command is exempt, so 7060000 simply replaces 7050000.
TEST_F(PendingFrequency, PostingAgainDoesNotTuneThePreviousOne) {
  TmyReceiver rx(nullptr);
  rx.NotifyReceiver(QLX_CMD_POST_FREQUENCY, 7050000, 0, nullptr);
  rx.NotifyReceiver(QLX_CMD_POST_FREQUENCY, 7060000, 0, nullptr);
  EXPECT_EQ(rx.GetFreq(), 0) << "posting never tunes by itself";
  // The query tunes the pending frequency before answering, so it already reports the new value.
  // The second query finds the same frequency and changes nothing.
  EXPECT_EQ(rx.GetSettings(QLX_GET_FREQUENCY, 0, nullptr), 7060000);
  EXPECT_EQ(rx.GetSettings(QLX_GET_FREQUENCY, 0, nullptr), 7060000);
}

TEST(ReceiverDisconnect, FiresOnce) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  rx.DoOnDisconnect();
  rx.DoOnDisconnect();
  EXPECT_EQ(trace.lines, Lines{"OnDisconnect"});
}

// Writes at or beyond ModesCount are dropped: with a count of 0 even index 0 is refused, and with
// 2 only indexes 0 and 1 are kept. Set the count before the modes. Assign carries over both.
TEST(ReceiverFacilities, ModesBeyondTheCountAreNotKept) {
  TK7Facilities f;
  f.SetModes(0, 5);
  EXPECT_EQ(f.GetModes(0), 0);
  f.ModesCount = 2;
  f.SetModes(1, 8);
  f.SetModes(2, 4);
  EXPECT_EQ(f.GetModes(1), 8);
  EXPECT_EQ(f.GetModes(2), 0);
  TK7Facilities g;
  g.Assign(f);
  EXPECT_EQ(g.ModesCount, 2);
  EXPECT_EQ(g.GetModes(1), 8);
}

}  // namespace
