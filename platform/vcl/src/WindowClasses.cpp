#include "WindowClasses.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeinfo>

#include "vcl/ModuleInstance.h"

namespace vcl::detail {

namespace {

struct ClassEntry {
  AnsiString subclassOf;
  WNDPROC defaultProc;
};

std::mutex classLock;
std::map<AnsiString, ClassEntry>& Classes() {
  static std::map<AnsiString, ClassEntry> classes;
  return classes;
}

const char* LinkProperty() {
  // One name per module: each copy of the library knows only its own
  // controls.
  static char name[48];
  static const bool made = [] {
    std::snprintf(name, sizeof name, "OvkVclControl%p", static_cast<void*>(ModuleInstance()));
    return true;
  }();
  (void)made;
  return name;
}

}  // namespace

WNDPROC RegisterControlClass(const TCreateParams& Params, WNDPROC ControlProc, AnsiString& Name) {
  std::lock_guard<std::mutex> guard(classLock);
  Name = Params.WinClassName;
  // Two classes of one name but different system bases (possible for classes
  // of the same name in different scopes) get separate registrations.
  auto it = Classes().find(Name);
  if (it != Classes().end() && it->second.subclassOf != Params.SubclassOf) {
    Name += "." + (Params.SubclassOf.empty() ? AnsiString("Own") : Params.SubclassOf);
    it = Classes().find(Name);
  }
  if (it != Classes().end()) return it->second.defaultProc;

  WNDCLASSA wc = Params.WindowClass;
  WNDPROC defaultProc = DefWindowProcA;
  if (!Params.SubclassOf.empty()) {
    WNDCLASSA sys{};
    if (!GetClassInfoA(nullptr, Params.SubclassOf.c_str(), &sys)) return nullptr;
    defaultProc = sys.lpfnWndProc;
    wc = sys;
    wc.style = sys.style & ~CS_GLOBALCLASS;
  }
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = ModuleInstance();
  wc.lpszClassName = Name.c_str();
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  Classes()[Name] = ClassEntry{Params.SubclassOf, defaultProc};
  return defaultProc;
}

void LinkWindow(HWND Wnd, TWinControl* Control) { SetPropA(Wnd, LinkProperty(), Control); }

void UnlinkWindow(HWND Wnd) { RemovePropA(Wnd, LinkProperty()); }

TWinControl* LinkedControl(HWND Wnd) {
  if (!Wnd) return nullptr;
  // Another program built from the same sources loads at the same address
  // and names its property alike; its pointer means nothing here.
  DWORD process = 0;
  GetWindowThreadProcessId(Wnd, &process);
  if (process != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropA(Wnd, LinkProperty()));
}

AnsiString ClassNameOf(const TObject& Object) {
  // Itanium mangling: "7TqdEdit" for a global class, "N2ns7TqdEditE" for a
  // nested one; the last name is the class's own.
  const char* p = typeid(Object).name();
  if (*p == 'N') ++p;
  AnsiString last;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    last.assign(end, static_cast<size_t>(n));
    p = end + n;
  }
  return last.empty() ? AnsiString("TWinControl") : last;
}

}  // namespace vcl::detail
