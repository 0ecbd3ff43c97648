// The library as the demodulator plug-in's client drives it: bound by name,
// opened by serial, its DSPs reopened, and the first stream read from inside
// its own callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "DspFixture.h"

using namespace apitest;

namespace {

// Zero-based simulator index, given to SerialOf, SimStreamPush and SimIsOpen. It is not a handle:
// the library calls take whatever K7Open returned.
constexpr int kUsb = 2;

// Shared by the test thread and the stream callback. lib and handle must be set before
// StreamingStart; data is guarded by the mutex, while the atomics let the test poll without taking
// it.
struct StreamClient {
  HMODULE lib;
  int handle;
  std::atomic<uint32_t> bytesRead{0};
  std::atomic<int> calls{0};
  std::atomic<bool> dspAnswered{false};
  std::vector<uint8_t> data;
  std::mutex mutex;
};

void __stdcall OnStream(void* user) {
  auto* c = static_cast<StreamClient*>(user);
  auto read = reinterpret_cast<decltype(&StreamingRead)>(GetProcAddress(c->lib, "StreamingRead"));
  auto dspReadFn = reinterpret_cast<decltype(&dspRead)>(GetProcAddress(c->lib, "dspRead"));
  uint8_t buffer[4096];
  // Re-entrant calls from the stream thread, as the plug-in makes them.
  const uint32_t n = read(c->handle, buffer, sizeof buffer);
  uint16_t word = 0;
  // Succeeds only if one word was read and it is the 0x2185 the test wrote to 0x4100 before
  // starting the stream. The flag is never cleared, so one good answer is enough.
  if (dspReadFn(c->handle, 3, 1, 0x4100, &word, 1) == 1 && word == 0x2185) c->dspAnswered = true;
  {
    std::lock_guard lock(c->mutex);
    c->data.insert(c->data.end(), buffer, buffer + n);
  }
  // Counted after the bytes are stored, so a test that sees 3000 here finds all 3000 in data.
  c->bytesRead += n;
  ++c->calls;
}

void __stdcall NoDspInterrupt(void*) {}

class PluginContract : public DspTest {};

TEST_F(PluginContract, OpenIdentifyReopenDspsWriteAndReadTheStreamInsideItsCallback) {
  // The library is already loaded by the fixture, so this only adds a reference, which FreeLibrary
  // at the end gives back.
  HMODULE lib = LoadLibraryA("OVK7510API");
  ASSERT_EQ(lib, api_->module()) << "the name finds the library beside the program";
// Not wrapped in a block, because the variable it declares (K7Open_ for K7Open) must stay visible
// to the rest of the test.
#define BIND(name)                                                              \
  auto name##_ = reinterpret_cast<decltype(&name)>(GetProcAddress(lib, #name)); \
  ASSERT_NE(name##_, nullptr)
  BIND(K7GetRadioList2);
  BIND(K7Open);
  BIND(K7GetEEP);
  BIND(K7GetInfo);
  BIND(K7GetLock);
  BIND(IsDeviceConnected);
  BIND(SetIF2Frequency);
  BIND(dspOpen);
  BIND(dspClose);
  BIND(dspReset);
  BIND(dspWrite);
  BIND(StreamingStart);
  BIND(StreamingFlush);
  BIND(StreamingStop);
  BIND(CloseRadioDevice);
#undef BIND

  uint32_t recordSize = 0;
  EXPECT_EQ(K7GetRadioList2_(nullptr, 0, &recordSize), 3);
  EXPECT_EQ(recordSize, 196u);

  const std::string serial = SerialOf(kUsb);
  const int h = K7Open_(serial.c_str());
  ASSERT_NE(h, 0);
  EXPECT_EQ(K7Open_(serial.c_str()), h) << "the host's and the plug-in's opens nest";
  uint8_t eeprom[256];
  ASSERT_TRUE(K7GetEEP_(h, eeprom));
  EXPECT_EQ(0, std::memcmp(eeprom + 192, "K7USBv13", 8));
  RADIO_INFO info{};
  info.size = sizeof info;
  ASSERT_TRUE(K7GetInfo_(h, &info));
  EXPECT_STREQ(info.serial, serial.c_str());
  EXPECT_EQ(0, std::strncmp(info.model, "K7USBv", 6));
  EXPECT_LT(info.minFrequency, info.maxFrequency);
  EXPECT_EQ(K7GetLock_(h, 0), 3);
  EXPECT_TRUE(IsDeviceConnected_(h));
  EXPECT_TRUE(SetIF2Frequency_(h, 16000));

  StreamClient client;
  client.lib = lib;
  client.handle = h;
  // dspOpen answers with the DSP number itself, so the reopening after dspClose must give 3 again.
  ASSERT_EQ(dspOpen_(h, 3, NoDspInterrupt, &client), 3u);
  ASSERT_TRUE(dspClose_(h, 3));
  ASSERT_EQ(dspOpen_(h, 3, NoDspInterrupt, &client), 3u);
  EXPECT_NE(dspReset_(h, 3, 3), 0u);
  // Must be in place before StreamingStart, as OnStream looks for this value.
  const uint16_t word = 0x2185;
  EXPECT_EQ(dspWrite_(h, 3, 1, 0x4100, &word, 1), 1u);

  ASSERT_EQ(StreamingStart_(h, OnStream, &client), -1);
  std::vector<uint8_t> sent(3000);
  // The pattern repeats only after 256 bytes (i = 20 gives 260, stored as 4), so most lost,
  // doubled or shifted bytes show up in the comparison.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 13);
  ASSERT_EQ(SimStreamPush(kUsb, 0, sent.data(), 1000), 1000u);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return client.bytesRead >= 1000; }, 3000));
  // Pushed only once the first 1000 bytes were read, so at least two callbacks are needed to
  // collect everything.
  ASSERT_EQ(SimStreamPush(kUsb, 0, sent.data() + 1000, 2000), 2000u);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return client.bytesRead >= 3000; }, 3000));
  {
    std::lock_guard lock(client.mutex);
    EXPECT_EQ(client.data, sent);
  }
  EXPECT_TRUE(client.dspAnswered);
  EXPECT_TRUE(StreamingFlush_(h));
  // Stopped before client goes out of scope, since the callback holds a pointer to it.
  EXPECT_TRUE(StreamingStop_(h));
  EXPECT_TRUE(dspClose_(h, 3));

  EXPECT_TRUE(CloseRadioDevice_(h));
  EXPECT_TRUE(SimIsOpen(kUsb)) << "the host still holds it";
  EXPECT_TRUE(CloseRadioDevice_(h));
  EXPECT_FALSE(SimIsOpen(kUsb));
  FreeLibrary(lib);
}

}  // namespace
