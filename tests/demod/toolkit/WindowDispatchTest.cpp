// Message dispatch: mouse routing to windowless children, capture, focus,
// keys, the frame's hit-test bands and the sizing limits.
#include <gtest/gtest.h>

#include "KQ_Cursor.h"
#include "WindowHarness.h"

using kqtest::Mouse;
using kqtest::ProbeWindow;
using kqtest::RootWindow;

namespace {

// Drives real windows, mostly with synchronous SendMessage calls, and checks what the toolkit made
// of them. Most tests hang children made with new under a root and send to the host's handle in
// host coordinates; windowless probes keep the calls that reached them in their mouse list, in
// their own coordinates. The window procedure has run when SendMessage returns, so results are
// read at once, without pumping. The tests never delete the children: closing the root at scope
// end is left to do that.
ProbeWindow* Child(KQ_Window* parent, int x, int y, int w, int h, uint64_t style = KQWS_WINDOWLESS) {
  auto* c = new ProbeWindow(parent, x, y, w, h, false, style);
  c->Show(SW_SHOW);
  return c;
}

TEST(MouseRouting, TargetsAndOffsets) {
  RootWindow root(300, 200);
  auto* rootProbe = new ProbeWindow(root.get(), 0, 0, 300, 200, false, KQWS_WINDOWLESS);  // background layer
  rootProbe->Show(SW_SHOW);
  auto* a = Child(root.get(), 10, 10, 100, 100);
  auto* b = Child(root.get(), 50, 50, 100, 100);  // overlaps a, later in the list
  auto* inner = Child(b, 5, 5, 20, 20);
  auto* off = Child(root.get(), 200, 10, 50, 50);
  off->Enable(false);

  // x and y are a point in the root, ex and ey the same point in the target's own coordinates. For
  // (60, 60) the inner child starts at 50 + 5 = 55, so it must see (5, 5).
  struct Case {
    int x, y;
    ProbeWindow* expect;
    int ex, ey;
  } cases[] = {
      {20, 20, a, 10, 10},            // only a
      {60, 60, inner, 5, 5},          // b over a, then b's child, offsets summed
      {90, 90, b, 40, 40},            // b over a
      {210, 20, rootProbe, 210, 20},  // the disabled child is passed over
  };
  for (const Case& c : cases) {
    for (ProbeWindow* p : {rootProbe, a, b, inner, off}) p->mouse.clear();
    Mouse(root.hwnd(), WM_MOUSEMOVE, 0, c.x, c.y);
    ASSERT_EQ(c.expect->mouse.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(c.expect->mouse[0].x, c.ex);
    EXPECT_EQ(c.expect->mouse[0].y, c.ey);
    EXPECT_TRUE(off->mouse.empty());
  }

  // The event codes follow the table, not the message numbers.
  const std::pair<UINT, int> codes[] = {
      {WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 2}, {WM_MBUTTONDOWN, 4}, {WM_RBUTTONDOWN, 7}, {WM_RBUTTONDBLCLK, 9}};
  for (auto [message, code] : codes) {
    a->mouse.clear();
    Mouse(root.hwnd(), message, 0, 20, 20);
    ASSERT_EQ(a->mouse.size(), 1u);
    EXPECT_EQ(a->mouse[0].event, code);
  }
}

TEST(MouseRouting, CaptureFollowsTheControlOutsideItsArea) {
  RootWindow root(300, 200);
  auto* c = Child(root.get(), 100, 100, 50, 50);
  // With the capture bit set, the move goes to c although the point is outside it: 10 - 100 = -90
  // and 20 - 100 = -80, so the offsets must stay signed.
  c->AddState(KQSTATE_CAPTURE);
  Mouse(root.hwnd(), WM_MOUSEMOVE, 0, 10, 20);
  ASSERT_EQ(c->mouse.size(), 1u);
  EXPECT_EQ(c->mouse[0].x, -90);
  EXPECT_EQ(c->mouse[0].y, -80);

  // Another window taking the capture frees the control.
  RootWindow other;
  // Windows tells the window that loses the capture with WM_CAPTURECHANGED. Both the root's
  // pointer and the child's bit must go, or the two would disagree about who holds it.
  SetCapture(other.hwnd());
  EXPECT_EQ(root->capturedChild, nullptr);
  EXPECT_FALSE(c->state & KQSTATE_CAPTURE);
  ReleaseCapture();
}

TEST(MouseRouting, PressMovesFocusBeforeTheControlSeesIt) {
  // Declared before root so that it is destroyed after it: closing the root can still append
  // entries, from the focus callback and from the button's destructor.
  std::vector<std::string> log;
  RootWindow root(300, 200);
  auto* other = new KQ_Window(root.get(), 0, 150, 20, 20, false, KQWS_OWNFOCUS);
  other->OnFocusChanged.Set(
      [](void* l, KQ_Window* w) {
        static_cast<std::vector<std::string>*>(l)->push_back(w->focused ? "edit:focus" : "edit:blur");
      },
      &log);
  auto* dialog = new KQ_Window(root.get(), 0, 0, 200, 140, true, 0);
  dialog->Show(SW_SHOW);
  auto* button = Child(dialog, 10, 10, 50, 20);
  button->log = &log;
  button->label = "button";
  SetFocus(other->handle);
  log.clear();
  // The button is windowless, so the press is sent to the dialog's handle and the focus lands
  // there too. (15, 15) is inside the button, which spans 10 to 59 across and 10 to 29 down.
  Mouse(dialog->handle, WM_LBUTTONDOWN, MK_LBUTTON, 15, 15);
  EXPECT_EQ(GetFocus(), dialog->handle);
  const std::vector<std::string> expected = {"edit:blur", "button:mouse"};
  EXPECT_EQ(log, expected);
}

TEST(MouseRouting, DoubleClickOnMinimizedWindowRestoresIt) {
  RootWindow root;
  auto* c = Child(root.get(), 0, 0, 300, 200);
  root->Show(SW_MINIMIZE);
  ASSERT_TRUE(root->state & KQSTATE_MINIMIZED);
  c->mouse.clear();
  Mouse(root.hwnd(), WM_LBUTTONDBLCLK, 0, 5, 5);
  // c covers the whole client area, so an empty list shows that the restore used up the
  // double-click.
  EXPECT_TRUE(c->mouse.empty());
  EXPECT_TRUE(root->state & KQSTATE_SHOWN);
  EXPECT_FALSE(root->state & KQSTATE_MINIMIZED);
}

TEST(Keys, TabAlwaysHandledAndCallbacksGetLowByte) {
  RootWindow root;
  auto* edit = new KQ_Window(root.get(), 0, 0, 20, 20, false, KQWS_OWNFOCUS);
  EXPECT_EQ(edit->OnKey(KQ_KEY_DOWN, VK_TAB), 1);  // no other tab stop
  EXPECT_EQ(edit->OnKey(KQ_KEY_CHAR, VK_TAB), 1);
  EXPECT_EQ(edit->OnKey(KQ_KEY_DOWN, 'A'), 0);
  static int seen;
  edit->OnKeyDown.Set(
      [](void*, KQ_Window*, int key) {
        seen = key;
        return 1;
      },
      nullptr);
  EXPECT_EQ(edit->OnKey(KQ_KEY_DOWN, 0x1241), 1);
  EXPECT_EQ(seen, 0x41);
  // The callback answers 1, yet the message returns 0, the usual reply for a WM_KEYDOWN that was
  // processed.
  EXPECT_EQ(kqtest::Key(edit->handle, 'B'), 0);
}

// The frame hit-test: point -> code and cursor.
TEST(Frame, HitTestBandsAndCursors) {
  struct Case {
    const char* what;
    int border, minW, maxW;
    bool painted;
    int px, py;
    LRESULT code;
    KQ_Cursor** cursor;
  } cases[] = {
      {"left", 4, -1, -1, false, 1, 50, HTLEFT, &CursorSizeWE},
      {"right", 4, -1, -1, false, 198, 50, HTRIGHT, &CursorSizeWE},
      {"top", 4, -1, -1, false, 50, 2, HTTOP, &CursorSizeNS},
      {"bottom", 4, -1, -1, false, 50, 97, HTBOTTOM, &CursorSizeNS},
      {"top-left", 4, -1, -1, false, 0, 0, HTTOPLEFT, &CursorSizeNWSE},
      {"bottom-right", 4, -1, -1, false, 199, 99, HTBOTTOMRIGHT, &CursorSizeNWSE},
      {"top-right", 4, -1, -1, false, 199, 0, HTTOPRIGHT, &CursorSizeNESW},
      {"bottom-left", 4, -1, -1, false, 0, 99, HTBOTTOMLEFT, &CursorSizeNESW},
      {"no band with border 0", 0, -1, -1, false, 0, 50, HTCLIENT, nullptr},
      {"fixed width: no side band", 4, 200, 200, false, 1, 50, HTCLIENT, nullptr},
      {"fixed width: top band stays", 4, 200, 200, false, 1, 1, HTTOP, &CursorSizeNS},
      {"no caption band before a paint", 4, -1, -1, false, 50, 10, HTCLIENT, nullptr},
      {"caption band after a paint", 4, -1, -1, true, 50, 10, HTCAPTION, nullptr},
      {"below the caption band", 4, -1, -1, true, 50, 30, HTCLIENT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RootWindow root(200, 100, KQWS_RESIZABLE | KQWS_CAPTIONDRAG);
    // WM_NCHITTEST carries screen coordinates, hence the known origin: the point (198, 50) is sent
    // as (298, 130) and lies in the right band, 196 to 199 for a border of 4.
    root->MoveResize(100, 80, 200, 100);
    root->SetBorderSize(c.border);
    // Equal limits of 200 fix the width: the side bands vanish, and (1, 1), otherwise a corner,
    // answers as plain top.
    root->minWidth = c.minW;
    root->maxWidth = c.maxW;
    // The caption band's height is what the last full paint left as the
    // client top (a popup's frame and caption bar); before it, 0.
    if (c.painted) root->client.top = 20;
    // Cleared so that a cursor left by the previous case cannot satisfy the check.
    SetCursor(nullptr);
    const LRESULT code = SendMessageA(root.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(100 + c.px, 80 + c.py));
    EXPECT_EQ(code, c.code);
    if (c.cursor) {
      EXPECT_EQ(GetCursor(), (*c.cursor)->handle);
    }
  }
}

TEST(Frame, NoBandOverWindowlessChildOrWhileCaptured) {
  RootWindow root(200, 100, KQWS_RESIZABLE);
  root->MoveResize(0, 0, 200, 100);
  root->SetBorderSize(6);
  auto* c = Child(root.get(), 0, 0, 20, 20);
  EXPECT_EQ(SendMessageA(root.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(2, 2)), HTCLIENT);
  EXPECT_EQ(SendMessageA(root.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(2, 50)), HTLEFT);
  // While a child holds the capture, the point that was the left band a moment ago is plain
  // client.
  c->AddState(KQSTATE_CAPTURE);
  EXPECT_EQ(SendMessageA(root.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(2, 50)), HTCLIENT);
  c->ClearState(KQSTATE_CAPTURE);
}

TEST(Frame, SizingClamps) {
  struct Case {
    const char* what;
    WPARAM edge;
    RECT proposed, expect;
  } cases[] = {
      {"left edge below minimum keeps the right edge", WMSZ_LEFT, {150, 10, 400, 210}, {100, 10, 400, 210}},
      {"right edge below minimum moves the right edge", WMSZ_RIGHT, {100, 10, 350, 210}, {100, 10, 400, 210}},
      {"beyond the maximum the left edge stays", WMSZ_LEFT, {-500, 10, 400, 210}, {-500, 10, 100, 210}},
      {"top edge below minimum height", WMSZ_TOPLEFT, {100, 100, 400, 150}, {100, 50, 400, 150}},
      {"inside the limits", WMSZ_BOTTOMRIGHT, {100, 10, 450, 300}, {100, 10, 450, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RootWindow root(300, 200, KQWS_RESIZABLE);
    root->minWidth = 300, root->maxWidth = 600, root->minHeight = 100, root->maxHeight = 500;
    RECT r = c.proposed;
    // The handler edits the rectangle in place. First case: 400 - 150 = 250 is under the minimum
    // of 300 and the left edge is dragged, so left becomes 400 - 300 = 100. Third case: 900 is
    // over the maximum of 600, so right becomes -500 + 600 = 100.
    SendMessageA(root.hwnd(), WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, c.expect.left);
    EXPECT_EQ(r.top, c.expect.top);
    EXPECT_EQ(r.right, c.expect.right);
    EXPECT_EQ(r.bottom, c.expect.bottom);
    // The window's own size follows the clamped rectangle already during sizing, 350 x 290 in the
    // last case.
    EXPECT_EQ(root->width, c.expect.right - c.expect.left);
    EXPECT_EQ(root->height, c.expect.bottom - c.expect.top);
  }
}

}  // namespace
