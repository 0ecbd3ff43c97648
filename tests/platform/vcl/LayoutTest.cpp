/*
 * Builds small trees of controls under the fixture's host and checks where alignment, anchors and
 * size constraints put them. The usual path is to place the children, change one size on the
 * parent or a sibling, and read the bounds back without asking for a realign. The expected numbers
 * rest on a host client area of 200 by 150. The last two tests send window messages to the host
 * instead, to check cursor choice and an exception thrown by a click handler.
 */
#include <gtest/gtest.h>

#include "vcl/Application.h"
#include "vcl/Screen.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/SeamFakes.h"

namespace {

using vcltest::TBox;
using vcltest::THost;
using LayoutTest = vcltest::HostTest;

// A panel that keeps a 5-pixel margin for its aligned children.
class TMarginHost : public THost {
 public:
  using THost::THost;

 protected:
  // Negative amounts shrink the rectangle on each side, so a 100 by 80 client area becomes (5, 5,
  // 95, 75).
  void AdjustClientRect(TRect& r) override { InflateRect(&r, -5, -5); }
};

TEST_F(LayoutTest, AlignedChildrenShareTheAdjustedClientArea) {
  auto* panel = new TMarginHost(host);
  panel->SetParent(host);
  panel->SetBounds(0, 0, 100, 80);
  auto* top = new TBox(host);
  top->SetParent(panel);
  top->SetHeight(10);
  top->SetAlign(alTop);
  auto* left = new TBox(host);
  left->SetParent(panel);
  left->SetWidth(20);
  left->SetAlign(alLeft);
  auto* client = new TBox(host);
  client->SetParent(panel);
  client->SetAlign(alClient);
  // Each aligned child takes its strip from what is left of (5, 5, 95, 75): top takes 10 rows,
  // left takes 20 columns of the rest, and client gets the remainder.
  EXPECT_EQ(top->BoundsRect(), Rect(5, 5, 95, 15));
  EXPECT_EQ(left->BoundsRect(), Rect(5, 15, 25, 75));
  EXPECT_EQ(client->BoundsRect(), Rect(25, 15, 95, 75));
  // Nothing asks for a new layout here, so the width change itself has to trigger it. The right
  // edge moves to 150 - 5 = 145.
  panel->SetWidth(150);
  EXPECT_EQ(top->BoundsRect(), Rect(5, 5, 145, 15));
  EXPECT_EQ(client->BoundsRect(), Rect(25, 15, 145, 75));
}

TEST_F(LayoutTest, AnchorsFollowTheParentsSizeAndConstraintsLimit) {
  auto* panel = Place<THost>(host, 0, 0, 100, 80);
  auto* stretch = Place<TBox>(panel, 10, 10, 50, 20);
  stretch->SetAnchors(akLeft | akTop | akRight);
  auto* corner = Place<TBox>(panel, 70, 60, 20, 10);
  corner->SetAnchors(akRight | akBottom);
  // The panel grows by 30 and 20. The stretch box holds both sides, so its right edge goes from 60
  // to 90, while the corner box keeps its 20 by 10 size and moves from (70, 60) to (100, 80).
  panel->SetBounds(0, 0, 130, 100);
  EXPECT_EQ(stretch->BoundsRect(), Rect(10, 10, 90, 30));
  EXPECT_EQ(corner->BoundsRect(), Rect(100, 80, 120, 90));

  corner->Constraints().MinWidth = 30;
  corner->Constraints().MaxHeight = 8;
  // Both requested sizes break a limit: width 5 is raised to 30 and height 50 is cut to 8.
  corner->SetBounds(0, 0, 5, 50);
  EXPECT_EQ(corner->Width(), 30);
  EXPECT_EQ(corner->Height(), 8);
}

TEST_F(LayoutTest, ResizingAnAlignedWindowedChildRealignsItsSiblings) {
  auto* top = Place<THost>(host, 0, 0, 10, 20);
  top->SetAlign(alTop);
  auto* rest = Place<THost>(host, 0, 0, 10, 10);
  rest->SetAlign(alClient);
  // The host's handle exists before the resize below, unlike in the next test, which lays out
  // without one.
  host->HandleNeeded();
  EXPECT_EQ(rest->BoundsRect(), Rect(0, 20, 200, 150));
  top->SetHeight(50);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 50));
  EXPECT_EQ(rest->BoundsRect(), Rect(0, 50, 200, 150));
}

