/*
 * Shows a bitmap held by a picture, and repaints when the picture or a layout option changes.
 * TPicture copies from another picture or a bitmap and leaves other sources to the base class.
 */
#include "vcl/Image.h"

void TPicture::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPicture*>(Source)) return bitmap_.Assign(p->Bitmap());
  if (auto* b = dynamic_cast<TBitmap*>(Source)) return bitmap_.Assign(b);
  TPersistent::Assign(Source);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this](TObject*) { Invalidate(); };
}

void TImage::SetStretch(bool Value) {
  if (Value == stretch_) return;
  stretch_ = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  if (Value == center_) return;
  center_ = Value;
  Invalidate();
}

void TImage::Paint() {
  TBitmap* b = picture_.Bitmap();
  TCanvas* c = TGraphicControl::Canvas();
  if (b->Empty()) return;
  TRect r = Bounds(0, 0, b->Width(), b->Height());
  // Stretching wins over centring. A 125-pixel-wide bitmap centred in a control 105 wide starts at
  // -10, so both sides are cut equally.
  if (stretch_) r = ClientRect();
  else if (center_) OffsetRect(&r, (Width() - b->Width()) / 2, (Height() - b->Height()) / 2);
  c->StretchDraw(r, b);
}
