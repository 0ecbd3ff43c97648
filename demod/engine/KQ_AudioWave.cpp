/*
 * Streams audio to and from winmm devices through rings of buffers served by a worker thread.
 * Start creates the worker, which opens the sides the mode asks for, and waits until they are open
 * or one has failed. The driver sets one shared event when a buffer is finished; the worker then
 * hands recorded data to the input callback and returns played buffers to the producer. A producer
 * calls GetFreeOutputBuffer, fills the buffer and passes it to QueueOutputBuffer or
 * QueueOutputBytes. Both sides share one format, and setters that change a running stream stop and
 * start it again.
 */
#include "KQ_AudioWave.h"

#include <cstring>

#include "AudioErrorBox.h"
#include "KQ_Thread.h"
#include "VirtualSoundCard.h"
#include "WinmmApi.h"

namespace {

// The top bit of an output header's dwUser says that the buffer is queued; the lower 31 bits keep
// its index.
constexpr DWORD kBusyMark = 0x80000000u;
constexpr DWORD kIndexMask = ~kBusyMark;
// Five attempts have four pauses of 200 ms between them, so a device that stays busy adds 800 ms
// of sleeping to a start.
constexpr int kOpenAttempts = 5;
constexpr DWORD kOpenRetryMs = 200;
constexpr DWORD kStopWaitMs = 1000;
constexpr UINT kErrorTextLength = 256;
constexpr uint32_t kMinOutputBuffers = 32;

// For example 1001 becomes 1004, while 1000 stays as it is.
uint32_t RoundUpTo4(uint32_t bytes) { return (bytes + 3) & ~3u; }

// Device k-1 for list index k, so index 0 is the system's default device.
UINT DeviceNumber(int32_t listIndex) { return static_cast<UINT>(listIndex - 1); }

// Compares just the leading part, because the name may be followed by a suffix.
bool IsVirtualCardName(const char* name) {
  return name && std::strncmp(name, virtual_card::kName, virtual_card::kNameLength) == 0;
}

// Adds a device name; the virtual card's names lose their side suffix.
void AddDeviceName(KQStringList* names, const char* product, size_t suffix) {
  // One byte longer than the copy and zero-filled, so the name is terminated even when strncpy
  // fills its whole length.
  char name[MAXPNAMELEN + 1] = {};
  std::strncpy(name, product, MAXPNAMELEN);
  if (IsVirtualCardName(name)) {
    const size_t length = std::strlen(name);
    // A 12-character name with a suffix of 4 is cut at 8; a name no longer than the suffix becomes
    // empty.
    name[length > suffix ? length - suffix : 0] = '\0';
  }
  KQStringList_Add_String(names, name);
}

// The default entry comes first in both lists, which is why list index k stands for device k-1.
// Index 0 turns into -1, the number winmm takes as its wave mapper.
void BuildNameLists(KQStringList* inputs, KQStringList* outputs) {
  const WinmmApi& mm = Winmm();
  KQStringList_Add_String(inputs, "Windows default");
  for (UINT i = 0, n = mm.waveInGetNumDevs(); i < n; ++i) {
    WAVEINCAPSA caps{};
    // An unreadable device still takes up an entry, or the later names would slide onto wrong
    // device numbers.
    if (mm.waveInGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = '\0';
    AddDeviceName(inputs, caps.szPname, virtual_card::kInputSuffix);
  }
  KQStringList_Add_String(outputs, "Windows default");
  for (UINT i = 0, n = mm.waveOutGetNumDevs(); i < n; ++i) {
    WAVEOUTCAPSA caps{};
    if (mm.waveOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = '\0';
    AddDeviceName(outputs, caps.szPname, virtual_card::kOutputSuffix);
  }
}

// One allocation: count headers, then their data areas of size bytes each.
WAVEHDR* AllocateRing(uint32_t count, uint32_t size) {
  // Widened before multiplying. With 32 buffers of 4096 bytes, the data starts behind the 32nd
  // header and buffer 2 begins 8192 bytes into it. The block is released with a single MemoryFree
  // of the returned pointer.
  const size_t bytes = static_cast<size_t>(count) * (size + sizeof(WAVEHDR));
  // At least one byte is requested, so a null result means failure and not an empty ring.
  auto* headers = static_cast<WAVEHDR*>(MemoryAlloc(bytes ? bytes : 1));
  if (!headers) return nullptr;
  auto* data = reinterpret_cast<char*>(headers + count);
  for (uint32_t i = 0; i < count; ++i) {
    headers[i] = WAVEHDR{};
    headers[i].lpData = data + static_cast<size_t>(i) * size;
    headers[i].dwBufferLength = size;
    // The index is stored with the busy bit clear, so a new output buffer counts as free.
    headers[i].dwUser = i;
  }
  return headers;
}

template <typename Open>
MMRESULT OpenWithRetries(int attempts, Open open) {
  MMRESULT result = MMSYSERR_ERROR;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    result = open();
    if (result == MMSYSERR_NOERROR) break;
    // No pause follows the last attempt, so a single attempt fails without delay.
    if (attempt < attempts) Sleep(kOpenRetryMs);
  }
  return result;
}

void ShowOpenError(MMRESULT result, bool input) {
  char text[kErrorTextLength + 1] = {};
  const WinmmApi& mm = Winmm();
  // Input and output have separate text functions, so the side that failed must be known.
  if (input) mm.waveInGetErrorTextA(result, text, kErrorTextLength);
  else mm.waveOutGetErrorTextA(result, text, kErrorTextLength);
  ShowAudioError(input ? "KQ_AudioWave Wave-in Error" : "KQ_AudioWave Wave-out Error", text);
}

}  // namespace

KQ_AudioWave::KQ_AudioWave(uint16_t channels, uint16_t bits, uint32_t sampleRate, uint32_t openMode)
    : mode(static_cast<int32_t>(openMode)) {
  format.header.wFormatTag = WAVE_FORMAT_PCM;
  format.header.nChannels = channels;
  format.header.nSamplesPerSec = sampleRate;
  format.header.wBitsPerSample = bits;
  format.header.cbSize = 0;
  KQStringList_Construct(&inputNames);
  KQStringList_Construct(&outputNames);
  // The lists are built once, here; device indexes given to the setters refer to this snapshot.
  BuildNameLists(&inputNames, &outputNames);
  // Auto-reset and initially unset. It serves both the driver's buffer notices and the wake-up
  // from Stop and SignalWorker.
  event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  WAVEFORMATEX& f = format.header;
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes per frame, and at 44100 Hz 176400 bytes per
  // second.
  f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
}

KQ_AudioWave::~KQ_AudioWave() {
  Stop();
  // A worker that outlived Stop's wait still uses this object: free nothing
  // before it has ended.
  if (thread) {
    WaitForSingleObject(thread->handle, INFINITE);
    ReleaseThread();
  }
  // CloseOutput keeps the last output ring instead of freeing it, so it is released here, after
  // the worker has ended.
  MemoryFree(retiredRing);
  if (event) CloseHandle(event);
  KQStringList_Destruct(&inputNames, 0);
  KQStringList_Destruct(&outputNames, 0);
}

// Closing the handle does not end the thread, so callers first wait until it has finished.
void KQ_AudioWave::ReleaseThread() {
  if (!thread) return;
  if (thread->handle) CloseHandle(thread->handle);
  delete thread;
  thread = nullptr;
}

// Makes up to five open attempts and shows an error box if show is set; StartOnce makes one
// attempt and shows nothing.
int KQ_AudioWave::Start(int show) { return StartWith(show, kOpenAttempts); }

int KQ_AudioWave::StartOnce() { return StartWith(0, 1); }

int KQ_AudioWave::StartWith(int show, int attempts) {
  // A mode without sides has nothing to open and counts as started, as does a stream that already
  // runs.
  if (mode == kNone || Running()) return 1;
  // A worker left over from a Stop that timed out has ended by now (its
  // handles are clear); let its thread go before the next one.
  if (thread) {
    WaitForSingleObject(thread->handle, INFINITE);
    ReleaseThread();
  }
  showErrors = show;
  // No queued message is dispatched here: Start runs inside handlers (the
  // USB watchdog's tick, a click on the setup dialog), and a dispatch would
  // run the next tick inside this one, start this stream from inside its
  // own start, or close the panel that owns it under the running handler.
  openError = MMSYSERR_NOERROR;
  openAttempts = attempts;
  stopFlag = 0;
  thread = new KQ_Thread(WorkerEntry, this);
  if (!thread || !thread->handle) {
    delete thread;
    thread = nullptr;
    return 0;
  }
  ResumeThread(thread->handle);
  AwaitWorker();
  SetThreadPriority(thread->handle, THREAD_PRIORITY_HIGHEST);
  // The flag is set here when a side failed to open or its ring could not be allocated. An
  // allocation failure leaves openError clear, so Start then returns 0 without a box.
  if (stopFlag) {
    // The worker ends right after it sets the flag.
    WaitForSingleObject(thread->handle, INFINITE);
    ReleaseThread();
    // The box goes up here, on the caller's thread, once the worker is gone:
    // a box raised by the worker would disable the caller's windows, which
    // waits for the caller's thread, which waits for the worker.
    if (show && openError != MMSYSERR_NOERROR) ShowOpenError(openError, openErrorInput);
    return 0;
  }
  return 1;
}

// Until every side the mode asks for opened, or one failed (a side that
// fails after the other opened is still reported by Start). Messages sent to this thread (another
// thread enabling or sizing one of its windows) are answered meanwhile;
// posted ones stay queued, so no handler of this thread runs, and no window
// of it is closed, under its caller.
void KQ_AudioWave::AwaitWorker() {
  // A side the mode does not ask for counts as ready, so kInput waits for the input alone and
  // kBoth for the two together.
  const bool in = mode == kInput || mode == kBoth, out = mode == kOutput || mode == kBoth;
  while (!stopFlag && !((!in || InputRunning()) && (!out || OutputRunning()))) {
    MSG message;
    // Even with PM_NOREMOVE this call delivers pending sent messages, and the filter keeps it away
    // from posted ones.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    // The worker signals nothing when a device has opened, so the wait ends after 1 ms to test the
    // state again. The thread handle ends it sooner if the worker exits.
    MsgWaitForMultipleObjects(1, &thread->handle, FALSE, 1, QS_SENDMESSAGE);
  }
}

void KQ_AudioWave::Stop() {
  if (!Running()) return;
  // Set before the event, so that the worker finds the flag when it wakes.
  stopFlag = 1;
  SetEvent(event);
  // After a timeout the thread object is kept, since the worker still uses this object. The next
  // start or the destructor waits for it to end.
  if (WaitForSingleObject(thread->handle, kStopWaitMs) != WAIT_OBJECT_0) return;
  ReleaseThread();
}

DWORD WINAPI KQ_AudioWave::WorkerEntry(LPVOID self) {
  static_cast<KQ_AudioWave*>(self)->Worker();
  return 0;
}

// Runs at the start of each worker, after device choices may have changed. The two sides share the
// format, so one virtual side is enough to switch the tag for both.
void KQ_AudioWave::ApplyFormatTag() {
  if (inputIsVirtualCard || outputIsVirtualCard) {
    format.header.wFormatTag = virtual_card::kStreamTag;
    format.header.cbSize = sizeof virtual_card::kStreamId;
    std::memcpy(format.extra, virtual_card::kStreamId, sizeof virtual_card::kStreamId);
  } else {
    format.header.wFormatTag = WAVE_FORMAT_PCM;
    format.header.cbSize = 0;
  }
}

// A device that did not open stops the stream; Start shows its box (when
// asked to) on its caller's thread. The result is stored before the flag
// that announces it.
bool KQ_AudioWave::OpenSucceeded(MMRESULT result, bool input) {
  if (result == MMSYSERR_NOERROR) return true;
  openError = result;
  openErrorInput = input;
  stopFlag = 1;
  return false;
}

bool KQ_AudioWave::OpenInput() {
  const WinmmApi& mm = Winmm();
  HWAVEIN device = nullptr;
  // CALLBACK_EVENT says only that something happened, not which buffer finished; TakeBackInput
  // finds that out from the header flags.
  const MMRESULT result = OpenWithRetries(openAttempts, [&] {
    return mm.waveInOpen(&device, DeviceNumber(inputDevice), &format.header, reinterpret_cast<DWORD_PTR>(event), 0,
                         CALLBACK_EVENT);
  });
  if (!OpenSucceeded(result, true)) return false;
  // The running ring keeps its own count, because SetInputBufferCount changes inputBufferCount
  // before the stream is stopped.
  inputHeaderCount = inputBufferCount;
  inputIndex = 0;
  inputHeaders = AllocateRing(inputHeaderCount, inputBufferSize);
  if (!inputHeaders) {
    // waveIn is not set yet and CloseInput acts on that field alone, so the device has to be
    // closed here.
    mm.waveInClose(device);
    stopFlag = 1;
    return false;
  }
  for (uint32_t i = 0; i < inputHeaderCount; ++i) {
    inputHeaders[i].dwUser = 0;
    mm.waveInPrepareHeader(device, &inputHeaders[i], sizeof(WAVEHDR));
    // The whole ring is handed to the driver before recording starts, so the first samples have a
    // place to go.
    mm.waveInAddBuffer(device, &inputHeaders[i], sizeof(WAVEHDR));
  }
  mm.waveInStart(device);
  // Stored last, when the ring is complete, since a stored handle marks the input as open for
  // CloseInput.
  waveIn = device;
  return true;
}

bool KQ_AudioWave::OpenOutput() {
  const WinmmApi& mm = Winmm();
  mm.waveOutGetDevCapsA(DeviceNumber(outputDevice), &outputCaps, sizeof outputCaps);
  HWAVEOUT device = nullptr;
  const MMRESULT result = OpenWithRetries(openAttempts, [&] {
    return mm.waveOutOpen(&device, DeviceNumber(outputDevice), &format.header, reinterpret_cast<DWORD_PTR>(event), 0,
                          CALLBACK_EVENT);
  });
  if (!OpenSucceeded(result, false)) return false;
  outputHeaderCount = outputBufferCount;
  // QueueOutputBytes limits lengths by this copy, which still fits the allocated ring after
  // outputBufferSize has been changed.
  outputRingBufferSize = outputBufferSize;
  outputHeaders = AllocateRing(outputHeaderCount, outputRingBufferSize);
  if (!outputHeaders) {
    mm.waveOutClose(device);
    stopFlag = 1;
    return false;
  }
  // Filling and recycling start at the same header and go round in the same order.
  queuedCount = 0;
  recycleIndex = 0;
  fillIndex = 0;
  for (uint32_t i = 0; i < outputHeaderCount; ++i) mm.waveOutPrepareHeader(device, &outputHeaders[i], sizeof(WAVEHDR));
  // Producers test waveOut before touching the ring, so it is stored after the headers are
  // prepared.
  waveOut = device;
  return true;
}

// Returns at most one buffer, the oldest. Just the header at recycleIndex is examined, so buffers
// have to be queued in the order they were handed out.
bool KQ_AudioWave::TakeBackOutput() {
  if (!outputHeaders) return false;
  WAVEHDR& h = outputHeaders[recycleIndex];
  if (!(h.dwFlags & WHDR_DONE)) return false;
  // Without clearing the flag, the same header would be taken back again on the next round of the
  // ring.
  h.dwFlags &= ~WHDR_DONE;
  --queuedCount;
  if (outputDoneCallback) outputDoneCallback(outputDoneContext, this, h.lpData);
  // Becomes free after the callback, so a producer cannot refill the data while the callback is
  // still looking at it.
  h.dwUser &= kIndexMask;
  recycleIndex = (recycleIndex + 1) % outputHeaderCount;
  return true;
}

bool KQ_AudioWave::TakeBackInput() {
  if (!inputHeaders || inputHeaderCount == 0) return false;
  WAVEHDR& h = inputHeaders[inputIndex];
  if (!(h.dwFlags & WHDR_DONE)) return false;
  // The data belongs to the callback only until it returns, because the buffer then goes back to
  // the driver to be overwritten.
  if (inputCallback) inputCallback(inputContext, this, h.lpData, h.dwBytesRecorded);
  // Just the done bit is cleared; the header must stay marked as prepared for waveInAddBuffer to
  // accept it.
  h.dwFlags &= ~WHDR_DONE;
  Winmm().waveInAddBuffer(waveIn, &h, sizeof(WAVEHDR));
  inputIndex = (inputIndex + 1) % inputHeaderCount;
  return true;
}

void KQ_AudioWave::CloseInput() {
  // Taking the handle out makes a second call, or a call for an input that never opened, do
  // nothing.
  HWAVEIN device = waveIn.exchange(nullptr);
  if (!device) return;
  const WinmmApi& mm = Winmm();
  // The reset makes the driver give back its pending buffers; a buffer still queued can be neither
  // unprepared nor freed.
  mm.waveInReset(device);
  for (uint32_t i = 0; i < inputHeaderCount; ++i) mm.waveInUnprepareHeader(device, &inputHeaders[i], sizeof(WAVEHDR));
  MemoryFree(inputHeaders);
  inputHeaders = nullptr;
  mm.waveInClose(device);
}

void KQ_AudioWave::CloseOutput() {
  // Cleared first so that new producer calls turn back. Calls already under way are counted in
  // producersInside, and the loop below lets them finish before the headers are touched.
  HWAVEOUT device = waveOut.exchange(nullptr);
  if (!device) return;
  const WinmmApi& mm = Winmm();
  mm.waveOutReset(device);
  while (producersInside.load() != 0) Sleep(0);
  for (uint32_t i = 0; i < outputHeaderCount; ++i)
    mm.waveOutUnprepareHeader(device, &outputHeaders[i], sizeof(WAVEHDR));
  // The ring just closed is kept until the next close, so a producer that still holds a buffer
  // from it can go on writing there. Only the ring of the run before is freed.
  MemoryFree(retiredRing);
  retiredRing = outputHeaders;
  outputHeaders = nullptr;
  mm.waveOutClose(device);
}

void KQ_AudioWave::Worker() {
  ApplyFormatTag();
  if (mode == kInput || mode == kBoth) OpenInput();
  // After a failed input the output is not tried.
  if ((mode == kOutput || mode == kBoth) && !stopFlag) OpenOutput();
  if (Running()) {
    for (;;) {
      WaitForSingleObject(event, INFINITE);
      bool handled = true;
      // Several finished buffers may set the event just once, so both rings are emptied until
      // neither yields anything. Otherwise a finished buffer could lie there until the next event.
      while (handled && !stopFlag) {
        const bool output = TakeBackOutput();
        const bool input = TakeBackInput();
        handled = output || input;
      }
      if (stopFlag) break;
    }
  }
  CloseInput();
  CloseOutput();
  // Set on each way out, so AwaitWorker stops waiting even if no device was opened.
  stopFlag = 1;
}

// --- the producer's side of the output ring --------------------------------

namespace {

// Marks a producer call in progress for the worker's close of the output.
class ProducerCall {
 public:
  // Must be counted before the handle is read. The worker clears the handle and then reads the
  // count, so either the producer sees null or the worker sees the producer and waits.
  explicit ProducerCall(std::atomic<int32_t>& inside) : inside_(inside) { ++inside_; }
  ~ProducerCall() { --inside_; }
  ProducerCall(const ProducerCall&) = delete;
  ProducerCall& operator=(const ProducerCall&) = delete;

