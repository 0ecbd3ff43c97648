// Opening, listing and closing receivers; the demo receiver's identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "ApiLibrary.h"
#include "ChildProcess.h"
#include "ContendingChildren.h"
#include "SimFixture.h"
#include "TableLayout.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

class ReceiverAccess : public SimTest {};

// Copies the value out because many fields lie at unaligned offsets, such as 22, 31 and 95, where
// a cast pointer would not be valid.
template <typename T>
T At(const void* record, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
  return v;
}

}  // namespace

// Fields are checked by byte offset and not through RADIO_INFO's members, so a change in the
// record's packing shows up as well as a wrong value.
TEST_F(ReceiverAccess, TheDemoReceiverReportsTheBuiltInIdentity) {
  ApiLibrary api(Variant::Production);
  const int h = API_FN(api, K7Open)(nullptr);
  // A handle is the slot index plus one. Without receivers the first demo slot is slot 0, hence
  // handle 1.
  ASSERT_EQ(h, 1);
  uint8_t info[196];
  // The fill makes a field that was never written stand out, above all those expected to be 0.
  std::memset(info, 0xAB, sizeof info);
  const uint32_t size = 196;
  // The first word tells K7GetInfo how much room the caller has, so it must be set after the fill
  // and before the call.
  std::memcpy(info, &size, 4);
  ASSERT_TRUE(API_FN(api, K7GetInfo)(h, reinterpret_cast<RADIO_INFO*>(info)));
  EXPECT_EQ(At<uint32_t>(info, 0), 196u);
  EXPECT_STREQ(reinterpret_cast<char*>(info + 4), "**DEMO**");
  EXPECT_STREQ(reinterpret_cast<char*>(info + 13), "K7PCIv13");
  EXPECT_EQ(At<uint32_t>(info, 22), 9000u);
  EXPECT_EQ(At<uint32_t>(info, 26), 30000000u);
  EXPECT_EQ(info[30], 7);
  const uint32_t bands[] = {9000, 950000, 1800000, 7300000, 30000000, 0};
  // Six 32-bit values stand back to back from offset 31: i = 1 reads offset 35 and expects 950000.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<uint32_t>(info, 31 + 4 * i), bands[i]) << i;
  EXPECT_EQ(At<uint32_t>(info, 95), 45000000u);
  EXPECT_EQ(info[99], 4);
  EXPECT_EQ(At<uint32_t>(info, 100), 45009000u);
  EXPECT_EQ(At<uint32_t>(info, 104), 75000000u);
  EXPECT_EQ(At<uint16_t>(info, 132), 0);
  const uint16_t dividers[] = {100, 200, 300, 300};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At<uint16_t>(info, 134 + 2 * i), dividers[i]);
  EXPECT_EQ(info[148], 0);
  EXPECT_EQ(0, std::memcmp(info + 149, "\x08\x02\x04\x01", 4));
  EXPECT_EQ(At<uint32_t>(info, 156), 20001234u);
  EXPECT_EQ(At<uint32_t>(info, 160), 0u);
  EXPECT_EQ(0, std::memcmp(info + 164, "\x22\x09\x00\x3F\x2B\x2B\x3F\x00", 8));
  EXPECT_EQ(At<uint32_t>(info, 172), 0xFFFFu);  // zero-extended
  EXPECT_EQ(At<uint32_t>(info, 180), 0xFFFFu);
  EXPECT_EQ(At<int32_t>(info, 184), -1);  // sign-extended
  EXPECT_EQ(At<int32_t>(info, 188), -1);
  EXPECT_EQ(At<uint32_t>(info, 192), 0xFFFFu);
  EXPECT_FALSE(RawTable().usb(0));

  uint8_t eeprom[256];
  ASSERT_TRUE(API_FN(api, K7GetEEP)(h, eeprom));
  EXPECT_EQ(0, std::memcmp(eeprom, RawTable().eeprom(0), 256));
  EXPECT_EQ(0, std::memcmp(eeprom + 192, "K7PCIv13**DEMO**", 16));
  EXPECT_TRUE(API_FN(api, IsDeviceConnected)(h));
}

