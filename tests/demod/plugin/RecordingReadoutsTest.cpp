// The message handler's recording read-outs and limits on the demo
// receiver: time and size texts, positions past 2 GiB, slider seeks, the
// stop size with and without Loop, the split size, and a message value of 0.
// Large files are given their length, not written (the test folder keeps
// them sparse).
#include "RecordingFixture.h"

namespace demodtest {
namespace {

using namespace wavebytes;

// A 48 kHz mono .if.wav whose data chunk says dataBytes, the file being
// exactly that long behind its 46-byte header.
void LongIfWave(const std::string& path, uint64_t dataBytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // The first 42 bytes come from an empty file's header, and only the last field, the data size,
  // is replaced. It is 32 bits wide, so dataBytes has to fit in a uint32_t for header and length
  // to agree.
  const std::string header = Riff(Pcm16(1, 48000, "")).substr(0, 42) + U32(static_cast<uint32_t>(dataBytes));
  DWORD done;
  WriteFile(f, header.data(), static_cast<DWORD>(header.size()), &done, nullptr);
  LARGE_INTEGER end;
  // Moving the pointer past the end and setting the end there gives the length without writing a
  // sample. For 8,640,000 data bytes the file ends at 8,640,046.
  end.QuadPart = static_cast<LONGLONG>(46 + dataBytes);
  SetFilePointerEx(f, end, nullptr, FILE_BEGIN);
  SetEndOfFile(f);
  CloseHandle(f);
}

class RecordingReadouts : public RecordingTest {};

TEST_F(RecordingReadouts, TimeAndSizeTexts) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  LongIfWave(File("t.if.wav"), 8640000);
  Record(panel, File("t.if.wav"), 1);  // appends: the position is at the end
  ASSERT_TRUE(panel->RecordButton->down);
  // 96,000 bytes a second is 48,000 mono frames of 2 bytes, so 8,640,000 / 96,000 gives 90
  // seconds. The size text counts the header too: 8,640,046 / 1,048,576 is 8.2398, shown as 8.240.
  Message(panel, 96000);
  EXPECT_EQ(Text(panel->TimeLabel), "0:01:30/0:01:30");
  EXPECT_EQ(Text(panel->SizeLabel), "8.240MB");
  panel->StopRecording(panel->StopButton);

