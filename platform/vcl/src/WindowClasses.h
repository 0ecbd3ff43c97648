#pragma once
// Window classes registered for the controls, and the link from a window to
// its control.
#include <windows.h>

#include "vcl/ControlTypes.h"

class TWinControl;

namespace vcl::detail {

// Registers the class named in Params (once) and answers the procedure that
// gets what the control passes on: the system class's for a subclass,
// DefWindowProc otherwise. The name actually registered comes back in Name.
WNDPROC RegisterControlClass(const TCreateParams& Params, WNDPROC ControlProc, AnsiString& Name);

void LinkWindow(HWND Wnd, TWinControl* Control);
void UnlinkWindow(HWND Wnd);
TWinControl* LinkedControl(HWND Wnd);

// The class name of an object as the source spells it ("TqdEdit").
AnsiString ClassNameOf(const TObject& Object);

}  // namespace vcl::detail
