
/*
 * Shows the system's printer setup dialog, or lets a hook answer instead. The two memory blocks
 * that the dialog allocates belong to the caller, so they are freed after OK and Cancel alike.
 */
#include "vcl/Dialogs.h"

#include <commdlg.h>

bool TPrinterSetupDialog::Execute() {
  if (auto hook = vcl::CurrentPrinterSetupHook()) return hook();
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = GetActiveWindow();
  pd.Flags = PD_PRINTSETUP;
  const bool ok = PrintDlgA(&pd) != FALSE;
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return ok;
}
