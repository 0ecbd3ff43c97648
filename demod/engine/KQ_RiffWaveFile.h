#pragma once
// The plug-in's .wav recordings: a RIFF file whose body is one or more WAVE
// segments, each with its own format (8- or 16-bit PCM, A-law, u-law) and its
// own data chunk. Recording gets the write-behind worker of the file it is
// built on and playback its read-ahead window. The wave player reads the
// fields directly.
#include <cstdint>

#include "KQ_AsyncFile.h"
#include "WaveFormat.h"

class KQ_RiffWaveFile : public KQ_AsyncFile {
 public:
  enum Kind { kNone = 0, kPcm = 1, kALaw = 2, kULaw = 3 };
  // No segment's data grows beyond this.
  static constexpr uint32_t kDataLimit = 4000000000u;

  // An existing file is checked and its first segment parsed; wrong RIFF and
  // data sizes are repaired in the file. A created file gets its RIFF header.
  KQ_RiffWaveFile(const char* path, int createIfMissing, uint32_t windowSize);
  // Commits a pending data size and writes the RIFF size.
  ~KQ_RiffWaveFile();

  int ParseSegment();
  int StartPcmSegment(uint32_t rate, uint32_t bits, uint32_t channels);
  int StartALawSegment(uint32_t rate, uint32_t channels);
  int StartULawSegment(uint32_t rate, uint32_t channels);
  int Write(const void* data, uint32_t length);
  int Append(const void* data, uint32_t length);
  uint32_t Read(void* buffer, uint32_t length);
  void Seek(int32_t offset);
  // As Seek, over any distance within a segment's data (which passes 2 GiB).
  void SeekBy(int64_t offset);
  void ResetData();
  int NextSegment();
  void CommitSegment();
  void Flush();

  // Bytes of one frame of the current segment; 0 without a valid one.
  uint32_t FrameSize() const;
  // File offset of the current segment's first sample byte.
  uint64_t DataStart() const { return SegmentBase + 20 + FormatChunkSize + SkippedBytes; }

  uint32_t BitsPerSample = 0;
  int32_t SizePending = 0;
  uint32_t Channels = 0;
  uint64_t SegmentBase = 0;
  int32_t SegmentKind = kNone;
  uint32_t DataPosition = 0;
  uint32_t DataSize = 0;
  uint32_t SkippedBytes = 0;
  WAVEFORMATEX Format{};
  uint32_t FormatChunkSize = 0;
  uint32_t SampleRate = 0;
  int32_t IsRiff = 0;

 private:
  int Parse(bool mayRepair);
  int ParseFormat();
  int StartSegment(uint16_t tag, uint32_t rate, uint32_t bits, uint32_t channels);
  int WriteLocked(const void* data, uint32_t length);
  void SeekLocked(int64_t offset);
  void WriteSizeField();
  void WriteRiffSize();
  bool ReadU32(uint32_t* value);
  bool WriteU32At(uint64_t offset, uint32_t value);
  void TrimToDisk();

  // Data bytes the current segment may hold without overwriting what
  // follows it; all ones when its data ends the file.
  uint32_t DataRoom = 0;
  // A seek from the user-interface thread must not interleave with a read
  // or write of the block thread.
  KQThreadExclusion DataLock;
};
