// The receiver clients against stand-in libraries: a K751 library that cannot
// be loaded or lacks exports, and the other models' libraries. The stand-ins
// log every call, so these tests also show what the caches keep from the
// library.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "FakeApiControl.h"
#include "K742Client.h"
#include "K745Client.h"
#include "K751Client.h"
#include "K755Client.h"
#include "RadioList.h"

namespace {

// Built from the stored length, so a comparison covers the whole text and doesn't depend on a
// terminating null.
std::string Text(const KQString& s) { return std::string(s.text, s.length); }

// The stand-ins beside the program, by the names the clients load.
using Fake = FakeApiControl;

// The record starts zeroed, so copying the serial and model without their terminators still leaves
// terminated strings, provided each is shorter than its field. The upper limit of 1300000000
// differs from the clients' fallback of 30000000, which lets a test tell which source was used.
RADIO_INFO Record(const char* model, const char* serial = "00004711") {
  RADIO_INFO info{};
  info.size = sizeof info;
  std::memcpy(info.serial, serial, std::strlen(serial));
  std::memcpy(info.model, model, std::strlen(model));
  info.minFrequency = 100000;
  info.maxFrequency = 1300000000;
  return info;
}

// The stand-in refuses to load while this lives.
struct RefusedLoad {
  // The variable belongs to the whole process, so this object has to be declared before the client
  // whose load it should block. Passing null in the destructor deletes the variable, and later
  // tests can load again.
  RefusedLoad() { SetEnvironmentVariableA("FAKE_API_REFUSE_LOAD", "1"); }
  ~RefusedLoad() { SetEnvironmentVariableA("FAKE_API_REFUSE_LOAD", nullptr); }
};

TEST(K751ClientWithoutLibrary, NeverOpensAndEveryCallAnswersZero) {
  RefusedLoad refused;
  K751Client client;
  EXPECT_EQ(client.module, nullptr);
  EXPECT_EQ(client.K7GetInfo, nullptr);
  EXPECT_EQ(client.Bind(), 0);
  EXPECT_EQ(client.OpenBySerial("00004711"), 0);
  EXPECT_EQ(client.OpenByIndex(1), 0);
  EXPECT_EQ(client.IsOpen(), 0);
  // With nothing open the setters must leave the caches at their initial values, 0 and 0.5. A
  // cache that took the new value would claim a setting no receiver has.
  client.SetFrequency(7000000);
  client.SetVolume(1.0f);
  EXPECT_EQ(client.frequency, 0u);
  EXPECT_EQ(client.volume, 0.5f);
  EXPECT_EQ(client.GetSignalStrengthdBm(), 0.0f);
  EXPECT_EQ(client.DspOpen(1), 0);
  EXPECT_EQ(client.StreamingStart(), 0);
  EXPECT_EQ(client.GetLock(0), 0);
  client.Close();

  // Without a library there is no record buffer at all, unlike a library that counts zero radios,
  // where the list keeps a non-null pointer.
  K751RadioList list;
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.records, nullptr);
}

// This folder's K751 library lacks the information record, CloseRadioDevice,
// dspClose, StreamingStart, SetFrequency, IsDeviceConnected and
// K7GetInternalRSSI.
class K751ClientPartial : public testing::Test {
 protected:
  Fake fake_{"OVK7510API"};
};

