#pragma once
#include "SharedTable.h"
#include "ThreadStop.h"

// Opens a hardware slot (or nests an open by its owner, unless its last
// release runs); under the named mutex.
bool OpenSlot(RADIO_SLOT* slot);

// Drops one open; the last one stops the slot's threads (outside the named
// mutex) and closes device and event before the slot counts as free.
void ReleaseSlot(RADIO_SLOT* slot, ThreadWait wait = ThreadWait::Unbounded);

// Ends what runs for this process in the slot: advanced mode, streams, block
// scan and DSPs, waiting for their threads as wait says.
void EndSlotWork(RADIO_SLOT* slot, ThreadWait wait);

// Closes one open of a slot held by this process, demo or hardware.
void CloseSlot(RADIO_SLOT* slot, ThreadWait wait = ThreadWait::Unbounded);

// Reads the receiver's EEPROM image into the slot (a failed read keeps the
// image before) and builds RADIO_INFO from it.
void ReadEeprom(RADIO_SLOT* slot);

// Builds RADIO_INFO from the slot's EEPROM image.
void ParseEeprom(RADIO_SLOT* slot);

// A slot whose path is emptied forgets the identity of its last receiver, so
// that a later open by serial cannot reach a different device through it.
void ForgetReceiver(RADIO_SLOT* slot);

// Closes the slot's device, if open.
void CloseDevice(RADIO_SLOT* slot);