TEST_F(ReceiverAccess, DemoSlotsAreTakenInOrderAndNeverOfferedAsHardware) {
  // The receiver takes slot 0, so the demo slots start at slot 1 and the first demo handle is 2.
  AddDevices(1);
  ApiLibrary api;
  EXPECT_EQ(API_FN(api, K7Open)(nullptr), 2);
  EXPECT_EQ(API_FN(api, K7Open)(nullptr), 3);
  // Argument 0 asks for the first free receiver. The second such call returns 0, although demo
  // slots are still free, because the only receiver is already open.
  EXPECT_EQ(API_FN(api, OpenRadioDevice)(0), 1);
  EXPECT_EQ(API_FN(api, OpenRadioDevice)(0), 0) << "only demo slots left";
  EXPECT_EQ(API_FN(api, K7Open)("**DEMO**"), 2) << "nested open of the first demo";
  uint32_t recordSize = 0;
  // The two open demo slots are not counted, only the one receiver.
  EXPECT_EQ(API_FN(api, K7GetRadioList2)(nullptr, 0, &recordSize), 1);
}

TEST_F(ReceiverAccess, ANestedOpenNeedsTwoClosesAndTheDeviceClosesAtTheSecond) {
  AddDevices(1);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  ASSERT_EQ(h, 1);
  // Opening by serial finds the slot already held by this process, returns the same handle and
  // raises its open count to 2.
  EXPECT_EQ(API_FN(api, K7Open)(SerialOf(0).c_str()), h);
  EXPECT_TRUE(SimIsOpen(0));
  EXPECT_TRUE(API_FN(api, CloseRadioDevice)(h));
  EXPECT_TRUE(SimIsOpen(0));
  EXPECT_TRUE(API_FN(api, IsDeviceConnected)(h));
  EXPECT_TRUE(API_FN(api, CloseRadioDevice)(h));
  EXPECT_FALSE(SimIsOpen(0));
  EXPECT_FALSE(API_FN(api, IsDeviceConnected)(h));
  EXPECT_EQ(API_FN(api, K7Open)("NOSUCH01"), 0);
}

TEST_F(ReceiverAccess, AFirstOpenReadsTheReceiverAndItsSettings) {
  AddDevices(1);
  ApiLibrary api;
  // The registers get values before the open, so that what the getters return later can only have
  // been read from the device.
  SimRegisters* r = SimRegs(0);
  r->power = 1;
  r->frequency = 7050000;
  r->attenuator = 1;
  r->agc = 2;
  r->ifGain = 5;
  r->if2Frequency = 12345;
  // Loading the library already reads the receiver during discovery. Those calls are dropped so
  // that the log holds the open's alone.
  SimClearLog();
  const int h = API_FN(api, OpenRadioDevice)(1);
  ASSERT_EQ(h, 1);
  const std::vector<uint32_t> expected = {
      IOCTL_K7_READ_EEPROM, IOCTL_K7_SET_REFERENCE_CLOCK, IOCTL_K7_SET_IF2_FREQUENCY,
      IOCTL_K7_GET_POWER,   IOCTL_K7_GET_FREQUENCY,       IOCTL_K7_GET_ATTENUATOR,
      IOCTL_K7_GET_AGC,     IOCTL_K7_GET_IF_GAIN,         IOCTL_K7_GET_IF2_FREQUENCY};
  const std::vector<SimCall> log = SimLog();
  ASSERT_EQ(log.size(), expected.size());
  // The order matters: the IF2 frequency is set as the third call and read back as the ninth,
  // which is why the 12345 in the register is never seen.
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].code, expected[i]) << i;
  // Three little-endian words: 1, 1 and 0xFFFFFFFF. The third is where a calibrated clock
  // frequency goes, as ClockCalibrationReplacesTheReferenceClock checks; here no calibration is
  // set.
  EXPECT_EQ(0, std::memcmp(log[1].in, "\x01\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF", 12));
  EXPECT_EQ(log[2].inValue, 16000u);
  EXPECT_EQ(log[2].outSize, 1u);
  // Power and attenuator report a register value of 1 as -1, while AGC and IF gain come back as
  // the plain number.
  EXPECT_EQ(API_FN(api, GetPower)(h), -1);
  EXPECT_EQ(API_FN(api, GetFrequency)(h), 7050000u);
  EXPECT_EQ(API_FN(api, GetAtten)(h), -1);
  EXPECT_EQ(API_FN(api, GetAGC)(h), 2);
  EXPECT_EQ(API_FN(api, GetIFGain)(h), 5);
  EXPECT_EQ(API_FN(api, GetIF2Frequency)(h), 16000u) << "set at the open, then read back";
}