  // The number of decimals follows the unrounded size. One byte under 100 MiB still has three
  // decimals and rounds up to 100.000, while exactly 100 MiB has two. The same happens at 1000
  // MiB, going from two decimals to one.
  const struct {
    uint64_t fileBytes;
    const char* size;
  } sizes[] = {{104857599, "100.000MB"}, {104857600, "100.00MB"}, {1048575999, "1000.00MB"}, {1048576000, "1000.0MB"}};
  for (const auto& c : sizes) {
    // c.fileBytes is the length of the whole file, so the 46 header bytes are taken off to get the
    // data size.
    LongIfWave(File("s.if.wav"), c.fileBytes - 46);
    Play(panel, File("s.if.wav"));
    ASSERT_TRUE(panel->PlayButton->down);
    Message(panel, 96000);
    EXPECT_EQ(Text(panel->SizeLabel), c.size) << c.fileBytes;
    EXPECT_EQ(Text(panel->TimeLabel).substr(0, 8), "0:00:00/");
    panel->StopRecording(panel->StopButton);
  }
}

TEST_F(RecordingReadouts, PositionsPastTwoGibibytes) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // The value lies above 2,147,483,647, so a position or size held in a signed 32-bit integer
  // would turn negative, yet it still fits the header's unsigned 32-bit field.
  const uint64_t old = 3000000000;
  LongIfWave(File("big.if.wav"), old);
  // The split size counts units of 1,024 bytes, so this is 4,096,000,000 bytes. The file of
  // 3,000,000,046 bytes stays below it and the messages do not start another one.
  panel->RecordSplitSize = 4000000;
  Record(panel, File("big.if.wav"), 1);
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, old) << "the append point is behind all the data";
  Message(panel, 96000);
  // 3,000,000,000 / 96,000 is 31,250 seconds, which is 8:40:50. The size is 3,000,000,046 /
  // 1,048,576, about 2861.02.
  EXPECT_EQ(Text(panel->TimeLabel), "8:40:50/8:40:50");
  EXPECT_EQ(Text(panel->SizeLabel), "2861.0MB");
  Blocks(panel, 1);
  // The newest IF block sits at the end of Snapshot. It is copied before the recording stops, to
  // be compared with what reached the file.
  const std::string block(reinterpret_cast<const char*>(panel->Engine.Snapshot + kSnapshotSamples - kIfBlockSamples),
                          1536);
  panel->StopRecording(panel->StopButton);

  HANDLE f = CreateFileA(File("big.if.wav").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at, size;
  // The new block must start right behind the old data. Reading there, and then the total length
  // and the stored data size, shows that the append neither overwrote old samples nor left a gap.
  at.QuadPart = 46 + static_cast<LONGLONG>(old);
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  std::string tail(1536, '\0');
  DWORD got = 0;
  ReadFile(f, tail.data(), 1536, &got, nullptr);
  GetFileSizeEx(f, &size);
  std::string header(46, '\0');
  at.QuadPart = 0;
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  ReadFile(f, header.data(), 46, &got, nullptr);
  CloseHandle(f);
  EXPECT_TRUE(SameBytes(tail, block));
  EXPECT_EQ(size.QuadPart, 46 + static_cast<LONGLONG>(old) + 1536);
  EXPECT_EQ(header.substr(42), U32(static_cast<uint32_t>(old + 1536)));

  // The slider jumps over more than 2 GiB in both directions.
  Play(panel, File("big.if.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  // The first message after a start does not seek, so it has to be spent before the slider is
  // moved.
  Message(panel, 96000);
  panel->PositionSlider->SetValue(2900000000.0);
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 2900000000u);
  // 2,900,000,000 / 96,000 is 30,208.3 seconds, shown as 8:23:28. The total stays at 8:40:50
  // because the appended 1,536 bytes add only 0.016 seconds.
  EXPECT_EQ(Text(panel->TimeLabel), "8:23:28/8:40:50");
  panel->PositionSlider->SetValue(100.0);
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 100u);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingReadouts, SliderSeeksWaveByBytesAndOwfByBlock) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  ovktest::WriteFileBytes(File("s.wav"), Riff(Pcm16(1, 16000, std::string(64000, '\1'))));
  Play(panel, File("s.wav"));
  ASSERT_TRUE(panel->PlayButton->down);
  Message(panel, 32000);
  EXPECT_EQ(panel->PositionSlider->maximum, 64000.0);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 0u) << "the first message after the start does not seek";
  // An odd byte offset would split a 2-byte sample, so 10,001 is rounded down to 10,000. At 32,000
  // bytes a second that is 0.31 seconds, which still reads 0:00:00.
  panel->PositionSlider->SetValue(10001.0);
  Message(panel, 32000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 10000u) << "whole frames";
  EXPECT_EQ(Text(panel->TimeLabel), "0:00:00/0:00:02");
  panel->StopRecording(panel->StopButton);

  // An .owf of three blocks: the slider picks the block.
  {
    // The inner scope destroys the writing object before Play opens the same file.
    KQ_OwfFile owf(File("s.owf").c_str(), 1, 0);
    ASSERT_TRUE(owf.StartRecording(16000, 16, 1, 7, 1, 0, "n", "d"));
    const std::string second(32000, '\2');
    for (int i = 0; i < 3; ++i) {
      owf.AppendSamples(second.data(), 32000, 739000, 0);
      owf.WriteBlock();
    }
  }
  Play(panel, File("s.owf"));
  ASSERT_TRUE(panel->PlayButton->down);
  Blocks(panel, 1);
  Message(panel, 32000);
  EXPECT_EQ(panel->PositionSlider->maximum, 96000.0);
  // One processed block takes 512 bytes from the file, and the slider shows that byte position
  // within the 96,000 bytes of all three blocks.
  EXPECT_EQ(panel->PositionSlider->value, 512.0);
  // 70,000 / 32,000 is 2.19, so block 2 is chosen, counted from zero. Reading starts at the
  // beginning of that block, so after one more step the slider is at 2 * 32,000 + 512 = 64,512,
  // not near 70,000.
  panel->PositionSlider->SetValue(70000.0);
  Message(panel, 32000);
  EXPECT_EQ(panel->Engine.OwfFile->NextBlock, 2u);
  Blocks(panel, 1);
  Message(panel, 32000);
  EXPECT_EQ(panel->PositionSlider->value, 64512.0);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingReadouts, StopSizeWrapsWithLoopAndStopsWithout) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  Record(panel, File("l.if.wav"));
  panel->RecordStopSize = 3;  // KiB: two blocks and the header pass it
  panel->LoopButton->SetDown(1);
  // The limit is 3,072 bytes. After one block the file has 46 + 1,536 = 1,582 bytes and goes on;
  // after two it has 3,118 and the position wraps.
  Blocks(panel, 1);
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 1536u);
  Blocks(panel, 1);
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 0u) << "back to the data start";
  EXPECT_TRUE(panel->RecordButton->down);
  // This message comes with no new block and must not disturb the wrapped position. The file keeps
  // its 3,118 bytes while its first half is overwritten, so its length alone must not cause
  // another wrap.
  Message(panel, 96000);
  Blocks(panel, 1);
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 1536u) << "the next wrap waits for the limit again";
  EXPECT_EQ(panel->Engine.WaveFile->FileSize, 46u + 3072);
  panel->StopRecording(panel->StopButton);

  panel->LoopButton->SetDown(0);
  Record(panel, File("n.if.wav"));
  panel->RecordStopSize = 3;
  Blocks(panel, 2);
  Message(panel, 96000);
  EXPECT_FALSE(panel->RecordButton->down);
  EXPECT_EQ(LastRecordingValue(), QLX_RECORDING_OFF) << "stopped as by the Stop button";
  // Both blocks are kept: the limit is checked when the message is handled, after they have been
  // written, so nothing is cut to the stop size.
  EXPECT_EQ(WaveData(File("n.if.wav")).size(), 3072u);
}

