#pragma once
// The common dialogs: a line of text from the user, opening and saving
// files, printer set-up. Each asks its hook (vcl/Seams.h) when one is
// installed, so tests answer it; the real dialogs would wait for a user.
#include "vcl/Component.h"
#include "vcl/Seams.h"

// Asks for a line of text; true with Value changed on OK, false (Value
// unchanged) on Cancel.
bool InputQuery(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value);
// The text entered, or Default on Cancel.
AnsiString InputBox(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default);

enum TOpenOption : unsigned {
  ofReadOnly = 0x0001,
  ofOverwritePrompt = 0x0002,
  ofHideReadOnly = 0x0004,
  ofNoChangeDir = 0x0008,
  ofPathMustExist = 0x0010,
  ofFileMustExist = 0x0020,
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

  AnsiString Title;
  // Pairs of description and pattern, all separated by '|':
  // "Memory files|*.k7m|All files|*.*".
  AnsiString Filter;
  int FilterIndex = 1;
  // Added to a name typed without an extension ("k7m", no dot).
  AnsiString DefaultExt;
  AnsiString InitialDir;
  AnsiString FileName;
  TOpenOptions Options = ofHideReadOnly;

  // true when the user chose a file (then in FileName).
  virtual bool Execute();

 protected:
  bool Run(bool Save);
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  bool Execute() override { return Run(true); }
};

// The system's printer set-up dialog. Printing goes to the system's
// default printer (Printer()), which the dialog can change.
class TPrinterSetupDialog : public TComponent {
 public:
  explicit TPrinterSetupDialog(TComponent* AOwner) : TComponent(AOwner) {}
  bool Execute();
};
