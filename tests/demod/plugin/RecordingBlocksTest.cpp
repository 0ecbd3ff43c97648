// The blocks' side of recording and playback on the demo receiver: what
// lands in .wav and .owf files, what playback puts into the IF block, the
// end of a file with and without Loop, pause, the 64 kHz chain, the message
// value and a write that fails.
#include <cmath>
#include <numbers>
#include <vector>

#include "ExclusionScope.h"
#include "RecordingFixture.h"
#include "RecordingNames.h"

namespace demodtest {
namespace {

using namespace wavebytes;

std::string NewestIf(const DemodPanel* panel) {
  return std::string(reinterpret_cast<const char*>(panel->Engine.Snapshot + kSnapshotSamples - kIfBlockSamples),
                     2 * kIfBlockSamples);
}

std::string Ramp16(size_t samples, int step = 7) {
  std::string s(2 * samples, '\0');
  for (size_t i = 0; i < samples; ++i) {
    const auto v = static_cast<int16_t>(i * step - 20000);
    std::memcpy(s.data() + 2 * i, &v, 2);
  }
  return s;
}

class RecordingBlocks : public RecordingTest {};

TEST_F(RecordingBlocks, IfRecordingHoldsTheDemoBlocks) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  Record(panel, File("demo.if.wav"));
  ASSERT_TRUE(panel->RecordButton->down);
  std::string blocks;
  for (int i = 0; i < 5; ++i) {
    Blocks(panel, 1);
    blocks += NewestIf(panel);
  }
  panel->StopRecording(panel->StopButton);
  const std::string file = ovktest::ReadFileBytes(File("demo.if.wav"));
  ASSERT_EQ(file.size(), 46u + 5 * 1536);
  EXPECT_EQ(file.substr(0, 46), Riff(Pcm16(1, 48000, std::string(5 * 1536, '\0'))).substr(0, 46))
      << "RIFF and data sizes complete after the stop, 48,000 Hz mono 16-bit";
  EXPECT_TRUE(SameBytes(file.substr(46), blocks));
  for (size_t i = 0; i < blocks.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, blocks.data() + i, 2);
    ASSERT_TRUE(v >= -16 && v <= 16) << v;
  }
  EXPECT_EQ(RecordingCommands(), 2u);
  EXPECT_EQ(LastRecordingValue(), QLX_RECORDING_OFF);
}

TEST_F(RecordingBlocks, AudioRecordingHoldsTheAudioProbe) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  Record(panel, File("am.wav"));
  std::string audio;
  for (int i = 0; i < 3; ++i) {
    Blocks(panel, 1);
    const std::vector<int16_t>& probe = panel->Engine.ProbeBuffers[4];
    audio += std::string(reinterpret_cast<const char*>(probe.data() + probe.size() - 256), 512);
  }
  panel->StopRecording(panel->StopButton);
  EXPECT_TRUE(SameBytes(WaveData(File("am.wav")), audio));
  EXPECT_NE(audio, std::string(audio.size(), '\0')) << "the demo receiver's audio is noise";
}

TEST_F(RecordingBlocks, PauseAndSquelchHoldTheRecording) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  Record(panel, File("p.if.wav"));
  panel->PauseButton->SetDown(1);
  Blocks(panel, 2);
  EXPECT_EQ(panel->Engine.WaveFile->DataSize, 0u);
  panel->PauseButton->SetDown(0);
  panel->Settings.PauseBelowSquelch = 1;
  panel->Squelched = 1;
  Blocks(panel, 2);
  EXPECT_EQ(panel->Engine.WaveFile->DataSize, 0u);
  panel->Squelched = 0;
  Blocks(panel, 2);
  EXPECT_EQ(panel->Engine.WaveFile->DataSize, 2u * 1536);
  panel->StopRecording(nullptr);
}

