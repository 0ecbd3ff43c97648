/*
 * Stores a recording as a header followed by equal-sized blocks, and reads it back as a continuous
 * run of samples. While recording, AppendSamples and AddMarker collect one block in memory, both
 * drawing on BlockBudget, until WriteBlock puts it in the file, rewrites the header and starts an
 * empty block. For playback, ReadBytes copies from the loaded block and fetches the one at
 * NextBlock when it runs out. Both directions share BlockData, CurrentBlock and the marker lists,
 * so loading a block first writes out unsaved samples. StartRecording must succeed on a new file
 * before anything else works, because most methods refuse while Existed is 0.
 */
#include "KQ_OwfFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ExclusionScope.h"
#include "UtcClock.h"

namespace {

constexpr char kMagic[] = "Orvantis Wave File\x1A";  // with its zero: 20 bytes
static_assert(sizeof kMagic == 20);
constexpr uint32_t kHeaderSize = sizeof(OwfHeader);
constexpr uint32_t kTextRoom = sizeof(OwfHeader::Texts);
// Marker allowance in bytes per second for each list.
constexpr uint32_t kAllowance[KQ_OwfFile::kLists] = {96, 48, 12, 6, 6, 6, 12};
// The block header and a count word for each of the seven lists are set
// aside whether or not a list is present.
constexpr uint32_t kReserved = sizeof(OwfBlockHeader) + 4 * KQ_OwfFile::kLists;
constexpr int64_t kMsPerDay = 86400000;

// Copies text (cut to maxLength characters followed by "..." when it is
// longer than fits) with its zero byte; returns the bytes taken.
size_t PutText(char* to, const char* text, size_t room, size_t cutTo) {
  const size_t length = text ? std::strlen(text) : 0;
  // A null text counts as empty and still takes its zero byte. In the 174-byte field, 173
  // characters fit; a longer name keeps 170, and the dots and zero fill the rest.
  if (length + 1 <= room) {
    if (length) std::memcpy(to, text, length);
    to[length] = '\0';
    return length + 1;
  }
  std::memcpy(to, text, cutTo);
  std::memcpy(to + cutTo, "...", 4);
  return cutTo + 4;
}

// File time counts 100-nanosecond steps from 1601, so it is divided down to seconds and shifted by
// the 11644473600 seconds between 1601 and 1970.
uint64_t SecondsSince1970() { return UtcFileTimeNow() / 10000000 - 11644473600ull; }

}  // namespace

KQ_OwfFile::KQ_OwfFile(const char* path, int createIfMissing, uint32_t windowSize)
    : KQ_AsyncFile(path, createIfMissing, windowSize) {
  // This comes before the early returns because the destructor takes and destructs the lock
  // however far construction got.
  KQThreadExclusion_Construct(&BlockLock);
  if (!IsOpen()) return;
  if (!Existed) {
    std::memcpy(Header.Magic, kMagic, sizeof kMagic);
    // -1 means no block yet. Existed stays 0 until StartRecording has filled in the rest of the
    // header.
    Header.FirstBlock = Header.LastBlock = -1;
    Header.Channels = 1;
    HeaderValid = 1;
    return;
  }
  if (KQ_AsyncFile::Read(&Header, kHeaderSize) != kHeaderSize || !HeaderUsable()) return;
  BlockData = static_cast<uint8_t*>(MemoryAlloc(Header.BlockSize));
  if (!BlockData) return;
  HeaderValid = 1;
  NextBlock = static_cast<uint32_t>(Header.FirstBlock);
  ResetBlock();
}

KQ_OwfFile::~KQ_OwfFile() {
  {
    // The inner scope ends the lock's hold before the exclusion itself is destructed.
    ExclusionScope lock(&BlockLock);
    if (BlockHasData) WriteBlockLocked();
    // BlockData is only set together with a valid block size, so the division by that size in
    // CommitWholeBlocks cannot be by zero.
    if (Existed && BlockData && WritesFailed()) CommitWholeBlocks();
    MemoryFree(BlockData);
    BlockData = nullptr;
    for (OwfMarkerList& list : MarkerLists) {
      MemoryFree(list.Records);
      list = {};
    }
  }
  KQThreadExclusion_Destruct(&BlockLock, 0);
}

