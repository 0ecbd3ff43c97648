/*
 * Checks the standard controls against the real Windows controls behind them and against the
 * pixels they draw. Drawing tests paint the host into a memory surface with PaintTo and then read
 * single pixels or count a colour, so nothing depends on what is visible on screen. Input tests
 * send the messages that Windows would send for typing or selecting. Several tests change a
 * property that rebuilds the window and check that the contents survive.
 */
#include <gtest/gtest.h>

#include <set>

#include "vcl/CustomEdit.h"
#include "vcl/CustomLabel.h"
#include "vcl/CustomListBox.h"
#include "vcl/Image.h"
#include "vcl/PaintBox.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

using vcltest::THost;

using StdControlsTest = vcltest::HostTest;

// A list box that keeps no strings: the owner only gives the row count.
class TRowList : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
  // LB_SETCOUNT works on list boxes with the LBS_NODATA style, which CreateParams adds below.
  void SetCount(int n) { SendMessageA(Handle(), LB_SETCOUNT, static_cast<WPARAM>(n), 0); }

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomListBox::CreateParams(p);
    // Added after the base class has filled in the style, so that it is kept.
    p.Style |= LBS_NODATA;
  }
  // Goes together with LBS_NODATA: Windows does not allow that style on a list box that stores
  // strings.
  bool HasStrings() const override { return false; }
};

TEST_F(StdControlsTest, OwnerDataListBoxDrawsOnlyVisibleRowsThroughItsCanvas) {
  auto* list = new TRowList(host);
  list->SetParent(host);
  // A list without data must be owner drawn with a fixed row height, so the style is set before
  // SetCount asks for the window.
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(15);
  list->SetBounds(0, 0, 120, 100);
  list->SetCount(5000);
  EXPECT_EQ(list->ItemCount(), 5000);
  std::set<int> drawn;
  list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    EXPECT_EQ(control, list);
    drawn.insert(index);
    // Even rows are blue and odd rows red, so one pixel tells which kind of row was drawn there.
    list->Canvas()->Brush()->SetColor(index % 2 ? clRed : clBlue);
    list->Canvas()->FillRect(rect);
  };
  DibSurface surface(200, 150);
  host->PaintTo(surface.dc(), 0, 0);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(*drawn.begin(), 0);
  // 100 pixels hold fewer than seven rows of 15, so a row above 7 would mean that hidden rows are
  // drawn too.
  EXPECT_LE(*drawn.rbegin(), 7);
  const TRect r1 = list->ItemRect(1);
  // ItemRect counts from the list's client area and the surface from the host's, so this offset,
  // which includes any border, joins the two.
  const TPoint origin = host->ScreenToClient(list->ClientOrigin());
  EXPECT_EQ(surface.at(origin.x + r1.left + 5, origin.y + r1.top + 5), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(origin.x + r1.left + 5, origin.y + r1.top - 5), static_cast<COLORREF>(clBlue));

  drawn.clear();
  // The same limit applies after scrolling: the first row drawn is 4000 or later and the last at
  // most 4007.
  list->SetTopIndex(4000);
  EXPECT_EQ(list->TopIndex(), 4000);
  host->PaintTo(surface.dc(), 0, 0);
  ASSERT_FALSE(drawn.empty());
  EXPECT_GE(*drawn.begin(), 4000);
  EXPECT_LE(*drawn.rbegin(), 4007);
}

TEST_F(StdControlsTest, VariableRowsTakeTheirHeightFromOnMeasureItem) {
  auto* list = new TListBox(host);
  list->SetStyle(lbOwnerDrawVariable);
  list->SetItemHeight(12);
  // Set before any item is added, because row heights are asked for as items go in. The height
  // arrives as the default 12 and leaves as 10, 15 and 20 for the three rows.
  list->OnMeasureItem = [](TWinControl*, int index, int& height) {
    EXPECT_EQ(height, 12);
    height = 10 + 5 * index;
  };
  list->SetParent(host);
  list->SetBounds(0, 0, 100, 120);
  for (const char* s : {"a", "b", "c"}) list->Items()->Add(s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), 10 + 5 * i) << i;
}

TEST_F(StdControlsTest, PlainListBoxKeepsItemsAndSelection) {
  auto* list = new TListBox(host);
  list->SetParent(host);
  list->Items()->Add("alpha");
  list->Items()->Add("beta");
  EXPECT_EQ(list->ItemCount(), 2);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  list->SetItemIndex(1);
  EXPECT_EQ(list->ItemIndex(), 1);
  list->SetSorted(true);  // a new window with the same items and selection
  EXPECT_EQ(list->ItemCount(), 2);
  EXPECT_EQ(list->ItemIndex(), 1);
  // A selection change by the user reaches OnClick.
  SendMessageA(host->Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->Handle()));
  // The count of one also shows that SetItemIndex and the rebuild for sorting raised no click.
  EXPECT_EQ(clicks, 1);
}

