// The window tree: creation, teardown order, style and state rules,
// geometry, focus and showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ChildProcess.h"
#include "Toolkit.h"
#include "WindowHarness.h"

using kqtest::ProbeWindow;
using kqtest::Pump;
using kqtest::PumpPending;
using kqtest::RootWindow;

namespace {

ProbeWindow* Probe(KQ_Window* parent, const char* label, std::vector<std::string>* log, int* destroyed, int x = 0,
                   int y = 0, int w = 50, int h = 20, bool popup = false, uint64_t style = KQWS_WINDOWLESS) {
  auto* p = new ProbeWindow(parent, x, y, w, h, popup, style);
  p->label = std::string(label);
  p->log = log;
  p->destroyed = destroyed;
  return p;
}

TEST(WindowTree, CreationGivesHandleUnlessWindowless) {
  RootWindow root;
  ASSERT_NE(root.hwnd(), nullptr);
  EXPECT_EQ(root->style & KQWS_QUITONDESTROY, 0u);
  EXPECT_EQ(root->host, root.get());
  EXPECT_EQ(root->state & KQSTATE_CREATING, 0u);
  char cls[64] = {};
  GetClassNameA(root.hwnd(), cls, sizeof cls);
  EXPECT_STREQ(cls, "KQ_Window_K751Demod");
  EXPECT_EQ(GetClassLongA(root.hwnd(), GCL_STYLE), 0x2B);
  EXPECT_EQ(reinterpret_cast<KQ_Window*>(GetWindowLongPtrA(root.hwnd(), GWLP_USERDATA)), root.get());

  auto* windowless = new KQ_Window(root.get(), 1, 2, 30, 40, false, KQWS_WINDOWLESS);
  EXPECT_EQ(windowless->handle, nullptr);
  EXPECT_EQ(windowless->host, root.get());
  EXPECT_STREQ(windowless->name.text, "Untitled");
  EXPECT_EQ(windowless->backgroundColor, 0x404040u);
  EXPECT_EQ(windowless->textColor, 0xFFFFFFFFu);
  EXPECT_EQ(windowless->font.record.lfCharSet, 0);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(windowless->maxWidth, work.right - work.left);
  EXPECT_EQ(windowless->minWidth, -1);

  auto* child = new KQ_Window(root.get(), 0, 0, 30, 40, false, 0);
  ASSERT_NE(child->handle, nullptr);
  EXPECT_EQ(GetParent(child->handle), root.hwnd());
  EXPECT_TRUE(GetWindowLongA(child->handle, GWL_STYLE) & WS_CHILD);

  auto* popup = new KQ_Window(root.get(), 0, 0, 30, 40, true, 0);
  ASSERT_NE(popup->handle, nullptr);
  EXPECT_TRUE(popup->state & KQSTATE_TOPLEVEL);
  EXPECT_EQ(root->firstPopup, popup);
  EXPECT_TRUE(GetWindowLongA(popup->handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindow(popup->handle, GW_OWNER), nullptr);  // owned in the toolkit's list only

  // No parent: the windowless bit is dropped and a handle made anyway.
  auto* loner = new KQ_Window(nullptr, 0, 0, 10, 10, false, KQWS_WINDOWLESS);
  EXPECT_NE(loner->handle, nullptr);
  EXPECT_EQ(loner->style & KQWS_WINDOWLESS, 0u);
  loner->RemoveStyle(KQWS_QUITONDESTROY);
  loner->Close();
  PumpPending();
}

TEST(WindowTree, TeardownClosesPopupsThenChildrenLeavesFirstEachOnce) {
  std::vector<std::string> log;
  int destroyed = 0;
  {
    RootWindow root;
    Probe(root.get(), "windowless", &log, &destroyed);
    auto* withHandle = Probe(root.get(), "child", &log, &destroyed, 0, 0, 50, 20, false, 0);
    Probe(withHandle, "grandchild", &log, &destroyed);
    auto* popup = Probe(root.get(), "popup", &log, &destroyed, 0, 0, 50, 20, true, 0);
    Probe(popup, "popup-popup", &log, &destroyed, 0, 0, 50, 20, true, 0);
    root.Close();
  }
  EXPECT_EQ(destroyed, 5);
  const std::vector<std::string> expected = {"popup-popup:gone", "popup:gone", "windowless:gone", "grandchild:gone",
                                             "child:gone"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(WindowList, nullptr);
  EXPECT_FALSE(WindowClassRegistered);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "KQ_Window_K751Demod", &wc));
  RootWindow again;  // the class is registered anew
  EXPECT_NE(again.hwnd(), nullptr);
}

TEST(WindowTree, FailedCreationIsDeletedWithoutHanging) {
  int destroyed = 0;
  {
    RootWindow root;
    auto* windowless = Probe(root.get(), "w", nullptr, &destroyed);
    // A child handle under a windowless parent cannot be made.
    auto* orphan = Probe(windowless, "o", nullptr, &destroyed, 0, 0, 10, 10, false, 0);
    EXPECT_EQ(orphan->handle, nullptr);
    auto* second = Probe(windowless, "o2", nullptr, &destroyed, 0, 0, 10, 10, false, 0);
    second->Close();  // deleted at once, like a windowless window
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(WindowTree, CloseDeletesOnceAndSecondCloseMessageIsIgnored) {
  int destroyed = 0;
  RootWindow root;
  auto* w = Probe(root.get(), "w", nullptr, &destroyed);
  w->Close();
  EXPECT_EQ(destroyed, 1);

  auto* popup = Probe(root.get(), "p", nullptr, &destroyed, 0, 0, 50, 20, true, 0);
  HWND h = popup->handle;
  popup->Close();
  popup->Close();
  PostMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return destroyed >= 2; }, 20000));
  EXPECT_EQ(destroyed, 2);