// Every field that later sizes a buffer, places a block or divides is
// checked here, before it is used.
bool KQ_OwfFile::HeaderUsable() const {
  // The comparison stays inside the 20 bytes even if the file's text has no zero, since kMagic's
  // own zero at the last byte ends it.
  if (std::strcmp(Header.Magic, kMagic) != 0) return false;
  const uint32_t size = Header.BlockSize;
  if (size < 64 || size % 64 != 0 || size > kMaxBlockSize) return false;
  if (Header.SampleRate == 0 || Header.Format.nBlockAlign == 0) return false;
  // Appending to the file counts the last index up.
  return Header.FirstBlock >= -1 && Header.LastBlock >= -1 && Header.LastBlock < INT32_MAX;
}

uint32_t KQ_OwfFile::BlockSizeFor(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t markerMask,
                                  uint32_t secondsPerBlock) {
  const uint64_t perSecond = uint64_t{rate} * channels * bits / 8;
  const uint64_t allowance = perSecond * 9 / 8;
  uint64_t markers = 0;
  for (int i = 0; i < kLists; ++i)
    if (markerMask >> i & 1) markers += kAllowance[i];
  // Bounded before the multiplication by the seconds can wrap.
  if (allowance > kMaxBlockSize || secondsPerBlock > kMaxBlockSize) return 0;
  // The size is an eighth more than the samples need, plus the marker allowance, rounded up to 64.
  // For 8000 Hz, 16 bits, mono, list 0 and one second: 18000 + 96 = 18096, which becomes 18112.
  const uint64_t size = (allowance * secondsPerBlock + secondsPerBlock * markers + 63) / 64 * 64;
  return size <= kMaxBlockSize ? static_cast<uint32_t>(size) : 0;
}

// ---- recording ----

int KQ_OwfFile::StartRecording(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t markerMask,
                               uint32_t secondsPerBlock, uint32_t extraValue, const char* name,
                               const char* description) {
  ExclusionScope lock(&BlockLock);
  // A file that already holds a recording is refused, so this succeeds at most once per object.
  if (!IsOpen() || !HeaderValid || Existed || rate == 0 || (bits != 8 && bits != 16) || channels == 0 ||
      channels > 0xFFFF || secondsPerBlock == 0)
    return 0;
  markerMask &= (1u << kLists) - 1;
  const uint32_t blockSize = BlockSizeFor(rate, bits, channels, markerMask, secondsPerBlock);
  if (blockSize < 64) return 0;
  // The buffer is obtained before any header field changes, so a failed allocation leaves the
  // header as it was.
  auto* data = static_cast<uint8_t*>(MemoryReAlloc(BlockData, blockSize));
  if (!data) return 0;
  BlockData = data;

  Header.BlockSize = blockSize;
  Header.MarkerMask = markerMask;
  Header.SampleRate = rate;
  Header.BitsPerSample = static_cast<uint16_t>(bits);
  Header.Channels = static_cast<uint16_t>(channels);
  Header.Format = MakeWaveFormat(1, rate, bits, channels);
  Header.Extra = extraValue;
  std::memset(Header.Texts, 0, kTextRoom);
  const size_t used = PutText(Header.Texts, name, kTextRoom, kTextRoom - 4);
  const size_t room = kTextRoom - used;
  // With less than 4 bytes left, room - 4 would wrap around. The description then stays empty, as
  // the field was zeroed above.
  if (room >= 4) PutText(Header.Texts + used, description, room, room - 4);

  ResetBlock();
  // WriteHeader below refuses to work until this is set.
  Existed = 1;
  SetReadPosition(0, 0);
  SetWritePosition(0, 0);
  return WriteHeader();
}

void KQ_OwfFile::ResetBlock() {
  CurrentBlock = {};
  BlockHasData = 0;
  // Only the counts are cleared; the record arrays and their capacities are kept for the next
  // block.
  for (OwfMarkerList& list : MarkerLists) list.Count = 0;
  // The reserve is 20 + 7 * 4 = 48 bytes, so a block of 18112 bytes starts with a budget of 18064.
  BlockBudget.store(Header.BlockSize >= kReserved ? static_cast<int32_t>(Header.BlockSize - kReserved) : 0);
}

