/*
 * Draws the parts of a receiver block diagram with GDI and hands each out as a 1-bit image. Each
 * Draw function opens a Canvas on its own slice of one shared coordinate system, draws lines and
 * symbols, and ends with Finish, which copies the pixels before the canvas releases its GDI
 * objects. Signal lines keep the same heights across slices, so parts set side by side join up.
 * The public functions hold the images in function statics: drawing happens on the first call, and
 * the returned pointers stay valid afterwards.
 */
#include "DiagramImages.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace diagram {

namespace {

constexpr COLORREF kInk = RGB(255, 255, 255);
// The pixel bits are copied raw, so the order must match the colour table in Canvas: 0 is the grey
// background, 1 the white ink. The images point here, not to a copy.
uint32_t kPalette[2] = {0x00404040, 0x00FFFFFF};

// Signal lines in diagram coordinates (origin at the window's (4, 26)): the
// probe marks are 5 x 5 squares whose centre lies 2 pixels into them.
constexpr int kQ = 18, kI = 157, kAudio = 86, kUpper = 18, kLower = 156;

// One part: a 1-bit device-independent section drawn with GDI in diagram
// coordinates, then kept as the image's pixels.
class Canvas {
 public:
  Canvas(int left, int width) : left_(left), width_(width) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = width;
    // A negative height makes the section top-down, so the copied bytes start with the top row.
    info.h.biHeight = -kHeight;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.h.biCompression = BI_RGB;
    info.h.biClrUsed = 2;
    info.colors[0] = {0x40, 0x40, 0x40, 0};
    info.colors[1] = {0xFF, 0xFF, 0xFF, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    pen_ = CreatePen(PS_SOLID, 1, kInk);
    oldPen_ = SelectObject(dc_, pen_);
    // With no fill, boxes and circles are outlines only and leave lines drawn earlier visible
    // inside them.
    oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
    oldFont_ = SelectObject(dc_, font_);
    SetTextColor(dc_, kInk);
    SetBkMode(dc_, TRANSPARENT);
    // Diagram x equal to left_ lands in column 0: in the AGC part, which starts at 194, x 250 is
    // column 56.
    SetWindowOrgEx(dc_, left_, 0, nullptr);
  }
  ~Canvas() {
    // The original objects go back first, because GDI cannot properly delete objects still
    // selected into a device context.
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteObject(pen_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Line(int x1, int y1, int x2, int y2) {
    MoveToEx(dc_, x1, y1, nullptr);
    LineTo(dc_, x2, y2);
    // LineTo leaves out its end point; this sets it, so both ends belong to the line and
    // neighbouring parts meet without a gap.
    SetPixel(dc_, x2, y2, kInk);
  }
  void Box(int l, int t, int r, int b, const char* text) {
    // Rectangle excludes its right and bottom edges; the added 1 makes r and b the last pixels
    // drawn.
    Rectangle(dc_, l, t, r + 1, b + 1);
    if (text) Text(l, t, r, b, text);
  }
  void Text(int l, int t, int r, int b, const char* text) {
    RECT rect{l, t, r + 1, b + 1};
    DrawTextA(dc_, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  }
  void Label(int x, int y, const char* text) { TextOutA(dc_, x, y, text, static_cast<int>(std::strlen(text))); }
  // A multiplier: a circle with a cross.
  void Mixer(int cx, int cy) {
    // The circle covers cx - 7 to cx + 7, which is why the lines to and from a node stop 7 pixels
    // from its centre.
    Ellipse(dc_, cx - 7, cy - 7, cx + 8, cy + 8);
    Line(cx - 4, cy - 4, cx + 4, cy + 4);
    Line(cx - 4, cy + 4, cx + 4, cy - 4);
  }
  // A summing node with its sign.
  void Sum(int cx, int cy, const char* sign) {
    Ellipse(dc_, cx - 7, cy - 7, cx + 8, cy + 8);
    Text(cx - 6, cy - 7, cx + 6, cy + 6, sign);
  }
  // An amplifier: a triangle pointing right.
  void Amplifier(int l, int cy, int r) {
    // Polyline does not close a figure, so the first point is repeated.
    const POINT p[4] = {{l, cy - 9}, {r, cy}, {l, cy + 9}, {l, cy - 9}};
    Polyline(dc_, p, 4);
  }
  void Arrow(int x, int y) {  // pointing right, ending at x
    Line(x - 4, y - 3, x, y);
    Line(x - 4, y + 3, x, y);
  }

  KQ_Image Finish() {
    // GDI may batch drawing calls; they must be complete before the section's memory is read
    // directly.
    GdiFlush();
    // Rows are padded to 32 bits: a width of 120 takes (120 + 31) / 32 = 4 words, or 16 bytes a
    // row.
    const uint32_t bytes = static_cast<uint32_t>((width_ + 31) / 32 * 4 * kHeight);
    auto* pixels = new uint8_t[bytes];
    std::memcpy(pixels, bits_, bytes);
    return KQ_Image{width_, kHeight, 1, 2, kPalette, pixels, bytes};
  }

 private:
  int left_, width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
  HPEN pen_ = nullptr;
  HFONT font_ = nullptr;
};

// Each part starts one pixel after the previous one's lines end: 193 then 194, 313 then 314, 451
// then 452.
constexpr int kInputLeft = 0, kAgcLeft = 194, kModeLeft = 314, kOutputLeft = 452;

// Two multipliers on the Q and I lines at x, steered by a box between them;
// the lines run in from `from` and out to `to`.
void MixerPair(Canvas& c, int from, int x, int to, const char* box, int boxHalfWidth) {
  c.Line(from, kQ, x - 7, kQ);
  c.Line(from, kI, x - 7, kI);
  c.Mixer(x, kQ);
  c.Mixer(x, kI);
  c.Box(x - boxHalfWidth, kAudio - 12, x + boxHalfWidth, kAudio + 8, box);
  c.Line(x, kQ + 7, x, kAudio - 12);
  c.Line(x, kAudio + 8, x, kI - 7);
  c.Line(x + 7, kQ, to, kQ);
  c.Line(x + 7, kI, to, kI);
}

KQ_Image DrawInput() {
  Canvas c(kInputLeft, kInputWidth);
  c.Label(2, kAudio - 22, "IF input");
  c.Line(2, kAudio - 2, 58, kAudio - 2);
  c.Line(58, kQ, 58, kI);
  MixerPair(c, 58, 88, 120, "OSC", 20);
  c.Label(92, kQ + 12, "-sin");
  c.Label(92, kI - 26, "cos");
  c.Box(120, kQ - 10, 160, kQ + 10, "LPF");
  c.Box(120, kI - 10, 160, kI + 10, "LPF");
  c.Line(160, kQ, 193, kQ);
  c.Line(160, kI, 193, kI);
  c.Label(172, kQ + 4, "Q");
  c.Label(174, kI - 16, "I");
  return c.Finish();
}

KQ_Image DrawAgc(bool withAgc) {
  Canvas c(kAgcLeft, kAgcWidth);
  if (!withAgc) {
    c.Line(194, kQ, 313, kQ);
    c.Line(194, kI, 313, kI);
    return c.Finish();
  }
  MixerPair(c, 194, 250, 313, "AGC", 22);
  return c.Finish();
}

// Q and I lines into a box, its output on the audio line.
void BoxStage(Canvas& c, int l, int r, const char* text) {
  c.Line(314, kQ, l + 20, kQ);
  c.Line(l + 20, kQ, l + 20, kAudio - 12);
  c.Line(314, kI, l + 20, kI);
  c.Line(l + 20, kI, l + 20, kAudio + 8);
  c.Box(l, kAudio - 12, r, kAudio + 8, text);
}

KQ_Image DrawMode(ModePicture picture) {
  Canvas c(kModeLeft, kModeWidth);
  switch (picture) {
    case ModeAm:
      // B2 is the superscript two in the Windows Latin character set, a single byte as the ANSI
      // text calls expect.
      BoxStage(c, 340, 420, "sqrt(I\xB2+Q\xB2)");
      c.Line(420, kAudio, 451, kAudio);
      break;
    case ModeCostas:
      BoxStage(c, 340, 420, "Costas loop");
      c.Line(420, kAudio, 451, kAudio);
      break;
    case ModeLsb:
    case ModeUsb:
      MixerPair(c, 314, 350, 410, "BFO", 20);
      c.Label(354, kQ + 10, "-sin");
      c.Label(354, kI - 24, "cos");
      c.Line(410, kQ, 410, kAudio - 7);
      c.Line(410, kI, 410, kAudio + 7);
      // The sign is the only difference between the two sideband pictures.
      c.Sum(410, kAudio, picture == ModeUsb ? "+" : "-");
      c.Line(417, kAudio, 451, kAudio);
      break;
    case ModeIsb:
      c.Line(314, kQ, 340, kQ);
      c.Line(314, kI, 340, kI);
      c.Box(340, kQ - 10, 390, kQ + 10, "Hilbert");
      c.Box(340, kI - 10, 390, kI + 10, "Hilbert");
      c.Line(390, kQ, 403, kQ);
      c.Line(390, kI, 403, kI);
      c.Sum(410, kQ, "+");
      c.Sum(410, kI, "-");
      // The vertical at 398 carries both cross feeds: one branch leaves at 157 - 40 = 117 for the
      // top of the lower node, the other at 18 + 40 = 58 for the bottom of the upper node.
      c.Line(398, kQ, 398, kI);
      c.Line(398, kI - 40, 403, kI - 40);
      c.Line(403, kI - 40, 410, kI - 7);
      c.Line(398, kQ + 40, 403, kQ + 40);
      c.Line(403, kQ + 40, 410, kQ + 7);
      c.Line(417, kQ, 451, kUpper);
      c.Line(417, kI, 440, kI);
      // The last stretch climbs one pixel, from 157 to 156, to meet the lower output channel.
      c.Line(440, kI, 451, kLower);
      break;
    case ModeFm:
      BoxStage(c, 334, 392, "atan(Q/I)");
      c.Line(392, kAudio, 404, kAudio);
      c.Box(404, kAudio - 12, 440, kAudio + 8, "d/dt");
      c.Line(440, kAudio, 451, kAudio);
      break;
  }
  return c.Finish();
}

// One channel: audio filter, volume stage and the AF end.
void Channel(Canvas& c, int y, const char* end) {
  c.Line(452, y, 468, y);
  c.Box(468, y - 10, 508, y + 10, "Filter");
  c.Line(508, y, 540, y);
  c.Amplifier(540, y, 560);
  c.Line(560, y, 596, y);
  c.Arrow(596, y);
  c.Label(600, y - 7, end);
}

KQ_Image DrawOutput(bool twoChannels) {
  Canvas c(kOutputLeft, kOutputWidth);
  if (twoChannels) {
    Channel(c, kUpper, "AF");
    Channel(c, kLower, "AF");
    c.Label(470, kUpper + 14, "upper");
    c.Label(470, kLower - 26, "lower");
  } else {
    Channel(c, kAudio, "AF");
  }
  // With two channels the label sits between them at 80; with one it moves to 100, clear of the
  // triangle that ends at 95.
  c.Label(540, kAudio + (twoChannels ? -6 : 14), "volume");
  return c.Finish();
}

}  // namespace

const KQ_Image* InputPart() {
  static const KQ_Image image = DrawInput();
  return &image;
}

const KQ_Image* AgcPart(bool withAgc) {
  static const KQ_Image images[2] = {DrawAgc(false), DrawAgc(true)};
  return &images[withAgc ? 1 : 0];
}

const KQ_Image* ModePart(ModePicture picture) {
  // The picture value is the index, so the entries must stay in the order of the enum's values.
  static const KQ_Image images[6] = {DrawMode(ModeAm),  DrawMode(ModeCostas), DrawMode(ModeLsb),
                                     DrawMode(ModeUsb), DrawMode(ModeIsb),    DrawMode(ModeFm)};
  return &images[picture];
}

const KQ_Image* OutputPart(bool twoChannels) {
  static const KQ_Image images[2] = {DrawOutput(false), DrawOutput(true)};
  return &images[twoChannels ? 1 : 0];
}

}  // namespace diagram
