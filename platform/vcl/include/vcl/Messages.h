#pragma once
// The message record handed to window methods, and the component messages.
#include <windows.h>

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;

  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
  // Mouse coordinates are signed 16-bit values (negative outside the client).
  short XPos() const { return static_cast<short>(LOWORD(LParam)); }
  short YPos() const { return static_cast<short>(HIWORD(LParam)); }
};

// Component messages live in a private range of their own: WM_USER and up
// belong to the components themselves (they use it for their own messages).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 2;
constexpr UINT CM_COLORCHANGED = CM_BASE + 3;
constexpr UINT CM_FONTCHANGED = CM_BASE + 4;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 5;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 6;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 9;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 10;
constexpr UINT CM_MOUSEENTER = CM_BASE + 11;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 12;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 13;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 19;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 20;
// To a windowless control that held the mouse capture through its parent
// window when another window took the capture away: its press is over
// without a release.
constexpr UINT CM_CANCELMODE = CM_BASE + 21;

// Messages a parent hands back to the child window they concern
// (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR* ...): the same message number plus
// this offset.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