int KQ_OwfFile::AppendSamples(const void* data, uint32_t length, uint32_t dayNumber, uint32_t msOfDay) {
  ExclusionScope lock(&BlockLock);
  // Samples are taken whole or not at all. The 64-bit comparison keeps a length above INT32_MAX
  // from turning negative, and makes the cast in the subtraction below fit.
  if (!Existed || !BlockData || !data || int64_t{BlockBudget.load()} < int64_t{length}) return 0;
  // A block loaded for reading keeps the budget of the block before it.
  if (uint64_t{CurrentBlock.SampleBytes} + length > Header.BlockSize) return 0;
  BlockBudget.fetch_add(-static_cast<int32_t>(length));
  std::memcpy(BlockData + CurrentBlock.SampleBytes, data, length);
  // Milliseconds since 1899-12-30, with 0 meaning not yet set: day 693595 at 500 ms gives
  // 86400500.
  if (RecordingStart == 0)
    RecordingStart = static_cast<uint64_t>((int64_t{dayNumber} - kDay1899) * kMsPerDay + msOfDay);
  // The first samples stamp the block; later calls leave its start time alone.
  if (CurrentBlock.MsOfDay == 0 && CurrentBlock.Day == 0) {
    CurrentBlock.MsOfDay = msOfDay;
    CurrentBlock.Day = dayNumber;
  }
  // Each call counts whole frames only, so length should be a multiple of nBlockAlign.
  CurrentBlock.Frames += length / Header.Format.nBlockAlign;
  CurrentBlock.SampleBytes += length;
  // Worked out from the block's total so that rounding does not add up over calls: 4001 frames at
  // 8000 Hz give 500 ms.
  CurrentBlock.LengthMs = static_cast<uint32_t>(uint64_t{CurrentBlock.Frames} * 1000 / Header.SampleRate);
  // This flag makes the destructor and the next block load write the block. Markers alone do not
  // set it.
  BlockHasData = 1;
  return 1;
}

bool KQ_OwfFile::ReserveMarkers(int list, uint32_t count) {
  if (count <= MarkerCapacity[list]) return true;
  // Capacity more than doubles at each step, 0, 16, 48, 112, so adding markers one by one seldom
  // reallocates.
  const uint32_t capacity = std::max(count, MarkerCapacity[list] * 2 + 16);
  auto* records =
      static_cast<OwfMarker*>(MemoryReAlloc(MarkerLists[list].Records, size_t{capacity} * sizeof(OwfMarker)));
  if (!records) return false;
  MarkerLists[list].Records = records;
  MarkerCapacity[list] = capacity;
  return true;
}

void KQ_OwfFile::AddMarker(uint32_t list, uint32_t value) {
  ExclusionScope lock(&BlockLock);
  // A marker takes 12 bytes; with 11 or fewer left it is dropped without notice to the caller.
  if (!ListPresent(list) || BlockBudget.load() <= 11) return;
  OwfMarkerList& markers = MarkerLists[list];
  if (!ReserveMarkers(static_cast<int>(list), markers.Count + 1)) return;
  BlockBudget.fetch_add(-static_cast<int32_t>(sizeof(OwfMarker)));
  const uint64_t t = SecondsSince1970();
  // The stamp has whole-second precision: t = 90000 gives 3600000 ms on day 719164.
  markers.Records[markers.Count++] = {static_cast<uint32_t>(t % 86400 * 1000),
                                      static_cast<uint32_t>(t / 86400 + kDay1970), value};
}

uint32_t KQ_OwfFile::WritePart(const void* data, uint32_t length) {
  return length == 0 ? 0 : KQ_AsyncFile::Write(data, length);
}

