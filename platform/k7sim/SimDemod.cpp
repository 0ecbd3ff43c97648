// The simulated demodulator programs: PCI sample blocks behind a mailbox and
// an interrupt, USB records in the first stream with its sync phase.
#include "SimDemod.h"

#include <mutex>
#include <vector>

#include "k7dspmap.h"
#include "SimStreams.h"
#include "k7simdsp.h"

namespace {

// The program's memory map, as the library writes and reads it.
using demod::AudioBlock;
using demod::IfBlock;
using demod::kAudioSamples;
using demod::kIfSamples;
using demod::kMeasurements;
using demod::kReady;
constexpr uint32_t kMailbox = demod::kBlockMailbox;
constexpr uint32_t kBlocks = 5;
constexpr uint32_t kRecords = 256;
constexpr uint16_t kSyncWord = 0x55AA;
constexpr uint8_t kStrayByte = 0x11;

struct Demod {
  std::mutex mutex;
  std::vector<int16_t> ifSamples = std::vector<int16_t>(kIfSamples);
  std::vector<int16_t> audio = std::vector<int16_t>(kAudioSamples);
  uint16_t measurements[6] = {};
  uint32_t misalign = 0;
  bool dead = false;
  bool started = false;       // the library wrote 0x4021 after the boot
  bool strayWritten = false;  // the stray bytes went out
  uint32_t blocks = 0;
  HANDLE timer = nullptr;
  volatile LONG period = 0;
};

Demod g_demods[kSimMaxDevices];

Demod* DemodAt(int device) { return device >= 0 && device < kSimMaxDevices ? &g_demods[device] : nullptr; }

BOOL PciStep(int device, Demod& d, uint32_t ackWaitMs) {
  const DWORD start = GetTickCount();
  uint16_t pending = 0;
  for (;;) {
    SimDspPeek(device, 0, kMailbox, &pending, 1);
    if (pending == 0) break;
    if (GetTickCount() - start >= ackWaitMs) return FALSE;
    Sleep(1);
  }
  uint32_t b;
  {
    std::lock_guard lock(d.mutex);
    b = d.blocks++ % kBlocks + 1;
    SimDspPoke(device, 0, IfBlock(b), reinterpret_cast<const uint16_t*>(d.ifSamples.data()), kIfSamples);
    SimDspPoke(device, 0, AudioBlock(b), reinterpret_cast<const uint16_t*>(d.audio.data()), kAudioSamples);
    SimDspPoke(device, 0, kMeasurements, d.measurements, 6);
  }
  const uint16_t ready = static_cast<uint16_t>(b);
  SimDspPoke(device, 0, kMailbox, &ready, 1);
  HANDLE event = SimDspEventOf(device);
  return event && SetEvent(event);
}

BOOL UsbStep(int device, Demod& d) {
  if (!SimStreamActive(device, 0)) return FALSE;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> records;
  {
    std::lock_guard lock(d.mutex);
    if (!d.strayWritten) bytes.assign(d.misalign, kStrayByte);
    d.strayWritten = true;
    for (uint32_t r = 0; r < kRecords; ++r) {
      if (d.started) {
        for (int i = 0; i < 3; ++i) records.push_back(static_cast<uint16_t>(d.ifSamples[r * 3 + i]));
        records.push_back(static_cast<uint16_t>(d.audio[r * 2]));
      } else {
        records.insert(records.end(), {kSyncWord, kSyncWord, kSyncWord, 0});
      }
    }
    ++d.blocks;
  }
  const auto* raw = reinterpret_cast<const uint8_t*>(records.data());
  bytes.insert(bytes.end(), raw, raw + records.size() * 2);
  return SimStreamPush(device, 0, bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

DWORD WINAPI AutoRun(void* parameter) {
  const int device = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  Demod& d = g_demods[device];
  while (const LONG period = d.period) {
    SimDemodStep(device, 0);
    Sleep(static_cast<DWORD>(period));
  }
  return 0;
}

void StopAutoRun(Demod& d) {
  InterlockedExchange(&d.period, 0);
  if (d.timer) {
    WaitForSingleObject(d.timer, 2000);
    CloseHandle(d.timer);
    d.timer = nullptr;
  }
}

}  // namespace

void SimDemodWrote(int device, uint32_t address, uint32_t count) {
  Demod* d = DemodAt(device);
  if (!d || count == 0) return;
  const uint32_t last = address + count - 1;
  auto covers = [&](uint32_t a) { return address <= a && a <= last; };
  // The boot's first record names the program: a USB demodulator reports
  // ready at once, unless it is dead.
  if (covers(kDspSignatureAddress + 1) && SimDspProgram(device) == kDspProgramDemodUsb) {
    {
      std::lock_guard lock(d->mutex);
      d->started = false;
      d->strayWritten = false;
    }
    const uint16_t ready = d->dead ? 0 : 1;
    SimDspPoke(device, 0, kReady, &ready, 1);
    return;
  }
  if (covers(kReady)) {
    std::lock_guard lock(d->mutex);
    d->started = true;
  }
}

void SimDemodReset(int device) {
  Demod* d = DemodAt(device);
  if (!d) return;
  std::lock_guard lock(d->mutex);
  d->started = false;
  d->strayWritten = false;
}

void SimDemodResetAll() {
  for (Demod& d : g_demods) {
    StopAutoRun(d);
    std::lock_guard lock(d.mutex);
    d.ifSamples.assign(kIfSamples, 0);
    d.audio.assign(kAudioSamples, 0);
    std::fill(std::begin(d.measurements), std::end(d.measurements), 0);
    d.misalign = 0;
    d.dead = false;
    d.started = false;
    d.strayWritten = false;
    d.blocks = 0;
  }
}

BOOL SimDemodStep(int device, uint32_t ackWaitMs) {
  Demod* d = DemodAt(device);
  if (!d) return FALSE;
  switch (SimDspProgram(device)) {
    case kDspProgramDemodPci: return PciStep(device, *d, ackWaitMs);
    case kDspProgramDemodUsb: return UsbStep(device, *d);
    default: return FALSE;
  }
}

void SimDemodAutoRun(int device, uint32_t periodMs) {
  Demod* d = DemodAt(device);
  if (!d) return;
  StopAutoRun(*d);
  if (periodMs == 0) return;
  d->period = static_cast<LONG>(periodMs);
  d->timer = CreateThread(nullptr, 0, AutoRun, reinterpret_cast<void*>(static_cast<intptr_t>(device)), 0, nullptr);
}

void SimDemodScript(int device, const int16_t* ifSamples, const int16_t* audio, const uint16_t* measurements) {
  Demod* d = DemodAt(device);
  if (!d) return;
  std::lock_guard lock(d->mutex);
  if (ifSamples) d->ifSamples.assign(ifSamples, ifSamples + kIfSamples);
  if (audio) d->audio.assign(audio, audio + kAudioSamples);
  if (measurements) std::copy(measurements, measurements + 6, d->measurements);
}

void SimDemodMisalign(int device, uint32_t bytes) {
  if (Demod* d = DemodAt(device)) {
    std::lock_guard lock(d->mutex);
    d->misalign = bytes;
  }
}

void SimDemodDead(int device, BOOL dead) {
  if (Demod* d = DemodAt(device)) {
    std::lock_guard lock(d->mutex);
    d->dead = dead != FALSE;
  }
}

BOOL SimDemodStarted(int device) {
  Demod* d = DemodAt(device);
  if (!d) return FALSE;
  std::lock_guard lock(d->mutex);
  return d->started;
}
