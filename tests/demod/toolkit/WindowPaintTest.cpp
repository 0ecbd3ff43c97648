// Buffered painting: coalesced requests, partial repaints into the kept
// buffer, the 3-D frame, images and the fatal box of a failed buffer.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

#include "KQ_Image.h"
#include "KQ_MessagePump.h"
#include "WindowHarness.h"

using kqtest::ProbeWindow;
using kqtest::Pump;
using kqtest::PumpPending;
using kqtest::Render;
using kqtest::RootWindow;

namespace {

// Checks painting by counting Paint calls and by reading pixels back from a DIB. A request made
// with Invalidate leaves marks on the window and its parent; a later WM_PAINT, dispatched by the
// pump, or a direct Render turns them into Paint calls and clears them. Tests that count therefore
// let the first paint finish, reset the counters and only then make their requests. ImageWindow
// and TextWindow do their drawing inside Paint, after the base class has filled the background,
// and the test looks at the result once Render returns.
ProbeWindow* Shown(KQ_Window* parent, int x, int y, int w, int h, COLORREF bg = 0x404040) {
  auto* c = new ProbeWindow(parent, x, y, w, h, false, KQWS_WINDOWLESS);
  c->backgroundColor = bg;
  c->Show(SW_SHOW);
  return c;
}

// Has no parent, so it is meant to be handed to a RootWindow, which shows it and closes it at
// scope end.
ProbeWindow* ProbeRoot(int w, int h, uint64_t style = 0) { return new ProbeWindow(nullptr, 0, 0, w, h, false, style); }

TEST(Painting, TenRequestsGiveOnePaint) {
  auto* probe = ProbeRoot(100, 80);
  RootWindow root(probe);
  // Showing the window asks for a paint of its own; it has to be over before the count starts.
  PumpPending();
  probe->paints = 0;
  for (int i = 0; i < 10; ++i) probe->Invalidate(true);
  // Waits for the first paint however slow the machine is; the pump after it gives a second,
  // unwanted paint the chance to be counted.
  EXPECT_TRUE(ovktest::PumpUntil([&] { return probe->paints > 0; }, 20000));
  PumpPending();
  EXPECT_EQ(probe->paints, 1);
  EXPECT_EQ(probe->needsRedraw.load(), 0);
}

TEST(Painting, ChildRequestsWalkToTheHost) {
  auto* probe = ProbeRoot(100, 80, KQWS_RESIZEBUFFER);
  RootWindow root(probe);
  auto* child = Shown(probe, 10, 10, 20, 20);
  PumpPending();
  child->Invalidate(true);
  EXPECT_TRUE(probe->state & KQSTATE_CHILDDIRTY);
  probe->paints = child->paints = 0;
  EXPECT_TRUE(ovktest::PumpUntil([&] { return child->paints > 0; }, 20000));
  PumpPending();
  EXPECT_EQ(child->paints, 1);
  EXPECT_EQ(probe->paints, 0);  // only the dirty child
  EXPECT_FALSE(probe->state & KQSTATE_CHILDDIRTY);

  // A request already pending on the child: a coalesced one stops there,
  // one without coalescing walks up to the host.
  child->needsRedraw.store(1);
  child->Invalidate(true);
  // Called without a rectangle, GetUpdateRect only tells whether an update region exists, that is,
  // whether the request reached the host window.
  EXPECT_FALSE(GetUpdateRect(root.hwnd(), nullptr, FALSE));
  child->Invalidate(false);
  EXPECT_TRUE(GetUpdateRect(root.hwnd(), nullptr, FALSE));
  PumpPending();

  // The parent already marked and not painting: the request adds nothing.
  probe->AddState(KQSTATE_CHILDDIRTY);
  // The pump has cleared the child's own flag, so here the parent's mark alone stops the request.
  child->Invalidate(true);
  EXPECT_FALSE(GetUpdateRect(root.hwnd(), nullptr, FALSE));
}

TEST(Painting, PartialRepaintKeepsTheRestOfTheBuffer) {
  auto* probe = ProbeRoot(300, 100, KQWS_RESIZEBUFFER);
  RootWindow root(probe);
  probe->backgroundColor = 0x101010;
  auto* a = Shown(probe, 90, 0, 20, 50, 0x0000A0);  // overlaps b, earlier: never repainted
  auto* b = Shown(probe, 100, 0, 50, 50, 0x00A000);
  auto* c = Shown(probe, 140, 20, 50, 50, 0xA00000);  // overlaps b, later: repainted
  auto* d = Shown(probe, 0, 60, 20, 20, 0x505050);    // far away
  Render(probe);
  for (ProbeWindow* w : {probe, a, b, c, d}) w->paints = 0;

  a->backgroundColor = 0x0000FF;  // changed without a request: must not show
  probe->backgroundColor = 0x202020;
  b->Invalidate(true);
  // Only b is dirty. c lies over b from x 140 to 149 and y 20 to 49, so it has to be drawn again
  // on top; a lies under b and keeps its old pixels, as (95, 10) shows.
  auto dib = Render(probe);
  EXPECT_EQ(probe->paints, 0);
  EXPECT_EQ(a->paints, 0);
  EXPECT_EQ(b->paints, 1);
  EXPECT_EQ(c->paints, 1);
  EXPECT_EQ(d->paints, 0);
  EXPECT_EQ(dib->at(95, 10), 0x0000A0u);  // kept from the first paint
  EXPECT_EQ(dib->at(5, 5), 0x101010u);
  EXPECT_EQ(dib->at(120, 10), 0x00A000u);

  // Marked dirty with no dirty child: the kept buffer is copied as it was.
  probe->AddState(KQSTATE_CHILDDIRTY);
  dib = Render(probe);
  // The 2 are the earlier paints of b and c: this render called no Paint at all.
  EXPECT_EQ(probe->paints + a->paints + b->paints + c->paints + d->paints, 2);
  EXPECT_EQ(dib->at(5, 5), 0x101010u);

  // Without a kept buffer every paint is a full one.
  probe->RemoveStyle(KQWS_RESIZEBUFFER);
  probe->RemoveStyle(KQWS_RESIZEBUFFER);
  Render(probe);
  Render(probe);
  EXPECT_EQ(probe->paints, 2);
  EXPECT_EQ(a->paints, 2);
}

TEST(Painting, DefaultPaintFillsTheClientInsideThe3DFrame) {
  // Channels that are multiples of 9 scale exactly by n/9 and n/2.
  const COLORREF base = RGB(0x90, 0x48, 0x24);
  // Weights are numerators over divisor. In the first row the outer ring's red channel, 0x90 =
  // 144, becomes 144 * 4 / 9 = 64 at the left and top and 144 * 14 / 9 = 224 at the right and
  // bottom. Kind 2 swaps the two sides.
  struct Ring {
    int kind, n;
    int top[3], bottom[3];  // weights per ring, outer first
    int divisor;
  } rings[] = {
      {1, 3, {4, 6, 8}, {14, 12, 10}, 9},
      {2, 3, {14, 12, 10}, {4, 6, 8}, 9},
      {1, 1, {1}, {3}, 2},
      {2, 1, {3}, {1}, 2},
  };
  for (const Ring& r : rings) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " n " << r.n);
    RootWindow root(60, 40);
    root->frameKind = r.kind;
    root->frameColor = base;
    root->borderSize = r.n;
    root->backgroundColor = 0x112233;
    auto dib = Render(root.get());
    // Ring i lies i pixels in from each edge of the 60 x 40 window, so its right side is at 59 - i
    // and its bottom at 39 - i. The samples are taken mid-side, away from the corners where light
    // and dark meet.
    for (int i = 0; i < r.n; ++i) {
      const COLORREF light = ColorPonderate(base, r.top[i], r.divisor);
      const COLORREF dark = ColorPonderate(base, r.bottom[i], r.divisor);
      EXPECT_EQ(dib->at(i, 20), light) << "left " << i;
      EXPECT_EQ(dib->at(30, i), light) << "top " << i;
      EXPECT_EQ(dib->at(59 - i, 20), dark) << "right " << i;
      EXPECT_EQ(dib->at(30, 39 - i), dark) << "bottom " << i;
    }
    EXPECT_EQ(dib->at(r.n, 20), 0x112233u);
    EXPECT_EQ(dib->at(59 - r.n, 39 - r.n), 0x112233u);
    EXPECT_EQ(root->client.left, r.n);
    EXPECT_EQ(root->client.bottom, 40 - r.n);
  }

  // Kind 3: sunken outside, raised inside.
  RootWindow root(60, 40);
  root->frameKind = 3;
  root->frameColor = base;
  // For this kind a size of 1 gives two rings, one per direction, so the client starts at 2.
  root->borderSize = 1;
  auto dib = Render(root.get());
  EXPECT_EQ(dib->at(0, 20), ColorPonderate(base, 1, 2));
  EXPECT_EQ(dib->at(1, 20), ColorPonderate(base, 3, 2));
  EXPECT_EQ(root->client.left, 2);
}

