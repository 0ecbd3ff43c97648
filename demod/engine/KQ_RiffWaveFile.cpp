#include "KQ_RiffWaveFile.h"

#include <algorithm>
#include <cstring>

#include "ExclusionScope.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagULaw = 7;
// The format record without its bits and extra-size fields.
constexpr uint32_t kShortFormat = 14;

bool IdIs(const char* id, const char* want) { return std::memcmp(id, want, 4) == 0; }

void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

}  // namespace

KQ_RiffWaveFile::KQ_RiffWaveFile(const char* path, int createIfMissing, uint32_t windowSize)
    : KQ_AsyncFile(path, createIfMissing, windowSize) {
  KQThreadExclusion_Construct(&DataLock);
  if (!IsOpen()) return;
  SegmentBase = 8;
  if (!Existed) {
    const uint8_t header[8] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    IsRiff = KQ_AsyncFile::Write(header, 8) == 8;
    return;
  }
  char id[4];
  uint32_t stored = 0;
  if (KQ_AsyncFile::Read(id, 4) != 4 || !IdIs(id, "RIFF") || !ReadU32(&stored)) return;
  IsRiff = 1;
  const uint32_t actual = static_cast<uint32_t>(FileSize - 8);
  if (stored != actual) WriteU32At(4, actual);
  ParseSegment();
}

KQ_RiffWaveFile::~KQ_RiffWaveFile() {
  if (IsOpen() && SizePending) Flush();
  KQThreadExclusion_Destruct(&DataLock, 0);
}

uint32_t KQ_RiffWaveFile::FrameSize() const {
  switch (SegmentKind) {
    case kPcm: return Channels * BitsPerSample / 8;
    case kALaw:
    case kULaw: return Channels;
    default: return 0;
  }
}

bool KQ_RiffWaveFile::ReadU32(uint32_t* value) { return KQ_AsyncFile::Read(value, 4) == 4; }

// After a failed write the queue refuses everything, but a size field lies in
// space the file already holds, so a direct write still reaches it.
bool KQ_RiffWaveFile::WriteU32At(uint64_t offset, uint32_t value) {
  if (WriteFailedSoFar()) return WriteThrough(offset, &value, 4) == 4;
  return SetWritePosition(static_cast<int64_t>(offset), 0) && KQ_AsyncFile::Write(&value, 4) == 4;
}

// The segment keeps the whole frames that reached the file, and the RIFF
// size follows the file's real length.
void KQ_RiffWaveFile::TrimToDisk() {
  FileSize = LengthOnDisk();
  const uint64_t start = DataStart();
  const uint64_t onDisk = FileSize > start ? FileSize - start : 0;
  const uint32_t frame = FrameSize();
  if (frame != 0 && onDisk < DataSize) DataSize = static_cast<uint32_t>(onDisk - onDisk % frame);
  DataPosition = std::min(DataPosition, DataSize);
  WritePosition = std::min(WritePosition, FileSize);
}

// ---- parsing ----

int KQ_RiffWaveFile::ParseSegment() {
  ExclusionScope lock(&DataLock);
  return Parse(true);
}

// Reads the format record at ReadPosition and sets the kind, bits, channels
// and rate. Records that would make the frame size, the sample rate or the
// block align zero are refused: every later frame computation divides or
// takes a remainder by them.
int KQ_RiffWaveFile::ParseFormat() {
  uint32_t size = 0;
  if (!ReadU32(&size) || size < kShortFormat || size > sizeof(WAVEFORMATEX)) return 0;
  std::memset(&Format, 0, sizeof Format);
  if (KQ_AsyncFile::Read(&Format, size) != size) return 0;
  FormatChunkSize = size;
  if (Format.nChannels == 0 || Format.nBlockAlign == 0 || Format.nSamplesPerSec == 0) return 0;
  int kind;
  switch (Format.wFormatTag) {
    case kTagPcm:
      if (size == kShortFormat)
        Format.wBitsPerSample = static_cast<uint16_t>(Format.nBlockAlign / Format.nChannels * 8);
      kind = kPcm;
      break;
    case kTagALaw:
    case kTagULaw:
      if (size == kShortFormat) Format.wBitsPerSample = 8;
      kind = Format.wFormatTag == kTagALaw ? kALaw : kULaw;
      break;
    default: return 0;
  }
  BitsPerSample = kind == kPcm ? Format.wBitsPerSample : 8;
  Channels = Format.nChannels;
  SampleRate = Format.nSamplesPerSec;
  if (Channels * BitsPerSample / 8 == 0) return 0;
  return kind;
}

