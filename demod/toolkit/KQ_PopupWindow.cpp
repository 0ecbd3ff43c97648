/*
 * Runs popup windows that draw their own caption. Each one links itself into PopupWindowList on
 * construction and unlinks on destruction; activation and the modal run walk that list. SetStyle
 * creates and closes the caption buttons to match the style bits, and their clicks arrive in
 * OnCaptionButton. Close requests from the button and from the system meet in CloseRequested,
 * which ends a modal run, closes the window or hides it, depending on modalResult and
 * deleteOnClose.
 */
#include "KQ_PopupWindow.h"

#include <vector>

#include "ExclusionScope.h"
#include "ImageCopy.h"
#include "KQ_Button.h"
#include "KQ_MessagePump.h"
#include "StoreAndRepaint.h"

KQ_PopupWindow* PopupWindowList = nullptr;

namespace {

constexpr int kCaptionHeight = 18;
constexpr int kCaptionButtonSize = 14;
// Drawn one pixel below the top, an image of this height still fits into the 18 pixel caption.
constexpr int kCaptionImageMax = 16;

void ChangeSystemStyle(HWND handle, LONG_PTR add, LONG_PTR remove) {
  if (!handle) return;
  const LONG_PTR ws = GetWindowLongPtrA(handle, GWL_STYLE);
  // A bit given in both add and remove ends up cleared.
  SetWindowLongPtrA(handle, GWL_STYLE, (ws | add) & ~remove);
}

// Compares addresses without reading through w, so it can be asked about a window that has been
// deleted.
bool IsPopup(const KQ_PopupWindow* w) {
  for (const KQ_PopupWindow* p = PopupWindowList; p; p = p->nextPopup)
    if (p == w) return true;
  return false;
}

}  // namespace

