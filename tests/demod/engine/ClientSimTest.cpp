// The plug-in's K751 client over the API library built on the simulated
// receiver: opening by serial, the identity it reads, cached setters, DSP
// access, and the thunks that the library calls on its own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "K751Client.h"
#include "MessagePump.h"
#include "RadioList.h"
#include "k7ioctl.h"
#include "k7simdsp.h"

namespace {

// The tests drive one K751Client against simulated receivers and compare two views of each step:
// the fields the client keeps and what the simulator saw in its registers, DSP memory and call
// log. The fixture adds the receivers in the order of these constants, so a constant serves both
// as simulator index and, through SerialOf, as the serial to open. DSP access needs an open
// receiver and then DspOpen, and the stream tests start their streams after both. Registered
// callbacks run on library threads and record into a Seen under its mutex, while the test thread
// waits with PumpUntil and then inspects it.
constexpr int kPci = 0;
constexpr int kPci2 = 1;
constexpr int kUsb = 2;
constexpr int kSerial = 3;  // a receiver whose record names a serial interface

// Index 3 gives "SIM00004". The result is eight characters long, which the 8-byte serial copy in
// SetUp relies on.
std::string SerialOf(int device) {
  char serial[16];
  wsprintfA(serial, "SIM%05d", device + 1);
  return serial;
}

// Tests call SimClearLog just before the step under test, so that earlier opens and setters are
// not counted.
int Calls(uint32_t code) {
  int n = 0;
  for (int i = 0; i < SimLogCount(); ++i) {
    SimCall call{};
    SimLogEntry(i, &call);
    n += call.code == code;
  }
  return n;
}

std::string Text(const KQString& s) { return std::string(s.text, s.length); }

// What a registered callback saw, on which thread.
struct Seen {
  std::mutex mutex;
  std::vector<DWORD> threads;
  std::vector<void*> contexts;
  std::vector<RadioDspClient*> clients;
  std::vector<uint8_t> data;  // what the callback read inside the call
  int dspReads = 0;

  // The three vectors grow together under one lock, so index i describes the same call in each of
  // them. Callers must not hold the mutex, because std::mutex cannot be locked twice by one
  // thread.
  void Add(void* context, RadioDspClient* client) {
    std::lock_guard lock(mutex);
    threads.push_back(GetCurrentThreadId());
    contexts.push_back(context);
    clients.push_back(client);
  }
  size_t Count() {
    std::lock_guard lock(mutex);
    return threads.size();
  }
  bool WaitFor(size_t n) {
    return ovktest::PumpUntil([&] { return Count() >= n; }, 3000);
  }
};

// A stream callback that reads what is waiting, from inside the call.
template <uint32_t (RadioDspClient::*Read)(void*, uint32_t)>
void ReadInside(void* context, RadioDspClient* client) {
  auto* seen = static_cast<Seen*>(context);
  uint8_t buffer[4096];
  const uint32_t n = (client->*Read)(buffer, sizeof buffer);
  {
    // This lock ends with its block because Add below takes the same mutex.
    std::lock_guard lock(seen->mutex);
    seen->data.insert(seen->data.end(), buffer, buffer + n);
  }
  seen->Add(context, client);
}

class K751ClientSim : public testing::Test {
 protected:
  void SetUp() override {
    // Starting from an empty simulator keeps the indices right: the first device added after it
    // becomes index 0, which is kPci.
    SimReset();
    SimAddDevice(SerialOf(kPci).c_str(), FALSE);
    SimAddDevice(SerialOf(kPci2).c_str(), FALSE);
    SimAddDevice(SerialOf(kUsb).c_str(), TRUE);
    SimAddDevice(SerialOf(kSerial).c_str(), FALSE);
    // Fields not set here stay zero. The limits differ from the 9000 and 30000000 expected of the
    // other receivers, so the open test can tell that they come from this image.
    OV_K7_EEPROM image{};
    image.layoutVersion = 1;
    image.minFrequency = 10000;
    image.maxFrequency = 31000000;
    // The text fills its eight bytes and the copy leaves out the terminator, as does the serial
    // copy that follows.
    std::memcpy(image.model, "K7SERv13", 8);
    std::memcpy(image.serial, SerialOf(kSerial).c_str(), 8);
    SimSetEeprom(kSerial, &image);
    client_ = std::make_unique<K751Client>();
    // A client without its library has null function pointers to call, so a failed load stops the
    // test here.
    ASSERT_NE(client_->module, nullptr);
  }
  void TearDown() override {
    // The client goes first, so that its destructor can still close a receiver the simulator
    // knows.
    client_.reset();
    SimReset();
  }
  K751Client& client() { return *client_; }
  int Open(int device) { return client().OpenBySerial(SerialOf(device).c_str()); }