  // A WM_CLOSE that arrives while the destructor pumps (a child's close is
  // posted first) finds the window being destroyed.
  auto* parent = Probe(root.get(), "q", nullptr, &destroyed, 0, 0, 50, 20, true, 0);
  Probe(parent, "c", nullptr, &destroyed, 0, 0, 10, 10, false, 0);
  PostMessageA(parent->handle, WM_CLOSE, 0, 0);
  PostMessageA(parent->handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return destroyed >= 4; }, 20000));
  EXPECT_EQ(destroyed, 4);
}

TEST(WindowTree, ParentClosedWhileAClosedChildIsBeingDestroyed) {
  // The children's closes are posted before the parent's, so the parent's
  // close is dispatched by the first child's destructor while it pumps.
  int destroyed = 0;
  auto* parent = Probe(nullptr, "p", nullptr, &destroyed, 0, 0, 100, 50, false, 0);
  parent->RemoveStyle(KQWS_QUITONDESTROY);
  for (int i = 0; i < 3; ++i) Probe(parent, "c", nullptr, &destroyed, 0, 0, 10, 10, false, 0)->Close();
  parent->Close();
  EXPECT_TRUE(ovktest::PumpUntil([&] { return destroyed >= 4; }, 20000));
  EXPECT_EQ(destroyed, 4);
}

// A member of a top-level window is torn down while the window's own close
// waits in the queue: the member's destructor pumps while it closes its
// child, and dispatches that close there. Each case names the member that
// is torn down and the windows that must go, in order; the owner posts the
// quit that ends the loop. Run in a child process, so that a hang is a
// timeout instead of a stuck suite. (Once out of the owner's lists the member
// may finish after the owner: it no longer touches it.)
struct MemberTeardownCase {
  const char* what;
  std::vector<std::string> gone;  // sorted
};
const MemberTeardownCase kMemberTeardown[] = {
    {"popup deleted after a modal run", {"inner:gone", "owner:gone", "popup:gone"}},
    {"popup closed", {"inner:gone", "owner:gone", "popup:gone"}},
    {"child closed", {"child:gone", "inner:gone", "owner:gone"}},
    {"child of a popup closed", {"child:gone", "inner:gone", "owner:gone", "popup:gone"}},
};

OVK_CHILD(member_teardown) {
  ToolkitStartup(GetModuleHandleA(nullptr));
  const int which = std::stoi(arg);
  std::vector<std::string> log;
  int destroyed = 0;
  auto* owner = Probe(nullptr, "owner", &log, &destroyed, 0, 0, 100, 50, false, 0);
  KQ_Window* member = nullptr;
  if (which == 2) {
    member = Probe(owner, "child", &log, &destroyed, 0, 0, 50, 20, false, 0);
  } else {
    member = Probe(owner, "popup", &log, &destroyed, 0, 0, 50, 20, true, 0);
    if (which == 3) member = Probe(member, "child", &log, &destroyed, 0, 0, 20, 10, false, 0);
  }
  Probe(member, "inner", &log, &destroyed, 0, 0, 10, 10);
  if (which == 0) {
    owner->Close();
    delete member;
  } else {
    member->Close();
    owner->Close();
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_EQ(destroyed, static_cast<int>(log.size()));
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, kMemberTeardown[which].gone);
  EXPECT_EQ(WindowList, nullptr);
  ToolkitShutdown();
  return 0;
}

TEST(WindowTree, OwnerClosedWhileAMemberIsBeingDestroyed) {
  for (size_t i = 0; i < std::size(kMemberTeardown); ++i)
    EXPECT_EQ(ovktest::RunChild("member_teardown", std::to_string(i), 15000), 0) << kMemberTeardown[i].what;
}