KQ_PopupWindow::KQ_PopupWindow(KQ_Window* parentWindow, int px, int py, int w, int h, bool popup)
    : KQ_Window(parentWindow, px, py, w, h, popup, 0) {
  ChangeStateBits(KQSTATE_CREATING, 0);
  nextPopup = PopupWindowList;
  if (PopupWindowList) PopupWindowList->previousPopup = this;
  PopupWindowList = this;
  ChangeSystemStyle(handle, WS_SYSMENU, 0);
  SetBackgroundColor(0x404040);
  SetFrameStyle(2);
  SetFrameColor(0x404040);
  SetBorderSize(4);
  // The base constructor cannot reach this class's overrides, so the caption boxes are switched on
  // here, once the button pointers are initialised.
  AddStyle(KQWS_CAPTIONDRAG | KQWS_CLOSEBOX | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  ChangeStateBits(0, KQSTATE_CREATING);
}

KQ_PopupWindow::~KQ_PopupWindow() {
  // Without a previous window this one should be the head of the list, and the head moves on to
  // the next.
  if (previousPopup) previousPopup->nextPopup = nextPopup;
  else if (PopupWindowList == this) PopupWindowList = nextPopup;
  if (nextPopup) nextPopup->previousPopup = previousPopup;
  nextPopup = previousPopup = nullptr;
  KQ_FreeImageCopy(captionImage);
  captionImage = nullptr;
  Invalidate(true);
}

// --- style and caption buttons ---

void KQ_PopupWindow::SetStyle(uint64_t newStyle) {
  ExclusionScope lock(&styleLock);
  // Bits are struck out of this set as their buttons are dealt with; what is left over belongs to
  // the base class.
  uint64_t changed = newStyle ^ style;
  if (!changed) return;
  struct Box {
    uint64_t bit;
    KQ_Button* KQ_PopupWindow::*button;
    int32_t glyph;
    LONG_PTR systemBit;
  };
  static constexpr Box kBoxes[] = {
      {KQWS_CLOSEBOX, &KQ_PopupWindow::closeButton, KQ_GLYPH_CLOSE, 0},
      {KQWS_EXTRABOX, &KQ_PopupWindow::extraButton, KQ_GLYPH_EXTRA, 0},
      {KQWS_MAXIMIZEBOX, &KQ_PopupWindow::maximizeButton, KQ_GLYPH_MAXIMIZE, WS_MAXIMIZEBOX},
      {KQWS_MINIMIZEBOX, &KQ_PopupWindow::minimizeButton, KQ_GLYPH_MINIMIZE, WS_MINIMIZEBOX},
  };
  bool buttonsChanged = false;
  for (const Box& box : kBoxes) {
    if (!(changed & box.bit)) continue;
    KQ_Button*& button = this->*box.button;
    if ((newStyle & box.bit) && !button) {
      // A window that is already maximized gets the restore glyph straight away.
      const int32_t glyph = (box.bit == KQWS_MAXIMIZEBOX && (state & KQSTATE_MAXIMIZED)) ? KQ_GLYPH_RESTORE : box.glyph;
      button = new KQ_Button(this, 10, 10, kCaptionButtonSize, kCaptionButtonSize, glyph);
      button->OnClick.Set(&KQ_PopupWindow::OnCaptionButton, this);
      button->SetBorderSize(2);
      button->Show(SW_SHOW);
      ChangeSystemStyle(handle, box.systemBit, 0);
    } else if (!(newStyle & box.bit) && button) {
      button->Close();
      button = nullptr;
      ChangeSystemStyle(handle, 0, box.systemBit);
    }
    // Records the box bit here, since the base class is not called when nothing else changed.
    // Going from 0x080 to 0x280 adds the maximize button, leaves changed at 0 and ends without the
    // base call.
    style ^= box.bit;
    changed &= ~box.bit;
    buttonsChanged = true;
  }
  if (buttonsChanged) LayoutCaptionButtons();
  if (changed) KQ_Window::SetStyle(newStyle);
}

void KQ_PopupWindow::MoveResize(int newX, int newY, int newWidth, int newHeight) {
  KQ_Window::MoveResize(newX, newY, newWidth, newHeight);
  LayoutCaptionButtons();
}

void KQ_PopupWindow::LayoutCaptionButtons() {
  int layoutWidth = width;
  if (state & KQSTATE_MINIMIZED) {
    MINIMIZEDMETRICS metrics{};
    metrics.cbSize = sizeof(metrics);
    // A minimized window is laid out to the system's width for minimized windows; if the query
    // fails, width is used.
    if (SystemParametersInfoA(SPI_GETMINIMIZEDMETRICS, sizeof(metrics), &metrics, 0)) layoutWidth = metrics.iWidth;
  }
  // Places the buttons from right to left, and a missing one leaves no gap. With a width of 300
  // and a border of 4 they start at 280, 266, 252 and 238.
  int bx = layoutWidth - borderSize - 16;
  for (KQ_Button* button : {closeButton, maximizeButton, minimizeButton, extraButton}) {
    if (!button) continue;
    button->MoveResize(bx, borderSize + 2, kCaptionButtonSize, kCaptionButtonSize);
    bx -= kCaptionButtonSize;
  }
}

// --- geometry and showing ---

void KQ_PopupWindow::CenterAt(int areaWidth, int areaHeight) {
  MoveResize((areaWidth - width) / 2, (areaHeight - height) / 2, width, height);
}

void KQ_PopupWindow::CenterOnScreen() {
  // Top-level windows use screen coordinates; a child is placed relative to its parent.
  if (!parent || (state & KQSTATE_TOPLEVEL)) CenterAt(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  else CenterAt(parent->width, parent->height);
}

bool KQ_PopupWindow::NeedsRecentring() const {
  // True when the window lies wholly left of or above the origin. With a width of 300, x = -310
  // counts, while x = -290 still leaves 10 pixels in view.
  const bool beforeOrigin = x + width < 0 || y + height < 0;
  if (parent && (state & KQSTATE_TOPLEVEL)) return beforeOrigin;
  const int areaWidth = parent ? parent->width : GetSystemMetrics(SM_CXSCREEN);
  const int areaHeight = parent ? parent->height : GetSystemMetrics(SM_CYSCREEN);
  return beforeOrigin || x > areaWidth || y > areaHeight;
}

int KQ_PopupWindow::Show(int command) {
  switch (command) {
    case SW_MAXIMIZE:
      if ((style & KQWS_MAXIMIZEBOX) && maximizeButton) maximizeButton->SetGlyph(KQ_GLYPH_RESTORE);
      break;
    case SW_RESTORE:
      // Restoring from minimized may bring back a maximized window, so the glyph is kept in that
      // case.
      if ((style & KQWS_MAXIMIZEBOX) && maximizeButton && !(state & KQSTATE_MINIMIZED))
        maximizeButton->SetGlyph(KQ_GLYPH_MAXIMIZE);
      break;
    case SW_SHOW:
      if (NeedsRecentring()) CenterOnScreen();
      break;
    default: break;
  }
  return KQ_Window::Show(command);
}

void KQ_PopupWindow::Enable(bool enable) {
  if (!enable) {
    ++disableCount;
    KQ_Window::Enable(false);
    return;
  }
  // Each disable needs its own enable: after two disables the first enable just lowers the count
  // to 1, and the second enables the window. With a count of 0 the call goes straight through.
  if (disableCount > 0 && --disableCount > 0) return;
  KQ_Window::Enable(true);
}

// --- caption look ---

void KQ_PopupWindow::SetCaptionImage(const KQ_Image* image) {
  KQ_FreeImageCopy(captionImage);
  captionImage = nullptr;
  // The window keeps its own copy. Null or an image that is too large leaves the caption without
  // one.
  if (image && image->width <= kCaptionImageMax && image->height <= kCaptionImageMax)
    captionImage = KQ_DuplicateImage(image);
  Invalidate(true);
}

HICON KQ_PopupWindow::SetIcon(HICON value) {
  // Kept so that WM_GETICON can be answered; the destructor does not destroy the icon.
  icon = value;
  if (handle) SendMessageA(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(value));
  return value;
}

COLORREF KQ_PopupWindow::SetCaptionLeftColor(COLORREF c) { return StoreAndRepaint(this, captionLeftColor, c), c; }
COLORREF KQ_PopupWindow::SetCaptionRightColor(COLORREF c) { return StoreAndRepaint(this, captionRightColor, c), c; }
COLORREF KQ_PopupWindow::SetCaptionTextColor(COLORREF c) { return StoreAndRepaint(this, captionTextColor, c), c; }

void KQ_PopupWindow::Paint() {
  pen.SetStyle(PS_SOLID);
  pen.SetWidth(1);
  const int n = client.right - client.left - 1;
  // One vertical line per pixel column, from the left colour at 0 to the right colour at n.
  for (int i = 0; i <= n; ++i) {
    pen.SetColor(ColorInterpolate(captionLeftColor, captionRightColor, n, i));
    DrawLine(client.left + i, client.top, client.left + i, client.top + kCaptionHeight);
  }
  int textOffset = 2;
  if (captionImage) {
    DrawImage(captionImage, client.left + 1, client.top + 1, captionImage->width, captionImage->height, 0, 0,
              captionImage->width, captionImage->height);
    textOffset = 20;
  }
  SetTextColor(captionTextColor);
  SetBkModeOnDC(TRANSPARENT);
  font.SetHeight(-12);
  font.SetWeight(FW_BOLD);
  AddState(KQSTATE_FONT);
  TextOut(client.left + textOffset, client.top + 2, name.text);
  // The lowered top stays until the next full repaint: with caption drag the
  // whole bar outside the buttons then moves the window.
  client.top += kCaptionHeight;
  KQ_Window::Paint();
}

// --- closing and the modal run ---

void KQ_PopupWindow::CloseRequested() {
  // A modalResult of 0 means a modal run is in progress. RunModal closes the window itself, so
  // here the run is just told to end with -1.
  if (modalResult == 0) {
    EndModal(-1);
  } else if (deleteOnClose) {
    Close();
  } else {
    Show(SW_HIDE);
  }
}

void KQ_PopupWindow::OnCaptionButton(void* context, KQ_Window* button) {
  auto* self = static_cast<KQ_PopupWindow*>(context);
  if (button == self->closeButton) {
    self->CloseRequested();
  } else if (button == self->maximizeButton) {
    self->Show((self->state & KQSTATE_MAXIMIZED) ? SW_RESTORE : SW_MAXIMIZE);
  } else if (button == self->minimizeButton) {
    self->Show(SW_MINIMIZE);
  } else if (button == self->extraButton) {
    self->OnExtraCaptionButton();
  }
}

LRESULT KQ_PopupWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETICON:
      if (icon) return reinterpret_cast<LRESULT>(icon);
      break;
    case WM_ACTIVATE:
      // When one popup is activated, the shown ones are all brought up with it, without taking the
      // activation.
      if (wParam)
        for (KQ_PopupWindow* p = PopupWindowList; p; p = p->nextPopup)
          if ((p->state & KQSTATE_SHOWN) && p->handle) ShowWindow(p->handle, SW_SHOWNOACTIVATE);
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam internally, so they are masked off before the
      // comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        CloseRequested();
        return 0;
      }
      break;
    default: break;
  }
  return KQ_Window::HandleMessage(message, wParam, lParam);
}

