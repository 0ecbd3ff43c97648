#pragma once
// The two combo boxes that fill themselves: installed font face names, and
// the sound card's wave device names of a stream (through its device list),
// selecting the chosen one.
#include <cstdint>

#include "KQ_ComboBox.h"
#include "KQ_WaveDeviceList.h"

constexpr uint64_t KQWS_WAVEINPUT = 0x200;
constexpr uint64_t KQWS_WAVEOUTPUT = 0x400;

class KQ_FontComboBox : public KQ_ComboBox {
 public:
  KQ_FontComboBox(KQ_Window* parent, int x, int y, int width, int height);

  void FillFonts();
  uint8_t SetCharSet(uint8_t value);
  int32_t SetPitch(int32_t value);

  uint8_t charSet = 1;
  int32_t pitch = 0;

 private:
  static int CALLBACK FontFound(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM combo);
};

class KQ_WaveDeviceComboBox : public KQ_ComboBox {
 public:
  KQ_WaveDeviceComboBox(KQ_Window* parent, int x, int y, int width, int height);

  // The stream whose devices are listed (not owned); null lists none.
  void SetAudioWave(KQ_WaveDeviceList* wave);
  void SetText(const char* text) override;

  KQ_WaveDeviceList* audioWave = nullptr;
};
