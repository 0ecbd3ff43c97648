#pragma once
// Types shared by the controls: mouse and keyboard state, alignment, styles,
// cursors and window creation parameters.
#include <windows.h>

#include "vcl/Closure.h"
#include "vcl/System.h"
#include "vcl/Types.h"

enum TShiftStateFlag : unsigned {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40
};
using TShiftState = unsigned;

// The shift state of a mouse message's key bits (MK_*), plus the Alt key
// read from the keyboard.
TShiftState MouseShiftState(WPARAM Keys);
// The shift state of the keyboard now.
TShiftState KeyboardShiftState();

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
// Plain controls know bsNone and bsSingle; the other values describe form
// frames.
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum TControlStyleFlag : unsigned {
  csAcceptsControls = 0x001,
  csCaptureMouse = 0x002,
  csClickEvents = 0x004,
  csFramed = 0x008,
  csSetCaption = 0x010,
  csOpaque = 0x020,
  csDoubleClicks = 0x040,
  csReplicatable = 0x080,
  csNoStdEvents = 0x100,
};
using TControlStyle = unsigned;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Limits on a control's size; 0 means no limit.
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// What CreateWnd passes to CreateWindowEx. WinClassName names the window
// class to register; SubclassOf names a system class (EDIT, LISTBOX ...)
// whose procedure handles what the control passes on.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  WNDCLASSA WindowClass{};
  AnsiString WinClassName;
  AnsiString SubclassOf;
};

class TObject;
class TControl;
using TMouseEvent = TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    TClosure<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TClosure<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TClosure<void(TObject* Sender, char& Key)>;
// MousePos is in client coordinates, (-1, -1) when the keyboard asked.
using TContextPopupEvent = TClosure<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Whether Key is the accelerator of a caption ("&File" has F; "&&" is a plain
// ampersand).
bool IsAccel(WORD Key, const AnsiString& Caption);