 private:
  std::atomic<int32_t>& inside_;
};

}  // namespace

// Hands out the buffers in ring order; null means the stream is not running or the next buffer is
// still queued. A buffer taken here must also be queued, since recycling waits at its place in the
// ring.
void* KQ_AudioWave::GetFreeOutputBuffer() {
  ProducerCall call(producersInside);
  if (!waveOut.load() || stopFlag) return nullptr;
  WAVEHDR& h = outputHeaders[fillIndex];
  if (h.dwUser & kBusyMark) return nullptr;
  // Moves on at hand-out, not when the buffer is queued, so two calls in a row give two different
  // buffers. In a ring of 32, index 31 is followed by 0.
  fillIndex = (fillIndex + 1) % outputHeaderCount;
  return h.lpData;
}

// Finds the header by its data pointer. A buffer from the ring before a restart is not found, and
// the queue calls then ignore it.
WAVEHDR* KQ_AudioWave::HeaderOf(void* data) {
  for (uint32_t i = 0; i < outputHeaderCount; ++i)
    if (outputHeaders[i].lpData == data) return &outputHeaders[i];
  return nullptr;
}

void KQ_AudioWave::QueueOutputBuffer(void* data) {
  ProducerCall call(producersInside);
  HWAVEOUT device = waveOut;
  if (!device) return;
  WAVEHDR* h = HeaderOf(data);
  if (!h) return;
  // Marked and counted before the write, because the worker may take the buffer back as soon as
  // the driver has it.
  h->dwUser |= kBusyMark;
  ++queuedCount;
  Winmm().waveOutWrite(device, h, sizeof(WAVEHDR));
}

void KQ_AudioWave::QueueOutputBytes(void* data, uint32_t bytes) {
  ProducerCall call(producersInside);
  HWAVEOUT device = waveOut;
  if (!device) return;
  WAVEHDR* h = HeaderOf(data);
  if (!h) return;
  const WinmmApi& mm = Winmm();
  // The length belongs to what the driver prepared, so the header is unprepared, changed and
  // prepared again.
  mm.waveOutUnprepareHeader(device, h, sizeof(WAVEHDR));
  // Never past the buffer's own data area.
  h->dwBufferLength = bytes < outputRingBufferSize ? bytes : outputRingBufferSize;
  mm.waveOutPrepareHeader(device, h, sizeof(WAVEHDR));
  h->dwUser |= kBusyMark;
  ++queuedCount;
  mm.waveOutWrite(device, h, sizeof(WAVEHDR));
}

void KQ_AudioWave::ResetOutput() {
  ProducerCall call(producersInside);
  // The driver returns the queued buffers as done, and the worker recycles them in the usual way,
  // including the done callback.
  if (HWAVEOUT device = waveOut) Winmm().waveOutReset(device);
}

void KQ_AudioWave::SignalWorker() {
  // Makes the worker look through both rings again; if nothing is finished it goes back to
  // waiting.
  if (Running()) SetEvent(event);
}

// --- setters ---------------------------------------------------------------

void KQ_AudioWave::Restart() {
  Stop();
  // Passes 1, so a device that refuses the new settings brings up the error box on the caller's
  // thread.
  Start(1);
}

void KQ_AudioWave::RestartIf(bool running) {
  if (running) Restart();
}

template <typename T>
void KQ_AudioWave::StoreAndRestart(T& field, T value, bool running) {
  // An unchanged value returns early, which avoids a needless gap in the sound.
  if (value == field) return;
  field = value;
  RestartIf(running);
}

void KQ_AudioWave::SelectDevice(int index, int32_t& current, int32_t& isVirtual, const KQStringList& names,
                                bool running) {
  // Negative indexes select the default device.
  if (index < 0) index = 0;
  if (index == current) return;
  // Must be known before the restart, because the new worker picks the format tag from it.
  isVirtual = IsVirtualCardName(KQStringList_Get(&names, index)) ? 1 : 0;
  current = index;
  RestartIf(running);
}

void KQ_AudioWave::SetOutputDevice(int index) {
  SelectDevice(index, outputDevice, outputIsVirtualCard, outputNames, OutputRunning());
}

void KQ_AudioWave::SetInputDevice(int index) {
  SelectDevice(index, inputDevice, inputIsVirtualCard, inputNames, InputRunning());
}

void KQ_AudioWave::SetMode(int newMode) { StoreAndRestart(mode, newMode, Running()); }

void KQ_AudioWave::SetChannels(int n) {
  // Counts other than mono and stereo are ignored without notice, as SetBits does with depths
  // other than 8 and 16.
  if ((n != 1 && n != 2) || n == format.header.nChannels) return;
  format.header.nChannels = static_cast<WORD>(n);
  UpdateFormat();
}

void KQ_AudioWave::SetBits(int n) {
  if ((n != 8 && n != 16) || n == format.header.wBitsPerSample) return;
  format.header.wBitsPerSample = static_cast<WORD>(n);
  UpdateFormat();
}

void KQ_AudioWave::SetSampleRate(uint32_t hz) {
  if (hz == format.header.nSamplesPerSec) return;
  format.header.nSamplesPerSec = hz;
  UpdateFormat();
}

// Recomputes the two fields that depend on the others. Going from stereo to mono at 16 bits and
// 48000 Hz turns 4 bytes per frame into 2, and 192000 bytes per second into 96000.
void KQ_AudioWave::UpdateFormat() {
  WAVEFORMATEX& f = format.header;
  f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  RestartIf(Running());
}

void KQ_AudioWave::SetOutputBufferSize(uint32_t bytes) {
  // The rounded size is what gets compared, so a change from 1001 to 1003 bytes, both stored as
  // 1004, does not restart the stream.
  StoreAndRestart(outputBufferSize, RoundUpTo4(bytes), OutputRunning());
}

void KQ_AudioWave::SetOutputBufferCount(uint32_t n) {
  // Smaller counts are raised to the minimum, so asking for 10 buffers gives 32.
  StoreAndRestart(outputBufferCount, n < kMinOutputBuffers ? kMinOutputBuffers : n, OutputRunning());
}

void KQ_AudioWave::SetInputBufferSize(uint32_t bytes) {
  StoreAndRestart(inputBufferSize, RoundUpTo4(bytes), InputRunning());
}

void KQ_AudioWave::SetInputBufferCount(uint32_t n) { StoreAndRestart(inputBufferCount, n, InputRunning()); }

// --- format queries --------------------------------------------------------

int KQ_AudioWave::IsFormatSupported() {
  // Just the sides that are not running are asked, and WAVE_FORMAT_QUERY tests the format without
  // opening the device. In kBoth mode a refusal by either queried side gives 0.
  const WinmmApi& mm = Winmm();
  int supported = 1;
  if ((mode == kInput || mode == kBoth) && !InputRunning()) {
    if (mm.waveInOpen(nullptr, DeviceNumber(inputDevice), &format.header, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR)
      return 0;
  }
  if ((mode == kOutput || mode == kBoth) && !OutputRunning()) {
    supported =
        mm.waveOutOpen(nullptr, DeviceNumber(outputDevice), &format.header, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR
            ? 1
            : 0;
  }
  return supported;
}

// Asks the virtual card for its format and adopts it; side 1 is the input and side 2 the output.
// Answers 0 if that side does not use the virtual card or the reply is not recognised.
int KQ_AudioWave::QueryVirtualCardFormat(int side) {
  namespace vc = virtual_card;
  int32_t deviceIndex;
  if (side == 1 && inputIsVirtualCard) deviceIndex = inputDevice;
  else if (side == 2 && outputIsVirtualCard) deviceIndex = outputDevice;
  else return 0;

  uint8_t record[vc::kQuerySize] = {};
  WAVEFORMATEX request{};
  request.wFormatTag = vc::kQueryTag;
  request.cbSize = vc::kQueryExtra;
  // The request is copied into a byte record that has room for the extra fields behind the format
  // header. The driver overwrites this same record with its answer.
  std::memcpy(record, &request, sizeof request);
  std::memcpy(record + vc::kTextOffset, vc::kRequestText, sizeof vc::kRequestText);
  std::memcpy(record + vc::kRequestBytesOffset, vc::kRequestBytes, sizeof vc::kRequestBytes);

  // The driver answers through the wave-in interface for both sides.
  const auto* query = reinterpret_cast<LPCWAVEFORMATEX>(record);
  if (Winmm().waveInOpen(nullptr, DeviceNumber(deviceIndex), query, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR)
    return 0;
  // Offsets 0, 2, 4 and 14 are the places of tag, channels, rate and bits in WAVEFORMATEX.
  uint16_t tag, channels, bits;
  uint32_t rate;
  std::memcpy(&tag, record + 0, 2);
  std::memcpy(&channels, record + 2, 2);
  std::memcpy(&rate, record + 4, 4);
  std::memcpy(&bits, record + 14, 2);
  // A successful call alone is not enough; the answer text shows that the driver really filled in
  // the record.
  if (tag == 0 || std::memcmp(record + vc::kTextOffset, vc::kAnswerText, sizeof vc::kAnswerText) != 0) return 0;
  // These setters restart a running stream when their value differs, so one answer can cause up to
  // three restarts.
  SetBits(bits);
  SetChannels(channels);
  SetSampleRate(rate);
  return 1;
}
