// Recording and playback control on the demo receiver: names and their
// templates, the IF ending, the write modes' numbering and appending, the
// formats a file must have, the held stop, the enable table, the skip
// buttons and the host's recording command.
#include <vector>

#include "KQ_Edit.h"
#include "RecordingFixture.h"
#include "SetupDialog.h"
#include "StudyWindow.h"

namespace demodtest {
namespace {

using namespace wavebytes;

std::string Ramp(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = char(i * 13 + 5);
  return s;
}

class RecordingControl : public RecordingTest {};

TEST_F(RecordingControl, NameTemplatesExpandWithTheFixedClock) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->TunedFrequency = 7050000;
  SelectMode(panel, "USB");
  const struct {
    const char* nameTemplate;
    int32_t modeId;
    const char* expected;
  } cases[] = {
      {"#D_#T_#F_#M.owf", 4, "20240131_235958_7.050000_USB.owf"},
      {"abc#X#.wav", 4, "abc#X#.wav"},
      {"##D.wav", 4, "#20240131.wav"},
      {"end#", 4, "end#"},
      {"#d#t#n#m", 8, "20240131235958**DEMO**FMN"},
      {"[#M]", 9, "[]"},
      {"[#M]", -1, "[]"},
  };
  for (const auto& c : cases) {
    panel->Settings.ModeId = c.modeId;
    KQString out;
    KQString_Construct(&out);
    panel->MakeRecordingName(c.nameTemplate, &out);
    EXPECT_STREQ(out.text, c.expected) << c.nameTemplate;
    KQString_Destruct(&out, 0);
  }
}

TEST_F(RecordingControl, IfButtonRewritesTheEnding) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const std::string longName = "C:\\" + std::string(1012, 'n') + ".wav";  // 1,019 characters
  const struct {
    std::string name;
    bool ifDown;
    std::string expected;
  } cases[] = {
      {"C:\\r\\a.wav", true, "C:\\r\\a.if.wav"},
      {"C:\\r\\a.if.owf", false, "C:\\r\\a.owf"},
      {"C:\\r\\A.WAV", true, "C:\\r\\A.if.wav"},
      {"C:\\r\\a.if.wav", true, "C:\\r\\a.if.wav"},
      {"C:\\r\\a.owf", false, "C:\\r\\a.owf"},
      {"x.mp3", true, "x.mp3"},
      {"ab", true, "ab"},
      {longName, true, longName.substr(0, 1015) + ".if.wav"},
      {longName + "x", true, longName + "x"},
  };
  ASSERT_EQ(longName.size(), 1019u);
  for (const auto& c : cases) {
    SetName(panel, c.name);
    panel->IfButton->SetDown(c.ifDown);
    panel->FixRecordingExtension(panel->IfButton);
    EXPECT_EQ(Name(panel), c.expected) << c.name;
  }
  // The setup dialog shows the name it ended with.
  SetName(panel, "C:\\r\\a.wav");
  panel->IfButton->SetDown(1);
  panel->FixRecordingExtension(panel->IfButton);
  EXPECT_EQ(Text(panel->SetupWindow->ifFileEdit), "a.if.wav");
  EXPECT_EQ(Text(panel->SetupWindow->audioFileEdit), "a.wav");
}

TEST_F(RecordingControl, AutoIncrementNumbersTheName) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const struct {
    std::string name;
    std::string first, second;
  } cases[] = {
      {"untitled.wav", "untitled1.wav", "untitled2.wav"},
      {"rec09.if.wav", "rec10.if.wav", "rec11.if.wav"},
      {"rec007.wav", "rec8.wav", "rec9.wav"},
  };
  for (const auto& c : cases) {
    Record(panel, File(c.name), 2);
    ASSERT_TRUE(panel->RecordButton->down) << c.name;
    EXPECT_EQ(Name(panel), File(c.first));
    panel->StopRecording(panel->StopButton);
    EXPECT_NE(GetFileAttributesA(File(c.first).c_str()), INVALID_FILE_ATTRIBUTES);
    Record(panel, Name(panel), 2);
    EXPECT_EQ(Name(panel), File(c.second));
    panel->StopRecording(panel->StopButton);
  }
  // A missing or empty file is taken; one with content is passed.
  ovktest::WriteFileBytes(File("e1.wav"), "");
  ovktest::WriteFileBytes(File("f1.wav"), "x");
  Record(panel, File("e.wav"), 2);
  EXPECT_EQ(Name(panel), File("e1.wav"));
  panel->StopRecording(nullptr);
  Record(panel, File("f.wav"), 2);
  EXPECT_EQ(Name(panel), File("f2.wav"));
  panel->StopRecording(nullptr);
}

