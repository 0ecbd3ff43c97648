/*
 * Keeps the simulated devices, fault settings and request log in one named shared mapping, which
 * DllMain attaches on load and releases on unload. The accessors work directly on that memory, so
 * a change made in one process shows in the others. Device calls go through SimDeviceAt, which
 * yields null without a mapping or for an index not yet added.
 */
#include "SimState.h"

#include <cstring>

#include "SimDsp.h"
#include "k7eeprom.h"

namespace {

HANDLE gMapping;
SimState* gState;

// Index 0 is a real entry, so the two failure indexes need -1 to mean that none is chosen.
void ClearState(SimState* s) {
  std::memset(s, 0, sizeof *s);
  s->failDetailIndex = -1;
  s->failEnumIndex = -1;
}

}  // namespace

SimState* Sim() { return gState; }

SimDevice* SimDeviceAt(int index) {
  if (!gState || index < 0 || index >= gState->deviceCount) return nullptr;
  return &gState->devices[index];
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SimState), kSimStateName);
    if (!gMapping) return FALSE;
    // Opening an existing mapping also succeeds, and only the error code, read before another call
    // can change it, tells the two cases apart. A process that joins must not clear what the
    // creator has set up.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    gState = static_cast<SimState*>(MapViewOfFile(gMapping, FILE_MAP_WRITE, 0, 0, 0));
    if (!gState) return FALSE;
    if (!existed) ClearState(gState);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (gState) UnmapViewOfFile(gState);
    if (gMapping) CloseHandle(gMapping);
    gState = nullptr;
  }
  return TRUE;
}

void SimReset() {
  if (gState) ClearState(gState);
  SimDspResetAll();
}

int SimAddDevice(const char* serial, BOOL usb) {
  if (!gState || gState->deviceCount >= kSimMaxDevices) return -1;
  const int index = gState->deviceCount++;
  SimDevice& d = gState->devices[index];
  std::memset(&d, 0, sizeof d);
  d.plugged = 1;
  d.usb = usb ? 1 : 0;
  wsprintfA(d.path, "\\\\?\\k7sim#dev#%04d#{6bd6a2d3-02a3-4615-a8bc-55f6f2f287d0}", index + 1);
  d.eeprom = DefaultEeprom();
  std::memcpy(d.eeprom.model, usb ? "K7USBv13" : "K7PCIv13", 8);
  std::memset(d.eeprom.serial, 0, sizeof d.eeprom.serial);
  // A serial that fills the field is stored without a terminating zero; a shorter one keeps the
  // zeros set above.
  std::memcpy(d.eeprom.serial, serial, strnlen(serial, sizeof d.eeprom.serial));
  d.regs.if2Frequency = 16000;
  d.regs.refClock = 20000000;
  d.regs.lockStatus = 3;
  // Tenths of a dBm: -80.0 dBm until a test changes it.
  d.regs.level = -800;
  d.regs.rssi = 0x80000000u;
  return index;
}

void SimSetEeprom(int device, const OV_K7_EEPROM* image) {
  if (SimDevice* d = SimDeviceAt(device)) d->eeprom = *image;
}

void SimGetPath(int device, char* buffer, uint32_t size) {
  SimDevice* d = SimDeviceAt(device);
  // An unknown device gives an empty string; a path that is too long is cut to size - 1 characters
  // plus the terminator.
  lstrcpynA(buffer, d ? d->path : "", static_cast<int>(size));
}

SimRegisters* SimRegs(int device) {
  SimDevice* d = SimDeviceAt(device);
  return d ? &d->regs : nullptr;
}

BOOL SimIsOpen(int device) {
  SimDevice* d = SimDeviceAt(device);
  return d && d->openPid != 0;
}

void SimScriptLevel(int device, uint32_t hz, int32_t level) {
  SimDevice* d = SimDeviceAt(device);
  if (!d) return;
  // A frequency that is already listed is updated in place, which still works when the list is
  // full; a new one is then dropped.
  for (int i = 0; i < d->levelCount; ++i)
    if (d->levels[i].hz == hz) {
      d->levels[i].level = level;
      return;
    }
  if (d->levelCount < kSimLevelScriptSize) d->levels[d->levelCount++] = {hz, level};
}

void SimFailDetail(int index) {
  if (gState) gState->failDetailIndex = index;
}

void SimFailEnumeration(int index) {
  if (gState) gState->failEnumIndex = index;
}

void SimFailCode(uint32_t code, int times) {
  if (!gState) return;
  gState->failCode = code;
  gState->failTimes = times;
}

LONG SimEnumerationCount() { return gState ? gState->enumerations : 0; }

int SimLogCount() {
  // A counter of 600 is reported as 512, which also keeps SimLogEntry inside the array.
  return gState ? static_cast<int>(gState->logCount < kSimLogSize ? gState->logCount : kSimLogSize) : 0;
}

BOOL SimLogEntry(int index, SimCall* call) {
  if (index < 0 || index >= SimLogCount()) return FALSE;
  *call = gState->log[index];
  return TRUE;
}

void SimClearLog() {
  if (gState) gState->logCount = 0;
}
