/*
 * Draws on a GDI device context and selects pen, brush and font only when a call needs them. Each
 * drawing method names its needs as flags; Require gets a DC if there is none and selects what
 * selected_ does not list yet. The objects the DC held before are kept in the old fields, and
 * DeselectAll puts them back. That happens before the canvas switches to another DC and whenever a
 * pen, brush or font is about to give up its handle.
 */
#include "vcl/Canvas.h"

#include <vector>

TCanvas::TCanvas() : pen_(new TPen), brush_(new TBrush), font_(new TFont) {
  // Every attribute change drops the GDI handle: deselect it first; the next
  // call selects the new one with its colours and modes.
  pen_->OnHandleReleasing = [this] { DeselectAll(); };
  brush_->OnHandleReleasing = [this] { DeselectAll(); };
  font_->OnHandleReleasing = [this] { DeselectAll(); };
}

TCanvas::~TCanvas() {
  // Puts the DC's former objects back while pen, brush and font still exist; deleted first, their
  // handles would still be selected in the DC.
  SetHandle(nullptr);
  delete font_;
  delete brush_;
  delete pen_;
}

HDC TCanvas::Handle() { return Require(kAll); }

void TCanvas::SetHandle(HDC Value) {
  // The same DC again keeps its selections, so nothing has to be selected anew.
  if (Value == dc_) return;
  // Runs while dc_ is still the old DC, because the saved objects belong to that one.
  DeselectAll();
  dc_ = Value;
  selected_ = 0;
}

void TCanvas::DeselectAll() {
  if (dc_) {
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (oldFont_) SelectObject(dc_, oldFont_);
  }
  // Cleared without a DC too, so the next selection saves what the then current DC holds and not a
  // leftover of an earlier one.
  oldPen_ = oldBrush_ = oldFont_ = nullptr;
  selected_ = 0;
}

// Returns the DC with at least the objects in Needs selected. Require(0) just makes sure there is
// a DC, for calls that use no drawing object.
HDC TCanvas::Require(unsigned Needs) {
  if (!dc_) {
    CreateHandle();
    // CreateHandle reports failure by leaving dc_ null, as TControlCanvas does when it has no
    // window to draw on.
    if (!dc_) throw EInvalidOperation("Canvas does not allow drawing");
  }
  if ((Needs & kPen) && !(selected_ & kPen)) SelectPen();
  if ((Needs & kBrush) && !(selected_ & kBrush)) SelectBrush();
  if ((Needs & kFont) && !(selected_ & kFont)) SelectFont();
  return dc_;
}

void TCanvas::SelectPen() {
  HGDIOBJ old = SelectObject(dc_, pen_->Handle());
  // Remembers the object the DC came with, which DeselectAll has to put back.
  if (!oldPen_) oldPen_ = old;
  SetROP2(dc_, pen_->Rop2());
  selected_ |= kPen;
}

void TCanvas::SelectBrush() {
  HGDIOBJ old = SelectObject(dc_, brush_->Handle());
  if (!oldBrush_) oldBrush_ = old;
  // Background colour and mode follow the brush. With bsSolid the gaps in a dashed line and the
  // cells behind text are filled with the brush colour; with other styles they stay see-through.
  SetBkColor(dc_, ColorToRGB(brush_->Color()));
  SetBkMode(dc_, brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT);
  selected_ |= kBrush;
}

void TCanvas::SelectFont() {
  HGDIOBJ old = SelectObject(dc_, font_->Handle());
  if (!oldFont_) oldFont_ = old;
  SetTextColor(dc_, ColorToRGB(font_->Color()));
  selected_ |= kFont;
}

TPoint TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Require(0), &p);
  return p;
}

void TCanvas::MoveTo(int X, int Y) {
  HDC dc = Require(0);
  MoveToEx(dc, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  // The brush is needed as well, since a dashed line takes the background colour and mode that
  // SelectBrush sets.
  Drawing(kPen | kBrush, [&](HDC dc) { ::LineTo(dc, X, Y); });
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::Polyline(dc, Points, Count); });
}

void TCanvas::Polyline(std::initializer_list<TPoint> Points) {
  Polyline(Points.begin(), static_cast<int>(Points.size()));
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::Polygon(dc, Points, Count); });
}

void TCanvas::Polygon(std::initializer_list<TPoint> Points) {
  Polygon(Points.begin(), static_cast<int>(Points.size()));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::Rectangle(dc, X1, Y1, X2, Y2); });
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::RoundRect(dc, X1, Y1, X2, Y2, X3, Y3); });
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::Ellipse(dc, X1, Y1, X2, Y2); });
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::Arc(dc, X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
}

void TCanvas::FillRect(const TRect& R) {
  Drawing(kBrush, [&](HDC dc) { ::FillRect(dc, &R, brush_->Handle()); });
}

void TCanvas::FrameRect(const TRect& R) {
  // GDI draws this frame with the brush, so the pen is not asked for.
  Drawing(kBrush, [&](HDC dc) { ::FrameRect(dc, &R, brush_->Handle()); });
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
  Drawing(kFont | kBrush, [&](HDC dc) {
    ExtTextOutA(dc, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    // Moves the pen position to the end of the text: with X = 10 and a text width of 40, a
    // following LineTo starts at 50.
    MoveToEx(dc, X + TextWidth(Text), Y, nullptr);
  });
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const AnsiString& Text) {
  Drawing(kFont | kBrush, [&](HDC dc) {
    UINT options = ETO_CLIPPED;
    // Fills all of R with the background colour behind the text, unless the brush is clear. The
    // text is cut off at R either way.
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutA(dc, X, Y, options, &R, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
  });
}

// R may come back changed: with DT_CALCRECT in Format, DrawTextA sizes it to the text instead of
// drawing. The result is the text height DrawTextA reports.
int TCanvas::DrawText(const AnsiString& Text, TRect& R, UINT Format) {
  int h = 0;
  Drawing(kFont | kBrush,
          [&](HDC dc) { h = ::DrawTextA(dc, Text.c_str(), static_cast<int>(Text.size()), &R, Format); });
  return h;
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
  HDC dc = Require(kFont);
  TSize s;
  GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.size()), &s);
  if (Text.empty()) {
    // An empty text still has the font's height.
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    s.cy = tm.tmHeight;
  }
  return s;
}

TColor TCanvas::Pixels(int X, int Y) {
  HDC dc = Require(0);
  // A point outside the clipping region has no pixel to read; callers have to check for
  // CLR_INVALID.
  if (!PtVisible(dc, X, Y)) return static_cast<TColor>(CLR_INVALID);
  return static_cast<TColor>(GetPixel(dc, X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  Drawing(kPen | kBrush, [&](HDC dc) { ::SetPixel(dc, X, Y, ColorToRGB(Color)); });
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // The graphic receives the canvas itself, not the DC, and finds all three drawing objects
  // selected.
  Drawing(kAll, [&](HDC) { Graphic->Draw(this, R); });
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
  // A blit between monochrome and colour takes its colours from the DC's background colour, which
  // SelectBrush sets; so both canvases ask for the brush. Unequal rectangle sizes stretch the
  // picture.
  HDC src = Source->Require(kBrush);
  Drawing(kBrush, [&](HDC dc) {
    StretchBlt(dc, Dest.left, Dest.top, Dest.Width(), Dest.Height(), src, SourceRect.left, SourceRect.top,
               SourceRect.Width(), SourceRect.Height(), copyMode_);
  });
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(Require(0), &r);
  return r;
}
