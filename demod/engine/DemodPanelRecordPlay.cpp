// Recording and playback of one block, on the block thread (after the
// measurements and the probe samples, before the secondary IF output).
// Not built yet: no file is ever open, so the block passes unchanged and the
// message carries no file rate.
#include "DemodPanel.h"

WPARAM DemodPanel::RecordPlayBlock(int16_t*, int16_t*) { return 0; }