TEST_F(RecordingBlocks, IfPlaybackFeedsTheBlocksAndEndsOrLoops) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const std::string data = Ramp16(3 * kIfBlockSamples);
  ovktest::WriteFileBytes(File("play.if.wav"), Riff(Pcm16(1, 48000, data)));
  Play(panel, File("play.if.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  Blocks(panel, 1);
  EXPECT_TRUE(SameBytes(NewestIf(panel), data.substr(0, 1536)));
  EXPECT_TRUE(panel->Engine.ControlWord & 0x8000) << "the DSP takes the IF from the ring";
  EXPECT_EQ(panel->Engine.FilterUpdatePending, 0);
  Blocks(panel, 2);
  EXPECT_TRUE(SameBytes(NewestIf(panel), data.substr(3072, 1536)));

  // At the end: a pressed skip button holds it there; Loop goes back.
  panel->SkipForwardButton->pressed = 1;
  Blocks(panel, 2);
  EXPECT_TRUE(panel->PlayButton->down);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, data.size());
  panel->SkipForwardButton->pressed = 0;
  panel->LoopButton->SetDown(1);
  Blocks(panel, 1);  // meets the end and rewinds
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 0u);
  Blocks(panel, 1);
  EXPECT_TRUE(SameBytes(NewestIf(panel), data.substr(0, 1536)));

  // Without Loop the playback ends, and the host is not told.
  panel->LoopButton->SetDown(0);
  Blocks(panel, 3);
  EXPECT_FALSE(panel->PlayButton->down);
  EXPECT_EQ(panel->Engine.WaveFile, nullptr);
  EXPECT_FALSE(panel->Engine.ControlWord & 0xC000);
  EXPECT_EQ(RecordingCommands(), 0u);
}

TEST_F(RecordingBlocks, MessageValueIsTheStreamsBytesPerSecond) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  int16_t ifBlock[kIfBlockSamples] = {}, audio[512] = {};
  EXPECT_EQ(panel->Engine.RecordPlayBlock(ifBlock, audio), 0u) << "no file";
  const struct {
    const char* mode;
    const char* name;
    WPARAM value;
  } cases[] = {{"AM", "v.if.wav", 96000}, {"AM", "v.wav", 32000}, {"ISB", "v.wav", 64000}, {"AM", "v.owf", 32000}};
  for (const auto& c : cases) {
    SelectMode(panel, c.mode);
    Record(panel, File(c.name));
    ASSERT_TRUE(panel->RecordButton->down) << c.name;
    EXPECT_EQ(panel->Engine.RecordPlayBlock(ifBlock, audio), c.value) << c.mode << " " << c.name;
    panel->StopRecording(nullptr);
  }
}

// Power of a real block at frequency f (Hz) at 48 kHz.
double PowerAt(const int16_t* x, uint32_t n, double f) {
  double re = 0, im = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * f * i / 48000.0;
    re += x[i] * std::cos(a);
    im -= x[i] * std::sin(a);
  }
  return re * re + im * im;
}

