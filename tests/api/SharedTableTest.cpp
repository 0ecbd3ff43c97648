// The shared receiver table: creation, discovery, several processes, unload.
#include <gtest/gtest.h>

#include <cstring>

#include "ApiLibrary.h"
#include "ChildProcess.h"
#include "SimFixture.h"
#include "TableLayout.h"

using namespace apitest;

namespace {

// All bits set, the same value as INVALID_HANDLE_VALUE: the slot has no open device.
constexpr uintptr_t kNoDevice = ~uintptr_t{0};

class SharedTable : public SimTest {};

// Runs the child NAME while this process has the library loaded or not.
int Child(const char* name, const std::string& arg = {}) { return ovktest::RunChild(name, arg); }

}  // namespace

TEST_F(SharedTable, FreshTableWithoutReceiversHasSixteenEmptySlots) {
  ApiLibrary api(Variant::Production);
  ASSERT_TRUE(api);
  RawTable raw;
  ASSERT_TRUE(raw.valid());
  EXPECT_EQ(raw.attachCount(), 1);
  // The 32-bit table has a fixed offset for its last slot, so any change in slot size or header
  // shows here. Otherwise the check only confirms that slots are evenly spaced.
  EXPECT_EQ(SlotAt(15), sizeof(void*) == 4 ? 170048u : SlotAt(0) + 15 * kLayout.slot);
  for (int s = 0; s < 16; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(raw.openCount(s), 0);
    EXPECT_TRUE(raw.noHardware(s));
    EXPECT_EQ(raw.path(s), "");
    EXPECT_EQ(raw.device(s), kNoDevice);
    EXPECT_EQ(raw.if2(s), 16000u);
    const uint8_t* e = raw.eeprom(s);
    EXPECT_STREQ(reinterpret_cast<const char*>(e), "PCI-K7 Radio receiver. 25-Sep-2002");
    // The text has 34 characters, so with its terminator it fills bytes 0 to 34. Byte 35 is the
    // first of the 0xFF padding, which runs to byte 63.
    EXPECT_EQ(e[35], 0xFF);
    EXPECT_EQ(e[63], 0xFF);
    // A 16-bit little-endian number put together by hand: 1 in byte 64 and 0 in byte 65 give 1.
    EXPECT_EQ(e[64] | e[65] << 8, 1);
    EXPECT_EQ(0, std::memcmp(e + 192, "K7PCIv13**DEMO**", 16));
    uint32_t clock, maxHz;
    std::memcpy(&clock, e + 208, 4);
    std::memcpy(&maxHz, e + 72, 4);
    EXPECT_EQ(clock, 20001234u);
    EXPECT_EQ(maxHz, 30000000u);
    for (int i = 240; i < 256; ++i) EXPECT_EQ(e[i], 0xFF) << i;
  }
}

TEST_F(SharedTable, DiscoveryGivesSlotNTheNthInterface) {
  AddDevices(3);
  ApiLibrary api;
  ASSERT_TRUE(api);
  RawTable raw;
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(raw.noHardware(s));
    EXPECT_EQ(raw.path(s), PathOf(s));
    EXPECT_EQ(raw.serial(s), SerialOf(s));  // read at creation, device closed again
    EXPECT_EQ(raw.openCount(s), 0);
    EXPECT_EQ(raw.device(s), kNoDevice);
    EXPECT_FALSE(SimIsOpen(s));
  }
  // Slot 3 is the first one past the three receivers and must stay empty.
  EXPECT_TRUE(raw.noHardware(3));
  EXPECT_EQ(raw.path(3), "");
  // One enumeration finds all the receivers; it is not repeated for each slot.
  EXPECT_EQ(SimEnumerationCount(), 1);
}

TEST_F(SharedTable, AnUnreadableInterfaceLeavesItsSlotEmptyAndDiscoveryGoesOn) {
  for (bool detailFails : {true, false}) {
    SCOPED_TRACE(detailFails ? "detail query fails" : "enumeration error");
    // Clears the failure set in the round before. The library of that round is unloaded by then,
    // so discovery runs anew on a new table.
    SimReset();
    AddDevices(3);
    if (detailFails) SimFailDetail(1);
    else SimFailEnumeration(1);
    ApiLibrary api;
    ASSERT_TRUE(api);
    RawTable raw;
    EXPECT_EQ(raw.path(0), PathOf(0));
    // The slot of the failed interface is left as a gap. Interface 2 still goes to slot 2 and does
    // not move up, so slot and interface numbers keep matching.
    EXPECT_TRUE(raw.noHardware(1));
    EXPECT_EQ(raw.path(1), "");
    EXPECT_EQ(raw.path(2), PathOf(2));
    EXPECT_FALSE(raw.noHardware(2));
  }
}

