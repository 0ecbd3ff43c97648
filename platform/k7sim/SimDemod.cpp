// The simulated demodulator programs: PCI sample blocks behind a mailbox and
// an interrupt, USB records in the first stream with its sync phase, the
// probe channels, the playback ring and the scan marker. The samples come
// from a test's script or from the program's own signal (SimSignal.cpp).
#include "SimDemod.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "SimSignal.h"
#include "SimStreams.h"
#include "k7dspmap.h"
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
constexpr uint32_t kControl = demod::kControl;
constexpr uint32_t kDemodKind = demod::kModeWord;
constexpr uint32_t kVolume = demod::kVolume;
constexpr uint32_t kNoiseWord = 0x4020;
constexpr uint32_t kPlaybackRing = 0x46FE;
constexpr uint16_t kControlRestart = 0x2000;
constexpr uint16_t kControlUnsynced = 0x1000;
constexpr uint16_t kControlScanning = 0x400;
constexpr uint16_t kControlAudioRing = 0x4000;
constexpr uint16_t kControlIfRing = 0x8000;
constexpr uint32_t kProbeAudioBit = 4;

struct Demod {
  std::mutex mutex;
  std::vector<int16_t> ifSamples = std::vector<int16_t>(kIfSamples);
  std::vector<int16_t> audio = std::vector<int16_t>(kAudioSamples);
  uint16_t measurements[6] = {};
  uint32_t misalign = 0;
  bool dead = false;
  bool started = false;       // the library wrote 0x4021 after the boot
  bool strayWritten = false;  // the stray bytes went out
  bool syncing = true;        // the control word asks for sync blocks
  bool markPending = false;   // a USB retune: the next record is the marker
  bool generated = false;     // the samples come from the signal model
  SimSignalModel model;
  uint32_t ringPos = 0;
  std::vector<int16_t> played;  // the block last taken from the playback ring
  uint32_t blocks = 0;
  HANDLE timer = nullptr;
  volatile LONG period = 0;
};

Demod g_demods[kSimMaxDevices];

Demod* DemodAt(int device) { return device >= 0 && device < kSimMaxDevices ? &g_demods[device] : nullptr; }

uint16_t Peek(int device, uint32_t address) {
  uint16_t w = 0;
  SimDspPeek(device, 0, address, &w, 1);
  return w;
}