TEST_F(StdControlsTest, EditRaisesChangeOnTypingAndKeepsTextAcrossRecreate) {
  auto* edit = new TCustomEdit(host);
  edit->SetParent(host);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  // Setting the text from code raises OnChange just as typing does.
  edit->SetText("145");
  EXPECT_EQ(changes, 1);
  // Puts the caret behind the third character, so that the typed 7 is appended.
  SendMessageA(edit->Handle(), EM_SETSEL, 3, 3);
  SendMessageA(edit->Handle(), WM_CHAR, '7', 1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(edit->Text(), "1457");
  EXPECT_EQ(edit->SelStart(), 4);
  edit->SetSelStart(1);
  edit->SetSelLength(2);
  // Start 1 and length 2 pick the middle of "1457".
  EXPECT_EQ(edit->SelText(), "45");

  edit->SetMaxLength(5);
  edit->SetCharCase(ecUpperCase);  // recreates the window
  EXPECT_TRUE(GetWindowLongA(edit->Handle(), GWL_STYLE) & ES_UPPERCASE);
  EXPECT_EQ(edit->Text(), "1457");
  // The caret is set again for the new window. With four characters present and a limit of five,
  // the k fits and is stored in upper case, and the z is refused.
  SendMessageA(edit->Handle(), EM_SETSEL, 4, 4);
  SendMessageA(edit->Handle(), WM_CHAR, 'k', 1);
  SendMessageA(edit->Handle(), WM_CHAR, 'z', 1);  // beyond MaxLength
  EXPECT_EQ(edit->Text(), "1457K");
  edit->SetReadOnly(true);
  // Read-only stops typed characters and leaves the text as it was.
  SendMessageA(edit->Handle(), WM_CHAR, '9', 1);
  EXPECT_EQ(edit->Text(), "1457K");
}

TEST_F(StdControlsTest, LabelSizesItselfAndDrawsItsCaption) {
  auto* label = new TLabel(host);
  label->SetParent(host);
  // Starts with no size, so the width and height checked below come from the caption.
  label->SetBounds(10, 10, 0, 0);
  label->Font()->SetColor(clBlack);
  label->SetCaption("Squelch");
  EXPECT_GT(label->Width(), 20);
  EXPECT_GT(label->Height(), 8);
  DibSurface surface(200, 150);
  host->PaintTo(surface.dc(), 0, 0);
  EXPECT_GT(surface.Count(clBlack, 10, 10, 10 + label->Width(), 10 + label->Height()), 10);
  // No black to the right of the label means that the text fits the width the label chose.
  EXPECT_EQ(surface.Count(clBlack, 10 + label->Width(), 0, 200, 150), 0);

  // Alt+accelerator focuses the label's control.
  auto* edit = new TCustomEdit(host);
  edit->SetParent(host);
  edit->SetTop(50);
  label->SetCaption("&Squelch");
  label->SetFocusControl(edit);
  // Bit 29 marks Alt as held down. The lower case s matches the S after the ampersand.
  SendMessageA(host->Handle(), WM_SYSCHAR, 's', 1 << 29);
  EXPECT_TRUE(edit->Focused());
  // The label has to forget a focus control that is deleted.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdControlsTest, PaintBoxAndImagePaintThroughTheParent) {
  auto* box = new TPaintBox(host);
  box->SetParent(host);
  box->SetBounds(0, 0, 20, 20);
  box->OnPaint = [&](TObject*) {
    box->Canvas()->Brush()->SetColor(clRed);
    box->Canvas()->FillRect(Rect(0, 0, 20, 20));
  };
  auto* image = new TImage(host);
  image->SetParent(host);
  image->SetBounds(50, 50, 30, 30);
  image->Picture()->Bitmap()->SetSize(10, 10);
  // This canvas draws into the 10 by 10 bitmap, so the picture is ready before any painting
  // starts.
  image->Canvas()->Brush()->SetColor(clBlue);
  image->Canvas()->FillRect(Rect(0, 0, 10, 10));
  DibSurface surface(200, 150);
  host->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(10, 10), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(55, 55), static_cast<COLORREF>(clBlue));
  // Unstretched, the bitmap covers 50 to 59 each way, which leaves 65 in the host's white.
  // Stretched over the 30 by 30 control it reaches 75.
  EXPECT_EQ(surface.at(65, 65), static_cast<COLORREF>(clWhite));
  image->SetStretch(true);
  host->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(75, 75), static_cast<COLORREF>(clBlue));
}

}  // namespace
