// The filter editor over 16-bit taps.
#include "KQ_FilterView.h"

// The last argument, 16, is the tap width passed to the base editor.
KQ_FilterView16::KQ_FilterView16(KQ_Window* parentWindow, int px, int py, int w, int h)
    : KQ_FilterView(parentWindow, px, py, w, h, 16) {}

void KQ_FilterView16::GetTaps16(int16_t* out) { design.GetTaps16(out); }
void KQ_FilterView16::GetTaps32(int32_t* out) { design.GetTaps32(out); }

void KQ_FilterView16::Process(int16_t* out, const int16_t* in, uint32_t count, uint32_t step) {
  // Keeping history lets blocks shorter than the FFT still fill a whole spectrum window.
  ProcessBlock(&KQFIR1616_Process_16_16, out, in, count, step, true);
}
