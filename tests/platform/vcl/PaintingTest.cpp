#include <gtest/gtest.h>

#include <string>

#include "MessagePump.h"
#include "vcl/Application.h"
#include "vcl/CustomLabel.h"
#include "vcl/Timer.h"
#include "vcl/UtilWindow.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

using vcltest::TBox;
using vcltest::THost;
using PaintingTest = vcltest::HostTest;

// Counts what reaches Application's exception handling instead of showing it.
class ExceptionLog {
 public:
  ExceptionLog() {
    Application->OnException = [this](TObject*, const std::exception& e) { texts_.push_back(e.what()); };
  }
  ~ExceptionLog() { Application->OnException = nullptr; }
  size_t Count() const { return texts_.size(); }

 private:
  std::vector<std::string> texts_;
};

// A host whose Paint fails, after noting the DC it was given.
class TFailingHost : public THost {
 public:
  using THost::THost;
  HDC PaintDC = nullptr;
  HGDIOBJ PaintBitmap = nullptr;

 protected:
  void Paint() override {
    PaintDC = Canvas()->Handle();
    PaintBitmap = GetCurrentObject(PaintDC, OBJ_BITMAP);
    throw EInvalidOperation("paint failed");
  }
};

class TFailingBox : public TBox {
 public:
  using TBox::TBox;

 protected:
  void Paint() override { throw EInvalidOperation("box paint failed"); }
};

TEST_F(PaintingTest, FailingPaintGivesBackEveryDeviceContext) {
  ExceptionLog log;
  // A windowless child failing inside PaintTo: the caller's DC comes back as
  // it was given.
  Place<TFailingBox>(host, 10, 10, 20, 20);
  DibSurface surface(100, 100);
  EXPECT_THROW(host->PaintTo(surface.dc(), 3, 4), EInvalidOperation);
  POINT org{};
  GetViewportOrgEx(surface.dc(), &org);
  EXPECT_EQ(org.x, 0);
  GetWindowOrgEx(surface.dc(), &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(SaveDC(surface.dc()), 1) << "saved states left behind";

  // Double buffered: the buffer's DC and bitmap are deleted.
  auto* buffered = Place<TFailingHost>(host, 0, 0, 50, 50);
  buffered->SetDoubleBuffered(true);
  buffered->Repaint();
  ASSERT_NE(buffered->PaintDC, nullptr);
  EXPECT_EQ(GetObjectType(buffered->PaintDC), 0u);
  EXPECT_EQ(GetObjectType(buffered->PaintBitmap), 0u);
  EXPECT_FALSE(GetUpdateRect(buffered->Handle(), nullptr, FALSE));

  // Painted in place: the paint cycle ends, so the window's next DC is the
  // one the paint had.
  auto* direct = Place<TFailingHost>(host, 100, 0, 50, 50);
  direct->Repaint();
  ASSERT_NE(direct->PaintDC, nullptr);
  HDC next = GetDC(direct->Handle());
  EXPECT_EQ(next, direct->PaintDC) << "the paint DC was not given back";
  ReleaseDC(direct->Handle(), next);
  EXPECT_GE(log.Count(), 2u);
}

TEST_F(PaintingTest, PaintToPaintsAPlainControlWithoutValidatingIt) {
  auto* plain = new TWinControl(host);
  plain->SetParent(host);
  plain->SetBounds(10, 10, 30, 30);
  plain->SetParentColor(false);
  plain->SetColor(clBlue);
  UpdateWindow(host->Handle());
  InvalidateRect(plain->Handle(), nullptr, TRUE);
  DibSurface surface(40, 40);
  plain->PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.at(15, 15), static_cast<COLORREF>(clBlue));
  EXPECT_TRUE(GetUpdateRect(plain->Handle(), nullptr, FALSE)) << "its own paint is still due";
}

TEST_F(PaintingTest, CanvasKeepsItsDCThroughNestedMessagesAndWhileLocked) {
  auto* box = Place<TBox>(host, 20, 20, 40, 40);
  auto* other = Place<THost>(host, 100, 0, 20, 20);
  TPoint inside;
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    box->Canvas()->MoveTo(7, 8);
    SendMessageA(other->Handle(), WM_NULL, 0, 0);
    inside = box->Canvas()->PenPos();
  };
  SendMessageA(host->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  SendMessageA(host->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
  EXPECT_EQ(inside, TPoint(7, 8));
  // Handled outside a message the DC goes at the end of the next one,
  // unless the canvas is locked.
  TCanvas* canvas = box->Canvas();
  canvas->Lock();
  canvas->MoveTo(3, 4);
  SendMessageA(other->Handle(), WM_NULL, 0, 0);
  EXPECT_EQ(canvas->PenPos(), TPoint(3, 4));
  canvas->Unlock();
  SendMessageA(other->Handle(), WM_NULL, 0, 0);
  EXPECT_FALSE(canvas->HandleAllocated());
  // A timer's handler drawing on it gives it back after the tick too.
  TTimer timer(nullptr);
  timer.SetInterval(1);
  bool drawn = false;
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    canvas->MoveTo(1, 1);
    drawn = true;
  };
  ASSERT_TRUE(ovktest::PumpUntil([&] { return drawn; }, 3000));
  EXPECT_FALSE(canvas->HandleAllocated());
}

TEST_F(PaintingTest, LabelMeasuresWithoutTakingItsCanvasDC) {
  auto* label = Place<TLabel>(host, 5, 5, 10, 10);
  label->Canvas()->MoveTo(5, 6);
  label->SetCaption("a longer caption");
  EXPECT_GT(label->Width(), 40);
  EXPECT_EQ(label->Canvas()->PenPos(), TPoint(5, 6));
  // And without any window to measure on.
  TLabel loose(nullptr);
  loose.SetCaption("loose caption");
  EXPECT_GT(loose.Width(), 30);
}

TEST_F(PaintingTest, EveryKindOfExceptionStopsAtTheWindowProcedure) {
  constexpr UINT kThrow = WM_USER + 40;
  class TThrowingHost : public THost {
   public:
    using THost::THost;
    void WndProc(TMessage& m) override {
      if (m.Msg == kThrow) throw 42;
      THost::WndProc(m);
    }
  };
  ExceptionLog log;
  auto* thrower = Place<TThrowingHost>(host, 0, 0, 10, 10);
  EXPECT_NO_THROW(SendMessageA(thrower->Handle(), kThrow, 0, 0));
  EXPECT_EQ(log.Count(), 1u);

  HWND util = AllocateHWnd([](TMessage& m) {
    if (m.Msg == kThrow) throw 43;
  });
  EXPECT_NO_THROW(SendMessageA(util, kThrow, 0, 0));
  EXPECT_EQ(log.Count(), 2u);
  DeallocateHWnd(util);

  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    throw 44;
  };
  EXPECT_TRUE(ovktest::PumpUntil([&] { return log.Count() == 3; }, 3000));
}

}  // namespace
