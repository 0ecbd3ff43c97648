/*
 * Creates the GDI brush on the first request for its handle and keeps it cached; a new colour or
 * style is reported through Changed.
 */
#include "vcl/Brush.h"

HBRUSH TBrush::Handle() {
  if (!CachedHandle()) {
    HBRUSH b;
    if (style_ == bsSolid) b = CreateSolidBrush(ColorToRGB(color_));
    else if (style_ == bsClear) b = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    else {
      static const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      // Relies on the hatch styles following bsHorizontal in the order of this table.
      b = CreateHatchBrush(hatches[style_ - bsHorizontal], ColorToRGB(color_));
    }
    SetCachedHandle(b);  // deleting a stock object is harmless
  }
  return static_cast<HBRUSH>(CachedHandle());
}

void TBrush::Assign(TPersistent* Source) {
  auto* b = dynamic_cast<TBrush*>(Source);
  if (!b) return TGraphicsObject::Assign(Source);
  color_ = b->color_;
  style_ = b->style_;
  Changed();
}

void TBrush::SetColor(TColor Value) {
  // An equal colour still counts on a clear brush, because setting it must make the brush solid.
  if (Value == color_ && style_ != bsClear) return;
  color_ = Value;
  // A colour makes a clear brush solid again.
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}