TEST_F(RecordingControl, AppendModeMovesOnAtTheSplitSize) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const std::string full = Riff(Pcm16(1, 48000, Ramp(3000)));  // 2 KiB and more
  const std::string small = Riff(Pcm16(1, 48000, Ramp(600)));  // below 2 KiB
  ovktest::WriteFileBytes(File("a.if.wav"), full);
  ovktest::WriteFileBytes(File("a1.if.wav"), small);
  panel->RecordSplitSize = 2;
  Record(panel, File("a.if.wav"), 1);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(Name(panel), File("a1.if.wav")) << "a.if.wav has reached the split size";
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 600u) << "the recording appends to a1";
  panel->StopRecording(panel->StopButton);

  // Below the split size the named file itself takes the recording; a
  // split size of 0 becomes 500,000 KiB.
  ovktest::WriteFileBytes(File("b.if.wav"), full);
  panel->RecordSplitSize = 0;
  Record(panel, File("b.if.wav"), 1);
  EXPECT_EQ(Name(panel), File("b.if.wav"));
  EXPECT_EQ(panel->RecordSplitSize, 500000u);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingControl, AppendingContinuesBehindTheData) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const std::string old = Ramp(1000);
  ovktest::WriteFileBytes(File("one.if.wav"), Riff(Pcm16(1, 48000, old)));
  Record(panel, File("one.if.wav"), 1);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(panel->PositionSlider->value, 1000.0);
  EXPECT_EQ(panel->PlaybackPosition, 1000.0);
  Blocks(panel, 2);
  const std::string newest(
      reinterpret_cast<const char*>(panel->Engine.Snapshot + kSnapshotSamples - 2 * kIfBlockSamples),
      4 * kIfBlockSamples);
  panel->StopRecording(panel->StopButton);
  EXPECT_TRUE(SameBytes(WaveData(File("one.if.wav")), old + newest));

  // A first segment followed by another one: the recording gets a segment
  // of its own at the end, and both old segments stay whole.
  const std::string second = Pcm16(1, 8000, Ramp(200));
  const std::string twoSegments = Riff(Pcm16(1, 48000, old) + second);
  ovktest::WriteFileBytes(File("two.if.wav"), twoSegments);
  Record(panel, File("two.if.wav"), 1);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.WaveFile->SegmentBase, twoSegments.size());
  Blocks(panel, 1);
  panel->StopRecording(panel->StopButton);
  const std::string after = ovktest::ReadFileBytes(File("two.if.wav"));
  EXPECT_TRUE(SameBytes(after.substr(8, twoSegments.size() - 8), twoSegments.substr(8)));
  EXPECT_EQ(after.size(), twoSegments.size() + 38 + 2 * kIfBlockSamples);
}

TEST_F(RecordingControl, AFileOfAnotherFormatIsRefused) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const std::string other = Riff(Pcm16(1, 8000, Ramp(100)));
  ovktest::WriteFileBytes(File("other.wav"), other);
  ovktest::WriteFileBytes(File("text.wav"), "not a wave file at all");
  ovktest::WriteFileBytes(File("text.owf"), std::string(300, 'x'));
  for (const char* name : {"other.wav", "text.wav", "text.owf"}) {
    Record(panel, File(name), 1);
    EXPECT_FALSE(panel->RecordButton->down) << name;
    EXPECT_EQ(panel->Engine.WaveFile, nullptr);
    EXPECT_EQ(panel->Engine.OwfFile, nullptr);
    EXPECT_EQ(panel->RecordingBusy, 0);
  }
  EXPECT_EQ(RecordingCommands(), 0u) << "nothing is sent for a failed start";
  EXPECT_TRUE(SameBytes(ovktest::ReadFileBytes(File("other.wav")), other));

  // A name without a recording ending shows the setup dialog.
  Record(panel, File("notes.txt"));
  EXPECT_FALSE(panel->RecordButton->down);
  EXPECT_TRUE(panel->SetupWindow->IsVisibleInTree());
  Play(panel, File("notes.txt"));
  EXPECT_FALSE(panel->PlayButton->down);
  Play(panel, File("missing.wav"));
  EXPECT_FALSE(panel->PlayButton->down);
  EXPECT_EQ(GetFileAttributesA(File("missing.wav").c_str()), INVALID_FILE_ATTRIBUTES) << "playback creates nothing";
}

