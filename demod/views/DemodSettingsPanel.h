#pragma once
// The "Demodulator settings" group of one mode's page in the setup dialog:
// the dialog places the edits of the rows; the group paints their captions.
#include <cstdint>

#include "KQ_GroupBox.h"

class DemodSettingsPanel : public KQ_GroupBox {
 public:
  DemodSettingsPanel(KQ_Window* page, int32_t modeId);
  void Paint() override;

  int32_t modeId = 0;
};

// Mode ids whose page has a row of its own.
constexpr int32_t kSettingsIsb = 6;
constexpr int32_t kSettingsCw = 7;
constexpr int32_t kSettingsFm = 8;
