/*
 * Drives controls through real window messages and looks at what arrives. Most tests place
 * windowless TBox children on a host window, send mouse, paint or colour messages to the host's
 * handle, and read the events and messages the boxes recorded, with positions relative to the box.
 * Others use windowed children to check that a recreated window keeps its state, and that key,
 * wheel and reflected messages reach the right handler. The last test runs the application loop
 * until its main window is destroyed.
 */
#include <gtest/gtest.h>

#include "vcl/Application.h"
#include "vcl/Timer.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"
#include "vcltest/SeamFakes.h"

namespace {

using vcltest::TBox;
using vcltest::THost;
using vcltest::TTestEdit;

// Packs a client position the way mouse messages carry it in lParam, with x in the low word and y
// in the high word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

using ControlsTest = vcltest::HostTest;

TEST_F(ControlsTest, WindowlessChildPaintsThroughTheParentClippedAndMoved) {
  auto* box = Place<TBox>(host, 10, 20, 30, 15);
  box->SetColor(clRed);
  DibSurface surface(120, 80);
  host->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(10, 20), static_cast<COLORREF>(clLime));  // the box's own (0, 0)
  EXPECT_EQ(surface.at(25, 30), static_cast<COLORREF>(clRed));
  // The box covers x from 10 to 10 + 30 - 1 = 39 and y from 20 to 20 + 15 - 1 = 34, so this is its
  // last pixel and x = 40 is already the host's.
  EXPECT_EQ(surface.at(39, 34), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(40, 30), static_cast<COLORREF>(clWhite));  // clipped at the box
  EXPECT_EQ(surface.at(5, 5), static_cast<COLORREF>(clWhite));
  // The window's own paint cycle reaches it too, also double buffered.
  const int before = box->Paints;
  host->Repaint();
  EXPECT_EQ(box->Paints, before + 1);
  host->SetDoubleBuffered(true);
  host->Repaint();
  EXPECT_EQ(box->Paints, before + 2);
  // A hidden box is not painted.
  box->SetVisible(false);
  // Blackened first, so that the white found below must come from this paint and not from the one
  // before.
  surface.Fill(0);
  host->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(25, 30), static_cast<COLORREF>(clWhite));
}

TEST_F(ControlsTest, ParentRoutesMouseToTheTopmostEnabledChildAndKeepsItWhileCaptured) {
  auto* under = Place<TBox>(host, 10, 10, 40, 40);
  auto* box = Place<TBox>(host, 20, 20, 20, 20);
  HWND wnd = host->Handle();

  SendMessageA(wnd, WM_MOUSEMOVE, 0, At(25, 26));
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(25, 26));
  EXPECT_TRUE(box->MouseCapture());
  // A windowless child has no handle to capture with, so the system capture belongs to the host,
  // which remembers the box it holds it for.
  EXPECT_EQ(GetCapture(), wnd);
  SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, At(90, 70));  // far outside, still the box's
  SendMessageA(wnd, WM_LBUTTONUP, 0, At(90, 70));
  EXPECT_FALSE(box->MouseCapture());
  EXPECT_EQ(GetCapture(), nullptr);

  std::vector<std::tuple<char, int, int>> got;
  for (auto& e : box->Events)
    if (e.kind != 'E' && e.kind != 'L') got.emplace_back(e.kind, e.x, e.y);
  // Positions are relative to the box at (20, 20): (25, 26) becomes (5, 6), and (90, 70) becomes
  // (70, 50) although it lies outside.
  const std::vector<std::tuple<char, int, int>> want = {
      {'M', 5, 6}, {'D', 5, 6}, {'M', 70, 50}, {'U', 70, 50}};  // released outside: no click
  EXPECT_EQ(got, want);
  EXPECT_TRUE(under->Events.empty() || under->Events.front().kind == 'E');

  // Released inside: a click. A disabled topmost box lets the one below have it.
  box->Events.clear();
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(22, 22));
  SendMessageA(wnd, WM_LBUTTONUP, 0, At(23, 23));
  ASSERT_FALSE(box->Events.empty());
  EXPECT_EQ(box->Events.back().kind, 'U');
  // The click is reported before the release, so it is the entry just before the last one.
  EXPECT_EQ(box->Events[box->Events.size() - 2].kind, 'C');
  box->SetEnabled(false);
  under->Events.clear();
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(22, 22));
  SendMessageA(wnd, WM_LBUTTONUP, 0, At(22, 22));
  ASSERT_GE(under->Events.size(), 2u);
  EXPECT_EQ(under->Events[0].kind, 'D');
  // The lower box starts at x = 10, so 22 arrives as 12.
  EXPECT_EQ(under->Events[0].x, 12);
}