TEST_F(RecordingBlocks, SixtyFourKilohertzFilesArriveAtTwelveKilohertz) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  std::string tone(2 * 1024 * 40, '\0');
  for (size_t i = 0; i < tone.size() / 2; ++i) {
    const auto v = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 16000.0 * i / 64000.0));
    std::memcpy(tone.data() + 2 * i, &v, 2);
  }
  ovktest::WriteFileBytes(File("wide.if.wav"), Riff(Pcm16(1, 64000, tone)));
  Play(panel, File("wide.if.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  int16_t ifBlock[kIfBlockSamples] = {}, audio[512] = {};
  for (int i = 0; i < 5; ++i) {
    const uint32_t before = panel->Engine.WaveFile->DataPosition;
    EXPECT_EQ(panel->Engine.RecordPlayBlock(ifBlock, audio), 128000u);
    EXPECT_EQ(panel->Engine.WaveFile->DataPosition - before, 2048u) << "1,024 samples read per block";
  }
  // The strongest component of a settled block, in steps of 62.5 Hz.
  double best = 0, bestF = 0;
  for (double f = 0; f < 24000; f += 62.5) {
    const double p = PowerAt(ifBlock, kIfBlockSamples, f);
    if (p > best) best = p, bestF = f;
  }
  EXPECT_EQ(bestF, 12000.0);
  panel->StopRecording(nullptr);
}

TEST_F(RecordingBlocks, OwfRoundTripKeepsBlocksMarkersAndTimes) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->TunedFrequency = 7050000;
  SelectMode(panel, "AM");
  // The panel's first message refreshes its controls (and so its mode) once:
  // that is behind it before the recording starts.
  Message(panel, 0);
  Record(panel, File("r.if.owf"));
  ASSERT_TRUE(panel->RecordButton->down);
  std::string blocks;
  // 100 blocks of 1,536 bytes fill one .owf block of 1 s and start a second.
  for (int i = 0; i < 100; ++i) {
    if (i == 10) qlxPluginNotify(1, QLX_NOTIFY_SIGNAL, 42, 0, nullptr);
    if (i == 20) qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7100000, 0, nullptr);
    if (i == 30) SelectMode(panel, "USB");
    Blocks(panel, 1);
    blocks += NewestIf(panel);
  }
  panel->StopRecording(panel->StopButton);

  const UtcDayTime now = DayTimeOf(FixedClock());
  {
    KQ_OwfFile owf(File("r.if.owf").c_str(), 0, 0);
    ASSERT_TRUE(owf.HeaderValid);
    const OwfHeader& h = owf.Header;
    EXPECT_EQ(h.SampleRate, 48000u);
    EXPECT_EQ(h.Channels, 1u);
    EXPECT_EQ(h.MarkerMask, 7u);
    EXPECT_EQ(h.BlockCount, 2u);
    EXPECT_EQ(h.TotalFrames, 100u * kIfBlockSamples);
    EXPECT_STREQ(h.Texts, "**DEMO**");
    EXPECT_STREQ(h.Texts + 9, "K751 demodulator recording");
    ASSERT_EQ(owf.ReadBlock(), 1);
    EXPECT_EQ(owf.CurrentBlock.Day, now.day);
    EXPECT_EQ(owf.CurrentBlock.MsOfDay, now.msOfDay);
    EXPECT_EQ(now.day, 738916u);  // 2024-01-31
    EXPECT_EQ(now.msOfDay, 86398000u);
    const auto values = [&](int list) {
      std::vector<uint32_t> v;
      for (uint32_t i = 0; i < owf.MarkerLists[list].Count; ++i) v.push_back(owf.MarkerLists[list].Records[i].Value);
      return v;
    };
    EXPECT_EQ(values(0), std::vector<uint32_t>{42});
    EXPECT_EQ(values(1), (std::vector<uint32_t>{7050000, 7100000}));
    EXPECT_EQ(values(2), (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(owf.MarkerLists[0].Records[0].Day, now.day);
  }  // the playback needs the file to itself

  // Played back across the block boundary, then Loop to block 0.
  Play(panel, File("r.if.owf"));
  ASSERT_TRUE(panel->PlayButton->down);
  std::string played;
  for (int i = 0; i < 100; ++i) {
    Blocks(panel, 1);
    played += NewestIf(panel);
  }
  EXPECT_TRUE(SameBytes(played, blocks));
  panel->LoopButton->SetDown(1);
  Blocks(panel, 2);
  EXPECT_TRUE(SameBytes(NewestIf(panel), blocks.substr(0, 1536)));
  panel->StopRecording(panel->StopButton);

  // Reads that straddle the file's blocks (pieces of 1,000 bytes fill them
  // unevenly) still give the samples in order.
  std::string pieces;
  {
    KQ_OwfFile crafted(File("c.if.owf").c_str(), 1, 0);
    ASSERT_TRUE(crafted.StartRecording(48000, 16, 1, 7, 1, 0, "c", "d"));
    for (int i = 0; i < 300; ++i) {
      const std::string piece = Ramp16(500, i + 1);
      if (!crafted.AppendSamples(piece.data(), 1000, now.day, 0)) {
        crafted.WriteBlock();
        crafted.AppendSamples(piece.data(), 1000, now.day, 0);
      }
      pieces += piece;
    }
  }
  Play(panel, File("c.if.owf"));
  ASSERT_TRUE(panel->PlayButton->down);
  played.clear();
  for (size_t i = 0; i < pieces.size() / 1536; ++i) {
    Blocks(panel, 1);
    played += NewestIf(panel);
  }
  EXPECT_TRUE(SameBytes(played, pieces.substr(0, played.size())));
  panel->StopRecording(panel->StopButton);

  // An audio .owf: 16,000 Hz mono.
  Record(panel, File("r.owf"));
  Blocks(panel, 3);
  panel->StopRecording(panel->StopButton);
  KQ_OwfFile audio(File("r.owf").c_str(), 0, 0);
  EXPECT_EQ(audio.Header.SampleRate, 16000u);
  EXPECT_EQ(audio.Header.TotalFrames, 3u * 256);
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The file's handle replaced by a read-only one: every later write fails.
void SwapInReadOnlyHandle(KQ_AsyncFile* file, const std::string& path) {
  ExclusionScope lock(&file->FileLock);
  HANDLE readOnly =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  CloseHandle(file->File);
  file->File = readOnly;
}

// A recording that meets a write error (a read-only handle, or a full disk
// that takes only part of a write) ends, keeps what reached the file with
// sizes that say so, plays back, and tells the user but not the host.
TEST_F(RecordingBlocks, AFailedWriteEndsTheRecordingQuietly) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // blocksBefore: for .owf, two of its 70-block file blocks.
  const struct {
    const char* name;
    bool diskFull;
    int blocksBefore;
  } cases[] = {
      {"ro.if.wav", false, 2},
      {"full.if.wav", true, 2},
      {"ro.if.owf", false, 150},
      {"full.if.owf", true, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name);
    const bool owf = recnames::IsOwfName(path);
    Record(panel, path);
    ASSERT_TRUE(panel->RecordButton->down);
    std::string recorded;
    for (int i = 0; i < c.blocksBefore; ++i) {
      Blocks(panel, 1);
      recorded += NewestIf(panel);
    }
    KQ_AsyncFile* file = owf ? static_cast<KQ_AsyncFile*>(panel->Engine.OwfFile) : panel->Engine.WaveFile;
    const uint64_t before = file->LengthOnDisk();
    const std::string bytesBefore = ovktest::ReadFileBytes(path);
    if (c.diskFull) {
      file->WriteLimit = before + 1001;  // an odd count: part of a frame
    } else {
      SwapInReadOnlyHandle(file, path);
    }
    const size_t commands = RecordingCommands();
    for (int i = 0; i < 300 && panel->RecordButton->down; ++i) {
      Blocks(panel, 1);
      recorded += NewestIf(panel);
    }
    EXPECT_FALSE(panel->RecordButton->down);
    if (panel->RecordButton->down) panel->StopRecording(nullptr);
    EXPECT_EQ(panel->Engine.WaveFile, nullptr);
    EXPECT_EQ(panel->Engine.OwfFile, nullptr);
    EXPECT_EQ(Text(panel->SizeLabel), "write error") << "the user is told";
    EXPECT_EQ(RecordingCommands(), commands) << "the host is not told";

    const std::string bytes = ovktest::ReadFileBytes(path);
    uint64_t kept;  // sample bytes the file holds
    if (!owf) {
      if (c.diskFull) {
        ASSERT_EQ(bytes.size(), before + 1001);
        EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8) << "the RIFF size matches the file";
        kept = before + 1000 - 46;  // whole frames only
        EXPECT_EQ(U32At(bytes, 42), kept);
      } else {
        // No write reaches a read-only handle, not even the sizes: the file
        // is as the failure found it.
        EXPECT_TRUE(SameBytes(bytes, bytesBefore));
        kept = 0;
      }
      KQ_RiffWaveFile reread(path.c_str(), 0, 0);
      EXPECT_EQ(reread.SegmentKind, KQ_RiffWaveFile::kPcm);
      EXPECT_EQ(reread.DataSize, kept);
    } else {
      KQ_OwfFile reread(path.c_str(), 0, 0);
      ASSERT_TRUE(reread.HeaderValid);
      const OwfHeader& h = reread.Header;
      EXPECT_EQ(h.BlockCount, 2u) << "exactly the whole blocks on disk";
      EXPECT_EQ(h.LastBlock, 1);
      EXPECT_EQ(h.TotalFrames, 140u * kIfBlockSamples);
      for (uint32_t n = 0; n <= h.BlockCount; ++n) {
        reread.NextBlock = n;
        EXPECT_EQ(reread.ReadBlock(), n < h.BlockCount ? 1 : 0) << "block " << n;
      }
      kept = h.TotalFrames * 2;
    }

    if (kept > 0) {
      Play(panel, path);
      ASSERT_TRUE(panel->PlayButton->down);
      std::string played;
      while (played.size() < kept) {
        Blocks(panel, 1);
        played += NewestIf(panel);
      }
      EXPECT_TRUE(SameBytes(played.substr(0, kept), recorded.substr(0, kept)));
      panel->StopRecording(panel->StopButton);
    }
  }
}

