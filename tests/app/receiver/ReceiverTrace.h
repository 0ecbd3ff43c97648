/*
 * Puts a receiver's activity into a Trace, as text lines in the order things happen and as the raw
 * arguments of each notification. Traced hands itself to Trace::Attach once its base is built, so
 * anything raised by the base constructor is not recorded. The attached closures keep plain
 * pointers to both objects, so the Trace must outlive the receiver and neither may be moved.
 */
#pragma once
// A receiver component whose events, signal polls and plug-in notifications
// land in one ordered trace, for the tests of the receiver classes.
#include <cstdio>
#include <string>
#include <vector>

#include "TmyReceiver.h"

namespace rxtest {

struct Notification {
  int code;
  unsigned long value;
  int size;
  // The sender's own pointer, not a copy: compare its address, and read through it only while the
  // sender's buffer exists.
  void* data;
};

class Trace {
 public:
  void Add(const std::string& s) { lines.push_back(s); }
  void Clear() {
    lines.clear();
    notes.clear();
  }

  // Records every event of the component and its notification closure.
  void Attach(TmyReceiver& rx) {
    const std::pair<TNotifyEvent*, const char*> events[] = {
        // clang-format off
        {&rx.OnFrequencyChanged, "OnFrequencyChanged"}, {&rx.OnModeChanged, "OnModeChanged"},
        {&rx.OnAGCChanged, "OnAGCChanged"},             {&rx.OnAttenChanged, "OnAttenChanged"},
        {&rx.OnIFGainChanged, "OnIFGainChanged"},       {&rx.OnPowerChanged, "OnPowerChanged"},
        {&rx.OnSignalChanged, "OnSignalChanged"},       {&rx.OnSquelchChanged, "OnSquelchChanged"},
        {&rx.OnVolumeChanged, "OnVolumeChanged"},       {&rx.OnMuteChanged, "OnMuteChanged"},
        {&rx.OnScanModeChanged, "OnScanModeChanged"},   {&rx.OnSquelchedChanged, "OnSquelchedChanged"},
        {&rx.OnAudioNoise, "OnAudioNoise"},             {&rx.OnAfcChanged, "OnAfcChanged"},
        {&rx.OnDefeatChanged, "OnDefeatChanged"},       {&rx.OnPreAmpChanged, "OnPreAmpChanged"},
        {&rx.OnBandwidthChanged, "OnBandwidthChanged"}, {&rx.OnIFShiftChanged, "OnIFShiftChanged"},
        {&rx.OnDisconnect, "OnDisconnect"},
        // clang-format on
    };
    for (const auto& [event, name] : events) {
      // The closure needs its own copy of the name; in C++17 a lambda cannot capture a structured
      // binding.
      std::string n = name;
      TmyReceiver* self = &rx;
      *event = [this, n, self](TObject* sender) { Add(sender == self ? n : n + " (wrong sender)"); };
    }
    rx.PluginNotify = [this](int code, unsigned long value, int size, void* data) {
      // The code is in hex without a prefix and the value is signed: code 0x1200, value -200, size
      // 0 gives "N 1200 -200 0".
      char buf[64];
      std::snprintf(buf, sizeof buf, "N %x %ld %d", code, static_cast<long>(value), size);
      Add(buf);
      notes.push_back({code, value, size, data});
    };
  }

  std::vector<std::string> lines;
  std::vector<Notification> notes;
};

// Counts signal polls into the trace.
template <class Base>
class Traced : public Base {
 public:
  explicit Traced(Trace& t) : Base(nullptr), trace(t) { trace.Attach(*this); }
  void UpdateNow() override {
    ++polls;
    // Added before the base call, so events raised by the poll follow this line.
    trace.Add("UpdateNow");
    Base::UpdateNow();
  }
  Trace& trace;
  int polls = 0;
};

}  // namespace rxtest