// The per-program Windows version of Wine decides what GetVersionEx reports.
class WindowsVersion {
 public:
  explicit WindowsVersion(const char* version) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The setting is stored under the program's bare file name: for C:\t\a.exe the text after the
    // last backslash, a.exe.
    key_ = std::string("Software\\Wine\\AppDefaults\\") + (std::strrchr(exe, '\\') + 1);
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExA(k, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                     static_cast<DWORD>(std::strlen(version) + 1));
      RegCloseKey(k);
    }
  }
  // Removes the program's whole key, so that the version holds only for the object's lifetime.
  ~WindowsVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::string key_;
};

OVK_CHILD(count_enumerations) {
  // Read before the library loads, because loading is what enumerates. The difference then counts
  // this process's own passes.
  const LONG before = SimEnumerationCount();
  ApiLibrary api;
  if (!api) return -1;
  RawTable raw;
  const bool found = !raw.noHardware(0);
  // Packs two answers into one exit code: one enumeration with a receiver found gives 11, no
  // enumeration and none found gives 0.
  return static_cast<int>(SimEnumerationCount() - before) * 10 + (found ? 1 : 0);
}

TEST_F(SharedTable, DiscoveryRunsOnlyWhereTheReceiverDriverExists) {
  AddDevices(1);
  const struct {
    const char* version;
    int expected;  // enumerations x 10 + receiver found
  } cases[] = {{"win95", 0}, {"nt40", 0}, {"win98", 11}, {"winme", 11}, {"win2k", 11}, {"win10", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Must be set before the child starts. The library is not loaded in this process, so each
    // child creates the table itself and has to decide about discovery.
    WindowsVersion version(c.version);
    EXPECT_EQ(Child("count_enumerations"), c.expected);
  }
}

OVK_CHILD(second_process) {
  const LONG before = SimEnumerationCount();
  ApiLibrary api;
  if (!api) return 1;
  RawTable raw;
  // Each failed check sets a bit of its own, so the exit code names them all: 20 is 4 + 16, a
  // wrong path and the held receiver opened. An exit code of 1 means that the library did not
  // load.
  int failures = 0;
  // The parent and this process.
  if (raw.attachCount() != 2) failures |= 2;
  for (int s = 0; s < 3; ++s)
    if (raw.path(s) != PathOf(s)) failures |= 4;
  if (SimEnumerationCount() != before) failures |= 8;
  // The receiver that the first process holds is refused, the others open.
  if (API_FN(api, OpenRadioDevice)(1) != 0) failures |= 16;
  const int h = API_FN(api, OpenRadioDevice)(2);
  if (h != 2) failures |= 32;
  API_FN(api, CloseRadioDevice)(h);
  uint32_t recordSize = 0;
  // Only two of the three receivers are listed, because the parent holds the first. A receiver
  // held by the calling process itself would be counted.
  if (API_FN(api, K7GetRadioList2)(nullptr, 0, &recordSize) != 2 || recordSize != 196) failures |= 64;
  return failures;
}

TEST_F(SharedTable, ASecondProcessSharesTheTableWithoutDiscovering) {
  AddDevices(3);
  ApiLibrary api;
  ASSERT_EQ(API_FN(api, OpenRadioDevice)(1), 1);
  EXPECT_EQ(Child("second_process"), 0);
  RawTable raw;
  // The child has detached, and the count is back to this process alone.
  EXPECT_EQ(raw.attachCount(), 1);
  EXPECT_EQ(SimEnumerationCount(), 1);
}

OVK_CHILD(hold_and_leave) {
  ApiLibrary api;
  const int demo = API_FN(api, K7Open)(nullptr);
  const int device = API_FN(api, OpenRadioDevice)(1);
  API_FN(api, OpenRadioDevice)(1);  // nested
  // Nothing is closed beforehand, so the unload has to drop the nested open as well as the demo
  // slot. Otherwise the same happens when the process exits.
  if (arg == "unload") api.Unload();
  // The receiver has slot 0 and the demo slot 1, so handles 2 and 1 give 201.
  return demo * 100 + device;  // process exit unloads the rest
}

TEST_F(SharedTable, UnloadReleasesEverySlotTheProcessHeld) {
  AddDevices(1);
  // Stays loaded through both rounds. Without it the child's exit would discard the table and
  // there would be nothing left to look at.
  ApiLibrary api;
  RawTable raw;
  for (const char* how : {"unload", "exit"}) {
    SCOPED_TRACE(how);
    EXPECT_EQ(Child("hold_and_leave", how), 2 * 100 + 1);
    EXPECT_EQ(raw.openCount(0), 0);
    EXPECT_EQ(raw.device(0), kNoDevice);
    EXPECT_FALSE(SimIsOpen(0));
    EXPECT_EQ(raw.openCount(1), 0) << "demo slot left claimed";
    EXPECT_EQ(raw.attachCount(), 1);
  }
}

TEST_F(SharedTable, TheLastUnloadDiscardsTheTable) {
  AddDevices(1);
  {
    // The only user of the table, so the end of this scope is the last unload.
    ApiLibrary api;
    EXPECT_EQ(RawTable().path(1), "");
  }
  EXPECT_FALSE(RawTable().valid());
  // This second receiver is unknown to the first table. Its path can appear in slot 1 only if the
  // next load builds a new table and enumerates again, which makes the count 2.
  AddDevices(1);
  ApiLibrary api;
  RawTable raw;
  EXPECT_EQ(raw.path(1), PathOf(1));
  EXPECT_EQ(SimEnumerationCount(), 2);
}

namespace {

HWND HiddenWindowOfThisProcess() {
  // Each search goes on after the window found before. Other processes with the library loaded
  // have windows of the same class, so the process id decides.
  for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "__OVK751API__", nullptr));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId()) return w;
  }
  return nullptr;
}

}  // namespace

