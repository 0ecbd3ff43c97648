#pragma once
// One mixer device of the sound card, for its recording side: the recording
// destination with its source lines, the destination's source selector, and
// the mute switch and volume fader of one chosen source line. Changes made by
// other programs arrive as messages at a hidden window and are passed on to
// callbacks. Everything belongs to the thread that created the object.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "KQ_Object.h"
#include "ovk751rt.h"

// A mixer control with its values: one per channel, channels x items for a
// control with multiple items. Id -1 means the control is absent.
struct MixerControlRecord {
  MIXERCONTROLDETAILS details{};
  std::vector<DWORD> values;

  bool Present() const { return details.dwControlID != static_cast<DWORD>(-1); }
  uint32_t Channels() const { return details.cChannels; }
  uint32_t Items() const { return details.cMultipleItems; }
  void Clear();
};

class KQ_AudioMixer : public KQ_Object {
 public:
  using ChangeCallback = void (*)(void* context, KQ_AudioMixer* mixer);
  struct Callback {
    ChangeCallback function = nullptr;
    void* context = nullptr;
  };

  KQ_AudioMixer();
  ~KQ_AudioMixer() override;

  int SelectDevice(int index);
  void Reopen();
  uint32_t SetDestinationType(uint32_t type);
  int SelectSourceLine(int index);
  int IsSourceSelected(int source);
  int SelectRecordingSource(int source, int value);
  int IsMuted();
  int SetMute(int value);
  int GetChannelMute(int channel);
  int SetChannelMute(int channel, int value);
  uint32_t GetVolume();
  uint32_t SetVolume(uint32_t value);
  uint32_t GetChannelVolume(int channel);
  uint32_t SetChannelVolume(int channel, uint32_t value);
  // True when the message matched one of the three controls (the window
  // procedure then answers 0).
  bool HandleControlChange(HMIXER handle, DWORD controlId);
  void HandleLineChange(HMIXER handle, DWORD lineId);

  uint32_t destinationType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  MixerControlRecord selector;
  std::vector<MIXERCONTROLDETAILS_LISTTEXTA> selectorTexts;
  MIXERCAPSA caps{};
  HMIXER mixer = nullptr;
  int32_t deviceIndex = -1;
  MIXERLINEA line{};
  KQStringList deviceNames{};
  HWND window = nullptr;
  MixerControlRecord mute;
  int32_t sourceLine = -1;
  uint32_t sourceLineType = 0;
  KQStringList sourceNames{};
  MixerControlRecord volume;
  Callback selectorChanged, muteChanged, volumeChanged;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void CloseMixer();
  void LoadDestination();
  void LoadLineControls();
  bool FindControl(DWORD lineId, DWORD type, MixerControlRecord& control);
  bool ReadValues(MixerControlRecord& control);
  void WriteValues(MixerControlRecord& control);
  bool Usable(const MixerControlRecord& control) const { return mixer && control.Present(); }
  int SelectorItemOf(int source) const;
  void MuteAllButSelected();

  DWORD destination = 0;
};
