// Plug-in commands and queries answered by the cache-only receiver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ReceiverTrace.h"

using rxtest::Trace;
using rxtest::Traced;

namespace {

// Sends command and query codes to cache-only TmyReceiver objects and compares the answers with
// what the receiver's own getters report. The command tests call NotifyReceiver with a code,
// value, size and data pointer, then look at the state left behind. The query tests go the other
// way: they fill the cache through the setters and read it back by code through GetSettings. Where
// relayed notifications matter, the receiver is a Traced one, and its Trace is declared first
// because the receiver refers to it until it is destroyed. No receiver is shared between tests.
struct CommandCase {
  const char* name;
  int cmd;
  // Negative settings travel as their two's complement bits: the IF shift row sends -200 this way
  // and expects -200 back from the getter.
  unsigned long value;
  // QLX_NOT_HANDLED does not prove that nothing changed: the volume row that sends 40 expects it
  // although the volume has moved to 31.
  int answer;
  // Runs whatever the answer was, so a row can also pin down the state that an unhandled command
  // leaves.
  std::function<bool(TmyReceiver&)> after;
};

TEST(ReceiverCommands, CarriedOutThroughTheSetters) {
  // In the frequency row the top bit marks a value counted in tens of hertz: 200000001 * 10 =
  // 2000000010 Hz.
  const CommandCase cases[] = {
      {"power on", QLX_CMD_SET_POWER, 1, 0, [](TmyReceiver& r) { return r.GetPower() == 1; }},
      {"frequency above 2 GHz", QLX_CMD_SET_FREQUENCY, 0x80000000u | 200000001u, 0,
       [](TmyReceiver& r) { return r.GetFreq() == 2000000010; }},
      {"mode", QLX_CMD_SET_MODE, 5, 0, [](TmyReceiver& r) { return r.GetReceiverMode() == 5; }},
      {"bandwidth", QLX_CMD_SET_BANDWIDTH, 6000, 0, [](TmyReceiver& r) { return r.GetBandwidth() == 6000; }},
      {"squelch defeat", QLX_CMD_SET_SQUELCH, 1, 0, [](TmyReceiver& r) { return r.GetSquelchDefeat(); }},
      {"audio noise", QLX_CMD_SET_AUDIO_NOISE, 17, 0, [](TmyReceiver& r) { return r.AudioNoise() == 17; }},
      {"attenuator", QLX_CMD_SET_ATTENUATOR, 1, 0, [](TmyReceiver& r) { return r.GetAtten() == 1; }},
      {"AGC", QLX_CMD_SET_AGC, 2, 0, [](TmyReceiver& r) { return r.GetAGC() == 2; }},
      {"IF gain", QLX_CMD_SET_IF_GAIN, 30, 0, [](TmyReceiver& r) { return r.GetIFGain() == 30; }},
      {"SAGC", QLX_CMD_SET_SAGC, 3, 0, [](TmyReceiver& r) { return r.GetSAGC() == 3; }},
      {"IF shift", QLX_CMD_SET_IF_SHIFT, static_cast<unsigned long>(-200), 0,
       [](TmyReceiver& r) { return r.GetIFshift() == -200; }},
      {"AFC", QLX_CMD_SET_AFC, 7, 0, [](TmyReceiver& r) { return r.GetAFC(); }},
      {"volume", QLX_CMD_SET_VOLUME, 20, 0, [](TmyReceiver& r) { return r.GetReceiverVolume() == 20; }},
      {"volume clamped is not reported back", QLX_CMD_SET_VOLUME, 40, QLX_NOT_HANDLED,
       [](TmyReceiver& r) { return r.GetReceiverVolume() == 31; }},
      {"mute", QLX_CMD_SET_MUTE, 1, 0, [](TmyReceiver& r) { return r.GetMute() == 1; }},
      {"K751-only IF gain in dB", QLX_CMD_SET_IF_GAIN_DB, 60, QLX_NOT_HANDLED,
       [](TmyReceiver& r) { return r.GetIFGain() == -2; }},
      {"unknown code", 0x1200, 1, QLX_NOT_HANDLED, [](TmyReceiver&) { return true; }},
      {"host code", QLX_CMD_CLOSED, 0, QLX_NOT_HANDLED, [](TmyReceiver&) { return true; }},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh receiver. The row for IF gain in dB expects the untouched default of
    // -2 and would find the 30 of an earlier row if the receiver were shared.
    TmyReceiver rx(nullptr);
    EXPECT_EQ(rx.NotifyReceiver(c.cmd, c.value, 0, nullptr), c.answer) << c.name;
    EXPECT_TRUE(c.after(rx)) << c.name;
  }
}

// A receiver whose API reports "on" as -1, as the K751's library does.
class ReportsOnAsMinusOne : public TmyReceiver {
 public:
  ReportsOnAsMinusOne() : TmyReceiver(nullptr) {}
  // The cache still holds what the setter stored; only the read-back differs. A command value of 1
  // comes back as -1, so comparing the two numbers directly would report a failure.
  int GetAtten() override { return TmyReceiver::GetAtten() ? -1 : 0; }
  int GetPower() override { return TmyReceiver::GetPower() ? -1 : 0; }
};

TEST(ReceiverCommands, PowerAndAttenuatorReadBackCompareOnOffStates) {
  ReportsOnAsMinusOne rx;
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_ATTENUATOR, 1, 0, nullptr), 0);
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_POWER, 1, 0, nullptr), 0);
  // Switching off goes through the same read-back check, this time with 0 on both sides.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_POWER, 0, 0, nullptr), 0);
  EXPECT_EQ(rx.GetPower(), 0);
}

