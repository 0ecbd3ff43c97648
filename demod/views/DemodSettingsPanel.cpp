/*
 * Paints the captions of one mode's group on top of the group box, with the mode id deciding which
 * rows appear.
 */
#include "DemodSettingsPanel.h"

#include "ovk751rt.h"

DemodSettingsPanel::DemodSettingsPanel(KQ_Window* page, int32_t id)
    : KQ_GroupBox(page, 4, 4, 220, 100, "Demodulator settings"), modeId(id) {}

void DemodSettingsPanel::Paint() {
  KQ_GroupBox::Paint();
  const COLORREF yellow = 0x00FFFF;
  SetBkModeOnDC(TRANSPARENT);
  KQ_Window::SetTextColor(IsEnabledInTree() ? yellow : ColorInterpolate(backgroundColor, yellow, 2, 1));
  auto caption = [this](int py, int h, const char* text) {
    RECT r{4, py, 133, py + h};
    DrawTextInRect(&r, text, 4);
  };
  caption(16, 20, modeId == kSettingsFm ? "Audio gain" : "Audio gain (SAGC off)");
  // The reference level caption goes below the row above it: at 38 with no extra row, 60 after the
  // CW tone, 58 after the ISB output.
  int py = 38;
  if (modeId == kSettingsCw) {
    caption(38, 20, "CW tone frequency");
    py = 60;
  } else if (modeId == kSettingsIsb) {
    caption(38, 18, "Audio output");
    py = 58;
  }
  if (modeId != kSettingsFm) caption(py, 20, "SAGC reference level");
}
