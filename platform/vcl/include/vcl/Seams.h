#pragma once
// The process-wide seams of the class library: message boxes, beeps and the
// tick count. Every message box of the program goes through ShowMessageBox,
// so tests can answer it; a real message box would
// never return on a machine without a display.
#include <windows.h>

#include <functional>

#include "vcl/System.h"

class TCustomForm;
class TMenuItem;
class TPopupMenu;

// Shows a message box (or asks the installed hook) and returns the button:
// IDOK, IDCANCEL, IDYES, IDNO ...
int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags);
void SoundBeep(UINT Type);
DWORD TickCount();

namespace vcl {

using MessageBoxHook = std::function<int(const AnsiString& Text, const AnsiString& Caption, UINT Flags)>;
using BeepHook = std::function<void(UINT Type)>;
using TickHook = std::function<DWORD()>;

// Each setter installs a hook (an empty one restores the real function) and
// returns the hook it replaced.
MessageBoxHook SetMessageBoxHook(MessageBoxHook Hook);
BeepHook SetBeepHook(BeepHook Hook);
TickHook SetTickHook(TickHook Hook);

// The other dialogs that would wait for a user: each one asks its hook when
// one is installed.
struct FileDialogRequest {
  bool Save = false;  // a save dialog, else an open dialog
  AnsiString Title;
  AnsiString Filter;
  AnsiString DefaultExt;
  AnsiString InitialDir;
  AnsiString FileName;
  unsigned Options = 0;
};
// true and Value set: OK with that text; false: Cancel.
using InputQueryHook = std::function<bool(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value)>;
// true and FileName set: the file chosen; false: Cancel.
using FileDialogHook = std::function<bool(const FileDialogRequest& Request, AnsiString& FileName)>;
using PrinterSetupHook = std::function<bool()>;
// The item chosen from a context menu shown at the screen point, or nullptr.
using PopupMenuHook = std::function<TMenuItem*(TPopupMenu& Menu, int X, int Y)>;
// Runs in place of a modal form's message loop: acts on the form (sets
// fields, clicks buttons) and returns the modal result, unless the form's
// ModalResult was set meanwhile.
using ShowModalHook = std::function<int(TCustomForm& Form)>;

InputQueryHook SetInputQueryHook(InputQueryHook Hook);
FileDialogHook SetFileDialogHook(FileDialogHook Hook);
PrinterSetupHook SetPrinterSetupHook(PrinterSetupHook Hook);
PopupMenuHook SetPopupMenuHook(PopupMenuHook Hook);
// Per form class, by the name the window class carries ("TMemoryForm").
ShowModalHook SetShowModalHook(const AnsiString& FormClass, ShowModalHook Hook);

// The installed hooks (empty when none).
InputQueryHook CurrentInputQueryHook();
FileDialogHook CurrentFileDialogHook();
PrinterSetupHook CurrentPrinterSetupHook();
PopupMenuHook CurrentPopupMenuHook();
ShowModalHook CurrentShowModalHook(const AnsiString& FormClass);

// The button a box answers when its default button is pressed (the flags'
// MB_DEFBUTTONn choice within its MB_OK.. button set).
int DefaultButton(UINT Flags);

}  // namespace vcl
