// The About box's hidden switch of the service command.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Dialogs.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/DibSurface.h"

namespace {

// FakeKeys gets only a key code, so the state it reports sits here; release() sets both before
// each mouse-up.
bool ctrlHeld = false, shiftHeld = false;

bool FakeKeys(int VirtualKey) {
  if (VirtualKey == VK_CONTROL) return ctrlHeld;
  if (VirtualKey == VK_SHIFT) return shiftHeld;
  return false;
}

TEST(AboutBox, ReleasingOkWithCtrlAndShiftSwitchesTheServiceCommand) {
  // KeyHeld is shared by all About boxes, and the last test here needs the real one, so it is put
  // back at the end.
  const auto realKeys = TAboutForm::KeyHeld;
  TAboutForm::KeyHeld = FakeKeys;
  TAboutForm about(nullptr, nullptr);
  TMenuItem debug(nullptr);
  debug.SetVisible(false);
  debug.SetEnabled(false);
  bool overlay = false;
  about.BindServiceSwitch(&debug, &overlay);
  TqdSpeedButton* ok = about.qdSpeedButton1;
  // Calls the button's handler directly. The default x of 5 lies on the button; -3 lies left of
  // it.
  auto release = [&](bool ctrl, bool shift, int x = 5) {
    ctrlHeld = ctrl;
    shiftHeld = shift;
    ok->OnMouseUp(ok, mbLeft, TShiftState(), x, 5);
  };
  auto on = [&] { return debug.Visible() && debug.Enabled() && overlay; };
  // Not the opposite of on(): if only some of the three values switch, both are false and either
  // check fails.
  auto off = [&] { return !debug.Visible() && !debug.Enabled() && !overlay; };

  release(false, false);
  EXPECT_TRUE(off()) << "no keys before the box switched anything: unchanged";
  release(true, false);
  release(false, true);
  EXPECT_TRUE(off()) << "one key alone does nothing";
  release(true, true, -3);
  EXPECT_TRUE(off()) << "released beside the button";
  release(true, true);
  EXPECT_TRUE(on());
  release(true, false);
  EXPECT_TRUE(on()) << "one key alone leaves it on";
  release(false, false);
  EXPECT_TRUE(off()) << "no keys after the box switched it on: off again";

  // Switched on elsewhere (the command line), the box leaves it alone.
  debug.SetVisible(true);
  debug.SetEnabled(true);
  overlay = true;
  // The release before this one had already switched the command off, so the box no longer counts
  // the present "on" as its own.
  release(false, false);
  EXPECT_TRUE(on());
  TAboutForm::KeyHeld = realKeys;
}

// Borderless, on top, centred; "OK" centred when shown, and Enter or Esc end
// the box with OK.
TEST(AboutBox, LayoutAndKeys) {
  for (WORD key : {VK_RETURN, VK_ESCAPE}) {
    TAboutForm about(nullptr, nullptr);
    EXPECT_EQ(about.BorderStyle(), bsNone);
    EXPECT_EQ(about.FormStyle(), fsStayOnTop);
    EXPECT_EQ(about.Position(), poScreenCenter);
    EXPECT_EQ(about.Width(), 420);
    EXPECT_EQ(about.Height(), 272);
    // No centred button sits at -1, so this value left over means the responder never ran.
    int okLeft = -1;
    vcltest::ModalResponder show("TAboutForm", [&](TCustomForm& f) {
      okLeft = about.qdSpeedButton1->Left();
      // The key is queued and then delivered by ProcessMessages while the box is modal. The
      // responder itself answers mrNone, so the mrOk below has to come from the key.
      PostMessageA(f.Handle(), WM_KEYDOWN, key, 1);
      Application->ProcessMessages();
      return mrNone;
    });
    EXPECT_EQ(about.ShowModal(), mrOk) << key;
    EXPECT_EQ(okLeft, (420 - about.qdSpeedButton1->Width()) / 2);
  }
}

// Our picture fills the band above the version line.
TEST(AboutBox, ThePictureBandAboveTheTextsIsDrawn) {
  TAboutForm about(nullptr, nullptr);
  ASSERT_LT(about.Label1->Top(), 80);
  DibSurface surface(420, 272);
  about.Image1->PaintTo(surface.dc(), 0, 0);
  // Inside the panel's bevel, what is not the face (the band's commonest
  // colour) was drawn on it.
  constexpr int kInset = 8;
  std::map<COLORREF, int> colours;
  for (int y = kInset; y < about.Label1->Top() - kInset; ++y)
    for (int x = kInset; x < 420 - kInset; ++x) ++colours[surface.at(x, y)];
  // With the label at 16 or higher up the loops visit no pixel, and max_element would return
  // end(), which must not be dereferenced below.
  ASSERT_FALSE(colours.empty());
  const auto face = std::max_element(colours.begin(), colours.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  int drawn = 0;
  // Sums every colour but the commonest. With the label at 79 the scan covers 63 rows of 404
  // pixels, 25,452 in all, of which more than 200 must differ.
  for (const auto& [colour, count] : colours) drawn += colour != face->first ? count : 0;
  EXPECT_GT(drawn, 200) << "the band above the version line is empty";
}

TEST(AboutBox, KeysAreReadFromTheKeyboardState) {
  BYTE keys[256] = {};
  // In the keyboard state array the high bit of a key's byte means it is down.
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_TRUE(TAboutForm::KeyHeld(VK_CONTROL) && TAboutForm::KeyHeld(VK_SHIFT));
  // Besides checking the released state, this leaves no key held for later tests on this thread.
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_FALSE(TAboutForm::KeyHeld(VK_CONTROL) || TAboutForm::KeyHeld(VK_SHIFT));
}

}  // namespace