TEST_F(K751ClientPartial, OpensWithTheFallbackIdentityAndNeverCallsAMissingExport) {
  OV_K7_EEPROM eeprom{};
  std::memcpy(eeprom.serial, "00004711", 8);
  fake_.SetEeprom(eeprom);
  K751Client client;
  ASSERT_NE(client.module, nullptr);
  EXPECT_EQ(client.K7GetInfo, nullptr);
  EXPECT_EQ(client.dsp.dspClose, nullptr);

  // K7GetInfo is missing, so the identity comes from elsewhere: the serial from the caller, and
  // the interface kind, model name and 9000 to 30000000 range from fixed fallbacks.
  ASSERT_EQ(client.OpenBySerial("00004711"), 1);
  EXPECT_EQ(client.radioHandle, 3u);
  EXPECT_EQ(Text(client.serial), "00004711") << "the caller's text";
  EXPECT_EQ(client.interfaceKind, 7);
  EXPECT_EQ(Text(client.modelName), "Orvantis K751");
  EXPECT_EQ(client.minFrequency, 9000u);
  EXPECT_EQ(client.maxFrequency, 30000000u);
  // The raw EEPROM image is kept as well; its serial starts at byte 200.
  EXPECT_EQ(0, std::memcmp(client.eepromImage + 200, "00004711", 8));

  client.SetFrequency(7000000);
  EXPECT_EQ(client.frequency, 0u);
  EXPECT_EQ(client.IsDeviceConnected(), 0);
  EXPECT_EQ(client.GetInternalRSSI(), 0u);
  EXPECT_EQ(client.StreamingStart(), 0);

  ASSERT_EQ(client.DspOpen(1), 1);
  // Changing the mask from 1 to 3 means closing the old DSPs first. dspClose is missing here, so
  // the call fails before reaching dspOpen and the mask stays 1, as the single dspOpen line in the
  // final log confirms.
  EXPECT_EQ(client.DspOpen(3), 0) << "the open mask cannot be closed";
  EXPECT_EQ(client.dspMask, 1u);
  EXPECT_EQ(client.DspClose(), 0);
  EXPECT_EQ(client.dspMask, 1u);

  // CloseRadioDevice is missing too, yet the client still clears its own handle, kind and serial.
  client.Close();
  EXPECT_EQ(client.radioHandle, 0u);
  EXPECT_EQ(client.interfaceKind, 0);
  EXPECT_EQ(Text(client.serial), "");
  EXPECT_EQ(fake_.Log(), "K7Open 1 0\nK7GetEEP 3 0\ndspOpen 3 1\n");
}

TEST_F(K751ClientPartial, OpenByIndexFallsBackToAnEmptySerial) {
  K751Client client;
  fake_.Set("OpenRadioDevice", 6);
  // An index gives the client no serial text to fall back on, so without a record the serial stays
  // empty. The index itself reaches the library unchanged.
  ASSERT_EQ(client.OpenByIndex(2), 1);
  EXPECT_EQ(client.radioHandle, 6u);
  EXPECT_EQ(Text(client.serial), "");
  EXPECT_EQ(client.interfaceKind, 7);
  EXPECT_TRUE(fake_.Called("OpenRadioDevice 2"));
}

// Opens one model's client in a library that reports this interface text.
struct Identity {
  int kind;
  std::string name;
  std::string serial;
  uint64_t maxHz;
};

// The client is destroyed on return, so its texts are copied into strings first. Every
// instantiation has the same signature, which lets the case table hold them as plain function
// pointers.
template <class Client>
Identity OpenAs(const char* serial) {
  Client client;
  EXPECT_EQ(client.OpenBySerial(serial), 1);
  return {client.interfaceKind, Text(client.modelName), Text(client.serial), client.maxFrequency};
}

TEST(OtherModelClients, NameTheirReceiversFromTheInterfaceText) {
  const struct {
    const char* library;
    const char* model;  // null: K7GetInfo fails
    Identity (*open)(const char*);
    int kind;
    const char* name;
  } cases[] = {
      {"OVK742API", "K7PCIv10", OpenAs<K742Client>, 1, "Orvantis K742i"},
      {"OVK742API", "K7SERv10", OpenAs<K742Client>, 2, "Orvantis K742e/Ser"},
      {"OVK742API", "K7USBv10", OpenAs<K742Client>, 3, "Orvantis K742e/USB"},
      {"OVK742API", nullptr, OpenAs<K742Client>, 1, "Orvantis K742"},
      {"OVK745API", "K7PCIv11", OpenAs<K745Client>, 4, "Orvantis K745i"},
      {"OVK745API", "K7SERv11", OpenAs<K745Client>, 5, "Orvantis K745e/Ser"},
      {"OVK745API", "K7USBv11", OpenAs<K745Client>, 6, "Orvantis K745e/USB"},
      {"OVK745API", nullptr, OpenAs<K745Client>, 4, "Orvantis K745"},
      {"OVK755API", "K7PCIv20", OpenAs<K755Client>, 9, "Orvantis K755i"},
      {"OVK755API", "K7SERv20", OpenAs<K755Client>, 0, ""},
      {"OVK755API", "K7USBv20", OpenAs<K755Client>, 10, "Orvantis K755e"},
      {"OVK755API", nullptr, OpenAs<K755Client>, 9, "Orvantis K755"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + (c.model ? c.model : "no record"));
    Fake fake(c.library);
    if (c.model) fake.SetInfo(Record(c.model));
    else fake.Set("K7GetInfo", 0);
    // The caller's serial differs from the record's on purpose: the record wins when there is one,
    // and CALLER01 survives only when K7GetInfo fails. The K7SERv20 case shows that an
    // unrecognised interface text still opens, with kind 0 and no name, but keeps the record's
    // serial and range.
    const Identity got = c.open("CALLER01");
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.serial, c.model ? "00004711" : "CALLER01");
    EXPECT_EQ(got.maxHz, c.model ? 1300000000u : 30000000u);
  }
}

