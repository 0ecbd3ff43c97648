/*
 * Compares the ways to reach a TBitmap's pixels, which are raw scan lines, the canvas and a copy
 * made by GetDIBits, and expects them to agree. Further tests draw a bitmap with and without
 * transparency onto a separate surface, resize and assign it, and load it from files and
 * resources. The printer tests draw on a canvas whose target keeps its pages as readable pictures,
 * then try the default target where no printer exists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "vcl/Bitmap.h"
#include "vcl/Printer.h"
#include "vcl/StringList.h"
#include "vcltest/DibSurface.h"

namespace {

// The pixel (x, y) as GetDIBits reports it, asking for a top-down 32-bit copy.
COLORREF DibPixel(TBitmap& b, int x, int y) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = b.Width();
  // A negative height asks for the top row first, so y * width + x finds the pixel directly. At 32
  // bits a pixel the rows need no padding.
  bi.bmiHeader.biHeight = -b.Height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> px(static_cast<size_t>(b.Width() * b.Height()));
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, b.Handle(), 0, static_cast<UINT>(b.Height()), px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  const uint32_t v = px[static_cast<size_t>(y * b.Width() + x)];
  // The DIB value holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has red
  // lowest, so the channels are taken apart and rebuilt.
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

TEST(Bitmap, ScanLineRowsAndPadding) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    const int bytes = format == pf24bit ? 3 : 4;
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetSize(5, 3);  // 5 * 3 = 15 bytes a row in pf24bit, padded to 16
    EXPECT_EQ(b.RowBytes(), format == pf24bit ? 16 : 20);
    auto* row1 = static_cast<BYTE*>(b.ScanLine(1));
    auto* row2 = static_cast<BYTE*>(b.ScanLine(2));
    // Row 1 lies one row above row 2 in memory, so the difference is positive; top-down storage
    // would make it negative.
    EXPECT_EQ(row1 - row2, b.RowBytes());  // bottom-up storage
    // Pixel (4, 1) := R 0x11, G 0x22, B 0x33, stored B, G, R.
    row1[4 * bytes + 0] = 0x33;
    row1[4 * bytes + 1] = 0x22;
    row1[4 * bytes + 2] = 0x11;
    EXPECT_EQ(b.Canvas()->Pixels(4, 1), static_cast<TColor>(RGB(0x11, 0x22, 0x33)));
    EXPECT_EQ(DibPixel(b, 4, 1), RGB(0x11, 0x22, 0x33));
    // The pixel below is still the white of a new bitmap, which shows that the write reached row 1
    // and no other.
    EXPECT_EQ(DibPixel(b, 4, 2), RGB(0xFF, 0xFF, 0xFF));
    // And the other way round: the canvas writes, the scan line sees it.
    b.Canvas()->SetPixel(0, 2, clBlue);
    const auto* row = static_cast<const BYTE*>(b.ScanLine(2));
    // Blue is the first byte of a pixel and red the third.
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[2], 0x00);
  }
  TBitmap b;
  b.SetSize(2, 2);
  // Rows run from 0 to Height - 1, so row 2 of a two-row bitmap is already outside.
  EXPECT_THROW(b.ScanLine(2), EInvalidOperation);
}

TEST(Bitmap, AutomaticTransparencyTakesTheLowerLeftPixel) {
  TBitmap glyph;
  glyph.SetPixelFormat(pf24bit);
  glyph.SetSize(4, 4);
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));  // background, lower-left included
  glyph.Canvas()->SetPixel(1, 1, clRed);
  glyph.SetTransparent(true);
  // No colour has been set, so the green comes from the pixel at (0, 3).
  EXPECT_EQ(glyph.TransparentColor(), clGreen);

  DibSurface surface(8, 8);
  surface.Fill(clWhite);
  TCanvas target;
  target.SetHandle(surface.dc());
  // Drawn at (2, 2), the glyph's red pixel (1, 1) lands on (3, 3), and its corners (0, 0) and (3,
  // 3) land on (2, 2) and (5, 5). White at those corners is the surface showing through.
  target.Draw(2, 2, &glyph);
  EXPECT_EQ(surface.at(3, 3), static_cast<COLORREF>(clRed));
  EXPECT_EQ(surface.at(2, 2), static_cast<COLORREF>(clWhite));
  EXPECT_EQ(surface.at(5, 5), static_cast<COLORREF>(clWhite));

  glyph.SetTransparent(false);
  target.Draw(2, 2, &glyph);
  EXPECT_EQ(surface.at(2, 2), static_cast<COLORREF>(clGreen));

  // A fixed colour instead of the corner's.
  glyph.SetTransparent(true);
  // Setting a colour also switches the mode to tmFixed. Now the red pixel is left out and the
  // green background is drawn.
  glyph.SetTransparentColor(clRed);
  EXPECT_EQ(glyph.TransparentMode(), tmFixed);
  surface.Fill(clWhite);
  target.Draw(0, 0, &glyph);
  EXPECT_EQ(surface.at(1, 1), static_cast<COLORREF>(clWhite));
  EXPECT_EQ(surface.at(0, 0), static_cast<COLORREF>(clGreen));
}

TEST(Bitmap, ResizeKeepsPixelsAndAssignCopies) {
  TBitmap a;
  a.SetSize(4, 4);
  a.Canvas()->SetPixel(1, 2, clRed);
  int changes = 0;
  // Attached after the first size and pixel are set, so those do not count. The check below asks
  // for at least one call and leaves open how many a resize makes.
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetSize(6, 5);
  EXPECT_EQ(a.Canvas()->Pixels(1, 2), clRed);
  // (5, 4) is the lower-right corner of the new 6 by 5 size, in the added area, which is filled
  // white.
  EXPECT_EQ(a.Canvas()->Pixels(5, 4), clWhite);
  EXPECT_GE(changes, 1);
  TBitmap b;
  b.Assign(&a);
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Height(), 5);
  EXPECT_EQ(b.Canvas()->Pixels(1, 2), clRed);
  a.SetSize(0, 0);
  EXPECT_TRUE(a.Empty());
  EXPECT_GT(a.Canvas()->TextWidth("abc"), 0);  // an empty bitmap still measures text
}

// A 2 x 2 24-bit .bmp: red, green on top; blue, white below.
std::string TinyBmpFile() {
  // A row has two pixels of 3 bytes and 2 bytes of padding up to a multiple of four, 8 in all.
  const unsigned char rows[] = {
      0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0,  // bottom row first: blue, white (B, G, R)
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,  // top row: red, green
  };
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  fh.bfType = 0x4D42;
  // The pixels follow the two headers directly: 14 + 40 gives offset 54, and the 16 bytes of rows
  // make a file of 70.
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + sizeof rows;
  ih.biSize = sizeof ih;
  ih.biWidth = 2;
  // A positive height declares bottom-up rows, which matches the order of the array.
  ih.biHeight = 2;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  ih.biCompression = BI_RGB;
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  bytes.append(reinterpret_cast<const char*>(rows), sizeof rows);
  return bytes;
}

TEST(Bitmap, LoadsFromAFileAndFromAResource) {
  ovktest::TempDir dir;
  const AnsiString good = dir.file("tiny.bmp"), bad = dir.file("bad.bmp");
  ovktest::WriteFileBytes(good, TinyBmpFile());
  // The text opens with the same two letters as a real bitmap file, so a loader that looked no
  // further would accept it.
  ovktest::WriteFileBytes(bad, "BM not really a bitmap");
  TBitmap b;
  b.LoadFromFile(good);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(DibPixel(b, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(DibPixel(b, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(DibPixel(b, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(DibPixel(b, 1, 1), RGB(255, 255, 255));
  // clLime is full green, whereas clGreen is the darker half-intensity one.
  EXPECT_EQ(b.Canvas()->Pixels(1, 0), clLime);

  // A file that cannot be opened and a file with bad content raise different exceptions, so
  // callers can tell them apart.
  EXPECT_THROW(b.LoadFromFile(dir.file("missing.bmp")), EFOpenError);
  EXPECT_THROW(b.LoadFromFile(bad), EInvalidOperation);
  EXPECT_EQ(b.Width(), 2) << "a failed load keeps the picture";

  // The system's own check-mark bitmap stands in for a resource of ours.
  constexpr int kCheckMark = 32760;
  b.LoadFromResourceID(nullptr, kCheckMark);
  // The size of a system bitmap is the system's choice, so only a positive one is expected.
  EXPECT_GT(b.Width(), 0);
  EXPECT_GT(b.Height(), 0);
  EXPECT_THROW(b.LoadFromResourceName(GetModuleHandleA(nullptr), "NO_SUCH_PICTURE"), EInvalidOperation);
}

TEST(Printer, MemoryTargetKeepsThePages) {
  TPrinter printer;
  auto* pages = new TMemoryPrinterTarget(200, 100);
  // Ownership passes to the printer here. The raw pointer stays only for looking at the pages and
  // must neither be deleted nor outlive the printer.
  printer.SetTarget(std::unique_ptr<TPrinterTarget>(pages));
  printer.SetTitle("Scope");
  ASSERT_TRUE(printer.BeginDoc());
  EXPECT_TRUE(printer.Printing());
  EXPECT_EQ(printer.PageWidth(), 200);
  EXPECT_EQ(printer.PageHeight(), 100);
  printer.Canvas()->Pen()->SetColor(clRed);
  printer.Canvas()->MoveTo(0, 10);
  printer.Canvas()->LineTo(50, 10);
  printer.NewPage();
  // PageNumber counts from 1, while Page() below takes an index from 0.
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.Canvas()->Brush()->SetColor(clBlue);
  printer.Canvas()->FillRect(Rect(10, 10, 20, 20));
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->Title(), "Scope");
  EXPECT_EQ(pages->Page(0)->Canvas()->Pixels(25, 10), clRed);
  // The same point is blue on the second page; white here shows that the later fill did not reach
  // the first.
  EXPECT_EQ(pages->Page(0)->Canvas()->Pixels(15, 15), clWhite);
  EXPECT_EQ(pages->Page(1)->Canvas()->Pixels(15, 15), clBlue);
}

TEST(Printer, WithoutAPrinterBeginDocFailsQuietly) {
  // The test prefix has no printer; the default target finds none.
  TPrinter printer;
  // Starts as true so that the false checked below can only come from BeginDoc.
  bool began = true;
  EXPECT_NO_THROW(began = printer.BeginDoc());
  EXPECT_FALSE(began);
  EXPECT_FALSE(printer.Printing());
  // Ending a document that never began is accepted, but drawing on the canvas without one throws.
  EXPECT_NO_THROW(printer.EndDoc());
  EXPECT_THROW(printer.Canvas()->LineTo(1, 1), EInvalidOperation);
  EXPECT_NE(Printer(), nullptr);
  // Repeated calls give the same shared printer object.
  EXPECT_EQ(Printer(), Printer());
}

}  // namespace
