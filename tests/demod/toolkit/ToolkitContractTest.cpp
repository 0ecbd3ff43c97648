// The toolkit surface the demodulator builds on, used the way it uses it: a
// derived window overriding every virtual operation, and each control,
// service and field it relies on reached by its name.
#include <gtest/gtest.h>

#include "ControlsHarness.h"
#include "DrawingHelpers.h"
#include "FormatNumber.h"
#include "KQ_AutoLabel.h"
#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_ColorPicker.h"
#include "KQ_Cursor.h"
#include "KQ_DeviceComboBoxes.h"
#include "KQ_Edit.h"
#include "KQ_Grid.h"
#include "KQ_GroupBox.h"
#include "KQ_Image.h"
#include "KQ_Label.h"
#include "KQ_MessageBox.h"
#include "KQ_MessagePump.h"
#include "KQ_NumEdit.h"
#include "KQ_PopupWindow.h"
#include "KQ_Slider.h"
#include "KQ_TabControl.h"
#include "KQ_Thread.h"
#include "KQ_Timer.h"
#include "Paths.h"
#include "Toolkit.h"

using namespace kqtest;

namespace {

constexpr uint64_t kOwnBit = 0x80;  // bits above 6 belong to the derived class

// Overrides the base operations so that a changed base signature stops the build at the override
// keyword. The overrides pass their arguments straight on, apart from SetStyle, OnTimer and Paint,
// which add behaviour of their own.
class Derived : public KQ_Window {
 public:
  explicit Derived(KQ_Window* parentWindow) : KQ_Window(parentWindow, 5, 5, 120, 80, false, 0) {}
  ~Derived() override = default;

  LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override { return KQ_Window::HandleMessage(m, w, l); }
  int SetX(int v) override { return KQ_Window::SetX(v); }
  int SetY(int v) override { return KQ_Window::SetY(v); }
  int SetWidth(int v) override { return KQ_Window::SetWidth(v); }
  int SetHeight(int v) override { return KQ_Window::SetHeight(v); }
  void MoveResize(int px, int py, int w, int h) override { KQ_Window::MoveResize(px, py, w, h); }
  // Strips the derived class's own bit so that the base never receives it: a style of 0x81 arrives
  // there as 0x01.
  void SetStyle(uint64_t s) override { KQ_Window::SetStyle(s & ~kOwnBit); }
  void SetState(uint32_t s) override { KQ_Window::SetState(s); }
  void ClearState(uint32_t m) override { KQ_Window::ClearState(m); }
  void AddState(uint32_t m) override { KQ_Window::AddState(m); }
  void Enable(bool e) override { KQ_Window::Enable(e); }
  int Show(int c) override { return KQ_Window::Show(c); }
  void SetText(const char* t) override { KQ_Window::SetText(t); }
  int SetBorderSize(int p) override { return KQ_Window::SetBorderSize(p); }
  void PaintFrame() override { KQ_Window::PaintFrame(); }
  void OnMouse(int e, unsigned k, int mx, int my) override { KQ_Window::OnMouse(e, k, mx, my); }
  int OnKey(int kind, unsigned key) override { return KQ_Window::OnKey(kind, key); }
  COLORREF SetTextColor(COLORREF c) override { return KQ_Window::SetTextColor(c); }
  int SetFocused(int f) override { return KQ_Window::SetFocused(f); }
  // Only counts and does not call the base, so the test stops the timer itself once it has seen a
  // tick.
  void OnTimer() override { ++ticks; }

