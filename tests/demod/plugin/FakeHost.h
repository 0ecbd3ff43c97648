#pragma once
// A plug-in host for the demodulator's tests: it builds a receiver's
// capability block, logs every command the plug-in sends, answers the
// queries from a table and, when asked, relays like the application's host
// (demodulator data, capabilities and the goodbye come back as
// notifications inside the call).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "qlx.h"

namespace demodtest {

struct HostCommand {
  int32_t plugin;
  int32_t code;
  uint32_t value;
  int32_t size;
  std::string data;  // a copy of the bytes sent
  DWORD tick = 0;    // when it arrived
};

// A host's capability block: header, DSP description, one frequency range.
class CapsBlock {
 public:
  CapsBlock(const char* maker, const char* product, const char* serial, bool withDsp = true)
      : bytes_(sizeof(RADIODEVCAPS) + sizeof(QLX_DSPINFO) + sizeof(QLX_FREQRANGE), 0) {
    RADIODEVCAPS* c = caps();
    c->Size = static_cast<uint32_t>(bytes_.size());
    c->HeaderSize = sizeof(RADIODEVCAPS);
    c->RangeRecordSize = sizeof(QLX_FREQRANGE);
    Text(c->Manufacturer, maker);
    Text(c->Product, product);
    Text(c->Serial, serial);
    c->Features = 0x3;
    c->V276 = 31;
    c->V280 = 1;
    c->ModeRecordSize = sizeof(QLX_MODEREC);
    auto* dsp = reinterpret_cast<QLX_DSPINFO*>(bytes_.data() + sizeof(RADIODEVCAPS));
    std::strcpy(dsp->Maker, "Analog Devices");
    std::strcpy(dsp->Chip, "ADSP-2185");
    if (withDsp) c->Dsp = dsp;
    auto* range = reinterpret_cast<QLX_FREQRANGE*>(dsp + 1);
    *range = {9, 30000, 1};
    c->RangeCount = 1;
    c->Ranges = range;
  }
  RADIODEVCAPS* caps() { return reinterpret_cast<RADIODEVCAPS*>(bytes_.data()); }

 private:
  // NUL-padded, without a terminator when the text fills the field.
  template <size_t N>
  static void Text(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text), N));
  }
  std::vector<uint8_t> bytes_;
};

class FakeHost {
 public:
  explicit FakeHost(QLX_PLUGIN_NOTIFY notify = nullptr, int32_t hostHandle = 1)
      : notify_(notify), hostHandle_(hostHandle) {
    current_ = this;
    answers[QLX_GET_POWER] = 1;
    answers[QLX_GET_FREQUENCY] = 7050000;
  }
  ~FakeHost() { current_ = nullptr; }

  static int32_t __stdcall Callback(int32_t plugin, int32_t code, uint32_t value, int32_t size, void* data) {
    return current_ ? current_->Handle(plugin, code, value, size, data) : QLX_NOT_HANDLED;
  }

  int32_t hostHandle() const { return hostHandle_; }
  // Relays SET_DEMOD_DATA, SET_CAPABILITIES and CLOSED as the application's
  // host does.
  bool relay = false;
  std::map<uint32_t, int32_t> answers;  // GET_SETTING query -> answer
  SQUELCHPARAMS squelch{50, 20, {}};
  int32_t squelchFlags = 0;
  std::vector<HostCommand> log;
  // Blocks come from the receiver's threads: the log and the hook are taken
  // under this lock.
  mutable std::recursive_mutex mutex;
  // A relaying host's other plug-ins may change the stream status record's
  // samples (int16, 256 of them) during the call.
  std::function<void(int16_t* samples, uint32_t count)> statusHook;
  // Called with each logged command's code once it is logged, on the
  // sender's thread and without the lock: a test does something while the
  // plug-in is inside the call.
  std::function<void(int32_t code)> commandHook;
  // Stream status records are counted and the last one kept, not logged (a
  // running stream sends about 60 a second).
  size_t statusCount = 0;
  std::string lastStatus;
  std::vector<int32_t> relayed;  // notifications sent back by the relay

  std::vector<int32_t> Codes(size_t from = 0) const {
    std::lock_guard lock(mutex);
    std::vector<int32_t> codes;
    for (size_t i = from; i < log.size(); ++i) codes.push_back(log[i].code);
    return codes;
  }
  size_t Count(int32_t code) const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const auto& c : log) n += c.code == code;
    return n;
  }
  // Valid while no other thread adds to the log.
  const HostCommand* Last(int32_t code) const {
    std::lock_guard lock(mutex);
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }

 private:
  int32_t Handle(int32_t plugin, int32_t code, uint32_t value, int32_t size, void* data) {
    std::function<void(int32_t code)> hook;
    {
      std::lock_guard lock(mutex);
      if (code == QLX_CMD_STREAM_STATUS && data && size >= 16) {
        ++statusCount;
        if (statusHook) statusHook(reinterpret_cast<int16_t*>(static_cast<char*>(data) + 16), (size - 16) / 2);
        lastStatus.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        return 0;
      }
      HostCommand c{plugin, code, value, size, {}, GetTickCount()};
      if (data && size > 0) c.data.assign(static_cast<const char*>(data), static_cast<size_t>(size));
      log.push_back(c);
      if (code == QLX_CMD_GET_SETTING) {
        if (value == static_cast<uint32_t>(QLX_GET_SQUELCH)) {
          if (data && size >= static_cast<int32_t>(sizeof squelch)) std::memcpy(data, &squelch, sizeof squelch);
          return squelchFlags;
        }
        auto it = answers.find(value);
        return it == answers.end() ? 0 : it->second;
      }
      hook = commandHook;
    }
    if (hook) hook(code);
    // Relayed without the lock: the plug-in's reaction may wait for its
    // block thread, which may be sending a record meanwhile.
    if (!relay || !notify_) return 0;
    if (code == QLX_CMD_SET_DEMOD_DATA) Relay(QLX_NOTIFY_DEMOD_DATA, value, size, data);
    if (code == QLX_CMD_SET_CAPABILITIES) Relay(QLX_NOTIFY_CAPABILITIES, value, size, data);
    if (code == QLX_CMD_CLOSED) Relay(QLX_NOTIFY_PLUGIN_STOPPED, 0x481, size, data);
    return 0;
  }
  void Relay(int32_t code, uint32_t value, int32_t size, void* data) {
    relayed.push_back(code);
    notify_(hostHandle_, code, value, size, data);
  }

  QLX_PLUGIN_NOTIFY notify_;
  int32_t hostHandle_;
  static inline FakeHost* current_ = nullptr;
};

}  // namespace demodtest
