// The message handler's part of recording and playback: it follows the
// position slider, keeps the size limits, and shows where the file stands.
// Positions are 64-bit: a .wav segment holds up to 4,000,000,000 bytes.
#include <cmath>
#include <mutex>

#include "DemodPanel.h"
#include "FormatNumber.h"
#include "KQ_OwfFile.h"
#include "KQ_RiffWaveFile.h"

namespace {

// Where the open file stands, in bytes: position p and length L of its
// sample stream, and the file's size S.
struct FileStand {
  uint64_t position;
  uint64_t length;
  uint64_t size;
};

// Sample bytes a block of the file holds on average: whole blocks hold the
// same, so position and length in bytes agree with the file.
uint64_t OwfBlockBytes(const KQ_OwfFile& f) {
  const OwfHeader& h = f.Header;
  return h.BlockCount ? h.TotalFrames * h.Format.nBlockAlign / h.BlockCount : 0;
}

FileStand StandOf(const DemodPanel& p) {
  if (const KQ_RiffWaveFile* w = p.Engine.WaveFile) return {w->DataPosition, w->DataSize, w->FileSize};
  const KQ_OwfFile& o = *p.Engine.OwfFile;
  if (p.RecordButton->down) {
    const uint64_t appended = o.Header.TotalFrames * o.Header.Format.nBlockAlign + o.CurrentBlock.SampleBytes;
    return {appended, appended, o.FileSize};
  }
  const uint64_t perBlock = OwfBlockBytes(o);
  const uint64_t inBlock = o.ReadOffset == UINT32_MAX ? 0 : o.ReadOffset;
  const uint64_t done = o.NextBlock > 0 ? o.NextBlock - 1 : 0;
  return {perBlock * done + inBlock, perBlock * o.Header.BlockCount, o.FileSize};
}

// The user moved the slider: the file follows.
void FollowSlider(DemodPanel& p) {
  const double value = p.PositionSlider->value;
  if (value == p.PlaybackPosition) return;
  if (KQ_RiffWaveFile* w = p.Engine.WaveFile) {
    w->SeekBy(static_cast<int64_t>(std::trunc(value - p.PlaybackPosition)));
  } else if (KQ_OwfFile* o = p.Engine.OwfFile) {
    const uint64_t perBlock = OwfBlockBytes(*o);
    if (perBlock) o->SeekBlock(static_cast<uint32_t>(std::trunc(value / static_cast<double>(perBlock))));
  }
}

}  // namespace

void DemodPanel::UpdateRecordingReadouts(WPARAM bytesPerSecond) {
  if (Engine.FileEnded.load()) {
    StopRecording(nullptr);
    return;
  }
  if ((!Engine.WaveFile && !Engine.OwfFile) || bytesPerSecond == 0) return;
  FileStand at;
  {
    std::lock_guard lock(Engine.Lock);
    FollowSlider(*this);
    at = StandOf(*this);
  }
  if (RecordButton->down) {
    KQ_RiffWaveFile* wav = Engine.WaveFile;
    // A looping .wav wraps when its write position reaches the limit: the
    // file keeps that size after the first wrap.
    const bool wraps = LoopButton->down && wav;
    const uint64_t reached = wraps ? wav->DataStart() + at.position : at.size;
    if (RecordStopSize && reached / 1024 >= RecordStopSize) {
      if (!wraps) {
        StopRecording(StopButton);
        return;
      }
      std::lock_guard lock(Engine.Lock);
      wav->SeekBy(-static_cast<int64_t>(at.position));
      at.position = wav->DataPosition;
    } else if (RecordSplitSize && Settings.WriteMode != 0 && at.size / 1024 >= RecordSplitSize) {
      // The next numbered file; an overwriting recording never splits, or
      // its restart would delete what it has just written.
      StopRecording(nullptr);
      RecordButton->SetDown(1);
      StartRecording(nullptr);
      return;
    }
  }
  const uint64_t t1 = at.position * 100 / bytesPerSecond, t2 = at.length * 100 / bytesPerSecond;
  KQString_Set_String(&TextBuffer, "");
  FormatNumber(&TextBuffer, "%d:%02d:%02d/%d:%02d:%02d", static_cast<int>(t1 / 360000),
               static_cast<int>(t1 % 360000 / 6000), static_cast<int>(t1 % 6000 / 100), static_cast<int>(t2 / 360000),
               static_cast<int>(t2 % 360000 / 6000), static_cast<int>(t2 % 6000 / 100));
  TimeLabel->SetText(TextBuffer.text);
  const double megabytes = static_cast<double>(at.size) / 1048576.0;
  const char* format = at.size <= 104857599 ? "%.3lfMB" : at.size <= 1048575999 ? "%.2lfMB" : "%.1lfMB";
  KQString_Set_String(&TextBuffer, "");
  FormatNumber(&TextBuffer, format, megabytes);
  SizeLabel->SetText(TextBuffer.text);
  PositionSlider->SetMaximum(static_cast<double>(at.length));
  PositionSlider->SetValue(static_cast<double>(at.position));
  PlaybackPosition = PositionSlider->value;
}