TEST(OtherModelClients, TheK745KeepsOnlyItsOwnLibrary) {
  // Module handles are process-wide, so a K742 library left loaded by something else would make
  // the check inside the block meaningless.
  ASSERT_EQ(GetModuleHandleA("OVK742API"), nullptr);
  {
    K745Client client;
    EXPECT_EQ(GetModuleHandleA("OVK742API"), nullptr) << "the K742 part's library was freed";
    EXPECT_EQ(client.module, GetModuleHandleA("OVK745API"));
    EXPECT_NE(client.K7GetInfo2, nullptr);
    EXPECT_NE(client.fmwApi.SetFMW, nullptr);
    // The codec pointers must lead into the K745 library; one left over from the freed K742
    // library would point at unloaded code.
    EXPECT_EQ(client.codec.CodecStart,
              reinterpret_cast<decltype(client.codec.CodecStart)>(GetProcAddress(client.module, "CodecStart")));
  }
  EXPECT_EQ(GetModuleHandleA("OVK745API"), nullptr);
}

TEST(OtherModelClients, TheCodecStreamCallsTheRegisteredPairOnTheLibrarysThread) {
  Fake fake("OVK742API");
  K742Client client;
  ASSERT_EQ(client.OpenBySerial("00004711"), 1);
  EXPECT_EQ(client.CodecStart(), -1);
  EXPECT_TRUE(fake.Fire("CodecStart")) << "no pair registered: nothing is called";

  struct Seen {
    void* context = nullptr;
    K742Client* client = nullptr;
    DWORD thread = 0;
  } seen;
  // The lambda captures nothing so that it can convert to a function pointer; its state travels
  // through the context pointer instead, and must stay alive while the stream can call back.
  client.codecCallback.Set(
      [](void* context, K742Client* c) {
        auto* s = static_cast<Seen*>(context);
        s->context = context;
        s->client = c;
        s->thread = GetCurrentThreadId();
      },
      &seen);
  // The fields are read without a lock afterwards, so the test relies on Fire returning after the
  // callback has finished.
  ASSERT_TRUE(fake.Fire("CodecStart"));
  EXPECT_EQ(seen.context, &seen);
  EXPECT_EQ(seen.client, &client);
  EXPECT_NE(seen.thread, 0u);
  EXPECT_NE(seen.thread, GetCurrentThreadId());

  // The log shows both arguments as one number, 2005 for 2 and 5.
  EXPECT_EQ(client.CodecRead(2, 5), 77);
  EXPECT_EQ(client.CodecStop(), 1);
  const std::string log = fake.Log();
  EXPECT_NE(log.find("CodecStart 3 0\nCodecRead 3 2005\nCodecStop 3 0\n"), std::string::npos) << log;
}

// The cached setters of the DSP-capable clients, shown on the K755's library.
class CachedSetters : public testing::Test {
 protected:
  void SetUp() override {
    // Opening makes library calls of its own; the reset drops them so that the first Sent covers
    // just the test's setters.
    ASSERT_EQ(client_.OpenBySerial("00004711"), 1);
    fake_.Reset();
  }
  // The calls logged since the last look.
  std::string Sent() {
    std::string log = fake_.Log();
    fake_.Reset();
    return log;
  }
  // Declared before the client because members are built in order and destroyed in reverse.
  Fake fake_{"OVK755API"};
  K755Client client_;
};