TEST_F(LayoutTest, AnchorsAndAlignmentWorkBeforeTheWindowExists) {
  THost form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* right = new TBox(&form);
  right->SetParent(&form);
  right->SetBounds(150, 10, 40, 20);
  right->SetAnchors(akTop | akRight);
  // The form grows by 100, so a box held on the right moves from 150 to 250.
  form.SetBounds(0, 0, 300, 100);
  EXPECT_EQ(right->Left(), 250);

  // Built as a form is loaded: aligned once loading ends.
  THost loaded(nullptr);
  loaded.BeginLoading();
  loaded.SetBounds(0, 0, 120, 80);
  auto* client = new TBox(&loaded);
  // The child is marked as loading too, and no call here ends that for it. Ending the parent's
  // loading has to be enough to align it.
  client->BeginLoading();
  client->SetParent(&loaded);
  client->SetAlign(alClient);
  loaded.EndLoading();
  EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 120, 80));
  EXPECT_FALSE(loaded.HandleAllocated());
}

TEST_F(LayoutTest, CursorOfTheControlUnderThePointerIsShown) {
  auto* box = Place<TBox>(host, 0, 0, 200, 150);
  box->SetCursor(crSizeNS);
  // A 32 by 32 mask with one bit per pixel takes 32 * 32 / 8 = 128 bytes. An AND mask of ones with
  // an XOR mask of zeros leaves the screen unchanged, which is enough because the test compares
  // handles, not pictures.
  HCURSOR mine = CreateCursor(GetModuleHandleA(nullptr), 0, 0, 32, 32, std::vector<BYTE>(128, 0xFF).data(),
                              std::vector<BYTE>(128, 0).data());
  Screen->SetCursors(1, mine);
  EXPECT_EQ(Screen->Cursors(1), mine);
  EXPECT_EQ(Screen->Cursors(crSizeNS), LoadCursorA(nullptr, IDC_SIZENS));
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  // Whatever the pointer's real place, the box covers the whole host.
  const POINT saved = [] {
    POINT p;
    GetCursorPos(&p);
    return p;
  }();
  const TPoint inside = host->ClientToScreen(TPoint(10, 10));
  SetCursorPos(inside.x, inside.y);
  EXPECT_EQ(SendMessageA(host->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(host->Handle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENS));
  // A cursor set on Screen wins over the box's own crSizeNS until crDefault is put back.
  Screen->SetCursor(1);
  SendMessageA(host->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(host->Handle()), MAKELPARAM(HTCLIENT, 0));
  EXPECT_EQ(GetCursor(), mine);
  Screen->SetCursor(crDefault);
  // Screen outlives this test, so the slot is emptied before the handle in it is destroyed.
  Screen->SetCursors(1, nullptr);
  SetCursorPos(saved.x, saved.y);
  DestroyCursor(mine);
}

TEST_F(LayoutTest, AnExceptionFromAClickHandlerIsShownAndTheWindowLives) {
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);
  auto* box = Place<TBox>(host, 0, 0, 50, 50);
  box->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
  SendMessageA(host->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The click comes from the press and release together, both inside the 50 by 50 box.
  SendMessageA(host->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(boxes.Count(), 1u);
  // The shown text ends in a full stop that the thrown message does not have.
  EXPECT_EQ(boxes.Last().Text, "'x' is not a valid integer value.");
  EXPECT_TRUE(IsWindow(host->Handle()));
}

}  // namespace
