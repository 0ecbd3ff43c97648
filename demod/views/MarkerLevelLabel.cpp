/*
 * Draws a level and a frequency as two text lines beside a display's first marker, reading the
 * level from the power bin that the marker's whole-hertz frequency selects.
 */
#include "MarkerLevelLabel.h"

#include <cmath>

#include "FormatNumber.h"
#include "SignalDisplay.h"
#include "StudyRules.h"

int DrawMarkerLevelLabel(SignalDisplay* display, int kind, int32_t index, int x, int y, KQString* levelText,
                         KQString* frequencyText) {
  if (kind != 1 || index != 0 || display->markers.empty() || !display->drawDC) return 0;
  KQString_Set_String(levelText, "");
  KQString_Set_String(frequencyText, "");
  const double marker = display->markers[0].frequency;
  const auto f = static_cast<int32_t>(std::trunc(marker));
  const uint32_t bin = study::MarkerBin(display->fftLength, f, display->sampleRate);
  KQFFT2Float* fft = display->GetFft();
  // With no spectrum, or a bin outside the lower half, the power is zero; the added 1e-30 then
  // gives -300 dB rather than minus infinity.
  const double power = fft && fft->power && bin < fft->length / 2 ? fft->power[bin] : 0.0;
  FormatNumber(levelText, "%.lfdB", 10.0 * std::log10(power + 1e-30));
  FormatFrequency(frequencyText, f, 0, 1, 0);
  HDC dc = display->drawDC;
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::SetBkMode(dc, TRANSPARENT);
  int line = 0;
  for (const KQString* text : {levelText, frequencyText}) {
    const char* t = text->text ? text->text : "";
    const int length = static_cast<int>(text->length);
    SIZE size{};
    GetTextExtentPoint32A(dc, t, length, &size);
    // Each text is measured separately, so on the left side both lines end 4 pixels before x.
    const int px = marker > 6500.0 ? x - size.cx - 4 : x;
    ::TextOutA(dc, px, y + 14 * line++, t, length);
  }
  return 1;
}