TEST(Images, PackedRunsAndStride) {
  // Rows are padded to whole 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, 3 pixels of 24
  // bits need 9 and take 12.
  EXPECT_EQ(KQ_ImageStride(3, 8), 4u);
  EXPECT_EQ(KQ_ImageStride(4, 8), 4u);
  EXPECT_EQ(KQ_ImageStride(5, 4), 4u);
  EXPECT_EQ(KQ_ImageStride(33, 1), 8u);
  EXPECT_EQ(KQ_ImageStride(3, 24), 12u);
  // The first three packed bytes name the markers for runs with an 8, 16 or 32-bit count, low byte
  // first; after the count comes the value. Other bytes stand for themselves. So 0xF2, 0x02, 0x01,
  // 5 is 0x0102 = 258 fives. Right after a count even a marker byte is taken as a plain value.
  struct Case {
    const char* what;
    std::vector<uint8_t> packed;
    uint32_t size;
    std::vector<uint8_t> expect;
  } cases[] = {
      {"literal bytes", {0xF1, 0xF2, 0xF3, 1, 2, 3}, 4, {1, 2, 3, 0}},
      {"8-bit run", {0xF1, 0xF2, 0xF3, 0xF1, 3, 7, 9}, 5, {7, 7, 7, 9, 0}},
      {"16-bit run", {0xF1, 0xF2, 0xF3, 0xF2, 0x02, 0x01, 5}, 260, std::vector<uint8_t>(258, 5)},
      {"32-bit run", {0xF1, 0xF2, 0xF3, 0xF3, 4, 0, 0, 0, 6, 1}, 6, {6, 6, 6, 6, 1, 0}},
      {"a run past the end is cut", {0xF1, 0xF2, 0xF3, 2, 0xF1, 200, 8, 3}, 5, {2, 8, 8, 8, 8}},
      {"a marker as a value", {0xF1, 0xF2, 0xF3, 0xF1, 2, 0xF2}, 3, {0xF2, 0xF2, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.expect.resize(c.size, 0);
    // Prefilled with 0xEE so that bytes the unpacker leaves untouched show up: it has to zero the
    // rest of the output itself, as the zero padding of expect demands.
    std::vector<uint8_t> out(c.size, 0xEE);
    KQ_UnpackPixels(c.packed.data(), static_cast<uint32_t>(c.packed.size()), out.data(), c.size);
    EXPECT_EQ(out, c.expect);
  }
}

// Draws an image with the given arguments in its Paint.
class ImageWindow : public KQ_Window {
 public:
  // args holds the target x, y, width and height, then the same four for the source. The image is
  // only pointed to and must outlive the window.
  ImageWindow(const KQ_Image* image, std::array<int, 8> args)
      : KQ_Window(nullptr, 0, 0, 40, 40, false, 0), image_(image), args_(args) {}
  void Paint() override {
    KQ_Window::Paint();
    result = DrawImage(image_, args_[0], args_[1], args_[2], args_[3], args_[4], args_[5], args_[6], args_[7]);
  }
  int result = 0;

 private:
  const KQ_Image* image_;
  std::array<int, 8> args_;
};

TEST(Images, PaletteImagePlainPackedSubRectangleAndStretched) {
  // 4 x 4, 8 bits, colour index = row (0 red, 1 green, 2 blue, 3 white).
  uint32_t palette[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  uint8_t plain[16];
  for (int i = 0; i < 16; ++i) plain[i] = static_cast<uint8_t>(i / 4);
  uint8_t packed[] = {0xF1, 0xF2, 0xF3, 0xF1, 4, 0, 0xF1, 4, 1, 0xF1, 4, 2, 0xF1, 4, 3};
  // A negative bit count marks packed pixels. Both images hold the same 16 indices, the second as
  // four runs of 4. Palette entries are 0x00RRGGBB, the reverse of a COLORREF, so 0x00FF0000 must
  // read back as RGB(255, 0, 0).
  const KQ_Image images[] = {{4, 4, 8, 4, palette, plain, sizeof plain}, {4, 4, -8, 4, palette, packed, sizeof packed}};
  for (const KQ_Image& image : images) {
    SCOPED_TRACE(image.bitsPerPixel);
    {
      RootWindow root(new ImageWindow(&image, {0, 0, 4, 4, 0, 0, 4, 4}));
      auto dib = Render(root.get());
      EXPECT_EQ(dib->at(1, 0), RGB(255, 0, 0));
      EXPECT_EQ(dib->at(2, 1), RGB(0, 255, 0));
      EXPECT_EQ(dib->at(3, 3), RGB(255, 255, 255));
      EXPECT_EQ(dib->at(4, 0), 0x404040u);
    }
    {
      // Rows 2 and 3 only, at (10, 10).
      RootWindow root(new ImageWindow(&image, {10, 10, 4, 2, 0, 2, 4, 2}));
      auto dib = Render(root.get());
      EXPECT_EQ(dib->at(10, 10), RGB(0, 0, 255));
      EXPECT_EQ(dib->at(13, 11), RGB(255, 255, 255));
      EXPECT_EQ(dib->at(10, 12), 0x404040u);
    }
    {
      // Stretched to 8 x 8: each row twice as high.
      RootWindow root(new ImageWindow(&image, {0, 0, 8, 8, 0, 0, 4, 4}));
      // Target row y shows source row y / 2: row 1 is still red, row 2 is green and row 7 is
      // white.
      auto dib = Render(root.get());
      EXPECT_EQ(dib->at(7, 1), RGB(255, 0, 0));
      EXPECT_EQ(dib->at(0, 2), RGB(0, 255, 0));
      EXPECT_EQ(dib->at(5, 7), RGB(255, 255, 255));
    }
  }
}

// Measures and places text from inside its Paint, where the drawing DC is.
class TextWindow : public KQ_Window {
 public:
  TextWindow() : KQ_Window(nullptr, 0, 0, 200, 100, false, 0) {}
  void Paint() override {
    KQ_Window::Paint();
    width = TextWidth("Hello, world");
    height = TextHeight("Hello, world");
    empty = TextWidth("");
    SetTextColor(0xFFFFFF);
    SetBkMode(TRANSPARENT);
    const RECT box{0, 0, 200, 100};
    DrawTextInRect(&box, "XXXX", 1 | 8);  // centred, at the bottom
  }
  // Start at -1 so that a Paint that never ran cannot pass for a measured width of 0.
  int width = -1, height = -1, empty = -1;
};

TEST(Painting, TextIsMeasuredInTheWindowFontAndPlaced) {
  auto* text = new TextWindow;
  RootWindow root(text);
  EXPECT_EQ(text->TextWidth("outside a paint"), 0);
  auto dib = Render(text);
  const SIZE expected = kqtest::MeasureText("Hello, world");
  EXPECT_EQ(text->width, expected.cx);
  EXPECT_EQ(text->height, expected.cy);
  EXPECT_EQ(text->empty, 0);
  // White text only in the bottom band, around the middle.
  const SIZE x4 = kqtest::MeasureText("XXXX");
  EXPECT_EQ(dib->Count(0xFFFFFF, 0, 0, 200, 100 - x4.cy), 0);
  EXPECT_GT(dib->Count(0xFFFFFF, (200 - x4.cx) / 2, 100 - x4.cy, (200 + x4.cx) / 2 + 1, 100), 0);
  EXPECT_EQ(dib->Count(0xFFFFFF, 0, 0, (200 - x4.cx) / 2 - 1, 100), 0);
}

TEST(Painting, FailedBufferShowsOneBoxAndRetriesLater) {
  // Declared before root, so the handler is in place for the first paint and stays until the root
  // has closed.
  kqtest::FatalBoxes boxes;
  RootWindow root(100, 100);
  // 100000 x 100000 is ten thousand million pixels, far more than a bitmap can be made for, so
  // creating the buffer fails.
  auto* big = new KQ_Window(root.get(), 0, 0, 100000, 100000, false, KQWS_WINDOWLESS);
  big->SetText("big");
  big->Show(SW_SHOW);
  Render(root.get());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "KQ_Window Fatal Error");
  const std::string text = boxes.boxes()[0].text;
  const std::string head =
      "Can't create compatible bitmap for painting!\nImage size: 100000x100000\nControl name: big\nError code: 0x";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.size(), head.size() + 8);
  EXPECT_EQ(boxes.boxes()[0].codes, 0);
  EXPECT_EQ(big->needsRedraw.load(), 0);  // later requests still get through
  EXPECT_EQ(big->drawDC, nullptr);
  EXPECT_EQ(big->state & (KQSTATE_PEN | KQSTATE_BRUSH | KQSTATE_FONT), 0u);
}

TEST(Painting, FatalBoxesDoNotNest) {
  static int shown;
  shown = 0;
  auto nested = [](const char*, const char*, int) {
    ++shown;
    // The box's own loop paints and fails again.
    return KQ_ShowFatal("KQ_Window Fatal Error", "again", 0) == -1 ? 1 : 0;
  };
  KQ_FatalHandler previous = SetFatalHandler(nested);
  // The handler runs once and calls KQ_ShowFatal again; that inner call must return -1 without
  // running the handler, which then answers 1, and the outer call passes this 1 on. A nested run
  // would raise shown above 1.
  EXPECT_EQ(KQ_ShowFatal("KQ_Window Fatal Error", "first", 0), 1);
  EXPECT_EQ(shown, 1);
  SetFatalHandler(previous);
}

TEST(Painting, RequestsFromAnotherThreadCoalesceAndLoseNoState) {
  auto* probe = ProbeRoot(100, 80);
  RootWindow root(probe);
  auto* child = Shown(probe, 10, 10, 30, 30);
  PumpPending();
  probe->paints = child->paints = 0;
  std::atomic<bool> done{false};
  constexpr int kRequests = 100000;
  std::thread feeder([&] {
    for (int i = 0; i < kRequests; ++i) child->Invalidate(true);
    done = true;
  });
  // The UI thread meanwhile writes state bits of its own.
  while (!done) {
    // Show changes the shown bit while the feeder's requests mark the same windows. If such
    // updates overwrote each other, a bit would be lost or left set, which the state checks after
    // the loop would catch.
    child->Show(SW_HIDE);
    child->Show(SW_SHOW);
    ProcessPendingMessages(nullptr);
  }
  // Joined before the last pump, so no request can arrive after it and the dirty marks must end up
  // clear.
  feeder.join();
  PumpPending();
  EXPECT_TRUE(probe->state & KQSTATE_SHOWN);
  EXPECT_TRUE(child->state & KQSTATE_SHOWN);
  EXPECT_FALSE(probe->state & (KQSTATE_PAINTING | KQSTATE_CHILDDIRTY));
  EXPECT_LT(probe->paints + child->paints, kRequests / 10);
  // Still painting after the storm.
  child->paints = 0;
  child->Invalidate(true);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return child->paints > 0; }, 20000));
  PumpPending();
  EXPECT_EQ(child->paints, 1);
}

}  // namespace