TEST(ReceiverCommands, SquelchRecords) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  SQUELCHPARAMS p{};
  p.Level = 45;
  p.Threshold = 9;
  // The record itself is complete; only the size argument of 12 makes the command fail, and the
  // stored level must stay as it was.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_SQUELCH, 3, 12, &p), QLX_NOT_HANDLED) << "short record";
  EXPECT_NE(rx.SquelchRecord().Level, 45);
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_SQUELCH, 3, 20, &p), 0);
  EXPECT_EQ(rx.SquelchRecord().Level, 45);
  EXPECT_EQ(rx.GetSquelchNoise(), 9);
  // The record's level lies 130 above the value that GetSquelch reports: 45 - 130 = -85.
  EXPECT_EQ(rx.GetSquelch(), 45 - 130);
}

TEST(ReceiverCommands, DemodulatorDataIsKeptUpToTheBlockSize) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  std::vector<uint8_t> big(20000, 0x5A);
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_DEMOD_DATA, 2, static_cast<int>(big.size()), big.data()), 0);
  // Stops the test here if the count is wrong, because the next lines index notes[0].
  ASSERT_EQ(trace.notes.size(), 1u);
  EXPECT_EQ(trace.notes[0].code, QLX_NOTIFY_DEMOD_DATA);
  EXPECT_EQ(trace.notes[0].value, 2u);
  EXPECT_EQ(trace.notes[0].size, DEMOD_DATA_CAPACITY);

  // The main window's road (slave link) keeps the same limit.
  rx.SetDemodData(4, 30000, big.data());
  EXPECT_EQ(trace.notes.back().size, DEMOD_DATA_CAPACITY);

  // A buffer smaller than the stored block is filled to its last byte. The answer is the state
  // given to SetDemodData, here 4, and not a byte count.
  uint8_t small[16] = {};
  EXPECT_EQ(rx.GetSettings(QLX_GET_DEMOD_DATA, sizeof small, small), 4);
  EXPECT_EQ(small[15], 0x5A);

  // A shorter block replaces the longer one together with its length. Of the 400 bytes offered
  // below only 100 are written, so out[99] is the last 0x5A and out[100] keeps its initial zero.
  rx.SetDemodData(7, 100, big.data());
  std::vector<uint8_t> out(400, 0);
  EXPECT_EQ(rx.GetSettings(QLX_GET_DEMOD_DATA, static_cast<int>(out.size()), out.data()), 7);
  EXPECT_EQ(out[99], 0x5A);
  EXPECT_EQ(out[100], 0) << "no more than was stored";
  EXPECT_EQ(rx.GetSettings(QLX_GET_DEMOD_DATA, 400, nullptr), 7) << "no buffer: only the state";

  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_SET_DEMOD_DATA, 0, 12, nullptr), 0);
  EXPECT_EQ(trace.notes.back().size, 0) << "no data, nothing kept";
}

TEST(ReceiverCommands, RelaysAndAudioSpectrum) {
  Trace trace;
  Traced<TmyReceiver> rx(trace);
  std::vector<std::pair<DWORD, std::vector<float>>> spectra;
  // Copies the levels while the handler runs, since the pointer belongs to the sender.
  rx.OnAudioSS = [&](TObject*, DWORD bw, const float* ss, DWORD count) {
    spectra.push_back({bw, std::vector<float>(ss, ss + count)});
  };
  float levels[3] = {0.5f, 1.5f, 2.5f};
  // The command's size counts bytes and the event's count is in levels: 12 bytes arrive as 12 / 4
  // = 3 floats.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_AUDIO_SPECTRUM, 15000, sizeof levels, levels), 0);
  ASSERT_EQ(spectra.size(), 1u);
  EXPECT_EQ(spectra[0].first, 15000u);
  EXPECT_EQ(spectra[0].second, (std::vector<float>{0.5f, 1.5f, 2.5f}));
  // Only the event is skipped here. The notification still goes out and takes index 1, which is
  // why the stream status is expected at index 2.
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_AUDIO_SPECTRUM, 15000, 0, nullptr), 0);
  EXPECT_EQ(spectra.size(), 1u) << "no levels, no event";

  char status[531] = {};
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_STREAM_STATUS, 3, sizeof status, status), 0);
  EXPECT_EQ(rx.NotifyReceiver(QLX_CMD_FORWARD, 9, 4, status), 0);
  ASSERT_EQ(trace.notes.size(), 4u);
  EXPECT_EQ(trace.notes[0].code, QLX_NOTIFY_AUDIO_SPECTRUM);
  EXPECT_EQ(trace.notes[0].data, levels);
  EXPECT_EQ(trace.notes[2].code, QLX_NOTIFY_STREAM_STATUS);
  EXPECT_EQ(trace.notes[2].data, status) << "relayed with the sender's pointer";
  EXPECT_EQ(trace.notes[2].size, 531);
  EXPECT_EQ(trace.notes[3].code, QLX_NOTIFY_FORWARDED);
  EXPECT_EQ(trace.notes[3].value, 9u);
}