TEST_F(SharedTable, ReloadingRegistersTheHiddenWindowClassAgain) {
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    ApiLibrary api(Variant::Production);
    ASSERT_TRUE(api);
    HWND window = HiddenWindowOfThisProcess();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    // The window procedure must lie in the image loaded now, not a former one.
    MEMORY_BASIC_INFORMATION info{};
    // For an address inside a loaded module AllocationBase is the module's base, so comparing it
    // with the module handle tells which image the procedure belongs to.
    VirtualQuery(reinterpret_cast<void*>(GetClassLongPtrA(window, GCLP_WNDPROC)), &info, sizeof info);
    EXPECT_EQ(info.AllocationBase, static_cast<void*>(api.module()));
    api.Unload();
    // Window and class must both be gone after the unload. A class left behind would still name a
    // procedure in the freed image and get in the way of the next registration.
    EXPECT_EQ(HiddenWindowOfThisProcess(), nullptr);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(api.module(), "__OVK751API__", &wc));
  }
}

OVK_CHILD(foreign_handle) {
  ApiLibrary api;
  const int h = std::stoi(arg);
  RADIO_INFO info{};
  info.size = sizeof info;
  uint8_t eeprom[256];
  char path[260];
  // Counts the calls that accept the handle; a process that does not own it must get 0.
  int accepted = 0;
  accepted += API_FN(api, CloseRadioDevice)(h);
  accepted += API_FN(api, K7GetEEP)(h, eeprom);
  accepted += API_FN(api, K7GetInfo)(h, &info);
  accepted += API_FN(api, K7GetPath)(h, path, sizeof path);
  accepted += API_FN(api, K7GetPath2)(h) != nullptr;
  accepted += API_FN(api, IsDeviceConnected)(h);
  return accepted;
}

TEST_F(SharedTable, BadHandlesFailTheHandleCheck) {
  ApiLibrary api;
  const int demo = API_FN(api, K7Open)(nullptr);
  ASSERT_EQ(demo, 1);
  EXPECT_EQ(Child("foreign_handle", "1"), 0) << "a handle held by another process";
  // 0 and 17 lie just outside the valid handles 1 to 16, -1 is negative, and 2 is in range but its
  // slot is not open.
  for (int h : {0, 17, -1, 2}) {
    SCOPED_TRACE(h);
    RADIO_INFO info{};
    info.size = sizeof info;
    uint8_t eeprom[256];
    char path[260];
    EXPECT_FALSE(API_FN(api, CloseRadioDevice)(h));
    EXPECT_FALSE(API_FN(api, K7GetEEP)(h, eeprom));
    EXPECT_FALSE(API_FN(api, K7GetInfo)(h, &info));
    EXPECT_FALSE(API_FN(api, K7GetPath)(h, path, sizeof path));
    EXPECT_EQ(API_FN(api, K7GetPath2)(h), nullptr);
    EXPECT_FALSE(API_FN(api, IsDeviceConnected)(h));
  }
  EXPECT_TRUE(API_FN(api, CloseRadioDevice)(demo));
  EXPECT_FALSE(API_FN(api, CloseRadioDevice)(demo)) << "a closed handle";
}

