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

class SlotControl {
 public:
  explicit SlotControl(const RADIO_SLOT* slot);
  ~SlotControl();
  SlotControl(const SlotControl&) = delete;
  SlotControl& operator=(const SlotControl&) = delete;

  // False when the caller, a library thread told to stop, gave up.
  explicit operator bool() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_ = nullptr;
};