// After a failed write the header on disk may count blocks that never
// reached the file (or miss ones that did): it is rewritten, straight to the
// file, for the whole blocks there, their frames and times read back.
void KQ_OwfFile::CommitWholeBlocks() {
  const uint64_t disk = LengthOnDisk();
  FileSize = disk;
  const uint64_t whole = disk > kHeaderSize ? (disk - kHeaderSize) / Header.BlockSize : 0;
  const int64_t first = std::max(Header.FirstBlock, 0);
  // Blocks beyond the last complete one are left out: with three and a half blocks on disk, the
  // last index is at most 2.
  const int64_t last = std::min<int64_t>(Header.LastBlock, static_cast<int64_t>(whole) - 1);
  uint64_t frames = 0;
  OwfBlockHeader block{};
  for (int64_t n = first; n <= last; ++n) {
    SetReadPosition(static_cast<int64_t>(kHeaderSize + static_cast<uint64_t>(n) * Header.BlockSize), 0);
    if (KQ_AsyncFile::Read(&block, sizeof block) != sizeof block) break;
    frames += block.Frames;
  }
  if (last < first) {
    Header.FirstBlock = Header.LastBlock = -1;
    Header.BlockCount = 0;
    Header.TotalFrames = 0;
    Header.LengthSeconds = 0;
  } else {
    // The count falls by the number of blocks dropped: from last index 9 to 6 takes off 3.
    Header.BlockCount -= static_cast<uint32_t>(Header.LastBlock - last);
    Header.LastBlock = static_cast<int32_t>(last);
    Header.TotalFrames = frames;
    // Here block still holds the header read last, so the length runs to the end of the last block
    // kept.
    const int64_t end = (int64_t{block.Day} - kDay1899) * kMsPerDay + block.MsOfDay -
                        static_cast<int64_t>(RecordingStart) + block.LengthMs;
    Header.LengthSeconds = static_cast<uint32_t>(end / 1000);
  }
  WriteThrough(0, &Header, kHeaderSize);
}

int KQ_OwfFile::WriteBlock() {
  ExclusionScope lock(&BlockLock);
  return WriteBlockLocked();
}

int KQ_OwfFile::WriteBlockLocked() {
  if (!BlockData) return 0;
  // Measured from the recording's start to this block's end, so pauses between blocks count: a
  // 10-second block stamped 60 seconds in gives 70.
  const int64_t end = (int64_t{CurrentBlock.Day} - kDay1899) * kMsPerDay + CurrentBlock.MsOfDay -
                      static_cast<int64_t>(RecordingStart) + CurrentBlock.LengthMs;
  Header.LengthSeconds = static_cast<uint32_t>(end / 1000);
  Header.TotalFrames += CurrentBlock.Frames;
  // The header in memory is counted up before the write. If the write fails, the destructor's
  // CommitWholeBlocks corrects these totals.
  Header.LastBlock += 1;
  if (Header.FirstBlock == -1) Header.FirstBlock = 0;
  Header.BlockCount += 1;
  if (Existed) PositionAtBlock(static_cast<uint32_t>(Header.LastBlock));

  // A part that fails leaves the rest of the block unwritten: the file ends
  // the recording, and the header is only rewritten behind a whole block.
  uint64_t used = sizeof CurrentBlock + CurrentBlock.SampleBytes;
  bool written = WritePart(&CurrentBlock, sizeof CurrentBlock) == sizeof CurrentBlock;
  // The counts go ahead of the samples and the records behind them. ReadBlockLocked depends on
  // this order to check all sizes before it loads anything.
  for (int i = 0; i < kLists && written; ++i) {
    if (!ListPresent(i)) continue;
    written = WritePart(&MarkerLists[i].Count, 4) == 4;
    used += 4 + uint64_t{MarkerLists[i].Count} * sizeof(OwfMarker);
  }
  if (written && CurrentBlock.SampleBytes)
    written = WritePart(BlockData, CurrentBlock.SampleBytes) == CurrentBlock.SampleBytes;
  for (int i = 0; i < kLists && written; ++i) {
    const uint32_t bytes = MarkerLists[i].Count * uint32_t{sizeof(OwfMarker)};
    if (ListPresent(i) && bytes) written = WritePart(MarkerLists[i].Records, bytes) == bytes;
  }
  // Padding keeps the blocks equally long, which PositionAtBlock needs to find one by
  // multiplication.
  if (written && used < Header.BlockSize) {
    const std::vector<uint8_t> padding(static_cast<size_t>(Header.BlockSize - used), 0);
    written = WritePart(padding.data(), static_cast<uint32_t>(padding.size())) == padding.size();
  }
  if (written && Existed) written = WriteHeader() != 0;
  // The block is emptied even after a failure, so its samples are not offered again.
  ResetBlock();
  return written ? 1 : 0;
}

