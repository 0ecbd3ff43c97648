// The demodulator on a USB receiver: its samples come through the first
// stream as 8-byte records {IF, IF, IF, audio}, 256 records to a block.
#include <cstring>

#include "DemodDsp.h"
#include "Demodulator.h"
#include "DspImages.h"
#include "StreamRing.h"

using namespace demod;

namespace {

constexpr DWORD kReadyWaitMs = 2000;
constexpr DWORD kSyncWaitMs = 2000;
constexpr int kSyncAttempts = 64;
constexpr DWORD kPollMs = 10;
constexpr uint32_t kRecordBytes = 8;
constexpr uint32_t kBlockBytes = 256 * kRecordBytes;
constexpr uint16_t kSyncRecord[4] = {0x55AA, 0x55AA, 0x55AA, 0};

StreamRing* RingOf(RADIO_SLOT* slot) { return static_cast<StreamRing*>(slot->stream1.ring); }

// Polls every 10 ms until done() or the time is up.
template <typename Done>
bool WaitUntil(Done done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(kPollMs);
  }
  return true;
}

// The second record of the ring must be a sync record; until it is, the
// write index is moved so that the records shift by one byte each time.
bool Synchronise(RADIO_SLOT* slot) {
  StreamRing* ring = RingOf(slot);
  if (!ring) return false;
  const DWORD start = GetTickCount();
  for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= kSyncWaitMs || !WaitUntil([&] { return ring->write >= 2 * kRecordBytes; }, kSyncWaitMs - spent))
      return false;
    uint16_t record[4];
    std::memcpy(record, ring->data + kRecordBytes, sizeof record);
    if (std::memcmp(record, kSyncRecord, sizeof record) == 0) return true;
    ring->write = (ring->write & 7) + 1;
  }
  return false;
}

uint32_t Waiting(const StreamRing* ring) {
  const uint32_t r = ring->read, w = ring->write, size = ring->size;
  if (r >= size || w >= size) return 0;
  return (w + size - r) % size;
}

}  // namespace

bool StartUsbDemodulator(RADIO_SLOT* slot) {
  const int handle = HandleOf(slot);
  const auto image = DemodUsbProgram();
  dspBoot(handle, kDsp, kDsp, image.data(), static_cast<uint32_t>(image.size()));
  if (!WaitUntil([&] { return ReadWord(slot, kReady) != 0; }, kReadyWaitMs)) return false;
  WriteWord(slot, kControl, kControlBeforeStream);
  if (StreamingStart(handle, DemodStreamCallback, HandleAsUser(handle)) != -1) return false;
  if (Synchronise(slot)) return true;
  StreamingStop(handle);
  return false;
}

void __stdcall DemodStreamCallback(void* user) {
  RADIO_SLOT* slot = DemodSlot(HandleFromUser(user));
  StreamRing* ring = slot ? RingOf(slot) : nullptr;
  if (!ring) return;
  // Every whole block waiting, so that a late wake-up does not leave a backlog.
  while (Waiting(ring) >= kBlockBytes) {
    uint16_t records[kBlockBytes / 2];
    ReadRing(ring, records, kBlockBytes);
    int16_t* ifAt = slot->demod.ifSamples + slot->demod.sampleIndex;
    int16_t audio[kAudioSamples];
    for (uint32_t r = 0; r < kBlockBytes / kRecordBytes; ++r) {
      for (int i = 0; i < 3; ++i) ifAt[r * 3 + i] = static_cast<int16_t>(records[r * 4 + i]);
      audio[r * 2] = audio[r * 2 + 1] = static_cast<int16_t>(records[r * 4 + 3]);
    }
    ProcessDemodBlock(slot, audio);
  }
}