TEST_F(ReceiverAccess, ListsCountEveryReceiverThisProcessCanOpen) {
  AddDevices(3, true);
  ApiLibrary api;
  ASSERT_EQ(API_FN(api, OpenRadioDevice)(2), 2);  // held by the caller: counted
  uint32_t recordSize = 0;
  EXPECT_EQ(API_FN(api, K7GetRadioList2)(nullptr, 0, &recordSize), 3);
  EXPECT_EQ(recordSize, 196u);
  EXPECT_EQ(API_FN(api, K7GetRadioList2)(nullptr, 3 * 196, &recordSize), 3) << "no buffer: count only";
  EXPECT_EQ(API_FN(api, K7GetRadioList)(nullptr, 3 * 172), 3) << "no buffer: count only";

  std::vector<uint8_t> buffer(3 * 196 + 8, 0xCD);
  EXPECT_EQ(API_FN(api, K7GetRadioList2)(reinterpret_cast<RADIO_INFO*>(buffer.data()), 3 * 196, &recordSize), 3);
  // Records follow each other without gaps: record 2 starts at offset 392, its serial at 396 and
  // its model at 405.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At<uint32_t>(buffer.data(), 196 * i), 196u);
    EXPECT_STREQ(reinterpret_cast<char*>(&buffer[196 * i + 4]), SerialOf(i).c_str());
    EXPECT_STREQ(reinterpret_cast<char*>(&buffer[196 * i + 13]), "K7USBv13");
  }

  std::fill(buffer.begin(), buffer.end(), 0xCD);
  // 515 bytes are one short of three 172-byte records. Two are written, but the result is still 3,
  // the number of receivers and not of records copied.
  EXPECT_EQ(API_FN(api, K7GetRadioList)(buffer.data(), 2 * 172 + 171), 3) << "two fit";
  EXPECT_EQ(At<uint32_t>(buffer.data(), 0), 172u);
  EXPECT_EQ(At<uint32_t>(buffer.data(), 172), 172u);
  EXPECT_STREQ(reinterpret_cast<char*>(&buffer[172 + 4]), SerialOf(1).c_str());
  EXPECT_EQ(buffer[2 * 172], 0xCD) << "nothing beyond the capacity";
  EXPECT_EQ(RawTable().openCount(1), 1) << "the caller's own open survives the list";
}

// A list running beside an open and close of the same receiver must never
// close the device that the open has just given its caller.
TEST_F(ReceiverAccess, AListBesideOpenAndCloseLeavesEachOpenItsDevice) {
  AddDevices(1);
  ApiLibrary api;
  const auto list = API_FN(api, K7GetRadioList2);
  std::atomic<bool> stop{false};
  std::thread lister([&] {
    uint32_t recordSize = 0;
    while (!stop) list(nullptr, 0, &recordSize);
  });
  RawTable raw;
  int opened = 0, withoutDevice = 0;
  const DWORD t0 = GetTickCount();
  // Ends after 20000 rounds, after 3 seconds or at the first failure, whichever comes first. The
  // unsigned tick difference stays right when the counter wraps.
  for (int i = 0; i < 20000 && withoutDevice == 0 && GetTickCount() - t0 < 3000; ++i) {
    const int h = API_FN(api, OpenRadioDevice)(1);
    // An open may be refused while the list is running beside it. Such a round does not count, so
    // the check of opened below makes sure that some opens did succeed.
    if (!h) continue;
    ++opened;
    // All ones in the slot means no device handle. SetPower then shows that the handle there
    // really reaches the device.
    if (raw.device(0) == ~uintptr_t{0} || !API_FN(api, SetPower)(h, 1)) ++withoutDevice;
    API_FN(api, CloseRadioDevice)(h);
  }
  // Must come before the join, as the lister loops until it sees this.
  stop = true;
  lister.join();
  EXPECT_GT(opened, 0);
  EXPECT_EQ(withoutDevice, 0) << "of " << opened << " opens";
  EXPECT_EQ(raw.openCount(0), 0);
  EXPECT_FALSE(SimIsOpen(0));
}

