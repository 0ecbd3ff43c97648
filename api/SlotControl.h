#pragma once
// Serialises the start and stop of a slot's threads and of what they use
// (block scan, streams, DSPs, advanced mode) within this process, so that a
// check and its claim are one step. The library's threads never take it for
// themselves. A stop holds it while it waits for its thread; a client
// callback on that very thread that asks for it gives up instead, once its
// own thread has been told to stop.
#include "SharedTable.h"

void CreateSlotControls();
void CloseSlotControls();

// A slot in its last release in this process: marked under the named mutex
// as the release begins and cleared, with the count, as it ends. Meanwhile
// nothing new starts in it and no open of this process nests in it.
void MarkClosing(const RADIO_SLOT* slot, bool closing);
bool IsClosing(const RADIO_SLOT* slot);

class SlotControl {
 public:
  explicit SlotControl(const RADIO_SLOT* slot);
  ~SlotControl();
  SlotControl(const SlotControl&) = delete;
  SlotControl& operator=(const SlotControl&) = delete;

  // False when the caller, a library thread told to stop, gave up, or when
  // the slot is no longer open in this process once the lock is held (a
  // close on another thread came first).
  explicit operator bool() const { return mutex_ != nullptr; }

  // Whether a thread, stream, DSP or mode may be started in the slot: not
  // while its last release runs.
  bool AllowsStart() const { return mutex_ && !IsClosing(slot_); }

 private:
  const RADIO_SLOT* slot_;
  HANDLE mutex_ = nullptr;
};