TEST_F(CachedSetters, SendOnlyChangesAndCacheWhatTheLibraryTook) {
  client_.SetVolume(0.5f);
  EXPECT_EQ(Sent(), "") << "0.5 is the cached default";
  // The range 0 to 1 maps onto 0 to 31: 1.0 is sent as 31, and 0.1 gives 3.1, sent as 3.
  client_.SetVolume(1.0f);
  EXPECT_EQ(Sent(), "SetVolume 3 31\n");
  client_.SetVolume(0.1f);
  EXPECT_EQ(Sent(), "SetVolume 3 3\n") << "truncated toward zero";

  // The library receives the low 32 bits, 7000000, while the cache keeps all 64. Caching the
  // shortened value would make the repeated call look like a change and send it again.
  const uint64_t above32 = (uint64_t{1} << 32) + 7000000;
  client_.SetFrequency(above32);
  EXPECT_EQ(Sent(), "SetFrequency 3 7000000\n");
  EXPECT_EQ(client_.frequency, above32);
  client_.SetFrequency(above32);
  EXPECT_EQ(Sent(), "");

  client_.SetNoiseBlanker(0, 100);
  EXPECT_EQ(Sent(), "") << "the defaults";
  client_.SetNoiseBlanker(0, 120);
  EXPECT_EQ(Sent(), "SetNoiseBlanker 0 120\n") << "either value counts";

  client_.SetFMW(1);
  client_.SetFMW(1);
  EXPECT_EQ(Sent(), "SetFMW 3 1\n");
  EXPECT_EQ(client_.fmw, 1);

  // A refused value must stay out of the cache, otherwise the second call would compare equal and
  // the receiver would never get the setting.
  fake_.Set("SetAtten", 0);
  client_.SetAtten(1);
  EXPECT_EQ(client_.atten, 0) << "refused";
  fake_.Set("SetAtten", 1);
  client_.SetAtten(1);
  EXPECT_EQ(Sent(), "SetAtten 3 1\nSetAtten 3 1\n") << "a refused value is sent again";
  EXPECT_EQ(client_.atten, 1);

  EXPECT_FLOAT_EQ(client_.GetSignalStrengthdBm(), -80.0f);
}

TEST_F(CachedSetters, SoftAgcComparesAndCachesAtMostSixteenBytes) {
  struct {
    SOFT_AGC_PARAMS params;
    uint8_t beyond[24];
  } block{};
  // The stated size of 40 covers the 16-byte record plus the 24 filler bytes behind it. The cache
  // limits it to 16, so the 0xEE bytes can't spill into neighbouring fields.
  block.params = {40, 60, 5, 500};
  std::memset(block.beyond, 0xEE, sizeof block.beyond);
  client_.SetSoftAGC(&block.params);
  EXPECT_EQ(Sent(), "SetSoftAGC 40 60\n") << "passed on unchanged";
  EXPECT_EQ(client_.softAgc.size, 16u);
  EXPECT_EQ(client_.softAgc.maxGainDb, 60u);
  EXPECT_EQ(client_.softAgc.decayMs, 500u);

  // Size 16 with the same values matches the limited copy in the cache, so nothing is sent.
  SOFT_AGC_PARAMS same{16, 60, 5, 500};
  client_.SetSoftAGC(&same);
  EXPECT_EQ(Sent(), "");
  // Eight bytes hold just the size and the gain. The 9s lie beyond them, so the cached attack time
  // remains 5.
  SOFT_AGC_PARAMS shorter{8, 60, 9, 9};
  client_.SetSoftAGC(&shorter);
  EXPECT_EQ(Sent(), "SetSoftAGC 8 60\n") << "its size differs";
  EXPECT_EQ(client_.softAgc.size, 8u);
  EXPECT_EQ(client_.softAgc.attackMs, 5u) << "only the first 8 bytes were taken";
}

TEST_F(CachedSetters, ReopeningDspsStopsWhenTheOldOnesCannotBeClosed) {
  ASSERT_EQ(client_.DspOpen(1), 1);
  // The refused close ends the attempt: the log has no dspOpen with mask 3, and the mask still
  // describes the DSPs that are open.
  fake_.Set("dspClose", 0);
  EXPECT_EQ(client_.DspOpen(3), 0);
  EXPECT_EQ(client_.dspMask, 1u);
  EXPECT_EQ(Sent(), "dspOpen 3 1\ndspClose 3 1\n");

  fake_.Set("dspClose", 1);
  // Closing works now, but the library answers 1 where 3 was asked for, and the client counts any
  // other mask as failure.
  fake_.Set("dspOpen", 1);
  EXPECT_EQ(client_.DspOpen(3), 0) << "the library opened another mask";
  EXPECT_EQ(client_.dspMask, 1u);
}

TEST(OtherModelLists, RefreshTakesEveryRecordTheLibraryCounts) {
  Fake fake("OVK742API");
  fake.SetInfo(Record("K7PCIv10"));
  fake.Set("K7GetRadioList2", 3);
  // The constructor already fills the list, in two calls: the first with size 0 to learn the
  // count, the second with room for 3 records of 196 bytes, 588 in all.
  K742RadioList list;
  ASSERT_EQ(list.count, 3u);
  EXPECT_STREQ(list.records[2].serial, "00004712");
  EXPECT_EQ(fake.Log(), "K7GetRadioList2 0 0\nK7GetRadioList2 588 0\n");

  fake.Set("K7GetRadioList2", 0);
  list.Refresh();
  EXPECT_EQ(list.count, 0u);
  EXPECT_NE(list.records, nullptr);
}

}  // namespace
