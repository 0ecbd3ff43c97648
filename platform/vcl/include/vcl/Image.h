/*
 * Draws a bitmap on its parent's window, with TPicture owning the bitmap and passing its change
 * events on.
 */
#pragma once
// A windowless control that shows a bitmap.
#include "vcl/Bitmap.h"
#include "vcl/GraphicControl.h"

class TPicture : public TPersistent {
 public:
  TPicture() {
    // The closure holds this object's address, so the picture must stay where it was built.
    bitmap_.OnChange = [this](TObject*) { OnChange(this); };
  }
  TBitmap* Bitmap() { return &bitmap_; }
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  TBitmap bitmap_;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);

  TPicture* Picture() { return &picture_; }
  // The bitmap's canvas: drawing on it changes the picture.
  TCanvas* Canvas() { return picture_.Bitmap()->Canvas(); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  bool Transparent() { return picture_.Bitmap()->Transparent(); }
  void SetTransparent(bool Value) { picture_.Bitmap()->SetTransparent(Value); }

 protected:
  // Unqualified Canvas() here is the bitmap's canvas; drawing on the control itself needs
  // TGraphicControl::Canvas().
  void Paint() override;

 private:
  TPicture picture_;
  bool stretch_ = false;
  bool center_ = false;
};
