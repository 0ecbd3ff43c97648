// Double-buffered painting of KQ_Window: coalesced repaint requests, one
// back buffer and one BitBlt per handle, windowless children painted into
// their host's buffer, and the drawing operations on the drawing DC.
#include <cstdio>
#include <utility>

#include "KQ_FatalBox.h"
#include "KQ_Image.h"
#include "KQ_Window.h"

namespace {

const char kFatalCaption[] = "KQ_Window Fatal Error";

bool Dirty(const KQ_Window* w) { return (w->state & KQSTATE_CHILDDIRTY) || w->needsRedraw.load() == 1; }

bool PaintsInto(const KQ_Window* c) { return (c->style & KQWS_WINDOWLESS) && (c->state & KQSTATE_SHOWN); }

RECT RectOf(const KQ_Window* w) { return RECT{w->x, w->y, w->x + w->width, w->y + w->height}; }

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void KQ_Window::Invalidate(bool coalesce) {
  KQ_Window* w = this;
  for (;;) {
    if (w->state & KQSTATE_CLOSING) return;
    if (coalesce && w->needsRedraw.exchange(1) == 1) return;  // a repaint is pending
    if (!(w->style & KQWS_WINDOWLESS)) {
      if (w->handle && (w->state & KQSTATE_SHOWN)) InvalidateRect(w->handle, nullptr, FALSE);
      return;
    }
    KQ_Window* up = w->parent;
    if (!up) return;
    const uint32_t upState = up->state;
    if ((upState & KQSTATE_CHILDDIRTY) && !(upState & KQSTATE_PAINTING)) return;
    up->AddState(KQSTATE_CHILDDIRTY);
    w = up;
    coalesce = false;
  }
}

// A repaint at once, for windows whose picture changes with every block of
// data: the WM_PAINT an invalidation brings costs the system's round trips
// (invalidate, fetch, begin and end paint) on every block, more than the
// paint itself. Only a shown window with a handle, on its own thread and not
// painting already, paints here; any other is invalidated as usual.
void KQ_Window::RedrawNow() {
  const bool ready = handle && !(style & KQWS_WINDOWLESS) && (state & KQSTATE_SHOWN) &&
                     !(state & (KQSTATE_CLOSING | KQSTATE_PAINTING)) &&
                     GetWindowThreadProcessId(handle, nullptr) == GetCurrentThreadId() && IsVisibleInTree() &&
                     IsWindowVisible(handle) && !IsIconic(GetAncestor(handle, GA_ROOT));
  HDC dc = ready ? GetDC(handle) : nullptr;
  if (!dc) {
    Invalidate(true);
    return;
  }
  needsRedraw.store(1);
  PaintBuffered(dc);
  ReleaseDC(handle, dc);
}

void KQ_Window::InvalidateTree(bool coalesce) {
  // As Invalidate, but a request already pending here still visits the
  // children.
  if (!(state & KQSTATE_CLOSING)) {
    if (!coalesce || needsRedraw.load() != 1) Invalidate(coalesce);
  }
  for (KQ_Window* child = firstChild; child; child = child->nextSibling) child->InvalidateTree(coalesce);
}

void KQ_Window::PaintFailed(const char* text) { KQ_ShowFatal(kFatalCaption, text, 0); }

// The memory DC with the back buffer selected: the one kept from the last
// paint, or a new one. False (and nothing to draw into) when either cannot
// be made.
bool KQ_Window::SelectBackBuffer(HDC target) {
  if (bufferDC) {
    drawDC = bufferDC;
    return true;
  }
  drawDC = CreateCompatibleDC(target);
  if (!drawDC) {
    PaintFailed("Can't create compatible DC for painting!");
    return false;
  }
  if (!backBuffer) {
    backBuffer = CreateCompatibleBitmap(target, width, height);
    needsRedraw.store(1);
    if (!backBuffer) {
      const DWORD error = GetLastError();
      char text[512];
      std::snprintf(
          text, sizeof text,
          "Can't create compatible bitmap for painting!\nImage size: %dx%d\nControl name: %s\nError code: 0x%08lX",
          static_cast<int>(width), static_cast<int>(height), name.text, static_cast<unsigned long>(error));
      // A missing buffer already forces a full repaint next time; a byte
      // left at 1 would swallow every later coalesced request.
      needsRedraw.store(0);
      PaintFailed(text);
      ClearState(KQSTATE_PEN | KQSTATE_BRUSH | KQSTATE_FONT);
      DeleteDC(drawDC);
      drawDC = nullptr;
      return false;
    }
  }
  bufferDC = drawDC;
  bufferDCBitmap = SelectObject(drawDC, backBuffer);
  return true;
}

// The back buffer and the DC it is selected into; the next paint makes both
// anew (and redraws everything).
void KQ_Window::DropBackBuffer() {
  if (bufferDC) {
    SelectObject(bufferDC, bufferDCBitmap);
    DeleteDC(bufferDC);
    bufferDC = nullptr;
    bufferDCBitmap = nullptr;
  }
  if (backBuffer) {
    DeleteObject(backBuffer);
    backBuffer = nullptr;
  }
}

void KQ_Window::PaintBuffered(HDC target) {
  if (!SelectBackBuffer(target)) return;
  AddState(KQSTATE_PAINTING);

  if (needsRedraw.exchange(0) == 1) {
    client = RECT{0, 0, width, height};
    PaintFrame();
    Paint();
    for (KQ_Window* c = firstChild; c; c = c->nextSibling)
      if (PaintsInto(c)) c->PaintBuffered(drawDC);
  } else if (state & KQSTATE_CHILDDIRTY) {
    PaintChildren(false);
  }

  ClearState(KQSTATE_PAINTING | KQSTATE_CHILDDIRTY);
  const bool windowless = (style & KQWS_WINDOWLESS) != 0;
  BitBlt(target, windowless ? x : 0, windowless ? y : 0, width, height, drawDC, 0, 0, SRCCOPY);
  // The pen, brush and font go back to the stock ones: the window's own may
  // be deleted before the next paint.
  ClearState(KQSTATE_PEN | KQSTATE_BRUSH | KQSTATE_FONT);
  drawDC = nullptr;
  if (!(style & KQWS_RESIZEBUFFER)) DropBackBuffer();
}

// The partial repaint: from the first dirty child on, every child that is
// dirty or overlaps the area repainted so far.
void KQ_Window::PaintChildren(bool) {
  KQ_Window* first = firstChild;
  while (first && !(PaintsInto(first) && Dirty(first))) first = first->nextSibling;
  if (!first) return;
  RECT area = RectOf(first);
  for (KQ_Window* c = first; c; c = c->nextSibling) {
    if (!PaintsInto(c)) continue;
    const RECT r = RectOf(c);
    if (c != first && !Dirty(c) && !Overlaps(r, area)) continue;
    c->PaintBuffered(drawDC);
    UnionRect(&area, &area, &r);
  }
}

void KQ_Window::Paint() {
  if (drawDC) ::SetBkColor(drawDC, backgroundColor);
  AddState(KQSTATE_FONT);
  ExtTextOutA(drawDC, client.left, client.top, ETO_OPAQUE | ETO_CLIPPED, &client, " ", 1, nullptr);
}

void KQ_Window::PaintFrame() { Draw3DFrame(frameKind, borderSize, frameColor, &client); }

void KQ_Window::Draw3DFrame(int kind, int n, COLORREF color, RECT* r) {
  if (n == 0) return;
  if (kind == 3) {
    Draw3DFrame(1, n, color, r);
    Draw3DFrame(2, n, color, r);
    return;
  }
  if (kind == 4) {
    Draw3DFrame(2, n, color, r);
    Draw3DFrame(1, n, color, r);
    return;
  }
  if (kind != 1 && kind != 2) return;
  pen.SetStyle(PS_SOLID);
  pen.SetWidth(1);
  int d, t, b, s;
  if (n == 1) {
    d = 2, t = 1, b = 3;
  } else {
    d = n * n, t = n * n - 2 * n + 1, b = n * n + 2 * n - 1;
  }
  s = 2;
  if (kind == 2) std::swap(t, b), s = -2;
  for (int i = 0; i < n; ++i) {
    pen.SetColor(ColorPonderate(color, t, d));
    DrawLine(r->left, r->top, r->left, r->bottom);
    DrawLine(r->left, r->top, r->right, r->top);
    pen.SetColor(ColorPonderate(color, b, d));
    DrawLine(r->right - 1, r->top, r->right - 1, r->bottom);
    DrawLine(r->left, r->bottom - 1, r->right, r->bottom - 1);
    InflateRect(r, -1, -1);
    t += s;
    b -= s;
  }
}

// --- drawing operations ---

void KQ_Window::DrawLine(int x1, int y1, int x2, int y2) {
  AddState(KQSTATE_PEN);
  MoveToEx(drawDC, x1, y1, nullptr);
  ::LineTo(drawDC, x2, y2);
}

void KQ_Window::MoveTo(int px, int py) { MoveToEx(drawDC, px, py, nullptr); }

void KQ_Window::LineTo(int px, int py) {
  AddState(KQSTATE_PEN);
  ::LineTo(drawDC, px, py);
}

void KQ_Window::DrawPolygon(const POINT* points, int count) {
  AddState(KQSTATE_PEN | KQSTATE_BRUSH);
  Polygon(drawDC, points, count);
}

void KQ_Window::DrawRoundRect(int left, int top, int right, int bottom, int ew, int eh) {
  AddState(KQSTATE_PEN | KQSTATE_BRUSH);
  RoundRect(drawDC, left, top, right, bottom, ew, eh);
}

void KQ_Window::DrawEllipse(int left, int top, int right, int bottom) {
  AddState(KQSTATE_PEN | KQSTATE_BRUSH);
  Ellipse(drawDC, left, top, right, bottom);
}

void KQ_Window::DrawArc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  AddState(KQSTATE_PEN);
  Arc(drawDC, left, top, right, bottom, x1, y1, x2, y2);
}

