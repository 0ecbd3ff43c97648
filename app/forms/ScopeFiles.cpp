// The spectrum scope's files and printing: .kss files read into and written
// from the plot, the plot printed on the default printer.
#include <cstddef>
#include <cstdint>

#include "K7unit1.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TqdSpeedButton.h"
#include "vcl/Dialogs.h"
#include "vcl/Seams.h"

namespace {

constexpr const char* kFilter = "Spectrum scope data files|*.kss";
constexpr const char* kFileCaption = "K751 Spectrum scope";

// The caller's 32 bytes of a .kss file: the range fields' start and end.
struct TScopeBlock {
  int64_t Start;
  int64_t End;
  uint8_t Reserved[16];
};
static_assert(sizeof(TScopeBlock) == 32);
static_assert(offsetof(TScopeBlock, End) == 8);

void Warn(const char* Text, const char* Caption) { ShowMessageBox(Text, Caption, MB_OK | MB_ICONWARNING | MB_TOPMOST); }

template <class Dialog>
bool ChooseScopeFile(AnsiString& Name) {
  Dialog dialog(nullptr);
  dialog.Filter = kFilter;
  dialog.DefaultExt = "kss";
  if (!dialog.Execute()) return false;
  Name = dialog.FileName;
  return true;
}

}  // namespace

void TK7form::qdSpeedButton51Click(TObject*) {
  AnsiString name;
  if (!ChooseScopeFile<TOpenDialog>(name)) return;
  // The plot and the range fields are a sweep's while it runs or is paused.
  Sweep.StopRunning();
  TScopeBlock block{};
  if (!myFreqGraph1->LoadFromFile(name, &block)) {
    Warn("Failed to load the spectrum scope data !", kFileCaption);
    return;
  }
  // A file without the fields' range has the plot's.
  const bool fields = block.Start < block.End;
  myFrequencyEdit3->SetValue(fields ? block.Start : myFreqGraph1->Start());
  myFrequencyEdit4->SetValue(fields ? block.End : myFreqGraph1->Stop());
  qdSpeedButton34Click(this);
  qdSpeedButton35Click(this);
  qdSpeedButton36Click(this);
  myFreqGraph1->SetShowLine(3, true);
}

void TK7form::qdSpeedButton52Click(TObject*) {
  AnsiString name;
  if (!ChooseScopeFile<TSaveDialog>(name)) return;
  TScopeBlock block{};
  block.Start = myFrequencyEdit3->Value();
  block.End = myFrequencyEdit4->Value();
  if (!myFreqGraph1->SaveToFile(name, &block)) Warn("Failed to save the spectrum scope data !", kFileCaption);
}

void TK7form::qdSpeedButton53Click(TObject*) {
  if (!myFreqGraph1->Print()) Warn("Print failed !", "K7 Spectrum scope");
}

void TK7form::Printsetup1Click(TObject*) {
  TPrinterSetupDialog dialog(nullptr);
  dialog.Execute();
}