// A window whose handler asks for a close and pumps before it returns, as a
// handler does that shows a box or calls a host that pumps: the close must
// not delete the window, or its owner, under the running handler.
class PumpingWindow : public kqtest::ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  static constexpr UINT kCloseAndPump = WM_APP + 7;
  KQ_Window* toClose = nullptr;
  int* goneInside = nullptr;  // windows destroyed when the handler's pump ended
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kCloseAndPump) return ProbeWindow::HandleMessage(message, wParam, lParam);
    // Kept on the stack: with the fault, this window is freed by the pump.
    int* const count = destroyed;
    int* const out = goneInside;
    toClose->Close();
    for (int i = 0; i < 5; ++i) PumpPending();
    *out = *count;
    return 0;
  }
};

TEST(WindowTree, CloseWaitsForAHandlerOfTheWindowOrOfAMemberOnTheStack) {
  for (const bool closeOwner : {false, true}) {
    int destroyed = 0, goneInside = -1;
    RootWindow root;
    auto* owner = Probe(root.get(), "o", nullptr, &destroyed, 0, 0, 100, 50, true, 0);
    auto* w = new PumpingWindow(owner, 0, 0, 50, 20, true, 0);
    w->destroyed = &destroyed;
    w->goneInside = &goneInside;
    w->toClose = closeOwner ? static_cast<KQ_Window*>(owner) : w;
    SendMessageA(w->handle, PumpingWindow::kCloseAndPump, 0, 0);
    EXPECT_EQ(goneInside, 0) << closeOwner << ": nothing goes while the handler runs";
    EXPECT_TRUE(ovktest::PumpUntil([&] { return destroyed == (closeOwner ? 2 : 1); }, 5000))
        << closeOwner << ": the close comes once the handler has returned";
    if (!closeOwner) owner->Close();
    EXPECT_TRUE(ovktest::PumpUntil([&] { return destroyed == 2; }, 5000));
  }
}

TEST(WindowTree, SystemDestroyedHandleStillCloses) {
  int destroyed = 0;
  RootWindow root;
  auto* child = Probe(root.get(), "c", nullptr, &destroyed, 0, 0, 10, 10, false, 0);
  DestroyWindow(child->handle);
  EXPECT_EQ(child->handle, nullptr);
  child->Close();
  EXPECT_EQ(destroyed, 1);
}

