/*
 * Holds a pen's line attributes, with its GDI handle cached in the base class.
 */
#pragma once
#include "vcl/Colors.h"
#include "vcl/GraphicsObject.h"

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of the pen (SetROP2).
enum TPenMode {
  // These values do not match the system's codes: pmWhite is 1 but R2_WHITE is 16, so convert
  // through Rop2().
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

class TPen : public TGraphicsObject {
 public:
  HPEN Handle();
  void Assign(TPersistent* Source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return mode_; }
  // A GDI pen carries no raster operation; the mode takes effect on the device context.
  void SetMode(TPenMode Value);
  // The SetROP2 code of Mode.
  int Rop2() const;

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};