TEST_F(ReceiverAccess, InfoAndPathCopyOnlyWhatFits) {
  AddDevices(1);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(0);
  ASSERT_EQ(h, 1);
  // sizeWord is the room the caller claims. Below 4 not even the size word fits and the call
  // fails; above 196 the copy is cut to the full record, so 1000 gives 196.
  const struct {
    uint32_t sizeWord;
    BOOL ok;
    uint32_t copied;
  } cases[] = {{3, FALSE, 0}, {4, TRUE, 4}, {100, TRUE, 100}, {1000, TRUE, 196}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizeWord);
    uint8_t info[300];
    std::memset(info, 0xCD, sizeof info);
    std::memcpy(info, &c.sizeWord, 4);
    EXPECT_EQ(API_FN(api, K7GetInfo)(h, reinterpret_cast<RADIO_INFO*>(info)), c.ok);
    if (!c.ok) continue;
    // The size word comes back as the number of bytes copied, not as the caller passed it.
    EXPECT_EQ(At<uint32_t>(info, 0), c.copied);
    // The first byte after the copy must keep its fill: for a size of 100 that is info[100].
    EXPECT_EQ(info[c.copied], 0xCD);
    // The serial's field covers offsets 4 to 12, so a copy of 4 bytes holds none of it.
    if (c.copied > 12) {
      EXPECT_STREQ(reinterpret_cast<char*>(info + 4), SerialOf(0).c_str());
    }
  }
  EXPECT_FALSE(API_FN(api, K7GetInfo)(h, nullptr));

  const std::string path = PathOf(0);
  std::vector<char> buffer(path.size() + 1, 'x');
  // One byte too few for the terminator makes the call fail; the path is not cut to fit.
  EXPECT_FALSE(API_FN(api, K7GetPath)(h, buffer.data(), static_cast<uint32_t>(path.size())));
  EXPECT_TRUE(API_FN(api, K7GetPath)(h, buffer.data(), static_cast<uint32_t>(path.size() + 1)));
  EXPECT_EQ(std::string(buffer.data()), path);
  EXPECT_EQ(std::string(API_FN(api, K7GetPath2)(h)), path);
}

TEST_F(ReceiverAccess, ReceiverWithAnUnknownEepromLayoutHasNoRange) {
  AddDevices(1);
  OV_K7_EEPROM image;
  {
    // Lives in a scope of its own: its unload is the last one and discards the table, so the
    // library loaded below reads the changed image afresh.
    ApiLibrary probe;  // the simulator's image of device 0
    const int h = API_FN(probe, OpenRadioDevice)(1);
    API_FN(probe, K7GetEEP)(h, &image);
  }
  image.layoutVersion = 2;
  SimSetEeprom(0, &image);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  ASSERT_EQ(h, 1);
  RADIO_INFO info{};
  info.size = sizeof info;
  ASSERT_TRUE(API_FN(api, K7GetInfo)(h, &info));
  EXPECT_EQ(info.size, 196u);
  EXPECT_EQ(info.maxFrequency, 0u);
  // With a maximum frequency of 0 even 1000000 lies outside the range, so tuning is refused.
  EXPECT_FALSE(API_FN(api, SetFrequency)(h, 1000000));
}

TEST_F(ReceiverAccess, AFailedEepromReadKeepsTheImageBefore) {
  AddDevices(1);
  // Set before the library loads, since discovery already reads the EEPROM at that point.
  SimFailCode(IOCTL_K7_READ_EEPROM, -1);
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  // The open succeeds although the EEPROM cannot be read; only the identity stays that of the
  // built-in image.
  ASSERT_EQ(h, 1);
  RADIO_INFO info{};
  info.size = sizeof info;
  API_FN(api, K7GetInfo)(h, &info);
  EXPECT_STREQ(info.serial, "**DEMO**") << "the built-in image stays";
}