// mayRepair: a data size that runs past the end of the file is corrected
// once, in the file too; the parse that follows must then accept it.
int KQ_RiffWaveFile::Parse(bool mayRepair) {
  if (SizePending && SegmentKind != kNone) WriteSizeField();
  SizePending = 0;
  SegmentKind = kNone;
  if (!IsRiff) return 0;
  SetReadPosition(static_cast<int64_t>(SegmentBase), 0);
  char id[4];
  if (KQ_AsyncFile::Read(id, 4) != 4 || !IdIs(id, "WAVE")) return 0;
  if (KQ_AsyncFile::Read(id, 4) != 4 || !IdIs(id, "fmt ")) return 0;
  const int kind = ParseFormat();
  if (kind == kNone) return 0;

  uint64_t skipped = 0;
  bool found = false;
  while (ReadPosition < FileSize) {
    if (KQ_AsyncFile::Read(id, 4) != 4) break;
    if (IdIs(id, "data")) {
      found = true;
      break;
    }
    uint32_t size = 0;
    if (!ReadU32(&size)) return 0;
    SetReadPosition(size, 1);
    skipped += uint64_t{size} + 8;
  }
  // A skip count that no longer fits could not place the data start.
  if (!found || skipped > UINT32_MAX) return 0;
  SkippedBytes = static_cast<uint32_t>(skipped);

  uint32_t size = 0;
  const bool complete = ReadU32(&size);
  const uint64_t rest = FileSize - ReadPosition;
  if (complete && size <= rest) {
    DataRoom = size == rest ? UINT32_MAX : size;
    SegmentKind = kind;
    DataPosition = 0;
    DataSize = size;
    return 1;
  }
  if (!mayRepair) return 0;
  // A recording that was cut short, or a size field cut off by the end of
  // the file: the data present is the segment's data.
  SegmentKind = kind;
  DataSize = static_cast<uint32_t>(rest);
  SizePending = 1;
  return Parse(false);
}

// ---- segments ----

void KQ_RiffWaveFile::WriteSizeField() { WriteU32At(SegmentBase + 16 + FormatChunkSize + SkippedBytes, DataSize); }

void KQ_RiffWaveFile::WriteRiffSize() { WriteU32At(4, static_cast<uint32_t>(FileSize - 8)); }

void KQ_RiffWaveFile::CommitSegment() {
  ExclusionScope lock(&DataLock);
  if (!SizePending) return;
  if (SegmentKind == kNone) {
    SizePending = 0;
    return;
  }
  if (WritesFailed()) TrimToDisk();
  WriteSizeField();
  SizePending = 0;
  Parse(true);
}

void KQ_RiffWaveFile::Flush() {
  ExclusionScope lock(&DataLock);
  if (!SizePending) return;
  CommitSegment();
  if (WritesFailed()) FileSize = LengthOnDisk();
  WriteRiffSize();
}

int KQ_RiffWaveFile::NextSegment() {
  ExclusionScope lock(&DataLock);
  CommitSegment();
  if (SegmentKind != kNone) SegmentBase = DataStart() + DataSize;
  return Parse(true);
}

