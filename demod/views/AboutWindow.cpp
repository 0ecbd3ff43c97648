#include "AboutWindow.h"

#include "DemodLogo.h"
#include "KQ_Button.h"
#include "ShownControl.h"

const char kAboutCopyright[] = "Copyright (C) 2026 Orvantis. All rights reserved.";
const char kAboutCredit[] = "Demodulator and displays by the K751 team";
const char kAboutWebFirst[] = "www.orvantis.example";
const char kAboutWebSecond[] = "support.orvantis.example";

namespace {

constexpr int kAlignCentre = 1;

// The bit of a chord modifier, or 0 for any other key.
int32_t ModifierBit(int key) {
  for (int i = 0; i < 3; ++i)
    if (key == kAboutChordKeys[i]) return 1 << i;
  return 0;
}

// The modifiers the keyboard holds now: one released while another window
// had the focus never sent this window its key-up, so the bits the key
// messages leave behind are not trusted at the chord's letter.
int32_t HeldModifiers() {
  int32_t bits = 0;
  for (int i = 0; i < 3; ++i)
    if (GetKeyState(kAboutChordKeys[i]) < 0) bits |= 1 << i;
  return bits;
}

}  // namespace

AboutWindow::AboutWindow(KQ_Window* parentWindow) : KQ_PopupWindow(parentWindow, 100, 100, 300, 180, true) {
  SetText("About");
  CenterOnScreen();
  KQ_Window::OnKeyDown.Set(&AboutWindow::OnKeyDown, this);
  KQ_Window::OnKeyUp.Set(&AboutWindow::OnKeyUp, this);
  // Caption drag and the close box stay.
  RemoveStyle(KQWS_QUITONDESTROY | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  keyState = 0;
  if (handle) SetWindowLongPtrA(handle, GWL_EXSTYLE, GetWindowLongPtrA(handle, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  auto* ok = Shown(new KQ_Button(this, (width - 80) / 2, height - borderSize - 22, 80, 19, "OK"));
  ok->OnClick.Set(&AboutWindow::OnOk, this);
  if (handle) SetFocus(handle);
}

void AboutWindow::Paint() {
  KQ_PopupWindow::Paint();
  RECT r{client.left + 10, client.top + 10, client.right - 10, client.bottom - 25};
  Draw3DFrame(2, 2, backgroundColor, &r);
  Draw3DFrame(1, 2, backgroundColor, &r);
  SetBkModeOnDC(TRANSPARENT);
  r.top += 1;

  struct Line {
    LONG height;
    LONG weight;
    COLORREF color;
    const char* text;
  };
  const Line lines[] = {
      {-18, 400, RGB(255, 64, 32), "K751 Demodulator"},
      {-14, 400, RGB(0, 255, 255), "Version 3.03"},
      // The toolkit's label yellow.
      {-11, 400, RGB(255, 255, 0), ShowsCredit() ? kAboutCredit : kAboutCopyright},
      {-12, 700, RGB(255, 255, 0), kAboutWebFirst},
      {-12, 700, RGB(255, 255, 0), kAboutWebSecond},
  };
  LONG logoTop = r.top;
  for (const Line& line : lines) {
    font.SetHeight(line.height);
    font.SetWeight(line.weight);
    SetTextColor(line.color);
    logoTop = r.top;  // the logo stands beside the last line
    DrawTextInRect(&r, line.text, kAlignCentre);
    // The first two lines step by their own height, the smaller ones by a
    // full line's.
    r.top += TextHeight(&line < &lines[2] ? line.text : "Mq") + 6;
  }
  const KQ_Image* logo = DemodLogo();
  DrawImage(logo, 40, logoTop, logo->width, logo->height, 0, 0, logo->width, logo->height);
}

void AboutWindow::OnTimer() {
  StopTimer();
  Invalidate(true);
}

int AboutWindow::OnKeyDown(void* context, KQ_Window*, int key) {
  auto* self = static_cast<AboutWindow*>(context);
  if (const int32_t bit = ModifierBit(key)) {
    self->keyState |= bit;
    return 1;
  }
  if (key != kAboutChordLetter) return 0;
  self->keyState = HeldModifiers();
  if (self->keyState == 7) {
    self->StartTimer(kAboutCreditMilliseconds);
    self->Invalidate(true);
  }
  return 1;
}

int AboutWindow::OnKeyUp(void* context, KQ_Window*, int key) {
  auto* self = static_cast<AboutWindow*>(context);
  const int32_t bit = ModifierBit(key);
  self->keyState &= ~bit;
  return bit ? 1 : 0;
}

void AboutWindow::OnOk(void* context, KQ_Window*) { static_cast<AboutWindow*>(context)->EndModal(-1); }
