/*
 * Tests popup windows in two groups: caption buttons, enabling, placement, closing and painting
 * without a run, then modal runs. The first group mostly leaves its windows to a guard. The second
 * queues actions in a ModalDriver and calls RunModal, which blocks while the driver's timer
 * performs them inside the loop. The global popup list links the two, as the driver acts on its
 * head, so closed windows must be pumped away before another test starts a run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KQ_Button.h"
#include "KQ_PopupWindow.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// Closes a popup left open by a test and pumps it away.
struct PopupGuard {
  // The window must still exist when the guard goes, so a popup that closes itself or is run
  // modally gets none. Null is allowed, and the pump then still runs.
  explicit PopupGuard(KQ_PopupWindow* w) : window(w) {}
  ~PopupGuard() {
    if (window) window->Close();
    PumpPending();
  }
  KQ_PopupWindow* window;
};

// Lets a table write -1 for a button that must not exist.
int XOf(const KQ_Button* b) { return b ? b->x : -1; }

// Buttons are placed from the right in the order close, maximize, minimize, extra, 14 pixels
// apart, and a missing one leaves no gap. Without the maximize button, minimize moves from 252 to
// 266 and extra from 238 to 252.
TEST(PopupWindow, CaptionButtonsLayOutFromTheRightAndFollowTheStyle) {
  struct Case {
    const char* name;
    uint64_t removed;
    int close, maximize, minimize, extra;
  };
  // Width 300, border 4: the first button at 300 - 4 - 16 = 280.
  const Case cases[] = {
      {"all four", 0, 280, 266, 252, 238},
      {"no maximize", KQWS_MAXIMIZEBOX, 280, -1, 266, 252},
      {"no close", KQWS_CLOSEBOX, -1, 280, 266, 252},
      {"only extra", KQWS_CLOSEBOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX, -1, -1, -1, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 300, 200);
    PopupGuard guard(w);
    // The style is changed on a finished window, so this also tests that the remaining buttons are
    // placed again.
    w->RemoveStyle(c.removed);
    EXPECT_EQ(XOf(w->closeButton), c.close);
    EXPECT_EQ(XOf(w->maximizeButton), c.maximize);
    EXPECT_EQ(XOf(w->minimizeButton), c.minimize);
    EXPECT_EQ(XOf(w->extraButton), c.extra);
    for (KQ_Button* b : {w->closeButton, w->maximizeButton, w->minimizeButton, w->extraButton}) {
      if (!b) continue;
      EXPECT_EQ(b->y, 6);
      EXPECT_EQ(b->width, 14);
      EXPECT_EQ(b->borderSize, 2);
    }
    const LONG_PTR ws = GetWindowLongPtrA(w->handle, GWL_STYLE);
    // The system menu stays even in the case without a close button, unlike the two box styles
    // below, which follow their buttons.
    EXPECT_TRUE(ws & WS_SYSMENU);
    EXPECT_EQ((ws & WS_MAXIMIZEBOX) != 0, w->maximizeButton != nullptr);
    EXPECT_EQ((ws & WS_MINIMIZEBOX) != 0, w->minimizeButton != nullptr);
    EXPECT_TRUE(w->style & KQWS_CAPTIONDRAG);
  }
}

TEST(PopupWindow, MaximizeGlyphFollowsTheWindowState) {
  KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 300, 200);
  PopupGuard guard(w);
  w->Show(SW_SHOW);
  EXPECT_EQ(w->closeButton->glyph, KQ_GLYPH_CLOSE);
  EXPECT_EQ(w->minimizeButton->glyph, KQ_GLYPH_MINIMIZE);
  EXPECT_EQ(w->extraButton->glyph, KQ_GLYPH_EXTRA);
  Click(w->maximizeButton);
  EXPECT_TRUE(w->state & KQSTATE_MAXIMIZED);
  EXPECT_EQ(w->maximizeButton->glyph, KQ_GLYPH_RESTORE);
  Click(w->maximizeButton);
  EXPECT_FALSE(w->state & KQSTATE_MAXIMIZED);
  EXPECT_EQ(w->maximizeButton->glyph, KQ_GLYPH_MAXIMIZE);
  EXPECT_EQ(w->width, 300);
}

// Disables are counted, so that an inner modal run which ends does not enable a window that an
// outer one still holds disabled. After two disables the first enable leaves the count at 1 and
// the window off.
TEST(PopupWindow, NestedDisablesNeedAsManyEnables) {
  KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 100, 80);
  PopupGuard guard(w);
  w->Enable(false);
  w->Enable(false);
  w->Enable(true);
  EXPECT_EQ(w->enabled, 0);
  EXPECT_FALSE(IsWindowEnabled(w->handle));
  w->Enable(true);
  EXPECT_EQ(w->enabled, 1);
  EXPECT_TRUE(IsWindowEnabled(w->handle));
  w->Enable(true);  // an unmatched enable changes nothing
  EXPECT_EQ(w->disableCount, 0);
}

// A window is moved only if no part of it would be seen. At x = -99 a width of 100 still leaves
// one column, so it stays; at y = -61 a height of 60 leaves nothing, so it is centred. A child's
// position is relative to its parent and is judged against the parent's size.
TEST(PopupWindow, ShowRecentresAWindowOutOfSight) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RootWindow root(300, 200);
  struct Case {
    const char* name;
    bool child;
    int x, y;
    int expectX, expectY;
  };
  const Case cases[] = {
      {"top-level right of the screen", false, sw + 1, 10, (sw - 100) / 2, (sh - 60) / 2},
      {"top-level above the screen", false, 10, -61, (sw - 100) / 2, (sh - 60) / 2},
      {"top-level partly visible", false, -99, 10, -99, 10},
      {"child left of its parent", true, -500, 10, (300 - 100) / 2, (200 - 60) / 2},
      {"child below its parent", true, 10, 201, (300 - 100) / 2, (200 - 60) / 2},
      {"child inside", true, 10, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KQ_PopupWindow* w = NewPopup(c.child ? root.get() : nullptr, c.x, c.y, 100, 60);
    PopupGuard guard(w);
    w->Show(SW_SHOW);
    EXPECT_EQ(w->x, c.expectX);
    EXPECT_EQ(w->y, c.expectY);
  }
}

TEST(PopupWindow, CaptionCloseDeletesOrHidesOutsideARun) {
  KQ_PopupWindow* kept = NewPopup(nullptr, 10, 10, 100, 80);
  PopupGuard guard(kept);
  // With this at 0 a close just hides the window. The object remains, and the closing state must
  // be off again afterwards.
  kept->deleteOnClose = 0;
  kept->Show(SW_SHOW);
  SendMessageA(kept->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(kept->state & KQSTATE_SHOWN);
  EXPECT_FALSE(kept->state & KQSTATE_CLOSING);

  KQ_PopupWindow* gone = NewPopup(nullptr, 10, 10, 100, 80);
  gone->Show(SW_SHOW);
  Click(gone->closeButton);
  // Compares addresses only and never looks into gone, which may already have been deleted.
  const auto listed = [&] {
    for (KQ_PopupWindow* p = PopupWindowList; p; p = p->nextPopup)
      if (p == gone) return true;
    return false;
  };
  EXPECT_TRUE(ovktest::PumpUntil([&] { return !listed(); }, 20000)) << "the close button closes";
}

TEST(PopupWindow, PaintsTheCaptionGradientAboveTheBackground) {
  KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 200, 100);
  PopupGuard guard(w);
  // Buttons and text would cover the gradient at the points that are read below.
  w->RemoveStyle(KQWS_CLOSEBOX | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  w->SetText("");
  auto s = Render(w);
  // Client 4..195 inside the border: n = 191 columns of gradient steps.
  EXPECT_EQ(s->at(4, 4), 0x800000u);
  EXPECT_EQ(s->at(195, 21), 0xFF8000u);
  // Column 100 is 96 columns to the right of the first one at 4.
  EXPECT_EQ(s->at(100, 10), ColorInterpolate(0x800000, 0xFF8000, 191, 96));
  EXPECT_EQ(s->at(100, 22), 0x404040u) << "background starts 18 rows down";
  EXPECT_EQ(s->at(100, 95), 0x404040u);
  EXPECT_EQ(w->client.top, 22) << "the caption band stays out of the client";
}

// A caption image is limited to 16 pixels a side. One of 17 is refused, and the text then starts
// at 4 + 2 = 6. One of 16 covers columns 5 to 20 and moves the text to 4 + 20 = 24.
TEST(PopupWindow, CaptionImageUpTo16PixelsMovesTheText) {
  KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 200, 100);
  PopupGuard guard(w);
  w->RemoveStyle(KQWS_CLOSEBOX | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  w->SetText("WWWW");
  std::vector<uint32_t> pixels(17 * 16, 0x0000FF00);  // green, 32 bpp
  KQ_Image big{17, 16, 32, 0, nullptr, pixels.data(), 17 * 16 * 4};
  w->SetCaptionImage(&big);
  EXPECT_EQ(w->captionImage, nullptr);

  const auto gradient = [](int column) { return ColorInterpolate(0x800000, 0xFF8000, 191, column - 4); };
  // Counts the pixels between two columns that differ from the bare gradient, which finds text
  // without knowing its colour or shape.
  const auto textIn = [&](const DibSurface& s, int x0, int x1) {
    int differing = 0;
    for (int y = 6; y < 20; ++y)
      for (int x = x0; x < x1; ++x) differing += s.at(x, y) != gradient(x);
    return differing;
  };
  auto plain = Render(w);
  EXPECT_GT(textIn(*plain, 6, 16), 0) << "text starts 2 pixels in";

  KQ_Image small{16, 16, 32, 0, nullptr, pixels.data(), 16 * 16 * 4};
  w->SetCaptionImage(&small);
  ASSERT_NE(w->captionImage, nullptr);
  EXPECT_NE(w->captionImage->pixels, small.pixels) << "a copy is kept";
  // Done before the paint, so the green found below can only come from the window's own copy.
  pixels.assign(pixels.size(), 0);  // the caller's image may change or go
  auto withImage = Render(w);
  EXPECT_EQ(withImage->at(5, 5), RGB(0, 0xFF, 0));
  EXPECT_EQ(withImage->at(20, 20), RGB(0, 0xFF, 0));
  EXPECT_EQ(withImage->at(4, 4), gradient(4)) << "image one pixel inside";
  EXPECT_EQ(withImage->at(21, 21), gradient(21));
  EXPECT_EQ(textIn(*withImage, 21, 24), 0) << "columns between image and text";
  EXPECT_GT(textIn(*withImage, 24, 34), 0) << "text 20 pixels in";
}

TEST(PopupWindow, IconIsSentAndAnswered) {
  KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 100, 80);
  PopupGuard guard(w);
  HICON icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  w->SetIcon(icon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(w->handle, WM_GETICON, ICON_BIG, 0)), icon);
}

// --- modal runs ---

TEST(PopupModal, CloseButtonAndSystemCloseEndTheRunWithMinusOne) {
  // Closing by the user counts as a cancel and gives -1, while EndModal hands its own number to
  // the caller of RunModal.
  struct Case {
    const char* name;
    ModalDriver::Action action;
  };
  const Case cases[] = {
      {"close button", [](KQ_PopupWindow* w) { Click(w->closeButton); }},
      {"system close", [](KQ_PopupWindow* w) { SendMessageA(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"end modal", [](KQ_PopupWindow* w) { w->EndModal(42); }},
  };
  // Matched to the cases by index, so both lists must keep the same order.
  const int expected[] = {-1, -1, 42};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ModalDriver driver;
    driver.Then(cases[i].action);
    KQ_PopupWindow* w = NewPopup(nullptr, 10, 10, 200, 100);
    EXPECT_EQ(w->RunModal(), expected[i]);
    EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 20000)) << "the run closes its window";
  }
}

// A dialog that notes when its destruction is over.
class LoggedDialog : public DestroyRecord, public KQ_PopupWindow {
 public:
  // Base classes are destroyed in reverse order, so DestroyRecord, listed first, goes last, after
  // the popup's destructor has finished.
  LoggedDialog(KQ_Window* owner, std::vector<std::string>* logTo, const char* labelText)
      : KQ_PopupWindow(owner, 40, 40, 160, 90, true) {
    this->log = logTo;
    this->label = labelText;
  }
};

// The host closes the panel while its About box or colour picker is open:
// the dialog's run ends with a cancel and returns, and only then do the
// dialog and its owners go.
TEST(PopupModal, ClosingTheOwnerEndsTheRunBeforeTheDialogIsDeleted) {
  // A close waits for the run to end, so "returned" comes before the owners go. A delete takes
  // effect at once inside the action, so the owner's entry comes first.
  enum How { OwnerClosed, OwnersOwnerClosed, OwnerDeleted };
  // The held-back closes come once the dialog has left its owner, so the
  // owners may be gone before the dialog's destruction has quite ended.
  const struct {
    const char* what;
    How how;
    std::vector<std::string> order;
  } cases[] = {
      {"the owner closed", OwnerClosed, {"returned", "owner:gone", "dialog:gone"}},
      {"the owner's owner closed", OwnersOwnerClosed, {"returned", "middle:gone", "owner:gone", "dialog:gone"}},
      // Deleted outright, the owner cannot wait; the dialog stops being its
      // member and still outlives its run.
      {"the owner deleted", OwnerDeleted, {"owner:gone", "returned", "dialog:gone"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the windows because their destruction writes to it, partly while the loop
    // below is still pumping.
    std::vector<std::string> log;
    auto* owner = new ProbeWindow(nullptr, 100, 100, 300, 200, false, 0);
    // Otherwise the owner's end would post a quit message, which would disturb the loops that
    // follow.
    owner->RemoveStyle(KQWS_QUITONDESTROY);
    owner->log = &log;
    owner->label = "owner";
    owner->Show(SW_SHOWNOACTIVATE);
    KQ_Window* dialogOwner = owner;
    if (c.how == OwnersOwnerClosed) {
      auto* middle = new LoggedDialog(owner, &log, "middle");
      middle->Show(SW_SHOWNOACTIVATE);
      dialogOwner = middle;
    }
    auto* dialog = new LoggedDialog(dialogOwner, &log, "dialog");
    ModalDriver driver;
    driver.Then([&](KQ_PopupWindow*) {
      if (c.how == OwnerDeleted) delete owner;
      else owner->Close();
    });
    const int result = dialog->RunModal();
    // Logged straight after the run, so its place in the list shows what was destroyed before the
    // caller had control again.
    log.push_back("returned");
    EXPECT_EQ(result, -1) << "a cancel";
    // Waits by number of entries. A timeout needs no check here, as the comparison below then
    // shows which entry is missing.
    ovktest::PumpUntil([&] { return log.size() == c.order.size(); }, 2000);
    EXPECT_EQ(log, c.order);
    EXPECT_EQ(PopupWindowList, nullptr);
  }
}

// The first action starts a second run and does not finish until that one ends. The timer goes on
// ticking inside it and takes the second action, which sees the outer window disabled once and
// ends the inner run with 2. Control then returns to the first action, which ends the outer run
// with 1.
TEST(PopupModal, NestedRunsDisableAndReEnableTheOuterWindow) {
  KQ_PopupWindow* outer = NewPopup(nullptr, 10, 10, 200, 100);
  int inner = 0;
  bool outerDisabledInside = false, outerEnabledAfter = false;
  ModalDriver driver;
  driver
      .Then([&](KQ_PopupWindow* o) {
        inner = NewPopup(nullptr, 30, 30, 100, 60)->RunModal();
        // Read before the outer run is ended, since the window is closed after that.
        outerEnabledAfter = o->enabled && IsWindowEnabled(o->handle);
        o->EndModal(1);
      })
      .Then([&](KQ_PopupWindow* i) {
        outerDisabledInside = !outer->enabled && outer->disableCount == 1;
        i->EndModal(2);
      });
  EXPECT_EQ(outer->RunModal(), 1);
  EXPECT_EQ(inner, 2);
  EXPECT_TRUE(outerDisabledInside);
  EXPECT_TRUE(outerEnabledAfter);
  EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 20000));
}

// A run that meets the quit message must end and pass it on; if it swallowed it, the program's
// main loop would never stop. The exit code 5 has to arrive unchanged.
TEST(PopupModal, QuitDuringARunEndsItAndReachesTheOuterLoop) {
  {
    // The inner block destroys the driver, and with it the timer, before the outer loop starts.
    ModalDriver driver;
    driver.Then([](KQ_PopupWindow*) { PostQuitMessage(5); });
    EXPECT_EQ(NewPopup(nullptr, 10, 10, 200, 100)->RunModal(), -1);
  }
  // The outer loop: the run's window is closed first, then the quit comes.
  MSG msg{};
  BOOL got = 1;
  // GetMessage returns 0 for the quit message, which Windows delivers once no other posted message
  // is waiting. The count keeps a steady flow of messages from holding the loop forever.
  for (int i = 0; i < 1000 && (got = GetMessageA(&msg, nullptr, 0, 0)) > 0; ++i) DispatchMessageA(&msg);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(PopupWindowList, nullptr);
}

// A run disables the other popups and enables them at its end. Minimizing one in between must not
// make it miss the enable, so its count has to be back at 0.
TEST(PopupModal, APopupMinimizedDuringARunIsEnabledAfterwards) {
  RootWindow root(300, 200);
  KQ_PopupWindow* other = NewPopup(root.get(), 10, 10, 100, 60, true);
  PopupGuard guard(other);
  other->Show(SW_SHOW);
  ModalDriver driver;
  driver.Then([&](KQ_PopupWindow* w) {
    EXPECT_EQ(other->enabled, 0);
    other->Show(SW_MINIMIZE);
    w->EndModal(1);
  });
  EXPECT_EQ(NewPopup(nullptr, 10, 10, 200, 100)->RunModal(), 1);
  EXPECT_EQ(other->enabled, 1);
  EXPECT_EQ(other->disableCount, 0);
}

// The handler runs on the button's release and opens the run before that release is fully handled.
// If the capture were still held, the new window would get no mouse input.
TEST(PopupModal, ARunOpenedByAButtonPressIsNotCapturedAway) {
  RootWindow root(300, 200);
  auto* button = new KQ_Button(root.get(), 10, 10, 60, 20, "Open");
  button->Show(SW_SHOW);
  struct Seen {
    // Starts as a value that is not null, so the final check fails if the action never ran.
    HWND capture = reinterpret_cast<HWND>(1);
    int result = 0;
  } seen;
  button->OnClick.Set(
      [](void* context, KQ_Window*) {
        auto* s = static_cast<Seen*>(context);
        // Lives inside the handler, as the whole run takes place within this one call.
        ModalDriver driver;
        driver.Then([s](KQ_PopupWindow* w) {
          s->capture = GetCapture();
          w->EndModal(3);
        });
        s->result = NewPopup(nullptr, 10, 10, 200, 100)->RunModal();
      },
      &seen);
  Mouse(root.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
  // Without a capture at this point, finding none during the run would prove nothing.
  ASSERT_EQ(GetCapture(), root.hwnd()) << "the press captures the mouse";
  Mouse(root.hwnd(), WM_LBUTTONUP, 0, 20, 20);
  EXPECT_EQ(seen.result, 3);
  EXPECT_EQ(seen.capture, nullptr);
}

}  // namespace
