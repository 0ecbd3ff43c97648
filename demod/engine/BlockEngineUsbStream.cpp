// The USB and serial receivers' byte stream: cut into 2,048-byte blocks of
// 256 records {IF, IF, IF, audio}, synchronised on the DSP program's sync
// blocks, waiting for fresh data after a retune while the host scans.
#include <cstring>

#include "BlockEngine.h"
#include "K751Client.h"
#include "ModeTable.h"
#include "TransportState.h"

namespace {

constexpr uint32_t kBlockBytes = sizeof(BlockEngine::StreamBlock);
constexpr uint32_t kRecordBytes = 8;
constexpr uint16_t kSyncWord = 0x55AA;

uint16_t WordAt(const uint8_t* bytes, uint32_t offset) {
  uint16_t w;
  std::memcpy(&w, bytes + offset, sizeof w);
  return w;
}

bool IsSyncRecord(const uint8_t* record) {
  return WordAt(record, 0) == kSyncWord && WordAt(record, 2) == kSyncWord && WordAt(record, 4) == kSyncWord &&
         WordAt(record, 6) == 0;
}

// The first record after a retune: three zero IF words, audio word 1.
bool IsScanMarker(const uint8_t* record) {
  return WordAt(record, 0) == 0 && WordAt(record, 2) == 0 && WordAt(record, 4) == 0 && WordAt(record, 6) == 1;
}

// Records per block that a short spectrum needs fresh while scanning:
// ceil(N / 3); the rest of the block is kept from the one before.
uint32_t FreshRecords(uint32_t spectrumLength) { return (spectrumLength + 2) / 3; }

}  // namespace

// The state is taken before the post: the handler may run as soon as the
// message is queued, and a state raised after it had finished would stay
// raised with nothing queued, so nothing would ever be posted again.
void BlockEngine::PostKeepAlive() {
  int32_t idle = 0;
  if (!PostState.compare_exchange_strong(idle, 1)) return;
  if (!Host.PostBlockMessage(0)) PostState.store(0);
}

bool BlockEngine::SyncBlockFound() {
  for (uint32_t at = 0; at < kBlockBytes; at += kRecordBytes)
    if (!IsSyncRecord(StreamBlock + at)) return false;
  return true;
}

// While a retune's fresh data is awaited: drops the records before the first
// one that carries audio (the DSP program sends silence until the marker),
// and gives up waiting after one second.
void BlockEngine::ScanHandshake() {
  if (!ScanAwaitingMarker) return;
  const uint32_t keepWords = SpectrumLength >= 768 ? 0 : 1024 - 4 * FreshRecords(SpectrumLength);
  const uint32_t from = 2 * keepWords;
  while (ScanAwaitingMarker && static_cast<uint32_t>(StreamFill) / 2 >= keepWords + 4) {
    uint32_t at = from;
    while (at + kRecordBytes <= static_cast<uint32_t>(StreamFill) && WordAt(StreamBlock, at + 6) == 0)
      at += kRecordBytes;
    if (at + kRecordBytes > static_cast<uint32_t>(StreamFill)) {
      if (!ScanBlockValid) {
        // Nothing fresh yet: only the incomplete record stays.
        const uint32_t partial = static_cast<uint32_t>(StreamFill) & 7;
        std::memmove(StreamBlock + from, StreamBlock + StreamFill - partial, partial);
        StreamFill = static_cast<int32_t>(from + partial);
      }
      break;
    }
    std::memmove(StreamBlock + from, StreamBlock + at, StreamFill - at);
    StreamFill -= static_cast<int32_t>(at - from);
    if (IsScanMarker(StreamBlock + from)) {
      ScanAwaitingMarker = 0;
      ScanBlockValid = 1;
      SpectrumFill = 0;
    } else {
      // Audio from before the retune: it goes, or the search would find it
      // again and never move on.
      std::memmove(StreamBlock + from, StreamBlock + from + kRecordBytes, StreamFill - from - kRecordBytes);
      StreamFill -= kRecordBytes;
    }
  }
  if (ScanAwaitingMarker && KQCPUInfo_GetTimer() - RetuneTime > _CPU()->ticksPerSecond) {
    ScanAwaitingMarker = 0;
    ScanBlockValid = 1;
    SpectrumFill = 0;
  }
}

void BlockEngine::ProcessStreamBlock() {
  for (;;) {
    if (!Host.Built) {
      Api.StreamingFlush();
      return;
    }
    const uint32_t got = Api.StreamingRead(StreamBlock + StreamFill, kBlockBytes - StreamFill);
    if (got == 0) return;
    StreamFill += static_cast<int32_t>(got);
    if (Synced && Host.Scanning) ScanHandshake();
    if (static_cast<uint32_t>(StreamFill) < kBlockBytes) {
      // The host's periodic work runs on the messages: keep one coming while
      // a scan waits for the host to retune.
      if (Host.Scanning && !ScanAwaitingMarker && !ScanBlockValid) PostKeepAlive();
      continue;
    }
    if (!Synced) {
      if (!SyncBlockFound()) {
        // The next attempt starts one byte earlier in the stream's grid, so
        // within 2,048 attempts a window lines up with the blocks.
        StreamBlock[0] = StreamBlock[kBlockBytes - 1];
        StreamFill = 1;
        continue;
      }
      Synced = 1;
      // The synchronised word goes out at once; a playback's pending restart
      // stays for its first ring write, which puts that block in twice.
      {
        std::lock_guard lock(Lock);
        const int32_t restart = FilterUpdatePending.load();
        SetDspControlWord(ControlWord);
        if (restart) FilterUpdatePending = 1;
      }
      if (Host.StudyWindowOpen() || Host.TestWindowOpen()) StartProbeStream();
      if (!Host.Scanning || ScanBlockValid) ProcessBlock(this);
      // The refresh is asked for only now: it writes the control word on
      // the panel's thread, and before the first block was in the ring that
      // write would take back the playback's restart.
      RefreshPending = 1;
      PostKeepAlive();  // else the message under way refreshes, or posts again at its end
    } else if (!Host.Scanning || ScanBlockValid) ProcessBlock(this);
    StreamFill = 0;
    // A short spectrum while scanning: the next block needs only its fresh
    // records after the ones kept.
    if (Host.Scanning && SpectrumLength < 768)
      StreamFill = static_cast<int32_t>(kBlockBytes - kRecordBytes * FreshRecords(SpectrumLength));
  }
}