  void Paint() override {
    // Holds the children lock for the whole of Paint, the base call included; the scope object
    // releases it on return.
    ExclusionScope lock(&childrenLock);
    // The base paints first, so the drawing below lands on top of what it drew.
    KQ_Window::Paint();
    // The painting bit is sampled here, inside the call, because the test can look only after
    // Render has returned.
    painted = (state & KQSTATE_PAINTING) != 0;
    // This changes the member and not a copy, so whatever reads client later also leaves the strip
    // of 2 free.
    client.left += 2;  // room for labels
    // The frame call gets a copy by pointer, so client keeps its value whatever happens to r.
    RECT r = client;
    Draw3DFrame(1, 2, 0x404040, &r);
    FillRect(&r, 0x102030);
    pen.SetColor(0x00FF00);
    brush.SetStyle(0);
    brush.SetColor(0x0000FF);
    DrawLine(0, 0, 10, 10);
    MoveTo(1, 1);
    LineTo(5, 1);
    const POINT tri[3] = {{1, 1}, {9, 1}, {5, 7}};
    DrawPolygon(tri, 3);
    SetBkMode(1);
    TextOut(2, 2, "x");
    // Text is measured while painting and kept in members, which the test reads after Render.
    textWidth = TextWidth("abc");
    textHeight = TextHeight("abc");
    emptyWidth = TextWidth("");
    DrawTextInRect(&r, "centre", 1 | 4);
    fontHeight = font.record.lfHeight;
  }

