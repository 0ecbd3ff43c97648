/*
 * Drives an owner-drawn list box through its real window: row counts and selection are compared
 * with what the window reports, paints are observed through the row numbers the draw handler
 * records, and file drops are built by hand and sent as messages. The border test reads pixels
 * back from the window's own device context. Messages are sent rather than posted, so their
 * effects can be checked on the next line.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ControlTestHelpers.h"
#include "TqdListBox.h"
#include "qdGlobal.h"

namespace {

class ListBoxTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    list = Place<TqdListBox>(host, 10, 10, 120, 100);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(16);
    list->OnDrawItem = [this](TWinControl*, int index, TRect, TOwnerDrawState) { drawn.push_back(index); };
  }
  // Asks the window itself, so a count held just in the component would not pass.
  int WindowCount() { return static_cast<int>(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0)); }

  TqdListBox* list = nullptr;
  // Row numbers in the order they were painted. Earlier paints add to it too, so a test clears it
  // before the paint it wants to examine.
  std::vector<int> drawn;
};

// A shell drop of Names at P, as the shell hands it over.
HDROP MakeDrop(const std::vector<std::string>& Names, POINT P, bool NonClient) {
  // Room for the header, every name with its null, and one more null that ends the list. One name
  // of 8 characters needs 20 + 9 + 1 = 30 bytes. GHND zeroes the block, so the final null is
  // already there.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& n : Names) size += n.size() + 1;
  HGLOBAL h = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = P;
  drop->fNC = NonClient;
  // The names are copied as single-byte characters; with TRUE they would be read as UTF-16.
  drop->fWide = FALSE;
  char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& n : Names) {
    std::memcpy(at, n.c_str(), n.size() + 1);
    at += n.size() + 1;
  }
  GlobalUnlock(h);
  return static_cast<HDROP>(h);
}

// Finishing a drop frees its memory, after which the handle is no longer valid. Ask right after
// the message: a later allocation may get the same handle value.
bool Finished(HDROP Drop) { return GlobalFlags(Drop) == GMEM_INVALID_HANDLE; }

TEST_F(ListBoxTest, ThousandsOfRowsWithoutStrings) {
  const LONG style = GetWindowLongA(list->Handle(), GWL_STYLE);
  // Windows accepts a list box without data just when it is owner-drawn and holds no strings; it
  // then stores a row count instead of the rows.
  EXPECT_TRUE(style & LBS_NODATA);
  EXPECT_FALSE(style & LBS_HASSTRINGS);

  list->SetCount(5000);
  EXPECT_EQ(list->Count(), 5000);
  EXPECT_EQ(WindowCount(), 5000);
  drawn.clear();
  RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(drawn.empty());
  // A height of 100 with rows of 16 shows at most rows 0 to 6 (100 / 16 = 6.25), so 7 leaves one
  // row of slack.
  EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), 7) << "only the visible rows are drawn";

  // Rows 4990 to 4999 are ten, more than fit, so the list can really scroll this far.
  list->SetTopIndex(4990);
  drawn.clear();
  UpdateWindow(list->Handle());
  ASSERT_FALSE(drawn.empty());
  EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), 4990);

  // A property that re-creates the window keeps the rows, the selection
  // and the top row.
  list->SetItemIndex(4993);
  // Read after the selection is set, because selecting a row may scroll the list.
  const int top = list->TopIndex();
  list->RecreateWnd();
  EXPECT_EQ(WindowCount(), 5000);
  EXPECT_EQ(list->ItemIndex(), 4993);
  EXPECT_EQ(list->TopIndex(), top);
  list->SetMultiSelect(true);
  EXPECT_EQ(WindowCount(), 5000);
  list->SetSelected(10, true);
  list->SetSelected(4000, true);
  list->RecreateWnd();
  EXPECT_TRUE(list->Selected(10));
  EXPECT_TRUE(list->Selected(4000));
  EXPECT_FALSE(list->Selected(11));
  list->SetCount(3);
  EXPECT_EQ(WindowCount(), 3);
}

TEST_F(ListBoxTest, RowsAndSelectionSetBeforeTheWindowExist) {
  auto* early = new TqdListBox(host);
  early->SetStyle(lbOwnerDrawFixed);
  early->SetCount(40);
  early->SetItemIndex(7);
  // Without a parent there is no window to create, so the count and the selection have to be kept
  // by the component until this point and handed to the window when it is made.
  early->SetParent(host);
  EXPECT_EQ(static_cast<int>(SendMessageA(early->Handle(), LB_GETCOUNT, 0, 0)), 40);
  EXPECT_EQ(early->ItemIndex(), 7);
}

TEST_F(ListBoxTest, DroppedFilesArriveLastFirstAndTheDropIsAlwaysFinished) {
  std::vector<std::string> got;
  TPoint at;
  int calls = 0;
  list->OnApiDropFiles = [&](TObject* sender, TPoint p, TStringList*& files) {
    ++calls;
    EXPECT_EQ(sender, list);
    at = p;
    got.clear();
    for (int i = 0; i < files->Count(); ++i) got.push_back(files->Strings(i));
  };
  list->SetAcceptFiles(true);
  EXPECT_TRUE(GetWindowLongA(list->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  list->RecreateWnd();
  EXPECT_TRUE(GetWindowLongA(list->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "a new window takes drops too";

  HDROP drop = MakeDrop({"C:\\a.k7m", "C:\\b.k7m", "C:\\c.k7m"}, POINT{12, 30}, false);
  SendMessageA(list->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(got, std::vector<std::string>({"C:\\c.k7m", "C:\\b.k7m", "C:\\a.k7m"}));
  EXPECT_EQ(at, TPoint(12, 30));
  EXPECT_TRUE(Finished(drop));

  // A name far beyond the usual path limit arrives whole.
  const std::string longName = "C:\\" + std::string(2000, 'x') + ".k7m";
  drop = MakeDrop({longName}, POINT{5, 5}, false);
  SendMessageA(list->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(got, std::vector<std::string>({longName}));
  EXPECT_TRUE(Finished(drop));

  // Outside the client area: no event, but the drop is finished.
  drop = MakeDrop({"C:\\d.k7m"}, POINT{5, 5}, true);
  SendMessageA(list->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  // Two drops in the client area were reported; the third added no call.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Finished(drop));

  // A handler may keep the list by taking it.
  TStringList* kept = nullptr;
  // The swap leaves the caller's pointer null, which passes ownership of the list to the test;
  // hence the delete below.
  list->OnApiDropFiles = [&](TObject*, TPoint, TStringList*& files) { std::swap(kept, files); };
  drop = MakeDrop({"C:\\e.k7m"}, POINT{5, 5}, false);
  SendMessageA(list->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Strings(0), "C:\\e.k7m");
  delete kept;

  list->SetAcceptFiles(false);
  EXPECT_FALSE(GetWindowLongA(list->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(ListBoxTest, TheShadedBorderIsMeasuredOutsideTheScrollBar) {
  host->SetColor(static_cast<TColor>(0x404040));
  list->SetDefaultShadow(false);
  const TColor base = static_cast<TColor>(0x404040);
  auto rightEdge = [&] {
    // A region argument of 1 means the whole frame. The border lies outside the client area, so it
    // has to be read through a window DC, at half height to stay clear of the corners.
    SendMessageA(list->Handle(), WM_NCPAINT, 1, 0);
    HDC dc = GetWindowDC(list->Handle());
    const COLORREF c = GetPixel(dc, list->Width() - 1, list->Height() / 2);
    ReleaseDC(list->Handle(), dc);
    return c;
  };
  // A 2-pixel client edge: the outermost right line is the first of two.
  const COLORREF outer = ColorToRGB(GetColorShadow(base, 50, 2, 1));
  list->SetCount(3);
  EXPECT_EQ(rightEdge(), outer);
  // So many rows bring up a vertical scroll bar, which widens the gap between window and client
  // area on the right. A border width taken from that gap alone would come out too large.
  list->SetCount(5000);
  EXPECT_EQ(rightEdge(), outer) << "the scroll bar is not part of the border";
  // Reads the frame as the last rightEdge call painted it: x = 1 is the inner of the two left
  // lines, which gets the full darkening.
  const COLORREF leftInner = [&] {
    HDC dc = GetWindowDC(list->Handle());
    const COLORREF c = GetPixel(dc, 1, list->Height() / 2);
    ReleaseDC(list->Handle(), dc);
    return c;
  }();
  EXPECT_EQ(leftInner, ColorToRGB(GetColorShadow(base, 50, -2, 2)));
}

}  // namespace