// A write refused at the segment's size limit: the recording ends the same
// way and the file keeps everything before it, sizes included.
TEST_F(RecordingBlocks, AWriteAtTheSizeLimitEndsTheRecording) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const size_t commands = RecordingCommands();
  const std::string full = File("full.if.wav");
  {
    HANDLE f = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string header = Riff(Pcm16(1, 48000, "")).substr(0, 42) + U32(KQ_RiffWaveFile::kDataLimit - 2000);
    DWORD done;
    WriteFile(f, header.data(), static_cast<DWORD>(header.size()), &done, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 46 + static_cast<LONGLONG>(KQ_RiffWaveFile::kDataLimit) - 2000;
    SetFilePointerEx(f, end, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    CloseHandle(f);
  }
  panel->RecordSplitSize = 4000000;
  Record(panel, full, 1);
  ASSERT_TRUE(panel->RecordButton->down);
  Blocks(panel, 1);
  EXPECT_TRUE(panel->RecordButton->down);
  Blocks(panel, 1);
  EXPECT_FALSE(panel->RecordButton->down);
  EXPECT_EQ(RecordingCommands(), commands + 1) << "only the start was told";
  KQ_RiffWaveFile ended(full.c_str(), 0, 0);
  EXPECT_EQ(ended.DataSize, KQ_RiffWaveFile::kDataLimit - 2000 + 1536);
}

// A recording whose file cannot be opened (its folder cannot be made, or it
// holds another format) springs Record up and says so in the same place.
TEST_F(RecordingBlocks, AFailedStartTellsTheUser) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  ovktest::WriteFileBytes(File("plain"), "not a folder");
  ovktest::WriteFileBytes(File("stereo.if.wav"), Riff(Pcm16(2, 48000, std::string(8, '\0'))));
  for (const char* name : {"plain\\x.if.wav", "plain\\x.if.owf", "stereo.if.wav"}) {
    SCOPED_TRACE(name);
    panel->SizeLabel->SetText("0.000MB");
    const size_t commands = RecordingCommands();
    Record(panel, File(name), 3);
    EXPECT_FALSE(panel->RecordButton->down);
    EXPECT_EQ(Text(panel->SizeLabel), "open error");
    EXPECT_EQ(RecordingCommands(), commands);
  }
}

}  // namespace
}  // namespace demodtest