int KQ_RiffWaveFile::StartSegment(uint16_t tag, uint32_t rate, uint32_t bits, uint32_t channels) {
  ExclusionScope lock(&DataLock);
  // Refused before anything is written: such a segment could never be read.
  if (!IsRiff || rate == 0 || channels == 0 || channels > 0xFFFF) return 0;
  CommitSegment();
  SetWritePosition(0, 2);
  SegmentBase = WritePosition;
  SkippedBytes = 0;
  const WAVEFORMATEX format = MakeWaveFormat(tag, rate, bits, channels);
  uint8_t header[38];
  std::memcpy(header, "WAVEfmt ", 8);
  PutU32(header + 8, sizeof(WAVEFORMATEX));
  std::memcpy(header + 12, &format, sizeof format);
  std::memcpy(header + 30, "data", 4);
  PutU32(header + 34, 0);
  if (KQ_AsyncFile::Write(header, sizeof header) != sizeof header) {
    SegmentKind = kNone;
    return 0;
  }
  return Parse(true);
}

int KQ_RiffWaveFile::StartPcmSegment(uint32_t rate, uint32_t bits, uint32_t channels) {
  if (bits != 8 && bits != 16) return 0;
  return StartSegment(kTagPcm, rate, bits, channels);
}

int KQ_RiffWaveFile::StartALawSegment(uint32_t rate, uint32_t channels) {
  return StartSegment(kTagALaw, rate, 8, channels);
}

int KQ_RiffWaveFile::StartULawSegment(uint32_t rate, uint32_t channels) {
  return StartSegment(kTagULaw, rate, 8, channels);
}

// ---- samples ----

int KQ_RiffWaveFile::Write(const void* data, uint32_t length) {
  ExclusionScope lock(&DataLock);
  return WriteLocked(data, length);
}

int KQ_RiffWaveFile::Append(const void* data, uint32_t length) {
  ExclusionScope lock(&DataLock);
  DataPosition = DataSize;
  return WriteLocked(data, length);
}

int KQ_RiffWaveFile::WriteLocked(const void* data, uint32_t length) {
  const uint32_t frame = FrameSize();
  if (frame == 0 || length % frame != 0) return 0;
  if (uint64_t{DataPosition} + length > kDataLimit) return 0;
  // Growing a segment that something follows would overwrite it.
  if (uint64_t{DataPosition} + length > DataRoom) return 0;
  if (length == 0) return 1;
  SetWritePosition(static_cast<int64_t>(DataStart() + DataPosition), 0);
  const uint32_t put = KQ_AsyncFile::Write(data, length);
  DataPosition += put;
  DataSize = std::max(DataSize, DataPosition);
  if (put > 0) SizePending = 1;
  return put == length;
}

uint32_t KQ_RiffWaveFile::Read(void* buffer, uint32_t length) {
  ExclusionScope lock(&DataLock);
  const uint32_t frame = FrameSize();
  if (frame == 0) return 0;
  length = std::min(length, DataSize - DataPosition);
  length -= length % frame;
  if (length == 0) return 0;
  SetReadPosition(static_cast<int64_t>(DataStart() + DataPosition), 0);
  const uint32_t got = KQ_AsyncFile::Read(buffer, length);
  DataPosition += got;
  return got;
}

void KQ_RiffWaveFile::Seek(int32_t offset) {
  ExclusionScope lock(&DataLock);
  SeekLocked(offset);
}

void KQ_RiffWaveFile::SeekBy(int64_t offset) {
  ExclusionScope lock(&DataLock);
  SeekLocked(offset);
}

void KQ_RiffWaveFile::SeekLocked(int64_t offset) {
  const uint32_t frame = FrameSize();
  const int64_t step = frame == 0 ? 0 : offset - offset % static_cast<int64_t>(frame);
  const int64_t to = std::clamp<int64_t>(int64_t{DataPosition} + step, 0, DataSize);
  const int64_t distance = to - DataPosition;
  SetReadPosition(distance, 1);
  SetWritePosition(distance, 1);
  DataPosition = static_cast<uint32_t>(to);
}

void KQ_RiffWaveFile::ResetData() {
  ExclusionScope lock(&DataLock);
  if (SegmentKind != kNone) {
    SetReadPosition(static_cast<int64_t>(DataStart()), 0);
    SetWritePosition(static_cast<int64_t>(DataStart()), 0);
  }
  DataPosition = 0;
  DataSize = 0;
}
