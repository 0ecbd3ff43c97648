#pragma once
// One sound-card stream: output to a wave-out device, input from a wave-in
// device, or both. A worker thread at the highest priority opens, feeds and
// closes the devices; audio passes through a fixed ring of prepared buffers.
//
// Threads: the owner's user-interface thread constructs, starts, stops, sets
// and queries; one producer thread takes and queues output buffers; the
// worker takes them back. There is no lock: the producer alone moves
// fillIndex and sets busy marks, the worker alone moves recycleIndex and
// clears them, and queuedCount is changed interlocked.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>

#include "KQ_Object.h"
#include "KQ_WaveDeviceList.h"
#include "ovk751rt.h"

class KQ_Thread;

#pragma pack(push, 1)
// The stream format: a WAVEFORMATEX with room for the 16-byte identifier that
// the virtual sound card's private format carries behind it.
struct AudioWaveFormat {
  WAVEFORMATEX header;
  uint8_t extra[16];
};
#pragma pack(pop)
static_assert(sizeof(AudioWaveFormat) == 34);

class KQ_AudioWave : public KQ_Object, public KQ_WaveDeviceList {
 public:
  using InputCallback = void (*)(void* context, KQ_AudioWave* wave, void* data, uint32_t bytesRecorded);
  using OutputDoneCallback = void (*)(void* context, KQ_AudioWave* wave, void* data);

  enum Mode { kNone = 0, kInput = 1, kOutput = 2, kBoth = 3 };

  // Nothing is opened; the device name lists are built here, once.
  KQ_AudioWave(uint16_t channels, uint16_t bits, uint32_t sampleRate, uint32_t mode);
  // Stops, and waits for a worker that outlived Stop's wait before freeing.
  ~KQ_AudioWave() override;

  // 1 = running (or nothing to do), 0 = failed. showErrors: a device that
  // does not open shows its error box, on the calling thread, after the
  // worker ended; the caller must hold no lock the box's wait could need.
  int Start(int showErrors);
  // One open attempt and no box, for a caller that looks again later (the
  // USB watchdog's tick): its thread waits for a single open at most, not
  // for the retries that give a briefly busy device time.
  int StartOnce();
  void Stop();

  void SetOutputDevice(int index);
  void SetInputDevice(int index);
  void SetMode(int newMode);
  void SetChannels(int n);
  void SetBits(int n);
  void SetSampleRate(uint32_t hz);
  void UpdateFormat();
  void SetOutputBufferSize(uint32_t bytes);
  void SetOutputBufferCount(uint32_t n);
  void SetInputBufferSize(uint32_t bytes);
  void SetInputBufferCount(uint32_t n);

  void* GetFreeOutputBuffer();
  void QueueOutputBuffer(void* data);
  void QueueOutputBytes(void* data, uint32_t bytes);
  void ResetOutput();
  void SignalWorker();
  int IsFormatSupported();
  // side 1 input, 2 output.
  int QueryVirtualCardFormat(int side);

  // The device list that the setup dialog's wave-device combo box shows.
  const KQStringList* DeviceNames(bool input) const override;
  int32_t CurrentDevice(bool input) const override;
  void SelectDevice(bool input, int32_t index) override;

  bool InputRunning() const { return waveIn.load() != nullptr; }
  bool OutputRunning() const { return waveOut.load() != nullptr; }

  int32_t inputDevice = 0;
  int32_t outputDevice = 0;
  WAVEOUTCAPSA outputCaps{};
  int32_t inputIsVirtualCard = 0;
  int32_t outputIsVirtualCard = 0;
  AudioWaveFormat format{};
  uint32_t inputBufferSize = 1024;
  uint32_t inputBufferCount = 0;
  int32_t mode;
  uint32_t outputBufferSize = 1024;
  uint32_t outputBufferCount = 32;
  WAVEHDR* outputHeaders = nullptr;
  uint32_t fillIndex = 0;
  uint32_t recycleIndex = 0;
  // Buffers with the device: the producer adds, the worker takes off.
  std::atomic<LONG> queuedCount{0};
  int32_t showErrors = 1;
  KQStringList inputNames{};
  KQStringList outputNames{};
  InputCallback inputCallback = nullptr;
  void* inputContext = nullptr;
  OutputDoneCallback outputDoneCallback = nullptr;
  void* outputDoneContext = nullptr;
  HANDLE event = nullptr;
  KQ_Thread* thread = nullptr;
  std::atomic<int32_t> stopFlag{0};
  std::atomic<HWAVEIN> waveIn{nullptr};
  std::atomic<HWAVEOUT> waveOut{nullptr};

 private:
  static DWORD WINAPI WorkerEntry(LPVOID self);
  void AwaitWorker();
  // The worker's failed open, written before it sets stopFlag; read by
  // Start after the worker ended.
  MMRESULT openError = MMSYSERR_NOERROR;
  bool openErrorInput = false;
  int StartWith(int show, int attempts);
  // The opens each side tries before it gives up: set by Start before the
  // worker is made, read by the worker.
  int openAttempts = 1;
  void Worker();
  void ApplyFormatTag();
  bool OpenSucceeded(MMRESULT result, bool input);
  bool OpenInput();
  bool OpenOutput();
  bool TakeBackOutput();
  bool TakeBackInput();
  void CloseInput();
  void CloseOutput();
  void ReleaseThread();
  bool Running() const { return InputRunning() || OutputRunning(); }
  void Restart();
  void RestartIf(bool running);
  // A changed value is stored first, then the affected running side restarts.
  template <typename T>
  void StoreAndRestart(T& field, T value, bool running);
  void SelectDevice(int index, int32_t& current, int32_t& isVirtual, const KQStringList& names, bool running);
  WAVEHDR* HeaderOf(void* data);

  WAVEHDR* inputHeaders = nullptr;
  uint32_t inputHeaderCount = 0;
  uint32_t inputIndex = 0;
  // The ring as opened: setters may change the sizes before the restart.
  uint32_t outputHeaderCount = 0;
  uint32_t outputRingBufferSize = 0;
  // A producer may still be inside a call, or filling a buffer it was handed,
  // while the worker closes the output: the worker waits for the calls to
  // leave, and a closed ring is kept until the next close or destruction.
  std::atomic<int32_t> producersInside{0};
  WAVEHDR* retiredRing = nullptr;
};