// The counterpart of the capture kept for a child: a press on the host's own area binds the move
// and the release to the host, even over a box. The box may see enter and leave entries, but no
// press, move, release or click.
TEST_F(ControlsTest, HostHoldingTheCaptureForItselfKeepsItsOwnPress) {
  auto* box = Place<TBox>(host, 50, 50, 30, 30);
  HWND wnd = host->Handle();
  int hostUps = 0, hostClicks = 0;
  host->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++hostUps; };
  host->OnClick = [&](TObject*) { ++hostClicks; };
  // Pressed on the host's own area, moved and released over the box.
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  EXPECT_EQ(GetCapture(), wnd);
  SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, At(60, 60));
  SendMessageA(wnd, WM_LBUTTONUP, 0, At(60, 60));
  EXPECT_EQ(hostUps, 1);
  EXPECT_EQ(hostClicks, 1);
  EXPECT_EQ(GetCapture(), nullptr);
  for (auto& e : box->Events) EXPECT_TRUE(e.kind == 'E' || e.kind == 'L') << e.kind;
  // The next click on the box is the box's.
  SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 60));
  SendMessageA(wnd, WM_LBUTTONUP, 0, At(60, 60));
  // ASSERT guards the call to back(), which needs at least one entry.
  ASSERT_FALSE(box->Events.empty());
  EXPECT_EQ(box->Events.back().kind, 'U');
}

TEST_F(ControlsTest, RightClickOverAWindowlessChildAsksForTheContextMenu) {
  class TMenuHost : public THost {
   public:
    using THost::THost;
    int ContextMenus = 0;
    // Counts the message and still passes it on, so the host behaves as it would without the
    // override. Windows creates WM_CONTEXTMENU in the default handling of WM_RBUTTONUP, so the
    // count shows that the release got that far although the box received it too.
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_CONTEXTMENU) ++ContextMenus;
      THost::WndProc(m);
    }
  };
  auto* panel = Place<TMenuHost>(host, 0, 0, 100, 100);
  auto* box = Place<TBox>(panel, 10, 10, 30, 30);
  SendMessageA(panel->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
  SendMessageA(panel->Handle(), WM_RBUTTONUP, 0, At(20, 20));
  EXPECT_EQ(panel->ContextMenus, 1);
  ASSERT_FALSE(box->Events.empty());
  EXPECT_EQ(box->Events.back().kind, 'U');
}

