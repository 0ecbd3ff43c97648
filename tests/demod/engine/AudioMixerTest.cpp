// The sound-card mixer on Wine's own mixer devices, and through a stand-in
// winmm table for what Wine's mixer lacks (a source selector, several
// destinations and sources, change messages).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AudioTestSupport.h"
#include "KQ_AudioMixer.h"
#include "MessagePump.h"
#include "WinmmApi.h"

namespace {

using audiotest::Names;

// --- on Wine's mixer ---------------------------------------------------------

// The source names of the device's first destination, read directly.
std::vector<std::string> SourcesOf(UINT device, DWORD* destinationType) {
  HMIXER h = nullptr;
  std::vector<std::string> names;
  // On failure the list is empty and *destinationType is untouched, so the caller has to
  // initialise it.
  if (mixerOpen(&h, device, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return names;
  MIXERLINEA line{};
  line.cbStruct = sizeof line;
  // dwDestination is still 0 from the zeroed struct, and that is what asks for the first
  // destination. The source queries below rely on the same zero.
  mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(h), &line, MIXER_GETLINEINFOF_DESTINATION);
  *destinationType = line.dwComponentType;
  for (DWORD s = 0, n = line.cConnections; s < n; ++s) {
    MIXERLINEA source{};
    source.cbStruct = sizeof source;
    source.dwSource = s;
    mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(h), &source, MIXER_GETLINEINFOF_SOURCE);
    names.emplace_back(source.szName);
  }
  mixerClose(h);
  return names;
}

// Compares the mixer object with what winmm itself reports for each device. SourcesOf reads
// destination 0, so the name check needs that to be the destination the object settles on as well.
TEST(AudioMixer, ListsWinesDevicesAndFindsTheRecordingDestination) {
  KQ_AudioMixer m;
  const UINT count = mixerGetNumDevs();
  ASSERT_GE(count, 1u) << "the test ALSA device is missing";
  ASSERT_EQ(Names(m.deviceNames).size(), count);
  bool sawWaveIn = false;
  for (UINT i = 0; i < count; ++i) {
    MIXERCAPSA caps{};
    mixerGetDevCapsA(i, &caps, sizeof caps);
    EXPECT_EQ(Names(m.deviceNames)[i], caps.szPname);
    DWORD type = 0;
    const auto sources = SourcesOf(i, &type);
    // Collected over all devices: one whose first destination is a recording one is enough for the
    // final check.
    sawWaveIn |= type == MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    EXPECT_EQ(m.SelectDevice(static_cast<int>(i)), static_cast<int>(i));
    ASSERT_NE(m.mixer, nullptr) << i;
    EXPECT_EQ(Names(m.sourceNames), sources) << i;
    EXPECT_EQ(m.sourceLine, -1);
    // The open handle serves as the witness: selecting the same index again must leave it as it
    // is.
    const HMIXER opened = m.mixer;
    m.SelectDevice(static_cast<int>(i));
    EXPECT_EQ(m.mixer, opened) << "the current device: nothing happens";
  }
  EXPECT_TRUE(sawWaveIn);
  m.SelectDevice(-1);
  EXPECT_EQ(m.mixer, nullptr);
  EXPECT_EQ(m.sourceLine, -1);
  EXPECT_EQ(m.IsMuted(), 0);
}

// Runs on each real device: with no selector to set, SelectRecordingSource has to work through the
// mute switches of the source lines.
TEST(AudioMixer, WithoutASelectorTheRecordingSourceIsChosenByMuting) {
  KQ_AudioMixer m;
  for (int i = 0; i < KQStringList_Count(&m.deviceNames); ++i) {
    m.SelectDevice(i);
    ASSERT_GE(KQStringList_Count(&m.sourceNames), 1);
    EXPECT_FALSE(m.selector.Present()) << "Wine has no source selector";
    m.SelectSourceLine(0);
    ASSERT_TRUE(m.mute.Present()) << i;
    // Muting first makes sure that the 0 read after SelectRecordingSource comes from that call and
    // not from the device's earlier state.
    EXPECT_EQ(m.SetMute(1), 1);
    EXPECT_EQ(m.IsMuted(), 1);
    EXPECT_EQ(m.SelectRecordingSource(0, 1), 0);
    EXPECT_EQ(m.sourceLine, 0);
    EXPECT_EQ(m.IsMuted(), 0) << "the selected line is the unmuted one";
    // The device holds the value: a fresh read of the line agrees.
    m.SelectSourceLine(-1);
    m.SelectSourceLine(0);
    EXPECT_EQ(m.IsMuted(), 0);
  }
}

// --- through a stand-in winmm ------------------------------------------------

// One mixer device with a speaker destination (one source) and a recording
// destination (three sources, each with a two-channel mute switch and volume
// fader) whose selector lists the sources in another order.
struct FakeMixer {
  static constexpr DWORD kSelectorId = 1;
  static inline DWORD selectorType = MIXERCONTROL_CONTROLTYPE_MUX;  // 0: none
  static inline std::map<DWORD, std::vector<DWORD>> values;
  // Log of SetDetails calls in order. Its size tells whether a setter skipped a value that was
  // already in place.
  static inline std::vector<std::pair<DWORD, std::vector<DWORD>>> writes;
  // Counts GetDetails calls, those for the list texts included.
  static inline int reads = 0;
  // The window that Open was given for change messages, kept so that a test can check it is the
  // mixer's own.
  static inline HWND notifyWindow = nullptr;
  // Just a recognisable non-null value that is not dereferenced here. Change messages must carry
  // it to count as this mixer's.
  static inline const HMIXER kHandle = reinterpret_cast<HMIXER>(0x77);