namespace {

// Writes one 32-bit value into the live table, as a process that corrupts or
// outlives it might.
void WriteTable(size_t offset, uint32_t value) {
  // Opens the existing table and never creates one; without a table nothing is written.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "OVK751APIMemFile");
  if (!mapping) return;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) {
    std::memcpy(static_cast<uint8_t*>(view) + offset, &value, sizeof value);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

}  // namespace

// Claims receivers and ends killed, so that the library never lets go:
// arg "receiver" opens the first simulated receiver with a scan holding its
// slot lock and one demo slot; "demos" opens every demo slot.
OVK_CHILD(hold_and_get_killed) {
  ApiLibrary api;
  if (arg == "receiver") {
    const int h = API_FN(api, OpenRadioDevice)(1);
    if (h != 1 || !API_FN(api, K7Open)(nullptr)) return 1;
    // Static because the scan thread goes on using the array after K7BlockScan has returned.
    static uint32_t f[100];
    for (uint32_t& hz : f) hz = 1000000;
    // At 200 ms for each of 100 elements the scan would take about 20 seconds, so it is still
    // running when the process is ended.
    SimSetMeasureDelay(200);
    if (!API_FN(api, K7BlockScan)(h, f, 100, 256, 1000000, nullptr, 0)) return 2;
    RawTable raw;
    const DWORD t0 = GetTickCount();
    // Waits until the scan thread really holds the slot lock, for 10 seconds at most. Ending the
    // process earlier could leave the lock free and the case untested.
    while (raw.lockHolder(0) == 0)
      if (GetTickCount() - t0 > 10000) return 3;
  } else {
    // No receiver is present in this variant, so all 16 slots are demo slots.
    for (int i = 0; i < 16; ++i)
      if (!API_FN(api, K7Open)(nullptr)) return 4;
  }
  TerminateProcess(GetCurrentProcess(), 0);  // no unload runs
  return 5;
}

TEST_F(SharedTable, SlotsHeldByAKilledProcessAreReclaimed) {
  for (const char* variant : {"receiver", "demos"}) {
    SCOPED_TRACE(variant);
    SimReset();
    const bool receiver = std::strcmp(variant, "receiver") == 0;
    if (receiver) AddDevices(1);
    ApiLibrary api;  // keeps the table
    ASSERT_EQ(Child("hold_and_get_killed", variant), 0);
    // The delay set by the child outlives it in the simulator and would slow down the tuning
    // below.
    SimSetMeasureDelay(0);
    if (receiver) {
      uint32_t recordSize = 0;
      EXPECT_EQ(API_FN(api, K7GetRadioList2)(nullptr, 0, &recordSize), 1) << "listed again";
      // The dead scan thread left the slot lock held.
      EXPECT_EQ(ovktest::RunChild("tune_first_receiver", {}, 10000), 0) << "tuned in time";
      EXPECT_EQ(API_FN(api, OpenRadioDevice)(1), 1);
    }
    // Beside the receiver in slot 0 there are 15 demo slots, otherwise 16. All must open, which
    // they can only do if those of the ended child were taken back.
    for (int i = receiver ? 1 : 0; i < 16; ++i) EXPECT_NE(API_FN(api, K7Open)(nullptr), 0) << "demo " << i;
    // Discards the table, so the next variant starts with a new one.
    api.Unload();
  }
}

// The demo slot arg was claimed by the parent; this process, started after
// that claim, is written in as its owner, as if it had been given the id of
// an owner that ended. It must not pass for the owner, and the slot is free.
OVK_CHILD(given_a_dead_owners_id) {
  ApiLibrary api;
  const int h = std::stoi(arg);
  // Only the owner's id is changed. The rest of the claim stays as the parent made it, so it is
  // older than this process.
  WriteTable(SlotAt(h - 1) + kOwner, GetCurrentProcessId());
  RADIO_INFO info{};
  info.size = sizeof info;
  // Must be refused although the id matches. The open that follows then has to find the slot free
  // and hand out the same handle again.
  if (API_FN(api, K7GetInfo)(h, &info)) return 1;
  return API_FN(api, K7Open)(nullptr) == h ? 0 : 2;
}

TEST_F(SharedTable, AnOwnerIdOfAProcessStartedAfterTheClaimIsNotTheOwner) {
  ApiLibrary api;
  const int demo = API_FN(api, K7Open)(nullptr);
  ASSERT_EQ(demo, 1);
  EXPECT_EQ(Child("given_a_dead_owners_id", "1"), 0);
}

namespace {

// Loads the simulated library on a thread of its own that pumps messages;
// later loads it again there and reports whether an arrival was entered.
struct PumpingLoader {
  // module and arrivalEntered need no lock: the loading thread writes module before it sets
  // loaded, and arrivalEntered before it ends, and the test waits for each before reading.
  HMODULE module = nullptr;
  HANDLE loaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE reload = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool arrivalEntered = false;
};

bool ArrivalEntered(int device) {
  SimAddDevice(SerialOf(device).c_str(), FALSE);
  SimPlug(device);
  RawTable raw;
  // Looks through all slots, since the test asks only whether the arrival was entered, not where.
  for (int s = 0; s < 16; ++s)
    if (raw.path(s) == PathOf(device)) return true;
  return false;
}

DWORD WINAPI PumpAndReload(void* p) {
  auto* l = static_cast<PumpingLoader*>(p);
  l->module = LoadLibraryA(LibraryPath(Variant::Simulated).c_str());
  SetEvent(l->loaded);
  // Returns WAIT_OBJECT_0 once reload is set and a higher value when messages are waiting. Windows
  // made on this thread get their messages only here, so it has to keep pumping while the other
  // thread frees the library.
  while (MsgWaitForMultipleObjects(1, &l->reload, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HMODULE again = LoadLibraryA(LibraryPath(Variant::Simulated).c_str());
  // Device 1, because the test's own thread has added device 0 before it sets reload.
  l->arrivalEntered = ArrivalEntered(1);
  FreeLibrary(again);
  return 0;
}

// One comparison covers both ends: an address below base wraps round to a huge number. With base
// 0x1000 and size 0x100, 0x10FF is inside, while 0xFFF and 0x1100 are not.
bool InRange(LONG_PTR address, uintptr_t base, size_t size) { return static_cast<uintptr_t>(address) - base < size; }

}  // namespace

TEST_F(SharedTable, FreedOnAnotherThreadTheHiddenWindowKeepsNoProcedureInTheFreedImage) {
  PumpingLoader loader;
  HANDLE thread = CreateThread(nullptr, 0, PumpAndReload, &loader, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(loader.loaded, 10000), WAIT_OBJECT_0);
  ASSERT_NE(loader.module, nullptr);
  const auto base = reinterpret_cast<uintptr_t>(loader.module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(loader.module);
  // Read before FreeLibrary, because the headers are part of the image that goes away.
  const size_t size = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew)->OptionalHeader.SizeOfImage;
  // Frees the library on a thread other than the one that loaded it. A window can be destroyed
  // only by the thread that created it, so a window may still exist here.
  FreeLibrary(loader.module);
  for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "__OVK751API__", nullptr));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId()) continue;
    // Both places are checked: the procedure of an existing window and the one its class would
    // give to new windows.
    EXPECT_FALSE(InRange(GetWindowLongPtrA(w, GWLP_WNDPROC), base, size)) << "window procedure";
    EXPECT_FALSE(InRange(GetClassLongPtrA(w, GCLP_WNDPROC), base, size)) << "class procedure";
  }
  {
    ApiLibrary api;  // loaded again on this thread
    ASSERT_TRUE(api);
    EXPECT_TRUE(ArrivalEntered(0)) << "on the freeing thread";
  }
  // Set only after the library above has been unloaded again, so the loading thread gets a fresh
  // load too.
  SetEvent(loader.reload);
  // The thread uses loader and its events until it ends, so it must be finished before the handles
  // are closed.
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(loader.arrivalEntered) << "on the loading thread";
  CloseHandle(thread);
  CloseHandle(loader.loaded);
  CloseHandle(loader.reload);
}