TEST_F(ControlsTest, EnterAndLeaveFollowThePointer) {
  auto* a = Place<TBox>(host, 0, 0, 20, 20);
  auto* b = Place<TBox>(host, 40, 0, 20, 20);
  HWND wnd = host->Handle();
  // Reduces a box's log to its enter and leave entries in order, so "EL" means entered once and
  // then left.
  auto kinds = [](const TBox* box) {
    std::string s;
    for (auto& e : box->Events)
      if (e.kind == 'E' || e.kind == 'L') s += e.kind;
    return s;
  };
  SendMessageA(wnd, WM_MOUSEMOVE, 0, At(5, 5));
  // A second move inside the same box must not add another enter.
  SendMessageA(wnd, WM_MOUSEMOVE, 0, At(6, 6));
  EXPECT_EQ(kinds(a), "E");
  SendMessageA(wnd, WM_MOUSEMOVE, 0, At(45, 5));
  EXPECT_EQ(kinds(a), "EL");
  EXPECT_EQ(kinds(b), "E");
  // Sent by hand, because the test moves no real pointer that could leave the window.
  SendMessageA(wnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(kinds(b), "EL");
  EXPECT_TRUE(host->Got(CM_MOUSEENTER));
  EXPECT_TRUE(host->Got(CM_MOUSELEAVE));
}

TEST_F(ControlsTest, ComponentMessagesFollowPropertyChanges) {
  auto* box = new TBox(host);
  box->SetParent(host);
  auto* own = new TBox(host);
  own->SetParent(host);
  own->SetColor(clNavy);  // no longer ParentColor

  box->SetEnabled(false);
  box->SetColor(clOlive);
  box->Font()->SetSize(12);
  box->SetCaption("Step");
  for (UINT m : {CM_ENABLEDCHANGED, CM_COLORCHANGED, CM_FONTCHANGED, CM_TEXTCHANGED})
    EXPECT_TRUE(box->Got(m)) << std::hex << m;
  EXPECT_EQ(box->Caption(), "Step");
  EXPECT_FALSE(box->ParentColor());
  EXPECT_FALSE(box->ParentFont());

  // Setting a colour of its own cut the box off from the host's colour; this ties it to the host
  // again. The logs are then cleared so that what they hold next comes from the host's change.
  box->SetParentColor(true);
  box->Received.clear();
  own->Received.clear();
  host->SetColor(clTeal);
  EXPECT_TRUE(box->Got(CM_PARENTCOLORCHANGED));
  EXPECT_EQ(box->Color(), clTeal);
  EXPECT_TRUE(box->ParentColor());
  EXPECT_EQ(own->Color(), clNavy);
  // The host's brush must follow its colour too.
  EXPECT_EQ(host->Brush()->Color(), clTeal);

  // Broadcast reaches every child.
  own->Received.clear();
  box->Received.clear();
  TMessage m{CM_BUTTONPRESSED, 1, 0, 0};
  host->Broadcast(m);
  EXPECT_TRUE(box->Got(CM_BUTTONPRESSED));
  EXPECT_TRUE(own->Got(CM_BUTTONPRESSED));
}

TEST_F(ControlsTest, RecreateWndKeepsTextBoundsAndChildren) {
  auto* panel = Place<THost>(host, 5, 5, 100, 60);
  auto* edit = new TTestEdit(host);
  edit->SetParent(panel);
  edit->SetBounds(4, 4, 80, 22);
  edit->SetText("14.2");
  HWND ew = edit->Handle();
  ASSERT_NE(ew, nullptr);
  char cls[64];
  GetClassNameA(ew, cls, sizeof cls);
  EXPECT_STREQ(cls, "TTestEdit");
  // Typing goes through the EDIT's own procedure.
  SendMessageA(ew, EM_SETSEL, 4, 4);
  SendMessageA(ew, WM_CHAR, '5', 1);
  EXPECT_EQ(edit->Text(), "14.25");
  EXPECT_TRUE(GetWindowLongA(ew, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  HWND pw = panel->Handle();
  // Destroying the panel's window destroys the edit's window inside it as well. The edit must
  // therefore save its typed text first and come back with a new handle under the new panel
  // window.
  panel->RecreateWnd();
  EXPECT_NE(panel->Handle(), pw);
  EXPECT_TRUE(edit->HandleAllocated());
  EXPECT_FALSE(IsWindow(ew));
  EXPECT_EQ(GetParent(edit->Handle()), panel->Handle());
  EXPECT_EQ(edit->Text(), "14.25");
  // The right and bottom edges are 4 + 80 = 84 and 4 + 22 = 26.
  EXPECT_EQ(edit->BoundsRect(), Rect(4, 4, 84, 26));
  EXPECT_EQ(panel->ControlCount(), 1);

  // Ctl3D off: a plain border instead of the sunken edge.
  edit->SetCtl3D(false);
  EXPECT_FALSE(GetWindowLongA(edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(edit->Text(), "14.25");
  panel->SetBorderStyle(bsSingle);
  EXPECT_TRUE(GetWindowLongA(panel->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  panel->SetCtl3D(false);
  EXPECT_TRUE(GetWindowLongA(panel->Handle(), GWL_STYLE) & WS_BORDER);
  // The text is checked again because the edit sits in the panel and would lose it if a changed
  // border rebuilt the panel's window without saving it.
  EXPECT_EQ(edit->Text(), "14.25");
}

TEST_F(ControlsTest, KeyZeroStopsDefaultProcessing) {
  auto* edit = new TTestEdit(host);
  edit->SetParent(host);
  edit->SetBounds(0, 0, 80, 22);
  edit->SetText("abc");
  HWND ew = edit->Handle();
  bool swallow = true;
  // The key comes by reference: a handler that sets it to 0 keeps the EDIT's own procedure from
  // acting on it, and one that changes it alters what is typed.
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (swallow && key == VK_DELETE) key = 0;
  };
  edit->OnKeyPress = [&](TObject*, char& key) {
    if (key == 'x') key = 0;
    if (key == 'u') key = 'U';
  };
  // With the caret at the front, a Delete that gets through removes the a.
  SendMessageA(ew, EM_SETSEL, 0, 0);
  SendMessageA(ew, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(edit->Text(), "abc");
  swallow = false;
  SendMessageA(ew, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(edit->Text(), "bc");
  SendMessageA(ew, WM_CHAR, 'x', 1);
  SendMessageA(ew, WM_CHAR, 'u', 1);
  // The x was dropped, and the u went in as U at the caret, in front of bc.
  EXPECT_EQ(edit->Text(), "Ubc");
}

TEST_F(ControlsTest, WheelChainStopsWhereHandled) {
  auto* outer = new THost(host);
  outer->SetParent(host);
  auto* inner = new THost(host);
  inner->SetParent(outer);
  int innerCalls = 0, outerCalls = 0, hostCalls = 0;
  bool innerHandles = false;
  inner->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
    EXPECT_EQ(delta, -120);
    ++innerCalls;
    handled = innerHandles;
  };
  // Leaves the handled flag alone, so the message goes on to the host.
  outer->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++outerCalls; };
  host->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
    ++hostCalls;
    handled = true;
  };
  // The wheel delta is a signed value in the high word. Cast to WORD, -120 becomes 65416, and the
  // inner handler checks that it is read back as -120.
  const WPARAM wp = MAKEWPARAM(0, static_cast<WORD>(-120));
  SendMessageA(inner->Handle(), WM_MOUSEWHEEL, wp, At(5, 5));
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(outerCalls, 1);
  EXPECT_EQ(hostCalls, 1);
  innerHandles = true;
  SendMessageA(inner->Handle(), WM_MOUSEWHEEL, wp, At(5, 5));
  EXPECT_EQ(innerCalls, 2);
  // Still 1: the inner control took the second message, so its parent was not asked.
  EXPECT_EQ(outerCalls, 1);
}

TEST_F(ControlsTest, CommandAndColourMessagesAreReflectedToTheChild) {
  auto* edit = new TTestEdit(host);
  edit->SetParent(host);
  edit->SetColor(clYellow);
  edit->Font()->SetColor(clBlue);
  HDC dc = GetDC(edit->Handle());
  // An EDIT asks its parent for its colours with this message, and the reply is the background
  // brush. Sending it to the host shows that the child answers, with its own brush, text colour
  // and background colour.
  const LRESULT brush = SendMessageA(host->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(edit->Handle()));
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(edit->Brush()->Handle()));
  EXPECT_EQ(GetTextColor(dc), static_cast<COLORREF>(clBlue));
  EXPECT_EQ(GetBkColor(dc), static_cast<COLORREF>(clYellow));
  ReleaseDC(edit->Handle(), dc);
}

TEST(ControlLifetime, OwnerFreesControlsAndRunEndsWithTheMainWindow) {
  auto* form = new THost(nullptr);
  auto* box = new TBox(form);
  box->SetParent(form);
  form->SetBounds(0, 0, 50, 50);
  form->Handle();
  Application->SetMainForm(form);
  TTimer timer(nullptr);
  timer.SetInterval(5);
  timer.OnTimer = [&](TObject*) {
    // Switched off first, so that the timer does not fire again once the window is gone.
    timer.SetEnabled(false);
    DestroyWindow(form->Handle());
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(form->HandleAllocated());
  // Destroying the window leaves the C++ objects alone: the form still lists its box until the
  // form is deleted.
  EXPECT_EQ(form->ControlCount(), 1);
  delete form;  // frees the box too
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