namespace {

// Writes and removes C:\windows\OVK751.INI [ClockCalibration] entries.
class ClockCalibration {
 public:
  // The entry must exist before the receiver is opened, so the object is created ahead of the open
  // and must outlive it.
  ClockCalibration(const std::string& serial, const char* hz) : serial_(serial) {
    WritePrivateProfileStringA("ClockCalibration", serial_.c_str(), hz, "OVK751.INI");
  }
  // A null value deletes the entry, so later tests run without a calibration.
  ~ClockCalibration() { WritePrivateProfileStringA("ClockCalibration", serial_.c_str(), nullptr, "OVK751.INI"); }

 private:
  std::string serial_;
};

}  // namespace

TEST_F(ReceiverAccess, ClockCalibrationReplacesTheReferenceClock) {
  AddDevices(1);
  ClockCalibration setting(SerialOf(0), "19999000");
  ApiLibrary api;
  SimClearLog();
  const int h = API_FN(api, OpenRadioDevice)(1);
  RADIO_INFO info{};
  info.size = sizeof info;
  API_FN(api, K7GetInfo)(h, &info);
  EXPECT_EQ(info.refClock, 19999000u);
  // Counts the matching calls instead of expecting one at a fixed place: the calibrated clock, in
  // the third word at offset 8, must be sent exactly once.
  int sets = 0;
  for (const SimCall& c : SimLog())
    if (c.code == IOCTL_K7_SET_REFERENCE_CLOCK && std::memcmp(c.in, "\x01\0\0\0\x01\0\0\0", 8) == 0 &&
        At<uint32_t>(c.in, 8) == 19999000u)
      ++sets;
  EXPECT_EQ(sets, 1);
}

TEST_F(ReceiverAccess, ADemoClaimedWhereAReceiverWasReportsTheDemo) {
  AddDevices(1, true);
  ApiLibrary api;
  // The receiver goes away while free: its slot keeps its image but no path.
  HANDLE m = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "OVK751APIMemFile");
  auto table = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
  // Sets only the lowest bit and leaves the others in that byte alone. The zero written to the
  // path's first character makes it an empty string.
  table[SlotAt(0) + kNoHardware] |= 1;
  table[SlotAt(0) + kPath] = 0;
  // Slot 0 now counts as a demo slot and is the first free one. The claim must put the built-in
  // image back, or the demo would report the receiver's serial.
  const int h = API_FN(api, K7Open)(nullptr);
  ASSERT_EQ(h, 1);
  RADIO_INFO info{};
  info.size = sizeof info;
  API_FN(api, K7GetInfo)(h, &info);
  EXPECT_STREQ(info.serial, "**DEMO**");
  EXPECT_STREQ(info.model, "K7PCIv13");
  EXPECT_FALSE(RawTable().usb(0));
  UnmapViewOfFile(table);
  CloseHandle(m);
}

OVK_CHILD(open_first_free) {
  ApiLibrary api;
  // 100 is no valid handle, so a child that failed to meet the other one cannot pass for a
  // successful open.
  if (!ContendNow(arg)) return 100;
  const int h = API_FN(api, OpenRadioDevice)(0);
  // Keeps the receiver open until the other child has tried too. If this one left early, its slot
  // would be free again and both could rightly get handle 1.
  HoldUntilBothDone(arg);
  return h;
}

TEST_F(ReceiverAccess, TwoProcessesOpeningTheFirstFreeReceiverAtOnceGetOneEach) {
  AddDevices(2);
  // Keeps the shared table in existence before and between the children, so both work on the same
  // one.
  ApiLibrary api;
  std::array<int, 2> handles = RunContendingChildren("open_first_free");
  // Either child may win the first receiver, so only the set of handles is fixed, not their order.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(handles, (std::array<int, 2>{1, 2}));
}
