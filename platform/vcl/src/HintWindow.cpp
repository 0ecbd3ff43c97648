/*
 * Shows a hint as a topmost popup that does not take the focus. CalcHintRect measures the text
 * first, ActivateHint places and shows the window with a rectangle from the caller, and
 * ReleaseHandle hides it without destroying it. Measuring and painting share kTextFormat, so lines
 * wrap alike.
 */
#include "vcl/HintWindow.h"

#include "DCGuards.h"

namespace {
constexpr int kMargin = 2;
constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
}  // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetParentColor(false);
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& Hint) {
  vcl::detail::ScreenDC screen;
  HGDIOBJ old = SelectObject(screen.DC(), Font()->Handle());
  RECT r{0, 0, MaxWidth, 0};
  DrawTextA(screen.DC(), Hint.c_str(), -1, &r, kTextFormat | DT_CALCRECT);
  // The old font goes back before the DC is given up, so the hint's font does not stay selected in
  // it.
  SelectObject(screen.DC(), old);
  // Text, margin and the one-pixel border on each side.
  return TRect(0, 0, r.right + 2 * (kMargin + 1) + 4, r.bottom + 2 * (kMargin + 1));
}

void THintWindow::ActivateHint(const TRect& Rect, const AnsiString& Hint) {
  SetCaption(Hint);
  SetBounds(Rect.left, Rect.top, Rect.Width(), Rect.Height());
  SetWindowPos(Handle(), HWND_TOPMOST, Rect.left, Rect.top, Rect.Width(), Rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  active_ = true;
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  active_ = false;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  // CalcHintRect adds 10 to the text width: 2 for the border, 4 on the left here and 4 left over
  // on the right.
  r.left += kMargin + 2;
  r.top += kMargin;
  Canvas()->Font()->Assign(Font());
  Canvas()->DrawText(Caption(), r, kTextFormat);
}