TEST(WindowTree, StyleRules) {
  RootWindow root;
  auto* windowless = new KQ_Window(root.get(), 0, 0, 20, 20, false, KQWS_WINDOWLESS);
  windowless->AddStyle(KQWS_TOPMOST);
  windowless->RemoveStyle(KQWS_WINDOWLESS);
  EXPECT_EQ(windowless->style & (KQWS_TOPMOST | KQWS_WINDOWLESS), KQWS_WINDOWLESS);

  root->AddStyle(KQWS_RESIZEBUFFER);
  kqtest::Render(root.get());
  ASSERT_NE(root->backBuffer, nullptr);
  root->RemoveStyle(KQWS_RESIZEBUFFER);
  EXPECT_EQ(root->backBuffer, nullptr);
  EXPECT_TRUE(root->style & KQWS_RESIZEBUFFER);
  root->RemoveStyle(KQWS_RESIZEBUFFER);
  EXPECT_FALSE(root->style & KQWS_RESIZEBUFFER);

  root->AddStyle(KQWS_RESIZABLE);
  EXPECT_TRUE(GetWindowLongA(root.hwnd(), GWL_STYLE) & WS_THICKFRAME);
  root->RemoveStyle(KQWS_RESIZABLE);
  EXPECT_FALSE(GetWindowLongA(root.hwnd(), GWL_STYLE) & WS_THICKFRAME);
  root->AddStyle(KQWS_TOPMOST);
  EXPECT_TRUE(GetWindowLongA(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  root->RemoveStyle(KQWS_TOPMOST);
  EXPECT_FALSE(GetWindowLongA(root.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(WindowTree, StateRules) {
  RootWindow root;
  auto* c = new KQ_Window(root.get(), 0, 0, 20, 20, false, KQWS_WINDOWLESS);
  c->AddState(KQSTATE_TOPLEVEL);
  EXPECT_FALSE(c->state & KQSTATE_TOPLEVEL);

  c->AddState(KQSTATE_CAPTURE);  // hidden
  EXPECT_FALSE(c->state & KQSTATE_CAPTURE);
  c->Show(SW_SHOW);
  root->Enable(false);
  c->AddState(KQSTATE_CAPTURE);  // an ancestor is disabled
  EXPECT_FALSE(c->state & KQSTATE_CAPTURE);
  root->Enable(true);
  c->AddState(KQSTATE_CAPTURE);
  EXPECT_TRUE(c->state & KQSTATE_CAPTURE);
  EXPECT_EQ(root->capturedChild, c);
  EXPECT_EQ(GetCapture(), root.hwnd());
  c->ClearState(KQSTATE_CAPTURE);
  EXPECT_EQ(root->capturedChild, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(WindowTree, GeometryFocusAndTabOrder) {
  RootWindow root(300, 200);
  auto* thin = new KQ_Window(root.get(), 0, 0, 15, 40, false, KQWS_WINDOWLESS);
  EXPECT_EQ(thin->SetBorderSize(10), 7);
  EXPECT_EQ(thin->borderSize, 7);

  auto* mid = new KQ_Window(root.get(), 10, 20, 100, 100, false, KQWS_WINDOWLESS);
  auto* deep = new KQ_Window(mid, 3, 4, 10, 10, false, KQWS_WINDOWLESS);
  MoveWindow(root.hwnd(), 40, 50, 300, 200, FALSE);
  int sx = 0, sy = 0;
  deep->GetScreenPosition(sx, sy);
  EXPECT_EQ(sx, 40 + 10 + 3);
  EXPECT_EQ(sy, 50 + 20 + 4);

  // Tab indexes 3, 0, 1, 5 among siblings with handles.
  KQ_Window* stops[4];
  const int tabs[4] = {3, 0, 1, 5};
  for (int i = 0; i < 4; ++i) {
    stops[i] = new KQ_Window(root.get(), 0, 0, 10, 10, false, KQWS_OWNFOCUS);
    stops[i]->tabIndex = tabs[i];
  }
  stops[0]->FocusNextTabStop();
  EXPECT_EQ(GetFocus(), stops[3]->handle);
  stops[3]->FocusNextTabStop();
  EXPECT_EQ(GetFocus(), stops[2]->handle);
  EXPECT_EQ(kqtest::Key(stops[2]->handle, VK_TAB), 0);  // handled
  EXPECT_EQ(GetFocus(), stops[0]->handle);

  // Without OWNFOCUS the focus goes to the parent's host; the flag stays 0.
  int changes = 0;
  mid->OnFocusChanged.Set([](void* n, KQ_Window*) { ++*static_cast<int*>(n); }, &changes);
  EXPECT_EQ(mid->SetFocused(1), 0);
  EXPECT_EQ(GetFocus(), root.hwnd());
  EXPECT_EQ(mid->focused, 0);
  EXPECT_EQ(changes, 0);
}

TEST(WindowTree, ShowMaximizeRestoreAndMinimizePopups) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int ww = work.right - work.left, wh = work.bottom - work.top;
  struct Case {
    int maxWidth, expectWidth;
  } cases[] = {{-1, ww}, {400, 400}};
  for (const Case& c : cases) {
    RootWindow root(200, 100);
    root->MoveResize(5, 6, 200, 100);
    root->maxWidth = c.maxWidth;
    root->Show(SW_MAXIMIZE);
    EXPECT_EQ(root->width, c.expectWidth);
    EXPECT_EQ(root->x, work.left + (ww - c.expectWidth) / 2);
    EXPECT_EQ(root->height, wh);
    EXPECT_TRUE(root->state & KQSTATE_MAXIMIZED);
    root->Show(SW_RESTORE);
    EXPECT_EQ(root->width, 200);
    EXPECT_EQ(root->x, 5);
    EXPECT_FALSE(root->state & KQSTATE_MAXIMIZED);
  }

  RootWindow root;
  auto* popup = new KQ_Window(root.get(), 0, 0, 50, 50, true, 0);
  auto* inner = new KQ_Window(popup, 0, 0, 50, 50, true, 0);
  popup->Show(SW_SHOW);
  inner->Show(SW_SHOW);
  popup->Show(SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(popup->handle));
  EXPECT_TRUE(popup->state & KQSTATE_MINIMIZED);
  EXPECT_TRUE(inner->state & KQSTATE_MINIMIZED);
  EXPECT_FALSE(IsWindowVisible(inner->handle));
  EXPECT_FALSE(inner->IsVisibleInTree());
}

TEST(WindowTree, EnabledAndVisibleInTreeStopAtTopLevel) {
  RootWindow root;
  auto* popup = new KQ_Window(root.get(), 0, 0, 50, 50, true, 0);
  auto* c = new KQ_Window(popup, 0, 0, 10, 10, false, KQWS_WINDOWLESS);
  c->Show(SW_SHOW);
  popup->Enable(false);  // the top-level window's own flag is not looked at
  EXPECT_TRUE(c->IsEnabledInTree());
  root->Enable(false);
  EXPECT_TRUE(c->IsEnabledInTree());
  EXPECT_FALSE(c->IsVisibleInTree());  // the popup is hidden
  popup->Show(SW_SHOW);
  root->Show(SW_HIDE);  // above the popup: not looked at
  EXPECT_TRUE(c->IsVisibleInTree());
}

}  // namespace
