/*
 * Turns cursor indices into Windows cursor handles and applies the chosen one. A handle registered
 * through SetCursors wins over the built-in choice for the same index; the rest fall back to a
 * stock system cursor, the arrow if the index is unknown.
 */
#include "vcl/Screen.h"

#include "vcl/Font.h"

namespace {

TScreen theScreen(nullptr);

LPCSTR BuiltInCursor(TCursor Index) {
  switch (Index) {
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS:
    case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE:
    case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
  }
}

}  // namespace

TScreen* Screen = &theScreen;

int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

void TScreen::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  cursor_ = Value;
  // Going back to crDefault records the value but leaves the pointer's current image alone.
  if (Value != crDefault) ::SetCursor(Cursors(Value));
}

HCURSOR TScreen::Cursors(TCursor Index) {
  auto it = custom_.find(Index);
  if (it != custom_.end()) return it->second;
  // A null handle makes Windows show no pointer.
  if (Index == crNone) return nullptr;
  return LoadCursorA(nullptr, BuiltInCursor(Index));
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
  if (Handle) custom_[Index] = Handle;
  else custom_.erase(Index);
}