TEST_F(RecordingReadouts, SplitSizeStartsTheNextNumberedFile) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  Record(panel, File("s.if.wav"), 1);
  panel->RecordSplitSize = 1;
  // The count is taken after the start, so the command sent for the start itself does not disturb
  // the comparison after the splits.
  const size_t commands = RecordingCommands();
  Message(panel, 96000);
  EXPECT_EQ(Name(panel), File("s.if.wav")) << "not yet past 1,024 bytes";
  // Each file holds 46 + 1,536 = 1,582 bytes when the message comes, past the limit of 1,024, so
  // each pass closes one file and opens the next. The number goes in front of the whole .if.wav
  // ending.
  for (const char* next : {"s1.if.wav", "s2.if.wav"}) {
    Blocks(panel, 1);
    Message(panel, 96000);
    ASSERT_TRUE(panel->RecordButton->down);
    EXPECT_EQ(Name(panel), File(next));
    EXPECT_EQ(panel->RecordSplitSize, 1u) << "kept across the split";
  }
  EXPECT_EQ(RecordingCommands(), commands) << "a split is not news to the host";
  panel->StopRecording(panel->StopButton);
  EXPECT_EQ(WaveData(File("s.if.wav")).size(), 1536u);
  EXPECT_EQ(WaveData(File("s1.if.wav")).size(), 1536u);

  // An overwriting recording never splits.
  Record(panel, File("o.if.wav"), 0);
  panel->RecordSplitSize = 1;
  // The file reaches 3,118 bytes, well past 1,024, so only the write mode keeps it in one piece.
  Blocks(panel, 2);
  Message(panel, 96000);
  EXPECT_EQ(Name(panel), File("o.if.wav"));
  EXPECT_EQ(panel->Engine.WaveFile->DataSize, 3072u);
  panel->StopRecording(panel->StopButton);
}

TEST_F(RecordingReadouts, MessageValueZeroSkipsEverything) {
  DemodPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  ovktest::WriteFileBytes(File("z.if.wav"), Riff(Pcm16(1, 48000, std::string(9600, '\0'))));
  Play(panel, File("z.if.wav"));
  // This message uses up the start's exemption from seeking, so the slider move below is held back
  // by the zero value alone. The 9,600 bytes last 0.1 seconds, hence both times read zero.
  Message(panel, 96000);
  EXPECT_EQ(Text(panel->TimeLabel), "0:00:00/0:00:00");
  panel->PositionSlider->SetValue(4800.0);
  panel->TimeLabel->SetText("unchanged");
  Message(panel, 0);
  EXPECT_EQ(Text(panel->TimeLabel), "unchanged");
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 0u);
  // The slider move was not lost during the zero message; the next message with a rate carries it
  // out.
  Message(panel, 96000);
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 4800u);
  panel->StopRecording(panel->StopButton);
}

}  // namespace
}  // namespace demodtest
