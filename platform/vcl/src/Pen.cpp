/*
 * Describes a pen by color, width, style and mode, and creates the GDI pen only when Handle is
 * called with none cached. The setters ignore a value that changes nothing and report real changes
 * through Changed.
 */
#include "vcl/Pen.h"

HPEN TPen::Handle() {
  if (!CachedHandle()) {
    // Indexed by style_, so the order must match TPenStyle.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    SetCachedHandle(CreatePen(styles[style_], width_, ColorToRGB(color_)));
  }
  return static_cast<HPEN>(CachedHandle());
}

void TPen::Assign(TPersistent* Source) {
  auto* p = dynamic_cast<TPen*>(Source);
  // A null source or one of another class ends up here and is left to the base class.
  if (!p) return TGraphicsObject::Assign(Source);
  color_ = p->color_;
  width_ = p->width_;
  style_ = p->style_;
  mode_ = p->mode_;
  Changed();
}

void TPen::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  // Negative widths are ignored. Zero is accepted, and GDI draws such a pen one pixel wide.
  if (Value < 0 || Value == width_) return;
  width_ = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == mode_) return;
  mode_ = Value;
  Changed();
}

// The mode is not part of the GDI pen; it becomes a raster operation for the device context. The
// table is indexed by mode_ and must keep the order of TPenMode.
int TPen::Rop2() const {
  static const int rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,        R2_COPYPEN,  R2_NOTCOPYPEN,
                             R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                             R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return rops[mode_];
}
