#pragma once
// What the block engine knows of the panel that owns it: the state the
// panel's thread publishes for the blocks (the host's power, scan and
// squelch, the receiver's kind, the open streams) and the few things a
// block asks of the window (the transport state, a message to the window,
// the host's callback). The engine never reaches the panel's controls.
#include <windows.h>

#include <atomic>
#include <cstdint>

// Start modes: the receiver's interface kind.
constexpr int32_t kStartPci = 25;
constexpr int32_t kStartSerial = 26;
constexpr int32_t kStartUsb = 27;

class BlockEngineHost {
 public:
  // The recording and playback controls' state (transport:: bits): on the
  // panel's own thread published first, on the block thread only read.
  virtual uint32_t Transport() = 0;
  // The host's callback (the block's audio status).
  virtual int32_t SendToHost(int32_t code, uint32_t value, int32_t size, void* data) = 0;
  // Posts the block's WM_USER to the window; false when it was not queued.
  virtual bool PostBlockMessage(WPARAM value) = 0;
  // The demo receiver's blocks run on the panel's thread: its handler runs
  // at once.
  virtual void RunBlockMessage(WPARAM value) = 0;
  // The IF display has not yet painted the samples it was given.
  virtual bool IfDisplayBehind() = 0;
  // The structure or the signal-parameters window is open.
  virtual bool StudyWindowOpen() const = 0;
  virtual bool TestWindowOpen() const = 0;
  // The demo receiver's block found the end of a file: it runs on the
  // panel's thread, which stops the recording or playback at once.
  virtual void StopEndedFile() = 0;

  // --- what the panel's thread writes and the block thread reads ---
  // The host's notifications.
  std::atomic<int32_t> PowerOn{0}, Scanning{0}, Squelched{0};
  // Set while the panel is made, before its receiver opens: no block runs
  // yet.
  int32_t StartMode = 0;
  int32_t DemoReceiver = 0;
  // The panel is built (set after its receiver opened): blocks before that
  // are dropped.
  std::atomic<int32_t> Built{0};
  // The demodulator kind of the current mode.
  std::atomic<int32_t> DemodKind{0};
  // The receiver's DSP and streams are open.
  std::atomic<int32_t> StreamsOpen{0};

 protected:
  ~BlockEngineHost() = default;
};
