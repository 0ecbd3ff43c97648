// The program entry: crash reports, splash, the forms, the message loop.
#include <windows.h>

#include <math.h>

#include "AutostepForm.h"
#include "DebugForm.h"
#include "Dialogs.h"
#include "ExclusionForm.h"
#include "ExclusionsForm.h"
#include "GroupForm.h"
#include "K7unit1.h"
#include "MemoryForm.h"
#include "NewRangeForm.h"
#include "NewStepForm.h"
#include "RangesForm.h"
#include "RecallForm.h"
#include "ScanSetForm.h"
#include "exguard.h"
#include "vcl/Application.h"
#include "vcl/SysUtils.h"

namespace {

// A domain or range error of log, pow or sqrt gives 0 and is reported
// nowhere: the meters feed these with raw levels that can be 0.
int __cdecl QuietMathError(struct _exception* e) {
  e->retval = 0;
  return 1;
}

bool SlaveArgument() {
  for (int i = 1; i <= ParamCount(); ++i)
    if (LowerCase(ParamStr(i).substr(0, 4)) == "/msm") return true;
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Loaded first and never called: its filter turns uncaught faults into a
  // crash report. A missing library just means no report.
  HMODULE exguard = LoadLibraryA("exguard.dll");
  // A C++ exception nobody catches must reach that filter too.
  ExguardRaiseOnTerminate();
  // Processor faults are not turned into language exceptions here, so they
  // reach that filter rather than a handler of the class library.
  __mingw_setusermatherr(QuietMathError);
  Application->SetShowMainForm(false);
  const bool slave = SlaveArgument();

  Application->Initialize();
  SplashForm = new TSplashForm(nullptr);
  if (!slave) SplashForm->Show();
  SplashForm->Repaint();
  Application->SetTitle("Orvantis K751");

  Application->CreateForm(K7form);
  Application->CreateForm(RecallForm);
  Application->CreateForm(AutostepForm);
  Application->CreateForm(NewStepForm);
  Application->CreateForm(MemoryForm);
  Application->CreateForm(ScanSetForm);
  RangesForm = new TRangesForm(Application, K7form->ListNames());
  RangesForm->AfterConstruction();
  Application->CreateForm(NewRangeForm);
  NewRangeForm->BindReceiver(&K7form->K7->K7Facilities());
  Application->CreateForm(ExclusionsForm);
  Application->CreateForm(ExclusionForm);
  DebugForm = new TDebugForm(Application, K7form->K7);
  DebugForm->AfterConstruction();
  Application->CreateForm(GroupForm);
  AboutForm = new TAboutForm(Application, K7form->K7);
  AboutForm->AfterConstruction();
  AboutForm->BindServiceSwitch(K7form->Debug1, &K7form->DebugOverlay);
  DiscForm = new TDiscForm(Application, K7form->K7);
  DiscForm->AfterConstruction();

  delete SplashForm;
  SplashForm = nullptr;
  Application->Run();

  if (exguard) FreeLibrary(exguard);
  return 0;
}