void KQ_Window::FloodFill(int px, int py, COLORREF color, UINT fillType) {
  AddState(KQSTATE_BRUSH);
  ExtFloodFill(drawDC, px, py, color, fillType);
}

void KQ_Window::TextOut(int px, int py, const char* text) {
  AddState(KQSTATE_FONT);
  ::TextOutA(drawDC, px, py, text, static_cast<int>(lstrlenA(text)));
}

void KQ_Window::TextOutEx(int px, int py, UINT options, const RECT* rect, const char* text, const INT* spacing) {
  AddState(KQSTATE_FONT);
  ExtTextOutA(drawDC, px, py, options, rect, text, static_cast<UINT>(lstrlenA(text)), spacing);
}

void KQ_Window::DrawText(const char* text, RECT* rect, UINT format) {
  AddState(KQSTATE_FONT);
  ::DrawTextA(drawDC, text, -1, rect, format);
}

// The size of a text in the window's font, measured the way it is drawn.
SIZE KQ_Window::TextExtent(const char* text) {
  if (!drawDC || !text || !*text) return SIZE{0, 0};
  AddState(KQSTATE_FONT);
  RECT r{0, 0, 0, 0};
  ::DrawTextA(drawDC, text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int KQ_Window::TextWidth(const char* text) { return TextExtent(text).cx; }

int KQ_Window::TextHeight(const char* text) { return TextExtent(text).cy; }

void KQ_Window::DrawTextInRect(const RECT* rect, const char* text, int alignment) {
  RECT r = *rect;
  UINT format = DT_LEFT;
  if ((alignment & 3) == 1) format = DT_CENTER;
  if ((alignment & 3) == 2) format = DT_RIGHT;
  if (alignment & 4) r.top = (r.top + r.bottom - TextHeight(text)) / 2;
  else if (alignment & 8) r.top = r.bottom - TextHeight(text);
  AddState(KQSTATE_FONT);
  ::DrawTextA(drawDC, text, -1, &r, format | DT_NOPREFIX);
}

void KQ_Window::SetBkColor(COLORREF color) {
  if (drawDC) ::SetBkColor(drawDC, color);
}

void KQ_Window::FillRect(const RECT* rect, COLORREF color) {
  if (drawDC) ::SetBkColor(drawDC, color);
  AddState(KQSTATE_FONT);
  ExtTextOutA(drawDC, rect->left, rect->top, ETO_OPAQUE | ETO_CLIPPED, rect, " ", 1, nullptr);
}

int KQ_Window::DrawImage(const KQ_Image* image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
  if (!drawDC || !image) return 0;
  const void* pixels = image->pixels;
  void* unpacked = nullptr;
  if (image->bitsPerPixel < 0) {
    unpacked = KQ_UnpackImage(image);
    if (!unpacked) return 0;
    pixels = unpacked;
  }
  const int depth = image->bitsPerPixel < 0 ? -image->bitsPerPixel : image->bitsPerPixel;
  const int entries = image->paletteCount > 0 ? image->paletteCount : 0;
  auto* info = static_cast<BITMAPINFO*>(MemoryAlloc(sizeof(BITMAPINFOHEADER) + 4 * (entries + 1)));
  int result = 0;
  if (info) {
    MemorySet_Byte(info, 0, sizeof(BITMAPINFOHEADER));
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = image->width;
    info->bmiHeader.biHeight = -image->height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(depth);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = static_cast<DWORD>(entries);
    if (entries && image->palette) MemoryCopy(info->bmiColors, image->palette, 4 * entries);
    if (sw == dw && sh == dh)
      result = SetDIBitsToDevice(drawDC, dx, dy, dw, dh, sx, image->height - dh - sy, 0, image->height, pixels, info,
                                 DIB_RGB_COLORS);
    else
      result = StretchDIBits(drawDC, dx, dy, dw, dh, sx, image->height - sh - sy, sw, sh, pixels, info, DIB_RGB_COLORS,
                             SRCCOPY);
    MemoryFree(info);
  }
  MemoryFree(unpacked);
  return result;
}
