/*
 * Fills combo boxes from the system: font faces through a GDI enumeration callback, and wave
 * device names from an attached device list. A new character set or pitch refills the fonts from
 * scratch, keeping the current name selected if it is still listed. For wave devices the choice
 * also travels back: a listed name given to SetText is shown and then passed to SelectDevice of
 * the attached list.
 */
#include "KQ_DeviceComboBoxes.h"

#include <algorithm>

KQ_FontComboBox::KQ_FontComboBox(KQ_Window* p, int px, int py, int w, int h) : KQ_ComboBox(p, px, py, w, h) {
  FillFonts();
}

int CALLBACK KQ_FontComboBox::FontFound(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM combo) {
  auto* self = reinterpret_cast<KQ_FontComboBox*>(combo);
  // GDI can report one face several times, once per character set, so a name already listed is
  // skipped.
  if (KQStringList_IndexOf(&self->items, font->lfFaceName) < 0 && (font->lfPitchAndFamily & 3) == self->pitch)
    self->AddItem(font->lfFaceName);
  return 1;
}

void KQ_FontComboBox::FillFonts() {
  KQStringList_Clear(&items);
  selected = -1;
  KQStringList_Sorting(&items, 0);
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  LOGFONTA filter{};
  filter.lfCharSet = charSet;
  EnumFontFamiliesExA(dc, &filter, reinterpret_cast<FONTENUMPROCA>(&FontFound), reinterpret_cast<LPARAM>(this), 0);
  ReleaseDC(desktop, dc);
  SetSorted(1);
  // Looked up after SetSorted, because sorting can move the entry to another index.
  const int32_t current = KQStringList_IndexOf(&items, name.text ? name.text : "");
  SetSelected(current >= 0 ? current : 0);
}

uint8_t KQ_FontComboBox::SetCharSet(uint8_t value) {
  if (value != charSet) {
    charSet = value;
    FillFonts();
  }
  return value;
}

int32_t KQ_FontComboBox::SetPitch(int32_t value) {
  if (value != pitch) {
    pitch = value;
    FillFonts();
  }
  return value;
}

KQ_WaveDeviceComboBox::KQ_WaveDeviceComboBox(KQ_Window* p, int px, int py, int w, int h)
    : KQ_ComboBox(p, px, py, w, h) {
  AddStyle(KQWS_WAVEINPUT | KQWS_WAVEOUTPUT);
}

void KQ_WaveDeviceComboBox::SetAudioWave(KQ_WaveDeviceList* wave) {
  audioWave = wave;
  Clear();
  if (!wave) {
    KQ_Edit::SetText("");
    return;
  }
  // The input names win when both styles are set, as the constructor leaves them.
  const bool input = (style & KQWS_WAVEINPUT) != 0;
  AddItems(wave->DeviceNames(input));
  SelectQuietly(wave->CurrentDevice(input));
  // The current device is shown, not selected again.
  KQ_Edit::SetText(selected >= 0 ? KQStringList_Get(&items, selected) : "");
}

void KQ_WaveDeviceComboBox::SetText(const char* text) {
  const int32_t index = text ? KQStringList_IndexOf(&items, text) : -1;
  // An unlisted or null text changes nothing.
  if (index < 0) return;
  selected = index;
  KQ_Edit::SetText(text);
  if (!audioWave) return;
  // Only a name that is in the stream's own list selects a device there.
  for (const bool input : {true, false}) {
    if (!(style & (input ? KQWS_WAVEINPUT : KQWS_WAVEOUTPUT))) continue;
    const int32_t device = KQStringList_IndexOf(audioWave->DeviceNames(input), text);
    if (device >= 0) audioWave->SelectDevice(input, device);
  }
}
