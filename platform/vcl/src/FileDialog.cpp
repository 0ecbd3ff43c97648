
/*
 * Runs the system's open and save dialogs for TOpenDialog. Run packs the properties into a request
 * and hands it to the current hook if one is set, otherwise to RunSystemDialog, which translates
 * it into an OPENFILENAMEA. Either way the FileName property changes only after a confirmed
 * choice.
 */
#include <algorithm>

#include "vcl/Dialogs.h"

#include <commdlg.h>

namespace {

DWORD SystemFlags(TOpenOptions Options, bool Save) {
  DWORD flags = OFN_EXPLORER | OFN_ENABLESIZING;
  if (Options & ofHideReadOnly) flags |= OFN_HIDEREADONLY;
  if (Options & ofNoChangeDir) flags |= OFN_NOCHANGEDIR;
  if (Options & ofPathMustExist) flags |= OFN_PATHMUSTEXIST;
  if (Options & ofFileMustExist) flags |= OFN_FILEMUSTEXIST;
  // Asking before overwriting makes sense for saving alone, so the option is ignored when opening.
  if (Save && (Options & ofOverwritePrompt)) flags |= OFN_OVERWRITEPROMPT;
  if (Options & ofReadOnly) flags |= OFN_READONLY;
  return flags;
}

bool RunSystemDialog(const vcl::FileDialogRequest& R, int FilterIndex, AnsiString& FileName) {
  // The filter's '|' separators become the NULs the system expects, with a
  // second NUL at the end.
  AnsiString filter = R.Filter;
  std::replace(filter.begin(), filter.end(), '|', '\0');
  filter.append(2, '\0');
  // Serves as both input and output. copy adds no terminator, so the zeroed buffer and the limit
  // of MAX_PATH - 1 make sure there is one.
  char name[MAX_PATH] = {};
  R.FileName.copy(name, std::min<size_t>(R.FileName.size(), MAX_PATH - 1));
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  // A null pointer stands for "not given" here and in the fields below, so the system uses its
  // default.
  ofn.lpstrFilter = R.Filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = R.InitialDir.empty() ? nullptr : R.InitialDir.c_str();
  ofn.lpstrTitle = R.Title.empty() ? nullptr : R.Title.c_str();
  ofn.lpstrDefExt = R.DefaultExt.empty() ? nullptr : R.DefaultExt.c_str();
  ofn.Flags = SystemFlags(R.Options, R.Save);
  const BOOL ok = R.Save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  // Cancelling and failing look the same to the caller, and FileName stays untouched.
  if (!ok) return false;
  FileName = name;
  return true;
}

}  // namespace

bool TOpenDialog::Execute() { return Run(false); }

bool TOpenDialog::Run(bool Save) {
  vcl::FileDialogRequest request;
  request.Save = Save;
  request.Title = Title;
  request.Filter = Filter;
  request.DefaultExt = DefaultExt;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.Options = Options;
  AnsiString chosen;
  const auto hook = vcl::CurrentFileDialogHook();
  const bool ok = hook ? hook(request, chosen) : RunSystemDialog(request, FilterIndex, chosen);
  if (ok) FileName = chosen;
  return ok;
}
