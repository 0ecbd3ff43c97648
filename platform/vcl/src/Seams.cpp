#include "vcl/Seams.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct Hooks {
  std::mutex lock;
  vcl::MessageBoxHook box;
  vcl::BeepHook beep;
  vcl::TickHook tick;
};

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

template <class H>
H Current(const H& slot) {
  std::lock_guard<std::mutex> guard(TheHooks().lock);
  return slot;
}

AnsiString OneLine(const AnsiString& s) {
  AnsiString out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Unattended mode: log the box and press its default button.
bool AutoAnswer(const AnsiString& text, const AnsiString& caption, UINT flags, int& button) {
  const char* path = std::getenv(vcl::kAutoAnswerVariable);
  if (!path || !*path) return false;
  button = vcl::DefaultButton(flags);
  if (FILE* f = std::fopen(path, "ab")) {
    std::fprintf(f, "%s\t%s\t0x%08X\t%d\n", OneLine(caption).c_str(), OneLine(text).c_str(),
                 static_cast<unsigned>(flags), button);
    std::fclose(f);
  }
  return true;
}

}  // namespace

int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  if (auto hook = Current(TheHooks().box)) return hook(Text, Caption, Flags);
  int button = 0;
  if (AutoAnswer(Text, Caption, Flags, button)) return button;
  return MessageBoxA(nullptr, Text.c_str(), Caption.c_str(), Flags);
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

MessageBoxHook SetMessageBoxHook(MessageBoxHook Hook) { return Swap(TheHooks().box, std::move(Hook)); }
BeepHook SetBeepHook(BeepHook Hook) { return Swap(TheHooks().beep, std::move(Hook)); }
TickHook SetTickHook(TickHook Hook) { return Swap(TheHooks().tick, std::move(Hook)); }

int DefaultButton(UINT Flags) {
  static const std::vector<int> sets[] = {
      {IDOK},                          // MB_OK
      {IDOK, IDCANCEL},                // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO},                   // MB_YESNO
      {IDRETRY, IDCANCEL},             // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  const UINT type = Flags & MB_TYPEMASK;
  if (type >= std::size(sets)) return IDOK;
  const auto& buttons = sets[type];
  const size_t index = (Flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace vcl
