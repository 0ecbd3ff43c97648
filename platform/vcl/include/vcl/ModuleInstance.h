#pragma once
#include <windows.h>

namespace vcl {

// The module (program or library) this copy of the class library is linked
// into: window classes are registered for it.
HINSTANCE ModuleInstance();

}  // namespace vcl