int16_t Clip(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// One block as the program makes it: IF, the audio the receiver hands the
// host (16,000 Hz) and the two probe channels (256 frames).
struct Block {
  int16_t ifs[kIfSamples];
  int16_t audio[kRecords];
  int16_t probes[kAudioSamples];
};

// Reads count words of the playback ring at its position, which then moves
// on by count, modulo five slots.
void ReadRing(int device, Demod& d, int16_t* out, uint32_t count) {
  if (d.ringPos >= 5 * count) d.ringPos = 0;
  SimDspPeek(device, 0, kPlaybackRing + d.ringPos, reinterpret_cast<uint16_t*>(out), count);
  d.played.assign(out, out + count);
  d.ringPos = (d.ringPos + count) % (5 * count);
}

int16_t ProbeSample(uint32_t bit, const int16_t* audio, uint32_t frame) {
  if (bit == kProbeAudioBit) return audio[frame];
  return static_cast<int16_t>(100 * (bit + 1));
}

// The lower selected probe bit into the first channel, the next one into the
// second; a channel without a bit stays 0.
void RouteProbes(uint16_t control, Block& out) {
  uint32_t bits[2] = {8, 8};
  for (uint32_t bit = 0, n = 0; bit < 8 && n < 2; ++bit)
    if (control & (1u << bit)) bits[n++] = bit;
  for (uint32_t f = 0; f < kRecords; ++f)
    for (uint32_t c = 0; c < 2; ++c) out.probes[2 * f + c] = bits[c] < 8 ? ProbeSample(bits[c], out.audio, f) : 0;
}

// Caller holds d.mutex.
void MakeBlock(int device, Demod& d, Block& out) {
  if (!d.generated) {
    std::copy(d.ifSamples.begin(), d.ifSamples.end(), out.ifs);
    for (uint32_t r = 0; r < kRecords; ++r) out.audio[r] = d.audio[r * 2];
    std::copy(d.audio.begin(), d.audio.end(), out.probes);
    return;
  }
  const uint16_t control = Peek(device, kControl);
  if (control & kControlIfRing) ReadRing(device, d, out.ifs, kIfSamples);
  else d.model.MakeIf(out.ifs);
  int16_t demodulated[kRecords];
  d.model.Demodulate(out.ifs, Peek(device, kDemodKind), demodulated);
  if (control & kControlAudioRing) ReadRing(device, d, demodulated, kRecords);
  const int32_t volume = static_cast<int16_t>(Peek(device, kVolume));
  for (uint32_t i = 0; i < kRecords; ++i) out.audio[i] = Clip(demodulated[i] * volume / 256);
  RouteProbes(control, out);
  const uint16_t noise = d.model.NoiseWord();
  SimDspPoke(device, 0, kNoiseWord, &noise, 1);
}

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
    Block block;
    MakeBlock(device, d, block);
    // While the program plays from the ring (IF or audio), the ring (over
    // the IF buffers) is the host's.
    if (!d.generated || !(Peek(device, kControl) & (kControlIfRing | kControlAudioRing)))
      SimDspPoke(device, 0, IfBlock(b), reinterpret_cast<const uint16_t*>(block.ifs), kIfSamples);
    SimDspPoke(device, 0, AudioBlock(b), reinterpret_cast<const uint16_t*>(block.probes), kAudioSamples);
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
  Block block;
  bool probes = false;
  {
    std::lock_guard lock(d.mutex);
    if (!d.strayWritten) bytes.assign(d.misalign, kStrayByte);
    d.strayWritten = true;
    if (d.syncing) {
      for (uint32_t r = 0; r < kRecords; ++r) records.insert(records.end(), {kSyncWord, kSyncWord, kSyncWord, 0});
    } else {
      MakeBlock(device, d, block);
      const bool silent = (Peek(device, kControl) & kControlScanning) != 0;
      for (uint32_t r = 0; r < kRecords; ++r) {
        for (int i = 0; i < 3; ++i) records.push_back(static_cast<uint16_t>(block.ifs[r * 3 + i]));
        records.push_back(silent ? 0 : static_cast<uint16_t>(block.audio[r]));
      }
      if (d.markPending) {
        std::fill(records.begin(), records.begin() + 4, 0);
        records[3] = 1;
        d.markPending = false;
      }
      probes = true;
    }
    ++d.blocks;
  }
  const auto* raw = reinterpret_cast<const uint8_t*>(records.data());
  bytes.insert(bytes.end(), raw, raw + records.size() * 2);
  if (probes && SimStreamActive(device, 1)) SimStreamPush(device, 1, block.probes, sizeof block.probes);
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

// Waits for the thread's end without a time limit: a step of its own never
// waits, so it ends at its next look at the period, and one still stepping
// after the wait would race the test's own steps.
void StopAutoRun(Demod& d) {
  InterlockedExchange(&d.period, 0);
  if (d.timer) {
    WaitForSingleObject(d.timer, INFINITE);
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
      d->syncing = true;
      d->markPending = false;
      d->ringPos = 0;  // a fresh program reads its ring from the first slot
    }
    const uint16_t ready = d->dead ? 0 : 1;
    SimDspPoke(device, 0, kReady, &ready, 1);
    return;
  }
  std::lock_guard lock(d->mutex);
  if (covers(kReady)) d->started = true;
  if (covers(kControl)) {
    const uint16_t control = Peek(device, kControl);
    d->syncing = (control & kControlUnsynced) != 0;
    // The restart: the host writes the ring again from its first slot.
    if (control & kControlRestart) d->ringPos = 0;
  }
  if (covers(kMailbox) && SimDspProgram(device) == kDspProgramDemodUsb && Peek(device, kMailbox) == 1)
    d->markPending = true;
}

void SimDemodReset(int device) {
  Demod* d = DemodAt(device);
  if (!d) return;
  std::lock_guard lock(d->mutex);
  d->started = false;
  d->strayWritten = false;
  d->syncing = true;
  d->markPending = false;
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
    d.syncing = true;
    d.markPending = false;
    d.generated = false;
    d.model = SimSignalModel{};
    d.ringPos = 0;
    d.played.clear();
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
  if (ifSamples || audio) d->generated = false;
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

void SimDemodSignal(int device, const SimSignal* signal) {
  Demod* d = DemodAt(device);
  if (!d) return;
  std::lock_guard lock(d->mutex);
  d->generated = signal != nullptr;
  if (signal) d->model.Set(*signal);
}

uint32_t SimDemodPlayed(int device, int16_t* samples, uint32_t capacity) {
  Demod* d = DemodAt(device);
  if (!d) return 0;
  std::lock_guard lock(d->mutex);
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(d->played.size(), capacity));
  std::copy(d->played.begin(), d->played.begin() + count, samples);
  return count;
}