  struct Line {
    DWORD id, type;
    const char* name;
  };
  static constexpr Line kSpeakers{0x100, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers"};
  static constexpr Line kRecording{0x200, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording"};
  static constexpr Line kSources[] = {{0x210, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic"},
                                      {0x211, MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line"},
                                      {0x212, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "CD"}};
  static constexpr Line kWaveOut{0x110, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave"};
  // Reversed against kSources: source 0, Mic, is item 2. Code that took the source index for the
  // item index would read CD's state instead.
  static constexpr const char* kSelectorTexts[] = {"CD", "Line", "Mic"};

  static DWORD MuteId(DWORD lineId) { return lineId + 0x1000; }
  static DWORD VolumeId(DWORD lineId) { return lineId + 0x2000; }

  // The state is static and would otherwise carry over from one test to the next, so the fixture
  // calls this before each test, and a test that loops over selector types calls it again.
  static void Reset() {
    selectorType = MIXERCONTROL_CONTROLTYPE_MUX;
    // In selector item order CD, Line, Mic: Mic is the selected source at first.
    values = {{kSelectorId, {0, 0, 1}}};
    for (const Line& l : kSources) {
      values[MuteId(l.id)] = {0, 0};
      // Unequal channels with an odd sum, so that a test can tell the average from either channel
      // and sees it cut to a whole number.
      values[VolumeId(l.id)] = {100, 301};
    }
    // CD starts muted while Mic and Line do not, which gives the muting test a change to make on
    // each of the three lines.
    values[MuteId(kSources[2].id)] = {1, 1};
    values[MuteId(kWaveOut.id)] = {0, 0};
    values[VolumeId(kWaveOut.id)] = {7, 7};
    writes.clear();
    reads = 0;
  }

  static UINT WINAPI NumDevs() { return 1; }
  static MMRESULT WINAPI DevCaps(UINT_PTR, LPMIXERCAPSA caps, UINT) {
    *caps = MIXERCAPSA{};
    std::strcpy(caps->szPname, "Fake Mixer");
    caps->cDestinations = 2;
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Open(LPHMIXER h, UINT, DWORD_PTR window, DWORD_PTR, DWORD) {
    notifyWindow = reinterpret_cast<HWND>(window);
    *h = kHandle;
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Close(HMIXER) { return MMSYSERR_NOERROR; }
  // Each line gets two channels, which matches the two DWORDs stored per mute and volume control.
  // connections is the number of sources of a destination, and 0 for a source line.
  static void Fill(LPMIXERLINEA out, const Line& l, DWORD destination, DWORD connections) {
    out->dwDestination = destination;
    out->dwLineID = l.id;
    out->dwComponentType = l.type;
    out->cChannels = 2;
    out->cConnections = connections;
    std::strcpy(out->szName, l.name);
  }
  // Answers by destination index or by destination plus source index. An index past the end fails
  // with MIXERR_INVALLINE, as callers that search need an end.
  static MMRESULT WINAPI LineInfo(HMIXEROBJ, LPMIXERLINEA line, DWORD flags) {
    const DWORD d = line->dwDestination;
    // The low four bits hold the kind of query; the mask drops the bits that tell what sort of
    // object the handle is.
    if ((flags & 0xF) == MIXER_GETLINEINFOF_DESTINATION) {
      if (d > 1) return MIXERR_INVALLINE;
      Fill(line, d == 0 ? kSpeakers : kRecording, d, d == 0 ? 1 : 3);
      return MMSYSERR_NOERROR;
    }
    const DWORD s = line->dwSource;
    // The speaker destination has this one source. Any other source index there falls through to
    // the next check, which refuses it because d is not 1.
    if (d == 0 && s == 0) return Fill(line, kWaveOut, 0, 0), MMSYSERR_NOERROR;
    if (d != 1 || s > 2) return MIXERR_INVALLINE;
    Fill(line, kSources[s], 1, 0);
    return MMSYSERR_NOERROR;
  }
  // Treats each request as one for a single control by type and ignores the flags. One
  // MIXERCONTROLA is filled, so pamxctrl must point to at least one.
  static MMRESULT WINAPI LineControls(HMIXEROBJ, LPMIXERLINECONTROLSA q, DWORD) {
    MIXERCONTROLA& c = *q->pamxctrl;
    c = MIXERCONTROLA{};
    c.dwControlType = q->dwControlType;
    // The selector sits on the recording destination line, not on a source. The middle test keeps
    // selectorType 0, meaning no selector, from matching a request for type 0.
    if (q->dwLineID == kRecording.id && selectorType && q->dwControlType == selectorType) {
      c.dwControlID = kSelectorId;
      // Uniform means one set of values for all channels, multiple means one value per item: 1
      // channel * 3 items gives the three DWORDs kept in values.
      c.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
      c.cMultipleItems = 3;
      return MMSYSERR_NOERROR;
    }
    // Destination lines have neither mute nor volume here, so their id stays 0. As no control has
    // id 0, the return below can use it for not found.
    const bool sourceLine = q->dwLineID != kRecording.id && q->dwLineID != kSpeakers.id;
    if (sourceLine && q->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE) c.dwControlID = MuteId(q->dwLineID);
    if (sourceLine && q->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) c.dwControlID = VolumeId(q->dwLineID);
    return c.dwControlID ? MMSYSERR_NOERROR : MIXERR_INVALCONTROL;
  }
  static MMRESULT WINAPI GetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS d, DWORD flags) {
    ++reads;
    if ((flags & 0xF) == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
      auto* texts = static_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(d->paDetails);
      for (int i = 0; i < 3; ++i) std::strcpy(texts[i].szName, kSelectorTexts[i]);
      d->cChannels = 99;  // drivers may change it; the mixer restores it
      return MMSYSERR_NOERROR;
    }
    const auto& v = values.at(d->dwControlID);
    // A control without items has cMultipleItems 0, which counts as 1: volume copies 2 * 1 DWORDs,
    // the selector 1 * 3. The request must not ask for more than values holds, since the copy does
    // not check.
    const size_t n = d->cChannels * (d->cMultipleItems ? d->cMultipleItems : 1);
    std::memcpy(d->paDetails, v.data(), n * sizeof(DWORD));
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI SetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS d, DWORD) {
    const auto* p = static_cast<const DWORD*>(d->paDetails);
    const size_t n = d->cChannels * (d->cMultipleItems ? d->cMultipleItems : 1);
    values[d->dwControlID].assign(p, p + n);
    // Logs a copy, so a later write to the same control leaves the earlier entry as it was.
    writes.emplace_back(d->dwControlID, values[d->dwControlID]);
    return MMSYSERR_NOERROR;
  }

  // Starts from the real table, so each function not replaced here still reaches winmm. A new
  // mixer call needs its own replacement, or it would be handed the made-up handle.
  static WinmmApi Table() {
    WinmmApi t = RealWinmm();
    t.mixerGetNumDevs = NumDevs;
    t.mixerGetDevCapsA = DevCaps;
    t.mixerOpen = Open;
    t.mixerClose = Close;
    t.mixerGetLineInfoA = LineInfo;
    t.mixerGetLineControlsA = LineControls;
    t.mixerGetControlDetailsA = GetDetails;
    t.mixerSetControlDetails = SetDetails;
    return t;
  }
};

class AudioMixerSeam : public testing::Test {
 protected:
  void SetUp() override { FakeMixer::Reset(); }

  audiotest::InstalledWinmm winmm_{FakeMixer::Table()};
};

TEST_F(AudioMixerSeam, WithoutADeviceGettersAnswer0AndSettersTheirValue) {
  KQ_AudioMixer m;
  EXPECT_EQ(Names(m.deviceNames), std::vector<std::string>{"Fake Mixer"});
  EXPECT_EQ(m.deviceIndex, -1);
  EXPECT_EQ(m.IsMuted(), 0);
  EXPECT_EQ(m.GetVolume(), 0u);
  EXPECT_EQ(m.GetChannelVolume(0), 0u);
  EXPECT_EQ(m.IsSourceSelected(0), 0);
  EXPECT_EQ(m.SetMute(1), 1);
  EXPECT_EQ(m.SetVolume(100), 100u);
  EXPECT_EQ(m.SetChannelMute(0, 1), 1);
  EXPECT_EQ(m.SelectRecordingSource(0, 1), 0);
  // The answers above must come from the object alone: neither a read nor a write reached the
  // driver.
  EXPECT_EQ(FakeMixer::reads, 0);
  EXPECT_TRUE(FakeMixer::writes.empty());
}

TEST_F(AudioMixerSeam, DestinationByTypeWithTheLastOneAsFallback) {
  struct Case {
    uint32_t type;
    std::vector<std::string> sources;
  };
  const Case cases[] = {
      {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, {"Wave"}},
      {MIXERLINE_COMPONENTTYPE_DST_HEADPHONES, {"Mic", "Line", "CD"}},  // none: the last destination
      {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, {"Mic", "Line", "CD"}},
  };
  KQ_AudioMixer m;
  m.SelectDevice(0);
  EXPECT_EQ(Names(m.sourceNames), cases[2].sources) << "the recording destination at first";
  for (const Case& c : cases) {
    m.SelectSourceLine(1);
    EXPECT_EQ(m.SetDestinationType(c.type), c.type);
    EXPECT_EQ(Names(m.sourceNames), c.sources) << c.type;
    EXPECT_EQ(m.sourceLine, -1) << "the line selection is dropped";
  }
}

TEST_F(AudioMixerSeam, SelectorPicksTheItemNamedLikeTheSource) {
  // Both kinds of selector are searched for and behave alike here. Reset puts the type back to
  // MUX, so the type is set after it.
  for (DWORD type : {MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLTYPE_MIXER}) {
    FakeMixer::Reset();
    FakeMixer::selectorType = type;
    KQ_AudioMixer m;
    m.SelectDevice(0);
    ASSERT_TRUE(m.selector.Present()) << type;
    EXPECT_EQ(m.selector.Channels(), 1u) << "restored after the list-text read";
    // Source 0 is item 2 in the selector, so this holds only when the item is found by its name.
    EXPECT_EQ(m.IsSourceSelected(0), 1) << "Mic";
    EXPECT_EQ(m.IsSourceSelected(1), 0) << "Line";
    EXPECT_EQ(m.IsSourceSelected(7), 0);

    EXPECT_EQ(m.SelectRecordingSource(1, 1), 1);
    ASSERT_EQ(FakeMixer::writes.size(), 1u);
    EXPECT_EQ(FakeMixer::writes[0].second, (std::vector<DWORD>{0, 1, 0})) << "items CD, Line, Mic";
    EXPECT_EQ(m.IsSourceSelected(0), 0);
    EXPECT_EQ(m.SelectRecordingSource(1, 1), 1);
    EXPECT_EQ(FakeMixer::writes.size(), 1u) << "unchanged: nothing written";
  }
}

TEST_F(AudioMixerSeam, WithoutASelectorOnlyThePreviouslySelectedLineStaysUnmuted) {
  FakeMixer::selectorType = 0;
  KQ_AudioMixer m;
  m.SelectDevice(0);
  m.SelectSourceLine(2);  // CD, muted
  // Asks for Mic while CD is the selected line: CD stays selected and becomes the unmuted one.
  EXPECT_EQ(m.SelectRecordingSource(0, 1), 0);
  EXPECT_EQ(m.sourceLine, 2);
  EXPECT_EQ(FakeMixer::values[FakeMixer::MuteId(0x210)], (std::vector<DWORD>{1, 1}));
  EXPECT_EQ(FakeMixer::values[FakeMixer::MuteId(0x211)], (std::vector<DWORD>{1, 1}));
  EXPECT_EQ(FakeMixer::values[FakeMixer::MuteId(0x212)], (std::vector<DWORD>{0, 0}));
  // One write per line, as each of them changes: Mic and Line from 0 to 1, CD from 1 to 0.
  EXPECT_EQ(FakeMixer::writes.size(), 3u);
}

TEST_F(AudioMixerSeam, MuteAndVolumeOfTheSelectedLine) {
  KQ_AudioMixer m;
  m.SelectDevice(0);
  m.SelectSourceLine(0);
  EXPECT_EQ(m.sourceLineType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
  EXPECT_EQ(m.SetMute(0), 0);
  EXPECT_TRUE(FakeMixer::writes.empty()) << "already unmuted";
  EXPECT_EQ(m.SetMute(1), 1);
  EXPECT_EQ(FakeMixer::values[FakeMixer::MuteId(0x210)], (std::vector<DWORD>{1, 1}));
  // The second write: the switch now holds 1 for channel 0 and 0 for channel 1, and one muted
  // channel is enough for IsMuted.
  EXPECT_EQ(m.SetChannelMute(1, 0), 0);
  EXPECT_EQ(m.IsMuted(), 1) << "channel 0 still muted";
  EXPECT_EQ(m.GetChannelMute(1), 0);
  // Channel 2 does not exist on a two-channel line: the setter hands its argument back, the getter
  // answers 0, and the write count stays at 2.
  EXPECT_EQ(m.SetChannelMute(2, 1), 1);
  EXPECT_EQ(m.GetChannelMute(2), 0);
  EXPECT_EQ(FakeMixer::writes.size(), 2u);

  EXPECT_EQ(m.GetVolume(), 200u) << "(100 + 301) / 2";
  EXPECT_EQ(m.GetChannelVolume(1), 301u);
  EXPECT_EQ(m.SetChannelVolume(0, 100), 100u);
  EXPECT_EQ(FakeMixer::writes.size(), 2u) << "unchanged channel: nothing written";
  m.SetVolume(500);
  m.SetVolume(500);
  EXPECT_EQ(FakeMixer::writes.size(), 4u) << "the volume is always written";
  EXPECT_EQ(FakeMixer::values[FakeMixer::VolumeId(0x210)], (std::vector<DWORD>{500, 500}));
}

TEST_F(AudioMixerSeam, ChangeMessagesOfItsOwnMixerReReadAndCallBack) {
  KQ_AudioMixer m;
  m.SelectDevice(0);
  m.SelectSourceLine(1);
  ASSERT_EQ(FakeMixer::notifyWindow, m.window);
  struct Calls {
    int selector = 0, mute = 0, volume = 0;
  } calls;
  // Each callback is a plain function with a context pointer. The lambdas capture nothing and
  // reach the counters through that pointer.
  m.selectorChanged = {[](void* c, KQ_AudioMixer*) { ++static_cast<Calls*>(c)->selector; }, &calls};
  m.muteChanged = {[](void* c, KQ_AudioMixer*) { ++static_cast<Calls*>(c)->mute; }, &calls};
  m.volumeChanged = {[](void* c, KQ_AudioMixer*) { ++static_cast<Calls*>(c)->volume; }, &calls};

  // Changes the value behind the object's back, as another program would. Only a fresh read can
  // give (40 + 60) / 2 = 50.
  FakeMixer::values[FakeMixer::VolumeId(0x211)] = {40, 60};
  const auto handle = reinterpret_cast<WPARAM>(FakeMixer::kHandle);
  // SendMessageA returns after the window has handled the message, so the results can be checked
  // straight away without pumping.
  EXPECT_EQ(SendMessageA(m.window, MM_MIXM_CONTROL_CHANGE, handle, FakeMixer::VolumeId(0x211)), 0);
  EXPECT_EQ(m.GetVolume(), 50u) << "re-read from the mixer";
  SendMessageA(m.window, MM_MIXM_CONTROL_CHANGE, handle, FakeMixer::MuteId(0x211));
  SendMessageA(m.window, MM_MIXM_CONTROL_CHANGE, handle, FakeMixer::kSelectorId);
  SendMessageA(m.window, MM_MIXM_CONTROL_CHANGE, 0x1234, FakeMixer::MuteId(0x211));  // another mixer
  SendMessageA(m.window, MM_MIXM_CONTROL_CHANGE, handle, FakeMixer::MuteId(0x210));  // not the selected line
  // A line change, unlike a control change, must not raise any of the three counts.
  SendMessageA(m.window, MM_MIXM_LINE_CHANGE, handle, 0x211);
  EXPECT_EQ(calls.volume, 1);
  EXPECT_EQ(calls.mute, 1);
  EXPECT_EQ(calls.selector, 1);
  // A null mixer handle does not match the open one, so even a known control id is refused.
  EXPECT_FALSE(m.HandleControlChange(nullptr, FakeMixer::kSelectorId));
}

}  // namespace
