#pragma once
// The "Demodulator Structure" tool window of a panel: the block diagram of
// the demodulator that runs for the current mode, its probe points, and two
// spectrum displays of the points chosen with the left (A) and right (B)
// mouse buttons, with the level and phase of A against B at a common marker.
//
// Lives beside the panel (it reads the panel's fields and asks it for the
// probe streams); the panel opens it, feeds it and closes it.
#include <cstdint>

#include "KQ_PopupWindow.h"
#include "StudyRules.h"
#include "ovk751rt.h"

class DemodPanel;
class KQ_NumEdit;
class SignalDisplay;

class StudyWindow : public KQ_PopupWindow {
 public:
  explicit StudyWindow(DemodPanel* panel);
  ~StudyWindow() override;

  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  // Caption "<mode> Demodulator Structure" and a repaint; nothing for a mode
  // no row holds.
  void UpdateTitle();
  // A new frame of the panel's IF samples (at least 2,048, newest last) and
  // the probe buffers go to the displays; the read-outs follow.
  void FeedSamples(const int16_t* ifSamples);

  // Display hooks (context: the window).
  static void OnMarkerDragged(void* window, SignalDisplay* display, int32_t index);
  static int DrawMarkerLabel(void* window, SignalDisplay* display, int kind, int32_t index, int x, int y);
  static void ShowHelp(void* window, KQ_Window* button);

  // The probe state read from the panel now.
  uint32_t LiveProbeMask() const;

  // --- fields, in their documented order ---
  DemodPanel* Panel;
  SignalDisplay* LeftDisplay = nullptr;
  SignalDisplay* RightDisplay = nullptr;
  KQString LabelText{};
  KQString FrequencyText{};
  KQ_NumEdit* LevelDifference = nullptr;
  KQ_NumEdit* PhaseDifference = nullptr;
  int32_t ProbeA = 0;
  int32_t ProbeB = 4;
  uint32_t ProbeSelection = 0;
  int32_t HoverProbe = -1;
  int16_t SamplesA[2304] = {};
  int16_t SamplesB[2304] = {};

 private:
  void SetUpDisplay(SignalDisplay* display);
  void ApplyProbe(SignalDisplay* display, int32_t probe);
  // Copies a probe's newest samples; the count it copied.
  uint32_t CopyProbe(int32_t probe, const int16_t* ifSamples, int16_t* out);
  void UpdateReadouts();
  int32_t ProbeAt(int px, int py) const;
};
