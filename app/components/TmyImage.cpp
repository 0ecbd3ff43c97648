/*
 * Keeps a bitmap to draw on and shows it through a paint box laid over the window. A change on the
 * bitmap's canvas reaches BitmapChanged, which posts one kRedraw and clears mayPost_; WndProc sets
 * the flag again and copies the whole bitmap. Ordinary paints copy just the clip rectangle.
 */
#include "TmyImage.h"

#include "vcl/Registration.h"

TmyImage::TmyImage(TComponent* AOwner) : TWinControl(AOwner), bitmap_(new TBitmap), box_(new TPaintBox(this)) {
  box_->SetParent(this);
  box_->OnPaint = [this](TObject*) { CopyToScreen(box_->Canvas()->ClipRect()); };
  box_->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { OnMouseDown(this, b, s, x, y); };
  box_->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { OnMouseUp(this, b, s, x, y); };
  box_->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { OnMouseMove(this, s, x, y); };
  bitmap_->Canvas()->OnChange = TNotifyEvent(this, &TmyImage::BitmapChanged);
  SetBounds(0, 0, 105, 105);
}

TmyImage::~TmyImage() {
  // Drawing done while the window goes must not reach a half-destroyed
  // image.
  bitmap_->Canvas()->OnChange = nullptr;
  Destroying();
  DestroyHandle();
  delete bitmap_;
}

void TmyImage::EnableRedraw() {
  // A surplus call is ignored, so the count cannot go negative.
  if (suspended_ > 0) --suspended_;
}

void TmyImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // With no width or height, the bitmap and the box keep their last size.
  if (AWidth == 0 || AHeight == 0) return;
  box_->SetBounds(0, 0, AWidth, AHeight);
  bitmap_->SetSize(AWidth, AHeight);
}

void TmyImage::CreateWnd() {
  TWinControl::CreateWnd();
  // A request posted to an earlier window was lost with it.
  mayPost_ = true;
}

void TmyImage::BitmapChanged(TObject*) {
  if (suspended_ != 0 || !mayPost_ || !HandleAllocated() || !Showing()) return;
  // The flag is cleared only if the post succeeded; otherwise the next change tries again.
  if (PostMessageA(Handle(), kRedraw, 0, 0)) mayPost_ = false;
}

void TmyImage::CopyToScreen(const TRect& Area) { box_->Canvas()->CopyRect(Area, bitmap_->Canvas(), Area); }

void TmyImage::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case kRedraw:
      // Set before the copy, so a later change can post anew.
      mayPost_ = true;
      CopyToScreen(TRect(0, 0, bitmap_->Width(), bitmap_->Height()));
      return;
  }
  TWinControl::WndProc(Message);
  if (Message.Msg == CM_MOUSEENTER) OnEnterOver(this);
  else if (Message.Msg == CM_MOUSELEAVE) OnLeaveOver(this);
}

void myImage::Register() { RegisterComponents("QDComponents", {"TmyImage"}); }
