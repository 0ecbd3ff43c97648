// The demodulator plug-in's window docked into the main window's
// "Demodulator" panel, and switching from one demodulator to another.
#include "Dialogs.h"
#include "K7unit1.h"
#include "TqdPanel.h"
#include "vcl/Seams.h"

namespace {

// Narrower plug-in windows were made for other receivers.
constexpr int kMinDemodulatorWidth = 470;
// WM_CHANGEUISTATE / WM_UPDATEUISTATE: initialise, hiding focus rectangles
// and keyboard cues.
constexpr WPARAM kHideKeyboardCues = 0x30003;

void DockError(const AnsiString& Text) { ShowMessageBox(Text, "OVK751 error", MB_ICONWARNING | MB_TOPMOST); }

// A start answer is a window only when it names one: 0 (no such plug-in),
// QLX_NOT_HANDLED (the start failed) and anything else that is not a
// window are refused before the window is touched.
HWND AnswerWindow(int Answer) {
  if (Answer == 0 || Answer == QLX_NOT_HANDLED) return nullptr;
  // Window handles travel in 32 bits and widen with their sign.
  HWND h = reinterpret_cast<HWND>(static_cast<intptr_t>(Answer));
  return IsWindow(h) ? h : nullptr;
}

}  // namespace

bool TK7form::StartDemodulator(const AnsiString& Name) {
  HWND h = nullptr;
  if (QLX->IsRunning(Name)) {
    // Its start would answer its type, not its window: only the docked one's
    // window is known.
    if (Name == DemodulatorName && DockedWindow && IsWindow(DockedWindow)) h = DockedWindow;
  } else {
    h = AnswerWindow(QLX->StartPlugin(Name));
  }
  if (!h) {
    DockError("The demodulator not found.");
    return false;
  }
  RECT r{};
  GetWindowRect(h, &r);
  if (r.right - r.left < kMinDemodulatorWidth) {
    QLX->StopPlugin(Name);
    DockError("The selected demodulator is not suitable for this type of receiver");
    return false;
  }
  const LONG_PTR style = GetWindowLongPtrA(h, GWL_STYLE);
  SetWindowLongPtrA(h, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
  if (!::SetParent(h, qdPanel4->Handle())) {
    if (ReportMissingDemodulator) DockError("No demodulator found.");
    if (SplashForm) SplashForm->Repaint();
    return false;
  }
  DockedInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(h, GWLP_HINSTANCE));
  const int bevel = qdPanel4->BevelWidth();
  SetWindowPos(h, nullptr, bevel, bevel, qdPanel4->Width() - 2 * bevel, qdPanel4->Height() - 2 * bevel,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  for (HWND w : {Handle(), h}) {
    SendMessageA(w, WM_CHANGEUISTATE, kHideKeyboardCues, 0);
    SendMessageA(w, WM_UPDATEUISTATE, kHideKeyboardCues, 0);
  }
  DemodulatorName = Name;
  DockedDemodulatorName = Name;
  DockedWindow = h;
  SetForegroundWindow(Handle());
  return true;
}

void TK7form::SwitchDemodulator(const AnsiString& Name) {
  const AnsiString old = DemodulatorName;
  QLX->StopPlugin(old);
  // With no demodulator before there is none to fall back to.
  if (!StartDemodulator(Name) && !old.empty()) StartDemodulator(old);
  CheckPluginItem(Demodulators1, DemodulatorName, true);
}

void TK7form::NewDemodulator(TObject* Sender) {
  const AnsiString name = static_cast<TMenuItem*>(Sender)->Caption();
  if (name != DemodulatorName) SwitchDemodulator(name);
}

void TK7form::QLXStartDemodulator(TObject*, AnsiString Name) { SwitchDemodulator(Name); }

void TK7form::StartPendingDemodulator() {
  // A VFO never saved (a fresh installation: no bandwidth, as no receiver
  // filter is 0 Hz wide) holds a frequency only. It takes the mode,
  // bandwidth and IF shift the receiver has once the demodulator has told
  // it its own, rather than pushing CW and 0 Hz into both.
  const bool neverSaved = ActiveVFO->Bandwidth <= 0;
  // Starting the demodulator must not change what the receiver is tuned to.
  const TVfoRecord saved = *ActiveVFO;
  if (StartDemodulatorPending) StartDemodulator(DemodulatorName);
  if (neverSaved) {
    if (saved.Frequency != 0) K7->SetFreq(saved.Frequency);
    StoreActiveVfo();
    return;
  }
  *ActiveVFO = saved;
  ApplyVfo(saved);
}

void TK7form::ApplyVfo(const TVfoRecord& Record) {
  // An empty VFO has nothing to give back.
  if (Record.Frequency == 0) return;
  K7->SetReceiverMode(Record.Mode);
  // No receiver filter is 0 Hz wide: such a record never held one.
  if (Record.Bandwidth > 0) K7->SetBandwidth(Record.Bandwidth);
  K7->SetIFshift(Record.IFShift);
  K7->SetFreq(Record.Frequency);
}
