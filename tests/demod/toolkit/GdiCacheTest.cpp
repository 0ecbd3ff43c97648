/*
 * Checks that pens, brushes and fonts with equal descriptions share one GDI handle through caches
 * that count references. An object takes its handle in GetHandle and gives it up when it changes,
 * is released or is destroyed; the last release deletes the GDI object. The caches are global and
 * may already hold entries, so the tests compare their counts with those taken at the start.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GdiCaches.h"
#include "KQ_Brush.h"
#include "KQ_Font.h"
#include "KQ_Pen.h"

namespace {

// Counts OnChanged calls and notes whether the handle was still held then.
struct ChangeLog {
  int calls = 0;
  HGDIOBJ handleSeen = nullptr;

  // The lambda captures nothing and finds the log through the context pointer. The object keeps
  // the log's address, so the log must still exist whenever the object reports a change.
  template <typename T>
  void Watch(T& object) {
    object.OnChanged.Set(
        [](void* context, T* sender) {
          auto* log = static_cast<ChangeLog*>(context);
          ++log->calls;
          log->handleSeen = sender->handle;
        },
        this);
  }
};

TEST(GdiCache, EqualFontsShareOneHandleUntilOneChanges) {
  const int32_t before = FontCache.Count();
  // Declared outside the block so that the handle value can still be examined after both fonts are
  // gone.
  HFONT shared;
  {
    KQ_Font a, b;
    shared = a.GetHandle();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(b.GetHandle(), shared);
    EXPECT_EQ(FontCache.References(shared), 2);
    EXPECT_EQ(FontCache.Count(), before + 1);

    ChangeLog log;
    log.Watch(b);
    // The change drops b's handle but makes no new one; that waits for the next GetHandle. The
    // references therefore fall from 2 to 1, and a keeps the shared font.
    b.SetHeight(-20);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.handleSeen, shared) << "the owner hears of the change while it still holds the old handle";
    EXPECT_EQ(b.handle, nullptr);
    HFONT other = b.GetHandle();
    EXPECT_NE(other, shared);
    EXPECT_EQ(FontCache.References(shared), 1);
    EXPECT_EQ(a.handle, shared);

    // GDI itself is asked what the new font is: the height just set, and the default face that a
    // height change must leave alone.
    LOGFONTA described{};
    ASSERT_EQ(GetObjectA(other, sizeof described, &described), int(sizeof described));
    EXPECT_EQ(described.lfHeight, -20);
    EXPECT_STREQ(described.lfFaceName, "Arial");
  }
  EXPECT_EQ(GetObjectType(shared), 0u) << "the last release deletes the font";
  EXPECT_EQ(FontCache.Count(), before);
}

// The values set here are the ones a new pen, brush or font already has, so no setter may drop a
// handle or call OnChanged.
TEST(GdiCache, EqualValueSettersChangeNothing) {
  KQ_Pen pen;
  KQ_Brush brush;
  KQ_Font font;
  ChangeLog log;
  log.Watch(pen);
  log.Watch(brush);
  log.Watch(font);
  HPEN p = pen.GetHandle();
  HBRUSH b = brush.GetHandle();
  HFONT f = font.GetHandle();
  EXPECT_EQ(pen.SetColor(RGB(0, 0, 0)), RGB(0, 0, 0));
  pen.SetWidth(1);
  pen.SetStyle(PS_SOLID);
  brush.SetColor(0xC0C0C0);
  brush.SetStyle(BS_SOLID);
  font.SetWeight(400);
  font.SetCharSet(DEFAULT_CHARSET);
  font.SetFaceName("Arial");
  KQ_Font copy;
  font.Assign(copy);
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(pen.handle, p);
  EXPECT_EQ(brush.handle, b);
  EXPECT_EQ(font.handle, f);

  // A change without a handle has nobody to tell.
  KQ_Pen idle;
  log.Watch(idle);
  idle.SetColor(RGB(1, 2, 3));
  EXPECT_EQ(log.calls, 0);
}

// Green is the middle one of the three new entries, so its release shows that the gap is closed in
// order: blue moves from before + 2 to before + 1.
TEST(GdiCache, LastReleaseDeletesAndKeepsTheOrderOfTheRest) {
  const int32_t before = PenCache.Count();
  KQ_Pen red, green, blue;
  red.SetColor(RGB(255, 0, 0));
  green.SetColor(RGB(0, 255, 0));
  blue.SetColor(RGB(0, 0, 255));
  HPEN r = red.GetHandle(), g = green.GetHandle(), b = blue.GetHandle();
  green.ReleaseHandle();
  EXPECT_EQ(GetObjectType(g), 0u);
  ASSERT_EQ(PenCache.Count(), before + 2);
  EXPECT_EQ(PenCache.HandleAt(before), r);
  EXPECT_EQ(PenCache.HandleAt(before + 1), b);
  EXPECT_EQ(GetObjectType(r), DWORD(OBJ_PEN));
}

TEST(GdiCache, EveryByteOfTheDescriptionCounts) {
  KQ_Pen a, b;
  // Written straight into the record while b has no handle yet, since no setter runs here to drop
  // an old one.
  b.record.lopnWidth.y = 5;  // ignored by GDI, yet part of the description
  EXPECT_NE(a.GetHandle(), b.GetHandle());

  // A pen's Assign takes style, width x and colour only.
  KQ_Pen c;
  c.SetColor(RGB(9, 9, 9));
  c.SetWidth(3);
  a.Assign(c);
  EXPECT_EQ(a.record.lopnWidth.x, 3);
  EXPECT_EQ(a.record.lopnColor, RGB(9, 9, 9));
  // Width and colour now agree with a, but b keeps its own y of 5, so the two pens still get
  // different handles.
  b.Assign(c);
  EXPECT_EQ(b.record.lopnWidth.y, 5);
  EXPECT_NE(a.GetHandle(), b.GetHandle());

  KQ_Brush x, y;
  y.SetColor(RGB(1, 2, 3));
  x.Assign(y);
  EXPECT_EQ(x.GetHandle(), y.GetHandle());
}

// A LOGFONTA face name has room for 32 characters with the closing zero, so 31 of the 40 remain.
// Setting the long name again must be judged by its cut form, or it would count as a change and
// drop the handle.
TEST(GdiCache, LongFaceNamesAreCutTo31Characters) {
  const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  KQ_Font a, b;
  ChangeLog log;
  log.Watch(a);
  EXPECT_EQ(std::string(a.SetFaceName(name40.c_str())), name40.substr(0, 31));
  b.SetFaceName(name40.c_str());
  HFONT h = a.GetHandle();
  EXPECT_EQ(b.GetHandle(), h);
  a.SetFaceName(name40.c_str());
  EXPECT_EQ(log.calls, 0) << "the same long name again is no change";
  EXPECT_EQ(a.handle, h);

  // A shorter name leaves no bytes of the longer one behind.
  KQ_Font c;
  c.SetFaceName(name40.c_str());
  c.SetFaceName("Arial");
  KQ_Font plain;
  EXPECT_EQ(c.GetHandle(), plain.GetHandle());
}

// Only 7 colours and 5 heights (-8 to -12) occur, so the four threads keep meeting on the same
// entries while these are made, shared and deleted. Pen and font die at the end of each loop turn,
// which is why both counts must be back at their start after the joins.
TEST(GdiCache, ManyThreadsShareTheCaches) {
  const int32_t pens = PenCache.Count(), fonts = FontCache.Count();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 1500; ++i) {
        auto pen = std::make_unique<KQ_Pen>();
        pen->SetColor(RGB(0, 0, (i + t) % 7));
        EXPECT_NE(pen->GetHandle(), nullptr);
        KQ_Font font;
        font.SetHeight(-8 - (i % 5));
        EXPECT_NE(font.GetHandle(), nullptr);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(PenCache.Count(), pens);
  EXPECT_EQ(FontCache.Count(), fonts);
}

}  // namespace