TEST_F(RecordingControl, AudioRecordingsChooseTheirProbes) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "ISB");
  Record(panel, File("isb.wav"));
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x50u);
  EXPECT_EQ(panel->Engine.WaveFile->Channels, 2u) << "a demo (PCI) receiver records ISB in stereo";
  Blocks(panel, 3);
  panel->StopRecording(panel->StopButton);
  KQ_RiffWaveFile isb(File("isb.wav").c_str(), 0, 0);
  EXPECT_EQ(isb.Channels, 2u);
  EXPECT_EQ(isb.SampleRate, 16000u);
  EXPECT_EQ(isb.DataSize, 3u * 1024);

  SelectMode(panel, "AM");
  panel->Engine.SetDspControlWord(0x0C);
  Record(panel, File("am.wav"));
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x14u) << "the lowest selected probe and 0x10";
  EXPECT_EQ(panel->Engine.WaveFile->Channels, 1u);
  panel->StopRecording(panel->StopButton);

  // An IF recording keeps the selection.
  panel->Engine.SetDspControlWord(0x0C);
  Record(panel, File("x.if.wav"));
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x0Cu);
  panel->StopRecording(panel->StopButton);
}

// A USB receiver hands over one channel of audio, in ISB too: its ISB
// recordings are mono, and so is the playback it expects.
TEST_F(RecordingControl, UsbIsbRecordingsAreMono) {
  CapsBlock caps(kMaker, "K7USBv10", "00004321");
  ASSERT_NE(Start(caps), -1);
  ASSERT_EQ(InstanceCount, 1);
  DemodPanel* panel = InstanceList[0];
  SelectMode(panel, "ISB");
  Record(panel, File("usb.wav"));
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.WaveFile->Channels, 1u);
  panel->StopRecording(panel->StopButton);
  Play(panel, File("usb.wav"));
  EXPECT_TRUE(panel->PlayButton->down);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingControl, PlaybackTakesTheFirstSegmentOfTheWantedFormat) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  const std::string alaw = Segment(Fmt(6, 1, 16000, 1, 8), Ramp(400));
  const std::string pcm = Ramp(2048);
  ovktest::WriteFileBytes(File("ab.wav"), Riff(alaw + Pcm16(1, 16000, pcm)));
  Play(panel, File("ab.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  EXPECT_EQ(panel->Engine.WaveFile->SegmentBase, 8u + alaw.size());
  EXPECT_EQ(panel->Engine.FilterUpdatePending, 1);
  EXPECT_EQ(panel->Engine.PlaybackRingPos, 0u);
  Blocks(panel, 1);
  const std::vector<int16_t>& probe = panel->Engine.ProbeBuffers[4];
  EXPECT_TRUE(SameBytes(std::string(reinterpret_cast<const char*>(probe.data() + probe.size() - 256), 512),
                        pcm.substr(0, 512)));
  panel->StopRecording(panel->StopButton);

  ovktest::WriteFileBytes(File("alaw.wav"), Riff(alaw));
  Play(panel, File("alaw.wav"));
  EXPECT_FALSE(panel->PlayButton->down) << "no segment of the wanted format";
}

TEST_F(RecordingControl, StopDuringAStartWaitsForItsEnd) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->RecordingBusy = 1;
  panel->PlayButton->SetDown(1);
  panel->StopRecording(panel->StopButton);
  EXPECT_EQ(panel->StopRequested, 1);
  EXPECT_TRUE(panel->PlayButton->down) << "nothing else happens during the start";
  panel->PlayButton->SetDown(0);
  panel->RecordingBusy = 0;

  Record(panel, File("held.if.wav"));
  EXPECT_FALSE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.WaveFile, nullptr);
  EXPECT_EQ(panel->StopRequested, 0);
  EXPECT_EQ(LastRecordingValue(), QLX_RECORDING_IF) << "the start was told; the held stop has no sender";
  KQ_RiffWaveFile held(File("held.if.wav").c_str(), 0, 0);
  EXPECT_EQ(held.SegmentKind, KQ_RiffWaveFile::kPcm);
}

