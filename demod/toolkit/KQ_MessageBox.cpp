#include "KQ_MessageBox.h"

#include "KQ_Button.h"

namespace {

constexpr const char* kCaptions[] = {nullptr, "OK", "Yes", "No", "Cancel", "Abort", "Retry", "Ignore"};
constexpr uint32_t kLastCode = KQ_MB_IGNORE;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 18;
constexpr int kButtonStep = 54;

}  // namespace

KQ_MessageBox::KQ_MessageBox(KQ_Window* parentWindow, const char* caption, const char* message, uint32_t wanted)
    : KQ_PopupWindow(nullptr, 0, 0, 10, 10, false) {
  KQString_Construct(&text);
  SetText(caption);
  MoveResize((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
  KQString_Set_String(&text, message ? message : "");
  if (auto* owner = dynamic_cast<KQ_PopupWindow*>(parentWindow)) {
    SetCaptionImage(owner->captionImage);
    SetIcon(owner->icon);
  }
  RemoveStyle(KQWS_QUITONDESTROY | KQWS_CLOSEBOX | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  for (int nibble = 0; nibble < 8; ++nibble) {
    const uint32_t code = (wanted >> (4 * nibble)) & 0xF;
    // Only codes with a caption make a button; anything else is skipped
    // like a zero nibble.
    if (code != 0 && code <= kLastCode) AddButton(code);
  }
  // A box without buttons could only be closed by the system close command.
  if (count == 0) AddButton(KQ_MB_OK);
}

void KQ_MessageBox::AddButton(uint32_t code) {
  KQ_Button* button = new KQ_Button(this, 0, 0, 10, 10, kCaptions[code]);
  button->Show(SW_SHOW);
  button->OnClick.Set(&KQ_MessageBox::OnButton, this);
  buttons[count] = button;
  codes |= code << (4 * count);
  ++count;
}

KQ_MessageBox::~KQ_MessageBox() { KQString_Destruct(&text, 0); }

void KQ_MessageBox::OnButton(void* context, KQ_Window* button) {
  auto* box = static_cast<KQ_MessageBox*>(context);
  for (uint32_t i = 0; i < box->count; ++i)
    if (box->buttons[i] == button) {
      box->EndModal(static_cast<int>((box->codes >> (4 * i)) & 0xF));
      return;
    }
}

void KQ_MessageBox::SelectTextFont() {
  font.SetHeight(-11);
  font.SetWeight(FW_NORMAL);
  AddState(KQSTATE_FONT);
}

// Sizes the box to its text and lays out the buttons; true when the size
// changed, so this paint draws nothing and the next one draws.
bool KQ_MessageBox::Layout() {
  SelectTextFont();
  const int textHeight = TextHeight(text.text);
  int w = TextWidth(text.text) + 16;
  int h = textHeight + 42;
  const int n = static_cast<int>(count);
  if (n > 0) {
    if (kButtonStep * n + 12 > w) w = kButtonStep * n + 16;
    h = textHeight + 64;
  }
  if (w == width && h == height) return false;
  MoveResize(x, y, w, h);
  MoveResize((GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h);
  unsigned bx = static_cast<unsigned>(w - kButtonStep * n + 4) / 2;
  for (int i = 0; i < n; ++i, bx += kButtonStep)
    buttons[i]->MoveResize(static_cast<int>(bx), h - 26, kButtonWidth, kButtonHeight);
  return true;
}

void KQ_MessageBox::Paint() {
  if (Layout()) return;
  KQ_PopupWindow::Paint();
  SetTextColor(0x00FFFF);
  SetBkModeOnDC(TRANSPARENT);
  SelectTextFont();
  const RECT area{8, 30, width - 8, height - 8};
  DrawTextInRect(&area, text.text, 0);
}
