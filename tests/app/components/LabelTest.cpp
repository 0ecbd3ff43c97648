/*
 * Paints labels on a host form, captures the form into a bitmap and counts pixels of exact colours
 * to tell which copies of the text were drawn. A second test reads the colour defaults without
 * painting, and a third runs the units' registration functions and looks up the resulting palette
 * pages by class name. The registration calls have to come before the lookups, which read the list
 * those calls fill.
 */
#include <gtest/gtest.h>

#include "CaptureHelpers.h"
#include "TmyLabel.h"
#include "TmyNamedPipeBase.h"
#include "TqdDateTimePanel.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "TqdTabSet.h"
#include "vcl/Registration.h"

namespace {

using capturetest::Capture;
using capturetest::Rgb;

using LabelTest = vcltest::HostTest;

TEST_F(LabelTest, ADisabledLabelDrawsItsTextInItsOwnColoursWithAnOptionalEngravedCopy) {
  // Three colours that differ from each other and from the white ground, so a nonzero count points
  // to one copy of the text. The two greys are the label's defaults, which is why the cases never
  // set them.
  const COLORREF disable = RGB(0x20, 0x20, 0x20), burried = RGB(0x80, 0x80, 0x80), font = RGB(0, 0, 255);
  struct Case {
    const char* what;
    bool enabled, showBurried;
    bool fontInk, disableInk, burriedInk;
  };
  const Case cases[] = {
      {"enabled", true, true, true, false, false},
      {"disabled", false, false, false, true, false},
      {"disabled and engraved", false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* label = Place<TmyLabel>(host, 10, 10, 80, 20);
    label->SetCaption("Wide Mg");
    label->SetColor(clWhite);
    label->Font()->SetColor(font);
    label->SetShowBurried(c.showBurried);
    label->SetEnabled(c.enabled);
    DibSurface s(200, 150);
    Capture(host, s);
    const int area[] = {10, 10, 10 + label->Width(), 10 + label->Height()};
    EXPECT_EQ(s.Count(font, area[0], area[1], area[2], area[3]) > 0, c.fontInk);
    EXPECT_EQ(s.Count(disable, area[0], area[1], area[2], area[3]) > 0, c.disableInk);
    EXPECT_EQ(s.Count(burried, area[0], area[1], area[2], area[3]) > 0, c.burriedInk);
    if (c.burriedInk) {
      // The engraved copy lies one pixel lower right under the other: each
      // of its visible pixels has the other copy's pixel above left of it.
      for (int y = area[1] + 1; y < area[3]; ++y)
        for (int x = area[0] + 1; x < area[2]; ++x)
          if (s.at(x, y) == burried) {
            ASSERT_EQ(s.at(x - 1, y - 1), disable) << x << "," << y;
          }
    }
    // The next case puts its label at the same spot on the same host; one left behind would leave
    // its ink in that capture.
    delete label;
  }
}

TEST_F(LabelTest, DisabledColoursAreTheDefaults) {
  auto* label = Place<TmyLabel>(host, 0, 0, 80, 20);
  EXPECT_EQ(label->DisableColor(), 0x202020);
  EXPECT_EQ(label->BurriedColor(), 0x808080);
  EXPECT_FALSE(label->ShowBurried());
}

TEST(PaletteTest, UnitsRegisterTheirClassesOnTheirPages) {
  for (auto reg : {qdCustomPanel::Register, qdPanel::Register, qdDateTimePanel::Register, qdSpeedButton::Register,
                   myLabel::Register, qdTabSet::Register, myNamedPipe::Register})
    reg();
  // The first page that lists the name wins. A class that is on no page gives "(none)", so a
  // failed comparison says so in its message.
  auto pageOf = [](const AnsiString& name) {
    for (const TRegisteredPage& p : RegisteredComponents())
      for (const AnsiString& c : p.ClassNames)
        if (c == name) return p.Page;
    return AnsiString("(none)");
  };
  // The label's page is spelled differently from the others.
  EXPECT_EQ(pageOf("TmyLabel"), "QDcomponents");
  for (const char* name : {"TqdCustomPanel", "TqdPanel", "TqdDateTimePanel", "TqdSpeedButton", "TqdTabSet"})
    EXPECT_EQ(pageOf(name), "QDComponents") << name;
  EXPECT_EQ(pageOf("TmyNamedPipeServer"), "Samples");
  EXPECT_EQ(pageOf("TmyNamedPipeClient"), "Samples");
}

}  // namespace