  int ticks = 0;
  bool painted = false;
  // emptyWidth starts at -1, so the 0 expected for an empty string proves that the measurement
  // ran.
  int textWidth = 0, textHeight = 0, emptyWidth = -1;
  LONG fontHeight = 0;
};

// These empty handlers pin the callback signatures: each Set call below compiles only if the
// control still accepts a function of this shape.
void NoCell(void*, KQ_Grid*, uint32_t, uint32_t, RECT*) {}
void NoPage(void*, KQ_TabControl*) {}
void NoValue(void*, KQ_Window*, double) {}
void NoCombo(void*, KQ_ComboBox*) {}
int NoKey(void*, KQ_Window*, int) { return 0; }
void NoTick(void*, KQ_Timer*) {}
DWORD WINAPI NoWork(void*) { return 0; }

// Walks through the toolkit in one pass. Much of it only has to compile and link; values are
// checked where callers depend on a clamp, a default or a returned result.
TEST(ToolkitContract, DerivedWindowAndControlsByTheirNames) {
  RootWindow root(400, 300);
  ASSERT_NE(ModuleHandle, nullptr);
  auto* view = new Derived(root.get());
  view->AddStyle(KQWS_RESIZEBUFFER | kOwnBit);
  view->RemoveStyle(KQWS_TOPMOST);
  // Nothing above sets this bit, so the window must bring it along and keep it through the style
  // changes.
  EXPECT_TRUE(view->style & KQWS_QUITONDESTROY);
  view->SetFrameStyle(1);
  view->SetFrameColor(0x404040);
  view->SetBackgroundColor(0);
  EXPECT_EQ(view->SetBorderSize(100), 40) << "clamped to half the height";
  // A border of 40 on both sides would use up all 80 of the height, so a small one is set before
  // anything is drawn.
  view->SetBorderSize(2);
  view->font.SetFaceName("Arial");
  // A negative height asks for a character height and not a cell height. It is set before Render
  // because Paint copies it into fontHeight, which must read back as -11.
  view->font.SetHeight(-11);
  view->font.SetWeight(700);
  view->font.SetCharSet(1);
  view->Show(5);
  // Must come before the checks that follow, since they read what Paint stored.
  Render(view);
  EXPECT_TRUE(view->painted);
  EXPECT_GT(view->textWidth, 0);
  EXPECT_GT(view->textHeight, 0);
  EXPECT_EQ(view->emptyWidth, 0);
  EXPECT_EQ(view->fontHeight, -11);
  view->Invalidate(true);
  view->InvalidateTree(true);
  // No messages are pumped between the invalidation and this check, so the request must still be
  // pending.
  EXPECT_NE(view->needsRedraw.load(), 0);
  int sx = 0, sy = 0;
  view->GetScreenPosition(sx, sy);
  EXPECT_TRUE(view->IsVisibleInTree());
  EXPECT_TRUE(view->IsEnabledInTree());
  KQ_Window::SetCursorShape(CursorSizeWE->handle);
  KQ_Window::SetCursorShape(CursorColumnSplit->handle);
  KQ_Window::SetCursorShape(CursorRowSplit->handle);
  KQ_Window::SetCursorShape(CursorHand->handle);
  view->StartTimer(10);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return view->ticks > 0; }, 20000));
  view->StopTimer();
  view->OnKeyDown.Set(&NoKey, nullptr);
  view->OnKeyUp.Set(&NoKey, nullptr);

  KQ_Image picture{};
  // The new size is returned, for 0 as well, which empties the palette again before picture goes
  // out of scope.
  EXPECT_EQ(SetPaletteSize(&picture, 4), 4);
  EXPECT_EQ(SetPaletteSize(&picture, 0), 0);
  // Assigning to an exactly typed pointer checks the full signature, and picks that overload if
  // there are several, without needing an image to draw.
  void (*scroll)(KQDynamicPixMap*, int32_t, int32_t) = &ScrollPixMap;
  int (KQ_Window::*drawImage)(const KQ_Image*, int, int, int, int, int, int, int, int) = &KQ_Window::DrawImage;
  EXPECT_TRUE(scroll && drawImage);

  auto* button = new KQ_Button(root.get(), 10, 100, 60, 20, "Go");
  // An int as the last argument selects the glyph constructor; the button above passes text in the
  // same place.
  auto* glyphButton = new KQ_Button(root.get(), 80, 100, 20, 20, 13);
  glyphButton->SetGlyphColor(0x0000FF);
  button->SetKind(1);
  button->firstDelay = 500;
  button->repeatInterval = 100;
  button->SetKind(2);
  button->group = 1;
  button->SetDown(1);
  EXPECT_EQ(button->down, 1);
  // Setting the button down from the program must not look like a mouse press: down and pressed
  // are separate states.
  EXPECT_EQ(button->pressed, 0);
  auto* check = new KQ_CheckBox(root.get(), 10, 130, 80, 16, "Check");
  check->SetChecked(1);
  EXPECT_EQ(check->checked, 1);
  auto* label = new KQ_Label(root.get(), 10, 150, 80, 16, "Label", 0);
  label->SetColor(0x00FFFF);
  // The same value as kOwnBit, but in another class: bits above 6 belong to each derived class, so
  // Derived has no part in its meaning here.
  label->AddStyle(0x80);
  auto* edit = new KQ_Edit(root.get(), 10, 170, 80, 20);
  edit->SetMaxLength(16);
  auto* number = new KQ_NumEdit(root.get(), 100, 170, 80, 20);
  number->SetMinimum(0);
  number->SetMaximum(10);
  number->SetStep(1);
  number->SetDigits(-1);
  number->SetUnit("Hz");
  number->SetAlignment(2);
  number->SetMaxLength(10);
  number->SetDragSteps(1);
  number->SetDragPixels(4);
  // The range is 0 to 10, so 20 is stored as 10, and the call returns the stored value and not the
  // one passed in.
  EXPECT_EQ(number->SetValue(20), 10.0);
  EXPECT_EQ(number->value, 10.0);
  number->OnValueChanged.Set(&NoValue, nullptr);
  auto* slider = new KQ_Slider(root.get(), 10, 200, 120, 14, 2);
  slider->SetMaximum(5);
  // 9 lies above the maximum of 5, so the value must stop at the maximum, as checked below.
  slider->SetValue(9);
  slider->SetThumbFrameWidth(0);
  slider->SetThumbLength(8);
  slider->ShowArrows(1);
  EXPECT_EQ(slider->value, slider->maximum);
  EXPECT_GE(slider->TrackLength(), 0);
  slider->OnValueChanged.Set(&NoValue, nullptr);
  auto* grid = new KQ_Grid(root.get(), 200, 10, 150, 80, 3, 2);
  grid->SetColumnWidth(0, 40);
  grid->SetFixedRows(1);
  grid->SetRowHeight(0, 18);
  grid->defaultRowHeight = 16;
  grid->SetRowCount(4);
  grid->SetLineColor(0x808080);
  grid->OnDrawCell.Set(&NoCell, nullptr);
  // The selection's edges must be in order even though nothing has been selected here.
  EXPECT_GE(grid->selection.right, grid->selection.left);
  auto* tabs = new KQ_TabControl(root.get(), 200, 100, 150, 80, 2);
  tabs->SetPageCount(3);
  tabs->SetSelected(1);
  EXPECT_EQ(tabs->selected, 1);
  tabs->pages[1]->SetText("Second");
  tabs->OnPageChanged.Set(&NoPage, nullptr);
  auto* box = new KQ_GroupBox(root.get(), 200, 190, 150, 60, "Group");
  auto* combo = new KQ_WaveDeviceComboBox(root.get(), 10, 230, 120, 20);
  combo->RemoveStyle(KQWS_WAVEINPUT);
  combo->SetAudioWave(nullptr);
  combo->OnItemSelected.Set(&NoCombo, nullptr);
  // Without an audio object there is no device to select: the index is -1 and the name is an empty
  // string, not a null pointer, which the string comparison would reject.
  EXPECT_EQ(combo->selected, -1);
  EXPECT_STREQ(combo->name.text, "");
  // The list type is spelled out because the pointers have different classes, and a braced list of
  // mixed types cannot be deduced.
  for (KQ_Window* w : std::initializer_list<KQ_Window*>{button, glyphButton, check, label, edit, number, slider, grid,
                                                        tabs, box, combo})
    w->Show(5);
  Render(root.get());

  KQ_Timer timer;
  timer.callback.Set(&NoTick, nullptr);
  // The interval must be set before Start, because a timer with interval 0 does not start. Stop
  // follows with no pumping between, so NoTick need not run.
  timer.SetInterval(20);
  timer.Start();
  timer.Stop();
  KQ_Thread* worker = new KQ_Thread(&NoWork, nullptr);
  ASSERT_NE(worker->handle, nullptr);
  // The thread is created suspended; without this call the wait below would run its full 2000 ms.
  ResumeThread(worker->handle);
  WaitForSingleObject(worker->handle, 2000);
  // The handle is closed by the caller and is read from the object, so this has to come before the
  // delete.
  CloseHandle(worker->handle);
  delete worker;

  KQString text;
  // The string is constructed and destructed by hand, so every formatting call has to stand
  // between the two.
  KQString_Construct(&text);
  FormatNumber(&text, "%d", 1);
  FormatFrequency(&text, 1500.0, 1, 0, 0);
  FormatTime(&text, 0.002);
  EXPECT_NE(DecimalSeparator, 0);
  KQString_Destruct(&text, 0);
  char folder[kSplitPathBuffer], file[kSplitPathBuffer];
  // The folder part keeps its trailing backslash, so folder and file joined together give the path
  // again.
  SplitPath("a\\b.txt", folder, file);
  EXPECT_STREQ(folder, "a\\");
  EXPECT_STREQ(file, "b.txt");
  ProcessPendingMessages(nullptr);

  // Dialogs are only named here; their runs are tested on their own.
  int (KQ_PopupWindow::*run)() = &KQ_PopupWindow::RunModal;
  void (KQ_PopupWindow::*end)(int) = &KQ_PopupWindow::EndModal;
  void (KQ_PopupWindow::*centre)() = &KQ_PopupWindow::CenterOnScreen;
  void (KQ_PopupWindow::*extra)() = &KQ_PopupWindow::OnExtraCaptionButton;
  EXPECT_TRUE(run && end && centre && extra);
  auto* popup = new KQ_PopupWindow(root.get(), 0, 0, 100, 80, true);
  popup->RemoveStyle(0x701);
  // The flag is on without being set here, so the Close below must be the last use of popup, and
  // the test does not delete it.
  EXPECT_EQ(popup->deleteOnClose, 1);
  auto* autoLabel = new KQ_AutoLabel(root.get(), 0, 0, 40, 16, "auto");
  autoLabel->SetText("longer");
  autoLabel->Close();
  popup->Close();
  // These checks look at constructors at compile time only, so no dialog is created.
  static_assert(std::is_constructible_v<KQ_MessageBox, KQ_Window*, const char*, const char*, uint32_t>);
  static_assert(std::is_constructible_v<KQ_ColorPicker, KQ_Window*, COLORREF*, bool>);
  // Needed for deleting any toolkit object through a KQ_Object pointer: without it the derived
  // destructor would not run.
  static_assert(std::has_virtual_destructor_v<KQ_Object>);

  view->Close();
  // Close only marks the window at first, so its state can still be read here. The messages pumped
  // next may finish the close, so view must not be used after them.
  EXPECT_TRUE(view->state & KQSTATE_CLOSING);
  PumpPending();
}

}  // namespace
