/*
 * Tests an image control that draws into a bitmap and asks for its own repaint by posting WM_USER
 * to its window. The fixture places one image on a host window, and its helpers draw pixels and
 * take the posted requests out of the queue. The tests follow a drawing call from the request to
 * the pixels on the host, resize the bitmap, and send mouse messages to see which events come out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureHelpers.h"
#include "TmyImage.h"

namespace {

using capturetest::Capture;

class ImageTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The base runs first because Place puts the image on host: left 10, top 20, 60 wide and 40
    // high.
    image = Place<TmyImage>(host, 10, 20, 60, 40);
  }
  // Takes the image's repaint requests out of the queue and counts them.
  int TakePosts() {
    MSG msg;
    int n = 0;
    while (PeekMessageA(&msg, image->Handle(), WM_USER, WM_USER, PM_REMOVE)) {
      ++n;
      // Dispatching lets the image handle its request. Just removing the message would leave it
      // pending for the image, and the next draw would post nothing.
      DispatchMessageA(&msg);
    }
    return n;
  }
  void Draw(int times) {
    // The remainder keeps x inside the 60 pixel wide bitmap for any number of calls.
    for (int i = 0; i < times; ++i) image->GetCanvas()->SetPixel(i % 60, 0, clRed);
  }
  TmyImage* image = nullptr;
};

TEST_F(ImageTest, DrawingPostsOneRequestPerTurnAndNoneWhileSuspended) {
  // Drops requests left over from the setup, so the counts below start at zero.
  TakePosts();
  Draw(100);
  EXPECT_EQ(TakePosts(), 1) << "a hundred drawing calls, one request";
  Draw(3);
  EXPECT_EQ(TakePosts(), 1) << "the handled request allows the next";

  // Suspending nests: two calls need two calls of EnableRedraw before drawing posts again.
  image->DisableRedraw();
  image->DisableRedraw();
  Draw(100);
  image->EnableRedraw();
  Draw(1);
  EXPECT_EQ(TakePosts(), 0) << "suspended until enabled as often";
  image->EnableRedraw();
  EXPECT_EQ(TakePosts(), 0) << "enabling does not repaint by itself";
  Draw(1);
  EXPECT_EQ(TakePosts(), 1);

  image->Hide();
  Draw(10);
  EXPECT_EQ(TakePosts(), 0) << "a hidden image does not ask";
  image->Show();

  // A request lost with a window does not block the next window.
  Draw(1);
  // Destroying a window discards its posted messages, so the request just made is never handled.
  image->RecreateWnd();
  Draw(1);
  EXPECT_EQ(TakePosts(), 1);
}

TEST_F(ImageTest, TheWindowShowsTheBitmap) {
  TCanvas* c = image->GetCanvas();
  c->Brush()->SetColor(clBlue);
  c->FillRect(TRect(0, 0, 60, 40));
  c->Brush()->SetColor(clYellow);
  c->FillRect(TRect(10, 5, 20, 15));
  DibSurface s(200, 150);
  Capture(host, s);
  // The image's own origin lies at (10, 20) on the host, hence the offsets in these checks.
  EXPECT_EQ(s.at(10 + 0, 20 + 0), RGB(0, 0, 255));
  EXPECT_EQ(s.at(10 + 59, 20 + 39), RGB(0, 0, 255));
  // FillRect leaves out the right and bottom edges, so the yellow square has 10 x 10 = 100 pixels.
  EXPECT_EQ(s.Count(RGB(255, 255, 0), 0, 0, 200, 150), 100);
  EXPECT_EQ(s.at(10 + 10, 20 + 5), RGB(255, 255, 0));

  image->SetBounds(10, 20, 80, 30);
  EXPECT_EQ(image->Bitmap()->Width(), 80);
  EXPECT_EQ(image->Bitmap()->Height(), 30);
  EXPECT_EQ(image->GetCanvas()->Pixels(10, 5), clYellow) << "the shared part of the picture stays";
  image->SetBounds(10, 20, 0, 30);
  EXPECT_EQ(image->Bitmap()->Width(), 80) << "an empty size keeps the bitmap";
}

TEST_F(ImageTest, MouseEventsComeFromTheImage) {
  std::vector<std::string> log;
  image->OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState, int x, int y) {
    log.push_back((s == image ? "down " : "? ") + std::to_string(b) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  };
  image->OnMouseMove = [&](TObject* s, TShiftState, int x, int y) {
    log.push_back((s == image ? "move " : "? ") + std::to_string(x) + "," + std::to_string(y));
  };
  image->OnMouseUp = [&](TObject* s, TMouseButton b, TShiftState, int x, int y) {
    log.push_back((s == image ? "up " : "? ") + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  image->OnEnterOver = [&](TObject* s) { log.push_back(s == image ? "enter" : "?"); };
  image->OnLeaveOver = [&](TObject* s) { log.push_back(s == image ? "leave" : "?"); };
  HWND w = image->Handle();
  // SendMessageA returns after the handlers have run, so the log is complete without pumping
  // messages. The first move also brings the enter event, ahead of the move itself.
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
  SendMessageA(w, WM_RBUTTONUP, 0, MAKELPARAM(7, 9));
  SendMessageA(w, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>({"enter", "move 5,6", "down 1 7,8", "up 1 7,9", "leave"}));
}

}  // namespace
