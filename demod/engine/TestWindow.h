#pragma once
// The "Signal parameters" tool window of a panel: the spectrum of the
// demodulated audio with a zoomable and scrollable span, the frequency
// error, AM depth and FM deviation the panel measures, THD and SINAD of a
// test tone, and a hidden test generator that replaces the receiver's IF
// input (shown by a key chord).
#include <cstdint>

#include "KQFFT2Float.h"
#include "KQ_PopupWindow.h"
#include "ovk751rt.h"

class DemodPanel;
class KQ_Button;
class KQ_Label;
class KQ_NumEdit;
class KQ_Slider;
class SignalDisplay;

// The generator chord: three modifier keys held, then the letter key.
constexpr int kGeneratorChordKeys[3] = {VK_SHIFT, VK_CONTROL, VK_MENU};
constexpr int kGeneratorChordLetter = 'G';
constexpr int kGeneratorRowsHeight = 24;

class TestWindow : public KQ_PopupWindow {
 public:
  explicit TestWindow(DemodPanel* panel);
  ~TestWindow() override;

  // One frame: the display, the panel's measurements, THD and SINAD.
  void MeasureTestSignal();
  // AM depth in AM and AMS, FM deviation in FM.
  void UpdateForMode();

  static void OnScroll(void* window, KQ_Window* slider, double value);
  static void ZoomSpan(void* window, KQ_Window* button);
  static void OnTestFrequency(void* window, KQ_Window* edit, double value);
  static void OnStayOnTop(void* window, KQ_Window* button);
  static void ShowHelp(void* window, KQ_Window* button);
  static int DrawMarkerLabel(void* window, SignalDisplay* display, int kind, int32_t index, int x, int y);
  static int OnKeyDown(void* window, KQ_Window* sender, int key);
  static int OnKeyUp(void* window, KQ_Window* sender, int key);
  // The generator edits changed: the block side gets the new values.
  static void OnGeneratorValue(void* window, KQ_Window* edit, double value);

  // --- fields, in their documented order ---
  // Null once the panel has let go of a window that would not close.
  DemodPanel* Panel;
  SignalDisplay* Display = nullptr;
  KQString LabelText{};
  KQString FrequencyText{};
  KQ_Slider* ScrollBar = nullptr;
  KQ_NumEdit* AmDepthEdit = nullptr;
  KQ_NumEdit* FmDeviationEdit = nullptr;
  KQ_NumEdit* FrequencyErrorEdit = nullptr;
  KQ_Label* AmDepthLabel = nullptr;
  KQ_Label* FmDeviationLabel = nullptr;
  KQ_Button* ThdButton = nullptr;
  KQ_NumEdit* ToneFrequencyEdit = nullptr;
  KQ_NumEdit* ThdEdit = nullptr;
  KQ_Button* SinadButton = nullptr;
  KQ_NumEdit* SinadEdit = nullptr;
  KQ_Button* StayOnTopButton = nullptr;
  KQ_Button* ZoomInButton = nullptr;
  KQ_Button* ZoomOutButton = nullptr;
  KQFFT2Float* Fft = nullptr;
  int32_t RefreshCounter = 0;
  int32_t GeneratorOn = 0;
  KQ_NumEdit* GeneratorFrequencyEdit = nullptr;
  KQ_NumEdit* GeneratorLevelEdit = nullptr;
  int32_t ModifierKeys = 0;

 private:
  void PublishGenerator();
  void SetRange(double lo, double hi);
};