void KQ_PopupWindow::EndModal(int result) {
  // The result must not be 0, which RunModal reads as still running. The posted message wakes a
  // loop that is waiting for input, so that it sees the result.
  modalResult = result;
  if (handle) PostMessageA(handle, WM_USER, 0, 0);
}

int KQ_PopupWindow::RunModal() {
  if (!enabled) Enable(true);
  Show(SW_SHOW);
  AddStyle(KQWS_TOPMOST);
  // Only the windows disabled here are enabled again afterwards: one that
  // was minimized or hidden during the run must not stay disabled.
  std::vector<KQ_PopupWindow*> disabled;
  for (KQ_PopupWindow* p = PopupWindowList; p; p = p->nextPopup) {
    if (p == this || !p->IsVisibleInTree()) continue;
    p->Enable(false);
    disabled.push_back(p);
  }
  // A capture held by the window that opened the run (a button pressed to
  // open it) would swallow every click meant for this window.
  if (GetCapture()) ReleaseCapture();
  // Set before the pending messages are handled, so a close request among them ends the run and
  // the loop below is skipped.
  modalResult = 0;
  modalWait = &modalResult;
  ProcessPendingMessages(nullptr);
  if (firstChild) firstChild->FocusNextTabStop();

  while (modalResult == 0) {
    WPARAM exitCode = 0;
    // Follows GetMessage: 0 stands for a quit message and -1 for an error, and both end the run.
    const BOOL got = RunMessageStep(&exitCode);
    if (got == 0) {
      // The quit belongs to the loop outside: it ends the run and is handed on.
      modalResult = -1;
      PostQuitMessage(static_cast<int>(exitCode));
    } else if (got == -1) {
      modalResult = -1;
    }
  }
  modalWait = nullptr;
  // The others are enabled before this window closes, so that Windows can activate one of them.
  // Any may have been deleted during the run, hence the check against the list.
  for (KQ_PopupWindow* p : disabled)
    if (IsPopup(p)) p->Enable(true);
  // Copied out because closing deletes this object.
  const int result = modalResult;
  // A close that came during the run was held back (and its owner's with
  // it): this one is the close it asked for.
  closeDeferred = false;
  ChangeStateBits(KQSTATE_CLOSING, 0);
  KQ_CloseWindow(this);
  return result;
}
