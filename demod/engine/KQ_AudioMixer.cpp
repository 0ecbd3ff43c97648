/*
 * Drives one winmm mixer device for recording by keeping a local copy of the source selector and
 * of one source line's mute and volume. Loading runs as a chain, from Reopen through
 * LoadDestination to LoadLineControls, and a change at one stage reloads the stages after it.
 * Getters answer from the copies, while setters change a copy and write the whole control back.
 * Driver messages reach the hidden window, refresh the matching copy and then run its callback.
 * The line member is shared scratch that holds the line queried last, so the order of the queries
 * matters.
 */
#include "KQ_AudioMixer.h"

#include <cstring>

#include "Toolkit.h"
#include "WinmmApi.h"

namespace {

constexpr char kClassName[] = "KQ_AudioMixer";
constexpr DWORD kNoControl = static_cast<DWORD>(-1);

// The mixer calls take a generic object handle; MIXER_OBJECTF_HMIXER in their flags says that it
// is an open mixer.
HMIXEROBJ Object(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

}  // namespace

// Puts the record into the absent state that Present tests for, with no channels, no items and no
// value buffer.
void MixerControlRecord::Clear() {
  details = MIXERCONTROLDETAILS{};
  details.cbStruct = sizeof details;
  details.dwControlID = kNoControl;
  details.cbDetails = sizeof(DWORD);
  values.clear();
}

// Creates the window before any mixer is opened, because mixerOpen needs it as the target of its
// messages. No device is open afterwards; deviceIndex stays -1 until SelectDevice.
KQ_AudioMixer::KQ_AudioMixer() {
  KQStringList_Construct(&deviceNames);
  KQStringList_Construct(&sourceNames);

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = ModuleHandle;
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // a second registration fails harmlessly
  window = CreateWindowA(kClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, ModuleHandle, nullptr);
  if (window) {
    ShowWindow(window, SW_HIDE);
    // Messages sent while CreateWindowA runs find this slot still zero and go to the default
    // handling.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  selector.Clear();
  mute.Clear();
  volume.Clear();

  const WinmmApi& mm = Winmm();
  for (UINT i = 0, n = mm.mixerGetNumDevs(); i < n; ++i) {
    // A device that does not answer still gets an entry, an empty one, so a position in
    // deviceNames equals the winmm device number.
    if (mm.mixerGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = '\0';
    KQStringList_Add_String(&deviceNames, caps.szPname);
  }
  LoadLineControls();
}

KQ_AudioMixer::~KQ_AudioMixer() {
  // Goes through Reopen to close the mixer while the window it notifies still exists.
  SelectDevice(-1);
  if (window) {
    // Cleared first, so messages sent by DestroyWindow no longer reach this object.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  KQStringList_Destruct(&deviceNames, 0);
  KQStringList_Destruct(&sourceNames, 0);
}

// For both messages wParam carries the mixer handle and lParam the line or control id. A control
// change that matches none of the watched controls falls through to the default procedure.
LRESULT CALLBACK KQ_AudioMixer::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<KQ_AudioMixer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && message == MM_MIXM_LINE_CHANGE) {
    self->HandleLineChange(reinterpret_cast<HMIXER>(wParam), static_cast<DWORD>(lParam));
    return 0;
  }
  if (self && message == MM_MIXM_CONTROL_CHANGE &&
      self->HandleControlChange(reinterpret_cast<HMIXER>(wParam), static_cast<DWORD>(lParam)))
    return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Returns the index asked for even when the device does not open; mixer is null then. Choosing the
// same index again does nothing, so a new attempt needs Reopen.
int KQ_AudioMixer::SelectDevice(int index) {
  if (index != deviceIndex) {
    deviceIndex = index;
    Reopen();
  }
  return index;
}

void KQ_AudioMixer::CloseMixer() {
  if (mixer) Winmm().mixerClose(mixer);
  mixer = nullptr;
}

void KQ_AudioMixer::Reopen() {
  CloseMixer();
  if (deviceIndex == -1) {
    // No device: nothing is loaded and no line is selected.
    selector.Clear();
    selectorTexts.clear();
    KQStringList_Clear(&sourceNames);
    sourceLine = -1;
    LoadLineControls();
    return;
  }
  const WinmmApi& mm = Winmm();
  HMIXER opened = nullptr;
  // CALLBACK_WINDOW makes the driver report line and control changes to the hidden window.
  if (mm.mixerOpen(&opened, static_cast<UINT>(deviceIndex), reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) ==
      MMSYSERR_NOERROR)
    mixer = opened;
  // LoadDestination loops up to caps.cDestinations, so the capabilities must be those of the
  // device just opened.
  if (mixer) mm.mixerGetDevCapsA(static_cast<UINT_PTR>(deviceIndex), &caps, sizeof caps);
  LoadDestination();
}

uint32_t KQ_AudioMixer::SetDestinationType(uint32_t type) {
  if (type != destinationType) {
    destinationType = type;
    LoadDestination();
  }
  return type;
}

// Index -1 deselects: LoadLineControls then leaves mute and volume absent.
int KQ_AudioMixer::SelectSourceLine(int index) {
  if (index != sourceLine) {
    sourceLine = index;
    LoadLineControls();
  }
  return index;
}

// Looks up one control by type and sizes its value buffer. The line member must already describe
// the line lineId belongs to, since the channel count comes from it. When the lookup fails the
// record is left untouched.
bool KQ_AudioMixer::FindControl(DWORD lineId, DWORD type, MixerControlRecord& control) {
  MIXERCONTROLA found{};
  found.cbStruct = sizeof found;
  MIXERLINECONTROLSA query{};
  query.cbStruct = sizeof query;
  query.dwLineID = lineId;
  query.dwControlType = type;
  query.cControls = 1;
  query.cbmxctrl = sizeof found;
  query.pamxctrl = &found;
  if (Winmm().mixerGetLineControlsA(Object(mixer), &query, MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER) !=
      MMSYSERR_NOERROR)
    return false;
  control.details.dwControlID = found.dwControlID;
  // A uniform control has one value for the whole line, so a uniform mute on a stereo line gets 1
  // channel, not 2.
  control.details.cChannels = (found.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
  control.details.cMultipleItems = (found.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? found.cMultipleItems : 0;
  // A control without multiple items reports 0 items but still needs one value per channel. Two
  // channels with 3 items take 6 values, two channels without items take 2.
  const uint32_t items = control.Items() ? control.Items() : 1;
  control.values.assign(static_cast<size_t>(control.Channels()) * items, 0);
  // This is the size of one value, not of the buffer.
  control.details.cbDetails = sizeof(DWORD);
  control.details.paDetails = control.values.data();
  return true;
}

bool KQ_AudioMixer::ReadValues(MixerControlRecord& control) {
  // Set again on each call because LoadDestination points the selector's details at the text array
  // for a while.
  control.details.cbDetails = sizeof(DWORD);
  control.details.paDetails = control.values.data();
  return Winmm().mixerGetControlDetailsA(Object(mixer), &control.details,
                                         MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
}

// The driver's result is not looked at, so the local copy keeps the new values even if the write
// is refused.
void KQ_AudioMixer::WriteValues(MixerControlRecord& control) {
  control.details.cbDetails = sizeof(DWORD);
  control.details.paDetails = control.values.data();
  Winmm().mixerSetControlDetails(Object(mixer), &control.details,
                                 MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER);
}

void KQ_AudioMixer::LoadDestination() {
  KQStringList_Clear(&sourceNames);
  if (!mixer) return;
  const WinmmApi& mm = Winmm();
  // Stops at the first destination of the wanted type. If none matches, line and destination stay
  // at the last one examined.
  for (DWORD d = 0; d < caps.cDestinations; ++d) {
    line = MIXERLINEA{};
    line.cbStruct = sizeof line;
    line.dwDestination = d;
    mm.mixerGetLineInfoA(Object(mixer), &line, MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER);
    destination = d;
    if (line.dwComponentType == destinationType) break;
  }

  selector.Clear();
  selectorTexts.clear();
  // A MUX, which picks one source, is tried first; a MIXER, which can combine several, is the
  // second choice.
  if (FindControl(line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, selector) ||
      FindControl(line.dwLineID, MIXERCONTROL_CONTROLTYPE_MIXER, selector)) {
    const uint32_t items = selector.Items() ? selector.Items() : 1;
    selectorTexts.assign(static_cast<size_t>(selector.Channels()) * items, MIXERCONTROLDETAILS_LISTTEXTA{});
    const DWORD channels = selector.details.cChannels;
    selector.details.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);
    selector.details.paDetails = selectorTexts.data();
    // The channel count is put back after the text query, so it stays the one the values were
    // sized with. ReadValues then points the details back at the values.
    if (mm.mixerGetControlDetailsA(Object(mixer), &selector.details,
                                   MIXER_GETCONTROLDETAILSF_LISTTEXT | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR)
      selector.details.cChannels = channels;
    ReadValues(selector);
  }

  // Saved first, because the loop overwrites line with the source lines.
  const DWORD sources = line.cConnections;
  for (DWORD s = 0; s < sources; ++s) {
    line = MIXERLINEA{};
    line.cbStruct = sizeof line;
    line.dwDestination = destination;
    line.dwSource = s;
    if (mm.mixerGetLineInfoA(Object(mixer), &line, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) !=
        MMSYSERR_NOERROR)
      line.szName[0] = '\0';
    // Added even with an empty name, so a position in sourceNames equals the source number of the
    // line.
    KQStringList_Add_String(&sourceNames, line.szName);
  }
  sourceLine = -1;
  LoadLineControls();
}

// Reloads mute and volume for sourceLine. Both are cleared first, so a line without such a
// control, or one that cannot be queried, leaves them absent instead of showing the previous
// line's values.
void KQ_AudioMixer::LoadLineControls() {
  mute.Clear();
  volume.Clear();
  if (!mixer || sourceLine == -1) return;
  line = MIXERLINEA{};
  line.cbStruct = sizeof line;
  line.dwDestination = destination;
  line.dwSource = static_cast<DWORD>(sourceLine);
  if (Winmm().mixerGetLineInfoA(Object(mixer), &line, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) !=
      MMSYSERR_NOERROR) {
    sourceLineType = 0;
    return;
  }
  sourceLineType = line.dwComponentType;
  if (FindControl(line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, mute)) ReadValues(mute);
  if (FindControl(line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, volume)) ReadValues(volume);
}

// --- the source selector ---------------------------------------------------

int KQ_AudioMixer::SelectorItemOf(int source) const {
  // Selector items and source lines are numbered separately, so they are matched by name. With
  // sources "Mic", "Line" and items "Line", "Mic", source 0 gives item 1. For equal names the
  // first item wins.
  const char* name = KQStringList_Get(&sourceNames, source);
  if (!name) return -1;
  for (uint32_t i = 0; i < selector.Items() && i < selectorTexts.size(); ++i)
    if (std::strcmp(selectorTexts[i].szName, name) == 0) return static_cast<int>(i);
  return -1;
}

int KQ_AudioMixer::IsSourceSelected(int source) {
  if (!Usable(selector)) return 0;
  const int item = SelectorItemOf(source);
  // Values lie channel after channel, so this index reads the item in the first channel.
  return item < 0 ? 0 : static_cast<int>(selector.values[item]);
}

// With a usable selector, clears the other items and sets this one; without it, the choice is made
// through the mute switches of the lines and the answer is 0.
int KQ_AudioMixer::SelectRecordingSource(int source, int value) {
  if (Usable(selector) && source >= 0 && static_cast<uint32_t>(source) < selector.Items()) {
    const int item = SelectorItemOf(source);
    if (item < 0) return 0;
    if (selector.values[item] != static_cast<DWORD>(value)) {
      for (DWORD& v : selector.values) v = 0;
      // The item is set in each channel's block: with 4 items and 2 channels, item 2 sits at
      // indexes 2 and 6.
      for (uint32_t c = 0; c < selector.Channels(); ++c) selector.values[c * selector.Items() + item] = value;
      WriteValues(selector);
    }
    return static_cast<int>(selector.values[item]);
  }
  MuteAllButSelected();
  return 0;
}

// Without a selector, recording from one line means muting all the others.
void KQ_AudioMixer::MuteAllButSelected() {
  // Remembered because the loop selects the other lines one by one to load their mute controls.
  const int32_t kept = sourceLine;
  for (int32_t s = 0; s < KQStringList_Count(&sourceNames); ++s) {
    if (s == kept) continue;
    SelectSourceLine(s);
    if (Usable(mute) && !IsMuted()) {
      for (DWORD& v : mute.values) v = 1;
      WriteValues(mute);
    }
  }
  // Reloads the controls of the kept line, which is then unmuted if needed. With -1 no line is
  // kept, and mute stays absent here.
  SelectSourceLine(kept);
  if (Usable(mute) && IsMuted()) {
    for (DWORD& v : mute.values) v = 0;
    WriteValues(mute);
  }
}

// --- mute and volume of the selected line ------------------------------------

int KQ_AudioMixer::IsMuted() {
  // One muted channel is enough for the line to count as muted.
  if (!Usable(mute)) return 0;
  for (uint32_t c = 0; c < mute.Channels(); ++c)
    if (mute.values[c]) return 1;
  return 0;
}

int KQ_AudioMixer::SetMute(int value) {
  if (!Usable(mute) || IsMuted() == value) return value;
  // Clearing the mute reaches both channels of a stereo line even if just one was muted.
  for (uint32_t c = 0; c < mute.Channels(); ++c) mute.values[c] = value;
  WriteValues(mute);
  return value;
}

int KQ_AudioMixer::GetChannelMute(int channel) {
  // The limit is the control's own channel count, so channel 1 of a uniform control answers 0.
  if (!Usable(mute) || channel < 0 || static_cast<uint32_t>(channel) >= mute.Channels()) return 0;
  return static_cast<int>(mute.values[channel]);
}

int KQ_AudioMixer::SetChannelMute(int channel, int value) {
  if (!Usable(mute) || channel < 0 || static_cast<uint32_t>(channel) >= mute.Channels()) return value;
  if (mute.values[channel] != static_cast<DWORD>(value)) {
    mute.values[channel] = value;
    WriteValues(mute);
  }
  return value;
}

uint32_t KQ_AudioMixer::GetVolume() {
  if (!Usable(volume) || volume.Channels() == 0) return 0;
  // The sum is 64 bits wide so that adding 32-bit channel values cannot wrap. Channels at 40000
  // and 20000 give 30000.
  uint64_t sum = 0;
  for (uint32_t c = 0; c < volume.Channels(); ++c) sum += volume.values[c];
  return static_cast<uint32_t>(sum / volume.Channels());
}

// Gives the channels one common level, so a difference between them is lost: 40000 and 20000 set
// to 30000 become 30000 and 30000.
uint32_t KQ_AudioMixer::SetVolume(uint32_t value) {
  if (!Usable(volume)) return value;
  for (uint32_t c = 0; c < volume.Channels(); ++c) volume.values[c] = value;
  WriteValues(volume);
  return value;
}

uint32_t KQ_AudioMixer::GetChannelVolume(int channel) {
  if (!Usable(volume) || channel < 0 || static_cast<uint32_t>(channel) >= volume.Channels()) return 0;
  return volume.values[channel];
}

uint32_t KQ_AudioMixer::SetChannelVolume(int channel, uint32_t value) {
  if (!Usable(volume) || channel < 0 || static_cast<uint32_t>(channel) >= volume.Channels()) return value;
  // An unchanged value is not written, which spares a driver call.
  if (volume.values[channel] != value) {
    volume.values[channel] = value;
    WriteValues(volume);
  }
  return value;
}

// --- change messages -------------------------------------------------------

bool KQ_AudioMixer::HandleControlChange(HMIXER handle, DWORD controlId) {
  // Drops messages that carry the handle of a mixer other than the one now open.
  if (!mixer || handle != mixer) return false;
  struct Watched {
    MixerControlRecord& control;
    Callback& changed;
  };
  Watched watched[] = {{selector, selectorChanged}, {mute, muteChanged}, {volume, volumeChanged}};
  for (Watched& w : watched) {
    if (!w.control.Present() || w.control.details.dwControlID != controlId) continue;
    // Read before the callback runs, so the getters already answer with the new value inside it.
    ReadValues(w.control);
    if (w.changed.function) w.changed.function(w.changed.context, this);
    return true;
  }
  return false;
}

// Line changes have no effect on the loaded state, though the window procedure still answers 0 for
// them.
void KQ_AudioMixer::HandleLineChange(HMIXER, DWORD) {}
