#pragma once
// The system's own continuous-recording format: a 256-byte header and
// fixed-size blocks, each with a time stamp, a stretch of 8- or 16-bit PCM
// samples and up to seven lists of time-stamped markers. The header is
// rewritten after every block, so it always describes the blocks written.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "KQ_AsyncFile.h"
#include "WaveFormat.h"

#pragma pack(push, 1)
struct OwfHeader {
  char Magic[20];
  uint32_t BlockSize;
  uint32_t BlockCount;
  uint32_t MarkerMask;
  uint64_t TotalFrames;
  int32_t FirstBlock;
  int32_t LastBlock;
  uint32_t LengthSeconds;
  uint32_t SampleRate;
  uint16_t BitsPerSample;
  uint16_t Channels;
  WAVEFORMATEX Format;
  uint32_t Extra;
  char Texts[174];  // name, zero, description, zero, zeros
};
struct OwfBlockHeader {
  uint32_t MsOfDay;
  uint32_t Day;  // 0001-01-01 is day 1
  uint32_t LengthMs;
  uint32_t Frames;
  uint32_t SampleBytes;
};
struct OwfMarker {
  uint32_t MsOfDay;
  uint32_t Day;
  uint32_t Value;
};
#pragma pack(pop)
static_assert(sizeof(OwfHeader) == 256 && offsetof(OwfHeader, TotalFrames) == 32 && offsetof(OwfHeader, Format) == 60 &&
              offsetof(OwfHeader, Extra) == 78 && offsetof(OwfHeader, Texts) == 82);
static_assert(sizeof(OwfBlockHeader) == 20 && sizeof(OwfMarker) == 12);

struct OwfMarkerList {
  OwfMarker* Records;
  uint32_t Count;
};

class KQ_OwfFile : public KQ_AsyncFile {
 public:
  static constexpr int kLists = 7;
  static constexpr uint32_t kDay1899 = 693594;  // 1899-12-30
  static constexpr uint32_t kDay1970 = 719163;  // 1970-01-01
  // Larger blocks are neither written nor read: the size comes from the
  // file and sizes the sample buffer.
  static constexpr uint32_t kMaxBlockSize = 64u << 20;

  // An existing file must begin with a usable header; a created one waits
  // for StartRecording.
  KQ_OwfFile(const char* path, int createIfMissing, uint32_t windowSize);
  // Writes a block that holds samples; after a failed write, commits a
  // header that counts only the whole blocks on disk.
  ~KQ_OwfFile();

  // Block size in bytes for the given format, present lists and seconds per
  // block; 0 when out of range.
  static uint32_t BlockSizeFor(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t markerMask,
                               uint32_t secondsPerBlock);

  int StartRecording(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t markerMask, uint32_t secondsPerBlock,
                     uint32_t extraValue, const char* name, const char* description);
  int AppendSamples(const void* data, uint32_t length, uint32_t dayNumber, uint32_t msOfDay);
  void AddMarker(uint32_t list, uint32_t value);
  // 0 when a part of the block or the header did not reach the file, or a
  // write failed before.
  int WriteBlock();
  void SeekBlock(uint32_t n);
  uint32_t ReadBytes(void* buffer, uint32_t length);
  int ReadBlock();
  void ResetBlock();
  void PositionAtBlock(uint32_t n);
  int WriteHeader();

  bool ListPresent(uint32_t list) const { return list < kLists && (Header.MarkerMask >> list & 1); }

  uint8_t* BlockData = nullptr;
  OwfBlockHeader CurrentBlock{};
  int32_t BlockHasData = 0;
  uint32_t NextBlock = 0;
  std::atomic<int32_t> BlockBudget{0};
  OwfMarkerList MarkerLists[kLists] = {};
  OwfHeader Header{};
  uint32_t ReadOffset = UINT32_MAX;
  uint64_t RecordingStart = 0;
  int32_t HeaderValid = 0;

 private:
  bool HeaderUsable() const;
  bool ReserveMarkers(int list, uint32_t count);
  uint32_t WritePart(const void* data, uint32_t length);
  int WriteBlockLocked();
  void CommitWholeBlocks();
  int ReadBlockLocked();

  uint32_t MarkerCapacity[kLists] = {};
  // Markers and seeks come from the user-interface thread while the block
  // thread appends, writes and reads.
  KQThreadExclusion BlockLock;
};
