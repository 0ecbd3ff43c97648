#pragma once
// A compact player and recorder of .wav files: a captioned group box with a
// path field, a browse button, transport buttons, an optional position
// slider and a time read-out. It chooses or starts a WAVE segment of the
// format its owner wants and hands the owner the samples (ReadSamples,
// converting rate, width and channels where asked) or takes them
// (WriteSamples); the owner moves them to and from a sound device and hears
// of starts and stops through callbacks.
#include <cstdint>
#include <mutex>
#include <vector>

#include "KQResampler32.h"
#include "KQ_Callback.h"
#include "KQ_GroupBox.h"

class KQ_Button;
class KQ_Edit;
class KQ_Label;
class KQ_RiffWaveFile;
class KQ_Slider;

constexpr uint64_t WPWS_REWIND = 0x80;
constexpr uint64_t WPWS_PLAY = 0x100;
constexpr uint64_t WPWS_STOP = 0x200;
constexpr uint64_t WPWS_PAUSE = 0x400;
constexpr uint64_t WPWS_FORWARD = 0x800;
constexpr uint64_t WPWS_RECORD = 0x1000;
constexpr uint64_t WPWS_POSITION = 0x2000;
constexpr uint64_t WPWS_MATCHKIND = 0x4000;
constexpr uint64_t WPWS_MATCHRATE = 0x8000;
constexpr uint64_t WPWS_MATCHBITS = 0x10000;
constexpr uint64_t WPWS_MATCHCHANNELS = 0x20000;
constexpr uint64_t WPWS_CONVERTRATE = 0x40000;
constexpr uint64_t WPWS_CONVERTBITS = 0x80000;
constexpr uint64_t WPWS_CONVERTCHANNELS = 0x100000;

class WavePlayerWindow : public KQ_GroupBox {
 public:
  WavePlayerWindow(KQ_Window* parent, int x, int y, int width, const char* caption);
  ~WavePlayerWindow() override;

  void MoveResize(int newX, int newY, int newWidth, int newHeight) override;
  void SetStyle(uint64_t newStyle) override;

  void UpdateControls();
  void StartPlayback();
  void SetSampleRate(uint32_t rate);
  // Owner's audio thread: bytes placed into destination (0 when not playing
  // or at the end), or 1 when data was written (0 when not).
  uint32_t ReadSamples(void* destination, uint32_t bytes);
  int WriteSamples(const void* data, uint32_t bytes);
  uint32_t PositionFrames();
  uint32_t LengthFrames();
  void UpdateTime();

  // Button and slider callbacks (context: the player).
  static void OnBrowse(void* player, KQ_Window* button);
  static void Play(void* player, KQ_Window* button);
  static void Record(void* player, KQ_Window* button);
  static void Stop(void* player, KQ_Window* button);
  static void Rewind(void* player, KQ_Window* button);
  static void Forward(void* player, KQ_Window* button);
  static void OnPositionChanged(void* player, KQ_Window* slider, double value);

  KQ_Edit* pathEdit = nullptr;
  KQ_Button* browseButton = nullptr;
  // rewind, play, stop, pause, forward, record, in row order
  KQ_Button* buttons[6] = {};
  KQ_Slider* positionSlider = nullptr;
  KQ_Label* timeLabel = nullptr;
  KQ_RiffWaveFile* file = nullptr;
  uint32_t fileWindowSize = 0;
  KQResampler32 resampler{};
  std::vector<uint8_t> conversionBuffer, resamplingBuffer;
  uint32_t frameBytes = 0;
  float resamplerQuality = 0.01f;
  uint32_t wantedBits = 0, wantedChannels = 0;
  int32_t wantedKind = 0;
  uint32_t wantedRate = 0;
  KQ_Callback<void(WavePlayerWindow*)> OnPlayStarted, OnRecordStarted, OnRecordFileOpened, OnStopped;

  KQ_Button* RewindButton() const { return buttons[0]; }
  KQ_Button* PlayButton() const { return buttons[1]; }
  KQ_Button* StopButton() const { return buttons[2]; }
  KQ_Button* PauseButton() const { return buttons[3]; }
  KQ_Button* ForwardButton() const { return buttons[4]; }
  KQ_Button* RecordButton() const { return buttons[5]; }

 private:
  bool Playing() const;
  bool Recording() const;
  bool Busy() const;
  void PlaceRow();
  void CreateControl(int index);
  void StopNow(KQ_Window* button);
  void CloseFile();
  void Fail(KQ_Window* button);
  void SeekFrames(int64_t frames);
  uint32_t ReadConverted(uint8_t* destination, uint32_t bytes);
  std::recursive_mutex lock_;
};