  std::unique_ptr<K751Client> client_;
};

TEST_F(K751ClientSim, BindsAllFortyFourExportsOfTheLibrary) {
  // Both tables are walked as plain arrays of pointers, which works as long as they hold nothing
  // but function pointers. K7GetInfo lies outside them and is counted on its own; one export not
  // found would lower the sum to 43.
  const auto* basic = reinterpret_cast<void* const*>(&client().basic);
  const auto* dsp = reinterpret_cast<void* const*>(&client().dsp);
  int bound = client().K7GetInfo != nullptr;
  for (size_t i = 0; i < sizeof client().basic / sizeof(void*); ++i) bound += basic[i] != nullptr;
  for (size_t i = 0; i < sizeof client().dsp / sizeof(void*); ++i) bound += dsp[i] != nullptr;
  EXPECT_EQ(bound, 44);
  EXPECT_EQ(client().Bind(), 1);
}

TEST_F(K751ClientSim, OpenNamesTheReceiverFromItsInformationRecord) {
  const struct {
    int device;
    int kind;
    const char* name;
    uint64_t minHz, maxHz;
  } cases[] = {
      {kPci, 7, "Orvantis K751i", 9000, 30000000},
      {kUsb, 8, "Orvantis K751e/USB", 9000, 30000000},
      // The K751 client names only PCI and USB receivers.
      {kSerial, 0, "", 10000, 31000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    ASSERT_EQ(Open(c.device), 1);
    EXPECT_NE(client().radioHandle, 0u);
    EXPECT_EQ(client().IsOpen(), 1);
    EXPECT_EQ(Text(client().serial), SerialOf(c.device));
    EXPECT_EQ(client().interfaceKind, c.kind);
    EXPECT_EQ(Text(client().modelName), c.name);
    uint8_t eeprom[256];
    ASSERT_EQ(client().GetEEPROM(eeprom), 1);
    EXPECT_EQ(0, std::memcmp(eeprom, client().eepromImage, 256)) << "the image is copied at the open";
    EXPECT_EQ(client().minFrequency, c.minHz);
    EXPECT_EQ(client().maxFrequency, c.maxHz);
    // Closing inside the loop lets the next case start with no receiver open, and shows that Close
    // reaches the device.
    client().Close();
    EXPECT_FALSE(SimIsOpen(c.device));
  }
}

TEST_F(K751ClientSim, ASecondOpenClosesTheFirstAndAFailedOneLeavesNothingOpen) {
  ASSERT_EQ(Open(kPci), 1);
  ASSERT_TRUE(SimIsOpen(kPci));
  ASSERT_EQ(Open(kPci2), 1);
  EXPECT_FALSE(SimIsOpen(kPci));
  EXPECT_TRUE(SimIsOpen(kPci2));

  // No receiver has this serial. The open fails, yet the receiver held before it is closed too and
  // the identity fields are emptied.
  EXPECT_EQ(client().OpenBySerial("NOSUCH01"), 0);
  EXPECT_EQ(client().radioHandle, 0u);
  EXPECT_FALSE(SimIsOpen(kPci2));
  EXPECT_EQ(client().IsOpen(), 0);
  EXPECT_EQ(Text(client().serial), "");
  EXPECT_EQ(client().interfaceKind, 0);
  EXPECT_EQ(client().IsDeviceConnected(), 0);
}

TEST_F(K751ClientSim, OpenByIndexUsesTheLibrarysNumbering) {
  // The argument is not one of the constants above. It lands on kPci because no receiver is open
  // yet.
  ASSERT_EQ(client().OpenByIndex(0), 1) << "0 = the first free receiver";
  EXPECT_EQ(Text(client().serial), SerialOf(kPci));
  EXPECT_EQ(client().interfaceKind, 7);
}

TEST_F(K751ClientSim, FrontEndSettersReachTheDeviceAndKeepTheirValueOnlyWhenTaken) {
  ASSERT_EQ(Open(kPci), 1);
  // This is 4304967296. Cut to 32 bits it leaves 10000000 for the device register, while the
  // client keeps the full 64-bit value.
  const uint64_t above32 = (uint64_t{1} << 32) + 10000000;
  client().SetFrequency(above32);
  EXPECT_EQ(SimRegs(kPci)->frequency, 10000000u) << "the low 32 bits";
  EXPECT_EQ(client().frequency, above32);

  client().SetAtten(1);
  EXPECT_EQ(SimRegs(kPci)->attenuator, 1u);
  EXPECT_EQ(client().atten, 1);

  SimFailCode(IOCTL_K7_SET_AGC, -1);
  client().SetAGC(3);
  EXPECT_EQ(client().agc, 0) << "a refused value is not cached";
  SimFailCode(IOCTL_K7_SET_AGC, 0);
  // Clearing the log drops the refused call. Had the client kept the refused 3 and skipped an
  // equal value, the count below would be 0.
  SimClearLog();
  client().SetAGC(3);
  EXPECT_EQ(Calls(IOCTL_K7_SET_AGC), 1) << "and is sent again";
  EXPECT_EQ(client().agc, 3);
}

TEST_F(K751ClientSim, DspAccessGoesToTheOpenedDspsMemory) {
  ASSERT_EQ(Open(kPci), 1);
  const uint16_t word = 0x1234;
  EXPECT_EQ(client().DspWrite(0x4100, &word, 1), 0u) << "no DSP open";
  ASSERT_EQ(client().DspOpen(1), 1);
  // The argument is a bit mask, so 1 opens the DSP that the simulator calls index 0, and 3 in
  // later tests opens indices 0 and 1.
  EXPECT_EQ(client().dspMask, 1u);

  const uint16_t words[] = {0x1111, 0x2222, 0x3333};
  EXPECT_EQ(client().DspWrite(0x4100, words, 3), 3u);
  // Writes are checked by a simulator peek and reads by a simulator poke, so matching mistakes in
  // the client's two directions cannot cancel out.
  uint16_t peeked[3] = {};
  SimDspPeek(kPci, 0, 0x4100, peeked, 3);
  EXPECT_EQ(std::vector<uint16_t>(peeked, peeked + 3), std::vector<uint16_t>(words, words + 3));
  const uint16_t poked[] = {0xABCD, 0x0042};
  SimDspPoke(kPci, 0, 0x4200, poked, 2);
  uint16_t read[2] = {};
  EXPECT_EQ(client().DspRead(0x4200, read, 2), 2u);
  EXPECT_EQ(read[0], 0xABCD);
  EXPECT_EQ(read[1], 0x0042);

  // One boot record: two words at 0x4300, then the end mark.
  const uint16_t image[] = {2, 0x4300, 0x5555, 0x6666, 0xFFFF};
  // The length counts words, not bytes: count, address, two data words and the end mark make 5.
  EXPECT_EQ(client().DspBoot(image, 5), 1);
  // Two words are replaced here; peeked[2] still holds 0x3333 from the earlier peek.
  SimDspPeek(kPci, 0, 0x4300, peeked, 2);
  EXPECT_EQ(peeked[0], 0x5555);
  EXPECT_EQ(peeked[1], 0x6666);
  EXPECT_NE(client().DspReset(1), 0u);

  EXPECT_EQ(client().DspClose(), 1);
  EXPECT_EQ(client().dspMask, 0u);
  EXPECT_EQ(client().DspRead(0x4200, read, 2), 0u);
}

TEST_F(K751ClientSim, ReopeningTheDspsClosesTheOldMaskAndARefusalLeavesNoneOpen) {
  ASSERT_EQ(Open(kUsb), 1);
  ASSERT_EQ(client().DspOpen(1), 1);
  SimClearLog();
  // The count of 1 refuses a single call, which is why DspOpen(3) succeeds further down without
  // the failure being lifted.
  SimFailCode(IOCTL_K7_DSP_OPEN, 1);
  EXPECT_EQ(client().DspOpen(3), 0);
  EXPECT_EQ(client().dspMask, 0u);
  EXPECT_EQ(Calls(IOCTL_K7_DSP_CLOSE), 1) << "the old mask was closed first";
  // A refused call is logged as well, so the failed open counts as 1.
  EXPECT_EQ(Calls(IOCTL_K7_DSP_OPEN), 1);
  ASSERT_EQ(client().DspOpen(3), 1);
  EXPECT_EQ(client().dspMask, 3u);
}

TEST_F(K751ClientSim, CloseReleasesTheDspsButDestructionLeavesThemToTheLibrary) {
  ASSERT_EQ(Open(kPci), 1);
  ASSERT_EQ(client().DspOpen(1), 1);
  SimClearLog();
  client().Close();
  EXPECT_EQ(Calls(IOCTL_K7_DSP_CLOSE), 1);
  EXPECT_EQ(client().dspMask, 0u);
  EXPECT_FALSE(SimIsOpen(kPci));

  ASSERT_EQ(Open(kPci), 1);
  ASSERT_EQ(client().DspOpen(1), 1);
  SimClearLog();
  // After this client_ is null, so client() must not be used again in this test; the reset in
  // TearDown then does nothing.
  client_.reset();
  EXPECT_FALSE(SimIsOpen(kPci)) << "the receiver is released";
  EXPECT_EQ(Calls(IOCTL_K7_DSP_CLOSE), 0) << "by CloseRadioDevice alone";
}

TEST_F(K751ClientSim, DspInterruptsCallTheRegisteredPairOnTheLibrarysThread) {
  Seen seen;
  client().dspCallback.Set(
      [](void* context, RadioDspClient* c) {
        auto* s = static_cast<Seen*>(context);
        uint16_t word = 0;
        // The value read does not matter, just that one word arrives. The read is counted before
        // Add, so once WaitFor(2) succeeds both reads are already in dspReads.
        if (c->DspRead(0x4000, &word, 1) == 1) {
          std::lock_guard lock(s->mutex);
          ++s->dspReads;
        }
        s->Add(context, c);
      },
      &seen);
  ASSERT_EQ(Open(kPci), 1);
  ASSERT_EQ(client().DspOpen(1), 1);
  // The event may be registered some time after DspOpen returns, so the test waits for it before
  // raising an interrupt.
  ASSERT_TRUE(ovktest::PumpUntil([] { return SimDspEventRegistered(kPci) != FALSE; }, 3000));
  // One at a time: two signals of the interrupt event before the thread
  // wakes would count as one.
  ASSERT_TRUE(SimDspInterrupt(kPci, 0));
  ASSERT_TRUE(seen.WaitFor(1));
  ASSERT_TRUE(SimDspInterrupt(kPci, 0));
  ASSERT_TRUE(seen.WaitFor(2));
  std::lock_guard lock(seen.mutex);
  for (size_t i = 0; i < seen.threads.size(); ++i) {
    EXPECT_NE(seen.threads[i], GetCurrentThreadId());
    EXPECT_EQ(seen.contexts[i], &seen);
    EXPECT_EQ(seen.clients[i], &client());
  }
  EXPECT_EQ(seen.dspReads, 2) << "DSP reads work inside the callback";
}

TEST_F(K751ClientSim, BothStreamsCallTheirPairsAndAreReadInsideTheCall) {
  Seen first, second;
  client().streamCallback.Set(ReadInside<&RadioDspClient::StreamingRead>, &first);
  client().stream2Callback.Set(ReadInside<&RadioDspClient::Streaming2Read>, &second);
  ASSERT_EQ(Open(kUsb), 1);
  ASSERT_EQ(client().DspOpen(3), 1);
  // Here -1 means started; the demo receiver, which has no DSPs, returns 0.
  ASSERT_EQ(client().StreamingStart(), -1);
  ASSERT_EQ(client().Streaming2Start(0x4000, 0x4001, 0x4002), -1);

  std::vector<uint8_t> sent(1000);
  // Since 7 is odd, the byte pattern repeats only after 256 bytes, so a lost or shifted piece
  // shows up in the comparison. Byte 37, for example, is 259 cut to 3.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(SimStreamPush(kUsb, 0, sent.data(), 600), 600u);
  ASSERT_EQ(SimStreamPush(kUsb, 1, sent.data() + 600, 400), 400u);
  ASSERT_TRUE(ovktest::PumpUntil(
      [&] {
        // scoped_lock takes both mutexes without risk of deadlock. The wait is on bytes rather
        // than calls, because the data may arrive over several callbacks.
        std::scoped_lock lock(first.mutex, second.mutex);
        return first.data.size() >= 600 && second.data.size() >= 400;
      },
      3000));
  {
    // The block releases both locks before the streams are flushed and stopped, so a callback that
    // needs its mutex is not held up by this thread meanwhile.
    std::scoped_lock lock(first.mutex, second.mutex);
    EXPECT_EQ(first.data, std::vector<uint8_t>(sent.begin(), sent.begin() + 600));
    EXPECT_EQ(second.data, std::vector<uint8_t>(sent.begin() + 600, sent.end()));
    for (Seen* s : {&first, &second}) {
      ASSERT_FALSE(s->threads.empty());
      EXPECT_NE(s->threads[0], GetCurrentThreadId());
      EXPECT_EQ(s->contexts[0], s);
      EXPECT_EQ(s->clients[0], &client());
    }
    EXPECT_NE(first.threads[0], second.threads[0]) << "each stream has its own thread";
  }
  EXPECT_EQ(client().StreamingFlush(), 1);
  EXPECT_EQ(client().StreamingStop(), 1);
  EXPECT_EQ(client().Streaming2Stop(), 1);
  EXPECT_FALSE(SimStreamActive(kUsb, 0));
  EXPECT_FALSE(SimStreamActive(kUsb, 1));
}

TEST_F(K751ClientSim, AStreamWithoutARegisteredFunctionIsDrainedByNobody) {
  ASSERT_EQ(Open(kUsb), 1);
  ASSERT_EQ(client().StreamingStart(), -1);
  const uint8_t bytes[64] = {1};
  ASSERT_EQ(SimStreamPush(kUsb, 0, bytes, sizeof bytes), sizeof bytes);
  // This gives the library's thread time to run the thunk, so that the bytes found afterwards were
  // left alone and not merely not yet fetched.
  ovktest::PumpFor(100);
  uint8_t read[128];
  // The buffer is twice the 64 bytes pushed, so the exact count shows that nothing was taken and
  // nothing was added.
  EXPECT_EQ(client().StreamingRead(read, sizeof read), sizeof bytes) << "the thunk called nothing";
  EXPECT_EQ(client().StreamingStop(), 1);
}

// The demo receiver, as the plug-in meets it beside the host: the host opened
// it first, and the client's open by its serial nests in the host's.
TEST_F(K751ClientSim, OpensTheDemoReceiverByItsSerialAndReadsItsRecordAndEeprom) {
  HMODULE host = LoadLibraryA("OVK7510API");
  ASSERT_NE(host, nullptr);
  // decltype takes just the type from the header's declaration; the address comes from the loaded
  // module, so the test needs no import of these functions.
  auto open = reinterpret_cast<decltype(&::K7Open)>(GetProcAddress(host, "K7Open"));
  auto close = reinterpret_cast<decltype(&::CloseRadioDevice)>(GetProcAddress(host, "CloseRadioDevice"));
  auto connected = reinterpret_cast<decltype(&::IsDeviceConnected)>(GetProcAddress(host, "IsDeviceConnected"));
  const int demo = open(nullptr);
  ASSERT_NE(demo, 0);

  ASSERT_EQ(client().OpenBySerial("**DEMO**"), 1);
  // Both opens yield one handle, so the client's Close below must undo its own open and leave the
  // host's in place.
  EXPECT_EQ(client().radioHandle, static_cast<uint32_t>(demo));
  EXPECT_EQ(Text(client().serial), "**DEMO**");
  EXPECT_EQ(client().interfaceKind, 7);
  EXPECT_EQ(Text(client().modelName), "Orvantis K751i");
  EXPECT_EQ(client().minFrequency, 9000u);
  EXPECT_EQ(client().maxFrequency, 30000000u);
  const auto& eeprom = *reinterpret_cast<const OV_K7_EEPROM*>(client().eepromImage);
  EXPECT_EQ(0, std::memcmp(eeprom.serial, "**DEMO**", 8));
  EXPECT_EQ(0, std::memcmp(eeprom.model, "K7PCIv13", 8));
  EXPECT_EQ(client().GetLock(0), 255);
  EXPECT_EQ(client().IsBusy(), 0);
  EXPECT_EQ(client().IsDeviceConnected(), 1);
  EXPECT_EQ(client().DspOpen(1), 0) << "the demo has no DSPs";
  EXPECT_EQ(client().dspMask, 0u);
  EXPECT_EQ(client().StreamingStart(), 0);

  client().Close();
  EXPECT_TRUE(connected(demo)) << "the host's open remains";
  // The host's open has to end before FreeLibrary, since the function pointers lead into that
  // module.
  EXPECT_TRUE(close(demo));
  FreeLibrary(host);
}

TEST_F(K751ClientSim, TheRadioListHoldsARecordPerReceiver) {
  K751RadioList list;
  ASSERT_EQ(list.count, 4u);
  for (int device : {kPci, kPci2, kUsb, kSerial}) EXPECT_STREQ(list.records[device].serial, SerialOf(device).c_str());
  // Six characters are compared, which leaves the version digits free.
  EXPECT_EQ(0, std::strncmp(list.records[kUsb].model, "K7USBv", 6));

  // The list is a snapshot: removing the receivers does not change it until Refresh reads them
  // again.
  SimReset();
  list.Refresh();
  EXPECT_EQ(list.count, 0u);
  EXPECT_NE(list.records, nullptr) << "an empty allocation";
}

}  // namespace