int KQ_OwfFile::WriteHeader() {
  if (!Existed || !SetWritePosition(0, 0)) return 0;
  return KQ_AsyncFile::Write(&Header, kHeaderSize) == kHeaderSize;
}

void KQ_OwfFile::PositionAtBlock(uint32_t n) {
  if (!Existed) return;
  // With blocks of 18112 bytes, block 3 starts at 256 + 3 * 18112 = 54592.
  const int64_t at = kHeaderSize + int64_t{n} * Header.BlockSize;
  SetReadPosition(at, 0);
  SetWritePosition(at, 0);
}

// ---- playback ----

void KQ_OwfFile::SeekBlock(uint32_t n) {
  ExclusionScope lock(&BlockLock);
  if (!Existed) return;
  NextBlock = n;
  // No sample length exceeds this offset, so the next ReadBytes loads block n. Nothing is read
  // from the file here.
  ReadOffset = UINT32_MAX;
}

uint32_t KQ_OwfFile::ReadBytes(void* buffer, uint32_t length) {
  ExclusionScope lock(&BlockLock);
  if (!Existed || !BlockData || !buffer) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < length) {
    if (ReadOffset < CurrentBlock.SampleBytes) {
      const uint32_t piece = std::min(CurrentBlock.SampleBytes - ReadOffset, length - done);
      std::memcpy(out + done, BlockData + ReadOffset, piece);
      ReadOffset += piece;
      done += piece;
      continue;
    }
    // On failure NextBlock stays put, so a later call tries the same block again and this one
    // returns what it has. A block without samples is simply passed over.
    if (!ReadBlockLocked()) break;
    ++NextBlock;
  }
  return done;
}

int KQ_OwfFile::ReadBlock() {
  ExclusionScope lock(&BlockLock);
  return ReadBlockLocked();
}

// Nothing read from the block sizes a buffer or is copied before the counts
// and the sample length are known to fit in the block.
int KQ_OwfFile::ReadBlockLocked() {
  if (!BlockData) return 0;
  // The load reuses the recording buffer, so unsaved samples must go out first.
  if (BlockHasData) WriteBlockLocked();
  // Set before the first possible failure, so that a failed load leaves no stale samples for
  // ReadBytes.
  ReadOffset = UINT32_MAX;
  PositionAtBlock(NextBlock);
  OwfBlockHeader block;
  if (KQ_AsyncFile::Read(&block, sizeof block) != sizeof block) return 0;
  uint32_t counts[kLists] = {};
  // The sum is 64 bits wide because the file's 32-bit counts, times 12, could wrap and slip under
  // the block size.
  uint64_t used = sizeof block + uint64_t{block.SampleBytes};
  for (int i = 0; i < kLists; ++i) {
    if (!ListPresent(i)) continue;
    if (KQ_AsyncFile::Read(&counts[i], 4) != 4) return 0;
    used += 4 + uint64_t{counts[i]} * sizeof(OwfMarker);
  }
  if (used > Header.BlockSize) return 0;
  // The old description goes before BlockData is overwritten; if a later read fails, the block
  // counts as empty.
  CurrentBlock = {};
  for (OwfMarkerList& list : MarkerLists) list.Count = 0;
  if (block.SampleBytes && KQ_AsyncFile::Read(BlockData, block.SampleBytes) != block.SampleBytes) return 0;
  for (int i = 0; i < kLists; ++i) {
    if (!counts[i]) continue;
    const uint32_t bytes = counts[i] * uint32_t{sizeof(OwfMarker)};
    if (!ReserveMarkers(i, counts[i]) || KQ_AsyncFile::Read(MarkerLists[i].Records, bytes) != bytes) return 0;
    MarkerLists[i].Count = counts[i];
  }
  // Taken over last, once samples and markers are all in memory.
  CurrentBlock = block;
  ReadOffset = 0;
  return 1;
}
