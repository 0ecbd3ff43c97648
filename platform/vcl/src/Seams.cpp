/*
 * Puts replaceable hooks in front of message boxes, beeps and the tick count, and falls back to
 * the Windows call when no hook is set. Hooks for input queries, file dialogs, printer setup,
 * popup menus and modal forms are stored here too, but handed out for the caller to run. One mutex
 * guards the whole set, and setters return the former hook so that it can be put back later.
 */
#include "vcl/Seams.h"

#include "vcl/Application.h"
#include "vcl/DialogOwner.h"
#include "vcl/WinControl.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Hooks {
  std::mutex lock;
  vcl::MessageBoxHook box;
  vcl::BeepHook beep;
  vcl::TickHook tick;
  vcl::InputQueryHook input;
  vcl::FileDialogHook file;
  vcl::PrinterSetupHook printer;
  vcl::PopupMenuHook popup;
  std::map<AnsiString, vcl::ShowModalHook> modal;
};

// Built on first use, so a hook can be set even while other files' static objects are still being
// constructed.
Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

template <class H>
H Swap(H& slot, H hook) {
  std::lock_guard<std::mutex> guard(TheHooks().lock);
  H old = std::move(slot);
  slot = std::move(hook);
  return old;
}

// Hands out a copy, so the hook runs after the lock is released. A hook may therefore set or read
// hooks itself without deadlocking on the non-recursive mutex.
template <class H>
H Current(const H& slot) {
  std::lock_guard<std::mutex> guard(TheHooks().lock);
  return slot;
}

}  // namespace

int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  if (auto hook = Current(TheHooks().box)) return hook(Text, Caption, Flags);
  // Owned, the box stays above the window it asks about, even a top-most one.
  return MessageBoxA(vcl::DialogOwner(), Text.c_str(), Caption.c_str(), Flags);
}

void SoundBeep(UINT Type) {
  if (auto hook = Current(TheHooks().beep)) return hook(Type);
  MessageBeep(Type);
}

DWORD TickCount() {
  if (auto hook = Current(TheHooks().tick)) return hook();
  return GetTickCount();
}

namespace vcl {

// GetActiveWindow sees windows of the calling thread only. The main form is the second choice, and
// just when its window exists already, because Handle() would create one.
HWND DialogOwner() {
  if (HWND active = GetActiveWindow()) return active;
  TWinControl* main = Application ? Application->MainForm() : nullptr;
  if (!main || !main->HandleAllocated()) return nullptr;
  // Only a window of this thread: an owner on another thread would tie the
  // two threads' input together.
  HWND window = main->Handle();
  return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? window : nullptr;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook Hook) { return Swap(TheHooks().box, std::move(Hook)); }
BeepHook SetBeepHook(BeepHook Hook) { return Swap(TheHooks().beep, std::move(Hook)); }
TickHook SetTickHook(TickHook Hook) { return Swap(TheHooks().tick, std::move(Hook)); }
InputQueryHook SetInputQueryHook(InputQueryHook Hook) { return Swap(TheHooks().input, std::move(Hook)); }
FileDialogHook SetFileDialogHook(FileDialogHook Hook) { return Swap(TheHooks().file, std::move(Hook)); }
PrinterSetupHook SetPrinterSetupHook(PrinterSetupHook Hook) { return Swap(TheHooks().printer, std::move(Hook)); }
PopupMenuHook SetPopupMenuHook(PopupMenuHook Hook) { return Swap(TheHooks().popup, std::move(Hook)); }

ShowModalHook SetShowModalHook(const AnsiString& FormClass, ShowModalHook Hook) {
  std::lock_guard<std::mutex> guard(TheHooks().lock);
  auto& slot = TheHooks().modal[FormClass];
  ShowModalHook old = std::move(slot);
  slot = std::move(Hook);
  // The lookup above inserts an entry for a new class name; an empty hook must not leave it
  // behind.
  if (!slot) TheHooks().modal.erase(FormClass);
  return old;
}

InputQueryHook CurrentInputQueryHook() { return Current(TheHooks().input); }
FileDialogHook CurrentFileDialogHook() { return Current(TheHooks().file); }
PrinterSetupHook CurrentPrinterSetupHook() { return Current(TheHooks().printer); }
PopupMenuHook CurrentPopupMenuHook() { return Current(TheHooks().popup); }

ShowModalHook CurrentShowModalHook(const AnsiString& FormClass) {
  std::lock_guard<std::mutex> guard(TheHooks().lock);
  auto it = TheHooks().modal.find(FormClass);
  return it == TheHooks().modal.end() ? ShowModalHook() : it->second;
}

// Gives the button ID that the flags make the default. MB_YESNO | MB_DEFBUTTON2 has type 4 and
// index 1, which is IDNO; MB_YESNO | MB_DEFBUTTON3 has index 2, past the two buttons, and falls
// back to the first, IDYES.
int DefaultButton(UINT Flags) {
  static const std::vector<int> sets[] = {
      {IDOK},                              // MB_OK
      {IDOK, IDCANCEL},                    // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
      {IDYES, IDNO},                       // MB_YESNO
      {IDRETRY, IDCANCEL},                 // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  const UINT type = Flags & MB_TYPEMASK;
  if (type >= std::size(sets)) return IDOK;
  const auto& buttons = sets[type];
  const size_t index = (Flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace vcl
