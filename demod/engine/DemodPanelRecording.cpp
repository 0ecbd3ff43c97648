// Recording and playback control. Not built yet: the transport buttons
// only keep their faces honest, so a latching button does not stay down for
// an action that did not happen.
#include "DemodPanel.h"

void DemodPanel::StartRecording(KQ_Window*) { RecordButton->SetDown(0); }
void DemodPanel::StopRecording(KQ_Window*) {
  RecordButton->SetDown(0);
  PlayButton->SetDown(0);
}
void DemodPanel::OpenPlayback(KQ_Window*) { PlayButton->SetDown(0); }
void DemodPanel::SkipBack(KQ_Window*) {}
void DemodPanel::SkipForward(KQ_Window*) {}
void DemodPanel::FixRecordingExtension(KQ_Window*) {}
void DemodPanel::UpdateRecordingControls() {}
