#pragma once
// Unit myImage: an off-screen drawing surface. The owner draws on the
// bitmap's canvas at any time; the window shows the bitmap. Any number of
// drawing calls between two turns of the message loop cost one copy to the
// screen, and the copies can be held back while the owner draws a lot.
#include "vcl/Bitmap.h"
#include "vcl/PaintBox.h"
#include "vcl/WinControl.h"

class TmyImage : public TWinControl {
 public:
  explicit TmyImage(TComponent* AOwner);
  ~TmyImage() override;

  // The bitmap's canvas: the owner's drawing surface.
  TCanvas* GetCanvas() { return bitmap_->Canvas(); }
  TBitmap* Bitmap() const { return bitmap_; }
  // Holds back the copies to the screen until EnableRedraw was called as
  // often; EnableRedraw itself shows nothing.
  void DisableRedraw() { ++suspended_; }
  void EnableRedraw();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // OnMouseDown, OnMouseMove and OnMouseUp come from the whole surface with
  // the image as Sender.
  TNotifyEvent OnEnterOver;
  TNotifyEvent OnLeaveOver;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;

 private:
  // The one message that asks for the copy of the whole bitmap.
  static constexpr UINT kRedraw = WM_USER;

  void BitmapChanged(TObject* Sender);
  void CopyToScreen(const TRect& Area);

  TBitmap* bitmap_;
  TPaintBox* box_;
  int suspended_ = 0;
  bool mayPost_ = true;
};

namespace myImage {
void Register();
}