TEST_F(RecordingControl, EnableTableFollowsTheState) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  struct Expected {
    bool transport, playRecord, ifButton, slider, modes;
  };
  auto check = [&](const char* what, Expected e) {
    for (KQ_Window* w : std::initializer_list<KQ_Window*>{panel->SkipBackButton, panel->StopButton, panel->PauseButton,
                                                          panel->SkipForwardButton, panel->TimeLabel, panel->SizeLabel})
      EXPECT_EQ(w->enabled != 0, e.transport) << what;
    EXPECT_EQ(panel->PlayButton->enabled != 0, e.playRecord) << what;
    EXPECT_EQ(panel->RecordButton->enabled != 0, e.playRecord) << what;
    EXPECT_EQ(panel->IfButton->enabled != 0, e.ifButton) << what;
    EXPECT_EQ(panel->PositionSlider->enabled != 0, e.slider) << what;
    for (KQ_Button* b : panel->ModeButtons) EXPECT_EQ(b->enabled != 0, e.modes) << what;
  };
  panel->UpdateRecordingControls();
  check("idle", {false, true, true, false, true});
  Record(panel, File("t.wav"));
  check("recording a .wav", {true, false, false, true, true});
  panel->Scanning = 1;
  panel->UpdateRecordingControls();
  check("recording while scanning", {false, false, false, true, true});
  panel->Scanning = 0;
  panel->StopRecording(panel->StopButton);
  Record(panel, File("t.owf"));
  check("recording an .owf", {true, false, false, false, true});
  panel->StopRecording(panel->StopButton);
  Play(panel, File("t.wav"));
  check("playing audio", {true, false, false, true, false});
  panel->StopRecording(panel->StopButton);
  Record(panel, File("t.if.wav"));
  panel->StopRecording(panel->StopButton);
  Play(panel, File("t.if.wav"));
  check("playing IF", {true, false, false, true, true});
  panel->StopRecording(panel->StopButton);
  panel->Settings.ModeId = 9;
  panel->UpdateRecordingControls();
  EXPECT_FALSE(panel->IfButton->enabled);
}

// The structure window's diagram shows where the signal comes from: a
// change of the recording state repaints it.
TEST_F(RecordingControl, RecordingStateRepaintsTheOpenStructureWindow) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->ToggleStudyWindow(nullptr);
  StudyWindow* study = panel->ActiveStudyWindow;
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(ovktest::PumpUntil(
      [&] {
        UpdateWindow(study->handle);
        return !GetUpdateRect(study->handle, nullptr, FALSE) && !study->needsRedraw.load();
      },
      5000))
      << "painted once";
  panel->UpdateRecordingControls();
  EXPECT_TRUE(GetUpdateRect(study->handle, nullptr, FALSE));
}

// Counts the panel timer's ticks, each of which then makes the panel's own.
struct CountedTicks {
  DemodPanel* panel;
  int ticks = 0;
  static void Tick(void* self, KQ_Timer* timer) {
    auto* counted = static_cast<CountedTicks*>(self);
    ++counted->ticks;
    DemodPanel::StreamTimerTick(counted->panel, timer);
  }
};

// The demo receiver makes its blocks at the clock's pace, whatever its
// timer's period: with ticks three block times apart a recording holds
// about three blocks per tick, where a block per tick would hold one, and
// never more than the time it was recording.
TEST_F(RecordingControl, DemoRecordingHoldsTheTimeItWasRecording) {
  constexpr uint32_t kBlockBytes = 256 * 2;  // 16 ms of 16,000 Hz 16-bit audio
  DemodPanel* panel = StartDemo();           // its timer runs
  ASSERT_NE(panel, nullptr);
  CountedTicks counted{panel};
  panel->StreamTimer.callback.Set(&CountedTicks::Tick, &counted);
  panel->StreamTimer.SetInterval(50);
  ASSERT_NE(panel->StreamTimer.id, 0u);
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  Record(panel, File("paced.wav"));
  ASSERT_TRUE(panel->RecordButton->down);
  counted.ticks = 0;
  // The recording lasts a number of ticks, however long a loaded machine
  // takes for them.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return counted.ticks >= 20; }, 60000));
  const int ticks = counted.ticks;
  panel->StopRecording(panel->StopButton);
  QueryPerformanceCounter(&end);
  panel->StreamTimer.callback.Set(&DemodPanel::StreamTimerTick, panel);
  const double interval = static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
  KQ_RiffWaveFile wav(File("paced.wav").c_str(), 0, 0);
  ASSERT_EQ(wav.SampleRate, 16000u);
  EXPECT_EQ(wav.DataSize % kBlockBytes, 0u) << "whole blocks";
  const uint32_t blocks = wav.DataSize / kBlockBytes;
  // A tick comes late on a loaded machine, never early, and then makes up
  // to four blocks: even ticks bunched in pairs (one at once after a late
  // one) make two a tick on average. A tick's blocks at the edges aside.
  EXPECT_GE(2 * (blocks + 4), 3u * static_cast<uint32_t>(ticks)) << blocks << " blocks in " << ticks << " ticks";
  const double held = wav.DataSize / 2.0 / wav.SampleRate;
  // A tick may make up to four blocks for time just before the start; a
  // loaded machine may drop blocks, never add them.
  EXPECT_LE(held, interval + 5 * 0.016) << "recorded for " << interval << " s";
}

