// The main window's command that opens the auto-step table.
#include "AutostepForm.h"
#include "K7unit1.h"
#include "NewStepForm.h"

void TK7form::qdSpeedButton11Click(TObject*) {
  if (!AutostepForm) return;
  // The entry dialog offers this receiver's range and modes.
  if (NewStepForm) NewStepForm->BindReceiver(&K7->K7Facilities());
  AutostepForm->ShowAutostepTable(&AutoSteps);
}
