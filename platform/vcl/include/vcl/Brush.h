/*
 * Describes how areas are filled, by a colour and a style that start as solid white, and supplies
 * the matching GDI brush handle for drawing.
 */
#pragma once
#include "vcl/Colors.h"
#include "vcl/GraphicsObject.h"

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
 public:
  HBRUSH Handle();
  void Assign(TPersistent* Source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle Value);

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};
