// The splash window and its progress line, measured with the label's own
// font as the window measures it.
#include <gtest/gtest.h>

#include "Dialogs.h"
#include "TqdPanel.h"
#include "vcl/Font.h"

namespace {

int TextWidth(TLabel* Label, const AnsiString& Text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Label->Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

TEST(SplashWindow, LayoutAndProgressLine) {
  TSplashForm splash(nullptr);
  EXPECT_EQ(splash.BorderStyle(), bsNone);
  EXPECT_EQ(splash.Position(), poScreenCenter);
  EXPECT_EQ(splash.ClientWidth(), 400);
  EXPECT_EQ(splash.ClientHeight(), 266);
  TLabel* label = splash.Label1;
  EXPECT_EQ(label->Left(), 292);
  EXPECT_EQ(label->Top(), 152);
  EXPECT_EQ(label->Width(), 103);
  EXPECT_EQ(label->Height(), 81);
  EXPECT_EQ(label->Caption(), "Preparing user interface..");
  splash.Show();
  const int room = 400 - 292 - 5;

  splash.SetProgress("Initializing API...");
  EXPECT_EQ(label->Caption(), "Initializing API...") << "a short text stays whole";

  const AnsiString name = "A plug-in with a name far too long for the splash window";
  splash.SetProgress("Loading plug-ins...\n" + name);
  const AnsiString shown = label->Caption();
  ASSERT_EQ(shown.rfind("Loading plug-ins...\n", 0), 0u) << shown;
  const AnsiString second = shown.substr(shown.find('\n') + 1);
  EXPECT_EQ(second.substr(second.size() - 3), "...");
  EXPECT_LE(TextWidth(label, second), room) << second;
  // Each round cuts 4 characters and appends "...": the last round before it
  // fitted was too wide.
  const AnsiString before = name.substr(0, second.size() - 3 + 1) + "...";
  EXPECT_GT(TextWidth(label, before), room) << before;
  splash.Hide();
}

}  // namespace