TEST(ReceiverQueries, AnsweredFromTheCache) {
  TmyReceiver rx(nullptr);
  rx.SetPower(1);
  rx.SetFreq(2000000010);
  rx.SetReceiverMode(4);
  rx.SetAtten(1);
  rx.SetBandwidth(2400);
  rx.SetAGC(2);
  rx.SetIFGain(60);
  rx.SetIFshift(-300);
  rx.SetAFC(true);
  rx.SetSAGC(1);
  rx.SetReceiverVolume(12);
  rx.SetMute(1);
  rx.SetScanMode(1);
  rx.UpdateSignal(102, 33);

  // Build this table after the setters have run: the squelched row takes its expected answer from
  // the receiver at this point. The signal row scales the raw level, 102 * 120 / 255 = 48, and the
  // frequency row uses the same tens-of-hertz form as the command.
  const std::pair<int, int> cases[] = {
      {QLX_GET_POWER, 1},
      {QLX_GET_FREQUENCY, static_cast<int>(0x80000000u | 200000001u)},
      {QLX_GET_MODE, 4},
      {QLX_GET_SIGNAL, 102 * 120 / 255},
      {QLX_GET_SQUELCH, 0},  // no buffer: the defeat state
      {QLX_GET_SQUELCHED, rx.GetSquelched() ? 1 : 0},
      {QLX_GET_NOISE, 33},
      {QLX_GET_ATTENUATOR, 1},
      {QLX_GET_BANDWIDTH, 2400},
      {QLX_GET_AGC, 2},
      {QLX_GET_IF_GAIN, 60},
      {QLX_GET_IF_SHIFT, -300},
      {QLX_GET_AFC, 1},
      {QLX_GET_SAGC, 1},
      {QLX_GET_VOLUME, 12},
      {QLX_GET_MUTE, 1},
      {QLX_GET_SCAN_MODE, 1},
      {QLX_GET_IF_GAIN_DB, QLX_NOT_HANDLED},
      {QLX_GET_DISABLED, QLX_NOT_HANDLED},
      {0x1002, QLX_NOT_HANDLED},
  };
  for (const auto& [code, answer] : cases) EXPECT_EQ(rx.GetSettings(code, 0, nullptr), answer) << std::hex << code;

  // With room for four bytes, one query gives two numbers: the scaled 48 as the answer and the raw
  // 102 in the buffer. Starting from -1 shows that the buffer was really written.
  int32_t raw = -1;
  EXPECT_EQ(rx.GetSettings(QLX_GET_SIGNAL, 4, &raw), 102 * 120 / 255);
  EXPECT_EQ(raw, 102);
}

TEST(ReceiverQueries, SquelchRecordNeedsTwentyBytes) {
  TmyReceiver rx(nullptr);
  // Reads back as a record level of 30, which is -100 + 130.
  rx.SetSquelch(-100);
  rx.SetSquelchDefeat(true);
  EXPECT_EQ(rx.GetSettings(QLX_GET_SQUELCH, 0, nullptr), 1);
  SQUELCHPARAMS p;
  std::memset(&p, 0, sizeof p);
  EXPECT_EQ(rx.GetSettings(QLX_GET_SQUELCH, sizeof p, &p), 1) << "the squelch flags word";
  EXPECT_EQ(p.Level, 30);
  EXPECT_EQ(p.Opaque[0], 0xFE);
  uint8_t shortBuf[12] = {};
  // With a buffer that is too short the answer is the squelched state, not the defeat state that a
  // query without a buffer gives.
  EXPECT_EQ(rx.GetSettings(QLX_GET_SQUELCH, sizeof shortBuf, shortBuf), rx.GetSquelched() ? 1 : 0);
  EXPECT_EQ(shortBuf[0], 0) << "nothing copied into a short buffer";
}

}  // namespace