TEST_F(RecordingControl, SkipButtonsMoveOneSecondAndStopAtTheEnds) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  ovktest::WriteFileBytes(File("three.wav"), Riff(Pcm16(1, 16000, Ramp(80000))));  // 2.5 s
  panel->SkipForward(panel->SkipForwardButton);
  EXPECT_EQ(panel->PositionSlider->value, 50.0) << "no file: only the truncation";
  Play(panel, File("three.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  Message(panel, 32000);  // the read-outs give the slider its range
  EXPECT_EQ(panel->PositionSlider->maximum, 80000.0);
  for (double expected : {32000.0, 64000.0, 80000.0}) {
    panel->SkipForward(panel->SkipForwardButton);
    EXPECT_EQ(panel->PositionSlider->value, expected);
  }
  Message(panel, 32000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 80000u) << "the message handler follows the slider";
  panel->PositionSlider->SetValue(40000.7);
  panel->SkipBack(panel->SkipBackButton);
  EXPECT_EQ(panel->PositionSlider->value, 8000.0);
  panel->SkipBack(panel->SkipBackButton);
  EXPECT_EQ(panel->PositionSlider->value, 0.0);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingControl, HostCommandStartsAndStopsRecordings) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  RECORDINGPARAMS params{};
  std::strcpy(params.Path, File("host.wav").c_str());
  params.WriteMode = 0;
  params.StopSizeKiB = 77;
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(QLX_RECORDING_AUDIO), sizeof params, &params);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(LastRecordingValue(), QLX_RECORDING_AUDIO) << "the host hears of the recording it asked for";
  EXPECT_EQ(std::string(host_.Last(QLX_CMD_RECORDING)->data.c_str()), File("host.wav"));
  EXPECT_EQ(host_.Last(QLX_CMD_RECORDING)->size, 1040);
  EXPECT_EQ(panel->RecordStopSize, 77u);
  EXPECT_FALSE(panel->IfButton->down);

  // A query changes nothing.
  RECORDINGPARAMS query{};
  const size_t before = host_.log.size();
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(-1), sizeof query, &query);
  EXPECT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(host_.log.size(), before);

  // IF during an audio recording: the recording restarts as IF.
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(QLX_RECORDING_IF), sizeof params, &params);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_TRUE(panel->IfButton->down);
  EXPECT_EQ(Name(panel), File("host.if.wav"));
  const size_t n = host_.log.size();
  ASSERT_GE(n, 2u);
  EXPECT_EQ(static_cast<int32_t>(host_.log[n - 2].value), QLX_RECORDING_OFF);
  EXPECT_EQ(static_cast<int32_t>(host_.log[n - 1].value), QLX_RECORDING_IF);

  // Any other value stops.
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, 5, 0, nullptr);
  EXPECT_FALSE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.WaveFile, nullptr);
  EXPECT_EQ(LastRecordingValue(), QLX_RECORDING_OFF);

  // A start during a playback ends the playback first.
  Play(panel, File("host.if.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  std::strcpy(params.Path, File("next.if.wav").c_str());
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(QLX_RECORDING_IF), sizeof params, &params);
  EXPECT_FALSE(panel->PlayButton->down);
  ASSERT_TRUE(panel->RecordButton->down);
  ASSERT_NE(panel->Engine.WaveFile, nullptr);
  EXPECT_EQ(panel->Engine.WaveFile->DataSize, 0u) << "the new file, not the played one";
  panel->StopRecording(nullptr);
}

}  // namespace
}  // namespace demodtest
