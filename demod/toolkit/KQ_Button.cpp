/*
 * Turns mouse events into presses, latches and clicks, and paints face, image, caption and glyph
 * to match. The kind field selects the behaviour: push clicks on release, repeat clicks on the
 * press and then by timer, radio latches on the press, and the remaining kinds toggle on release.
 * Between events, down holds the latched state, pressed a press in progress, and frameKind the
 * look, which for an unlatched toggle is also the record of the press. OnMouse passes captured
 * moves to MoveInside and the button-up to Release; Paint reads the same fields.
 */
#include "KQ_Button.h"

#include <algorithm>

#include "DrawingHelpers.h"
#include "ImageCopy.h"
#include "KQ_Cursor.h"
#include "StoreAndRepaint.h"

namespace {

constexpr int kSunken = 1;
constexpr int kRaised = 2;

// Limits drawing on dc to one rectangle and puts the earlier clip back.
class ClipScope {
 public:
  // GetClipRgn copies into an existing region, hence the empty one made here. It returns 1 only
  // when the device context has a clip; otherwise the destructor selects null, which removes the
  // clip set here.
  ClipScope(HDC dc, const RECT& r) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0)) {
    had_ = saved_ && GetClipRgn(dc_, saved_) == 1;
    IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
  }
  ~ClipScope() {
    SelectClipRgn(dc_, had_ ? saved_ : nullptr);
    if (saved_) DeleteObject(saved_);
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  HDC dc_;
  HRGN saved_;
  bool had_ = false;
};

}  // namespace

KQ_Button::KQ_Button(KQ_Window* p, int px, int py, int w, int h, const char* caption)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS) {
  Init(caption, 0);
}

KQ_Button::KQ_Button(KQ_Window* p, int px, int py, int w, int h, int32_t glyphNumber)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS) {
  Init(nullptr, glyphNumber);
}

KQ_Button::KQ_Button(KQ_Window* p, int px, int py, int w, int h, const KQ_Image* source)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS) {
  Init(nullptr, 0);
  SetImage(source);
}

KQ_Button::KQ_Button(KQ_Window* p, int px, int py, int w, int h, const char* caption, int32_t glyphNumber)
    : KQ_Window(p, px, py, w, h, false, KQWS_WINDOWLESS) {
  Init(caption, glyphNumber);
}

// Shared by the constructors. The pixel map is created only for a button with a glyph; SetGlyph
// makes it later for the others.
void KQ_Button::Init(const char* caption, int32_t glyphNumber) {
  glyph = glyphNumber;
  if (glyph) glyphMap = KQDynamicPixMap_Construct(nullptr);
  SetBackgroundColor(0x606060);
  font.SetHeight(-11);
  SetFrameColor(0x606060);
  SetFrameStyle(kRaised);
  SetBorderSize(3);
  SetText(caption ? caption : "");
}

KQ_Button::~KQ_Button() {
  FreeImage();
  Invalidate(true);
  delete delayTimer;
  delayTimer = nullptr;
  if (glyphMap) KQDynamicPixMap_Destruct(glyphMap, 1);
  glyphMap = nullptr;
  delete repeatTimer;
  repeatTimer = nullptr;
}

// --- setters ---

void KQ_Button::SetDown(int32_t flag) {
  // Kinds up to KQ_BUTTON_REPEAT do not latch here, and an unchanged flag leaves early, so
  // siblings and the attached window are touched on real changes only.
  if (kind <= KQ_BUTTON_REPEAT || flag == down) return;
  down = flag;
  pressed = 0;
  SetFrameStyle(down ? kSunken : kRaised);
  // Group 0 means no group. Siblings get SetDown(0), which fails the test on down, so the
  // recursion ends after one level.
  if (down && kind == KQ_BUTTON_RADIO && parent && group != 0) {
    // Other controls share the group field: only buttons take part.
    for (KQ_Window* c = parent->firstChild; c; c = c->nextSibling) {
      auto* sibling = dynamic_cast<KQ_Button*>(c);
      if (sibling && sibling != this && sibling->group == group) sibling->SetDown(0);
    }
  }
  Invalidate(true);
  if (attached) {
    const uint64_t wanted = down ? styleWhenDown : styleWhenUp;
    // Only the bits in styleMask are replaced: style 0x15 with mask 0x6 and wanted 0x2 becomes
    // 0x13.
    attached->SetStyle((attached->style & ~styleMask) | (wanted & styleMask));
  }
}

void KQ_Button::SetKind(int32_t value) { StoreAndRepaint(this, kind, value); }

void KQ_Button::SetGlyph(int32_t number) {
  // Once made, the map is kept even when the glyph goes back to 0, until the destructor.
  if (number && !glyphMap) glyphMap = KQDynamicPixMap_Construct(nullptr);
  StoreAndRepaint(this, glyph, number);
}

void KQ_Button::SetGlyphColor(COLORREF color) { StoreAndRepaint(this, glyphColor, color); }

COLORREF KQ_Button::SetTextColor(COLORREF color) {
  StoreAndRepaint(this, captionColor, color);
  return color;
}

void KQ_Button::FreeImage() {
  KQ_FreeImageCopy(image);
  image = nullptr;
}

// A null source just clears the image, and so does a copy that fails for want of memory.
void KQ_Button::SetImage(const KQ_Image* source) {
  FreeImage();
  // The button keeps its own copy: the caller's image may be temporary.
  image = KQ_DuplicateImage(source);
  Invalidate(true);
}

void KQ_Button::SetPressed(int32_t flag) {
  if (flag == pressed) return;
  pressed = flag;
  SetFrameStyle(pressed ? kSunken : kRaised);
}

// --- auto-repeat ---

void KQ_Button::StartRepeat(void* context, KQ_Timer*) {
  auto* b = static_cast<KQ_Button*>(context);
  // Called by the delay timer. Once the repeat timer exists, or while the button is not pressed, a
  // tick adds no click.
  if (!b->pressed || b->repeatTimer) return;
  b->OnClick(b);
  b->repeatTimer = new KQ_Timer();
  // With firstDelay 400, repeatInterval 50 and a quick handler, clicks come at 0 from PressRepeat,
  // at 400 from here, then at 450, 500 and so on from FireClick.
  b->repeatTimer->interval = static_cast<UINT>(b->repeatInterval);
  b->repeatTimer->callback.Set(&KQ_Button::FireClick, b);
  b->repeatTimer->Start();
}

void KQ_Button::FireClick(void* context, KQ_Timer*) {
  auto* b = static_cast<KQ_Button*>(context);
  // Dragging off the button clears pressed but leaves this timer running, so clicks pause outside
  // and resume when MoveInside sets pressed again.
  if (b->pressed && b->OnClick) b->OnClick(b);
}

void KQ_Button::DeleteTimers() {
  // Detach first: deleting a timer dispatches pending messages, which may
  // reach this button again.
  KQ_Timer* delay = delayTimer;
  KQ_Timer* repeat = repeatTimer;
  delayTimer = repeatTimer = nullptr;
  delete delay;
  delete repeat;
}

void KQ_Button::PressRepeat() {
  if (pressed) return;
  if (OnClick) {
    // The first click comes at once. The delay timer starts after the handler returns, so a slow
    // handler does not use up the delay.
    OnClick(this);
    if (!delayTimer) {
      delayTimer = new KQ_Timer();
      delayTimer->interval = static_cast<UINT>(firstDelay);
      delayTimer->callback.Set(&KQ_Button::StartRepeat, this);
      delayTimer->Start();
    }
  }
  pressed = 1;
  SetFrameStyle(kSunken);
}

// --- mouse ---

void KQ_Button::OnMouse(int event, unsigned keys, int mx, int my) {
  // The test is half-open: a button 20 wide takes mx 0 to 19.
  const bool inside = mx >= 0 && my >= 0 && mx < width && my < height;
  const int32_t wasPressed = pressed;
  switch (event) {
    case KQ_MOUSE_LDOWN:
    // The second of two quick presses arrives as a double click and must count as a press, or its
    // click would be lost.
    case KQ_MOUSE_LDBLCLK:
      if (!inside) return;
      switch (kind) {
        case KQ_BUTTON_PUSH:
          if (!pressed) {
            pressed = 1;
            SetFrameStyle(kSunken);
          }
          break;
        case KQ_BUTTON_REPEAT: PressRepeat(); break;
        case KQ_BUTTON_RADIO:
          // A radio button acts on the press, and pressing one that is already down changes
          // nothing.
          if (!down) {
            SetDown(1);
            OnClick(this);
          }
          break;
        default:
          // An unlatched toggle only sinks its frame and leaves pressed at 0. A latched one is
          // normally sunken already, so pressed has to mark the new press; Release tells the two
          // cases apart by this.
          if (!down) {
            SetFrameStyle(kSunken);
          } else if (!pressed) {
            pressed = 1;
            SetFrameStyle(kSunken);
          }
          break;
      }
      AddState(KQSTATE_CAPTURE);
      break;
    case KQ_MOUSE_MOVE:
      if (inside) SetCursorShape(CursorHand ? CursorHand->handle : LoadCursorA(nullptr, IDC_ARROW));
      else if (!(keys & MK_LBUTTON)) SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
      // Without the capture flag the press began elsewhere, and dragging across this button must
      // not press it.
      if ((keys & MK_LBUTTON) && (state & KQSTATE_CAPTURE)) MoveInside(inside);
      break;
    case KQ_MOUSE_LUP:
      // The capture goes before OnClick: a handler that runs a modal box
      // must not leave the mouse captured by this button's host.
      ClearState(KQSTATE_CAPTURE);
      Release(inside);
      break;
    default: KQ_Window::OnMouse(event, keys, mx, my); return;
  }
  // Comparing with the value on entry keeps pointer moves that change nothing from causing
  // repaints.
  if (pressed != wasPressed) Invalidate(true);
}

// The look follows the pointer during a drag: leaving lifts the button, coming back sinks it. Each
// branch tests the current state first, so SetFrameStyle runs on a crossing and not at every move.
void KQ_Button::MoveInside(bool inside) {
  switch (kind) {
    case KQ_BUTTON_PUSH:
    case KQ_BUTTON_REPEAT:
      if (!inside && pressed) {
        pressed = 0;
        SetFrameStyle(kRaised);
      } else if (inside && !pressed) {
        pressed = 1;
        SetFrameStyle(kSunken);
      }
      break;
    case KQ_BUTTON_RADIO: break;
    default:
      // For a latched toggle pressed tracks the drag; for an unlatched one frameKind alone does.
      if (down) {
        if (inside && !pressed) {
          pressed = 1;
          SetFrameStyle(kSunken);
        } else if (!inside && pressed) {
          pressed = 0;
          SetFrameStyle(kRaised);
        }
      } else if (inside && frameKind == kRaised) {
        SetFrameStyle(kSunken);
      } else if (!inside && frameKind == kSunken) {
        SetFrameStyle(kRaised);
      }
      break;
  }
}

void KQ_Button::Release(bool inside) {
  switch (kind) {
    case KQ_BUTTON_PUSH:
      // The inside argument is not needed here: MoveInside clears pressed when the pointer leaves,
      // so a press that was dragged out ends without a click.
      if (pressed) {
        pressed = 0;
        SetFrameStyle(kRaised);
        // The repaint at the end of OnMouse comes only after the handler, so the raised face is
        // requested before OnClick runs.
        Invalidate(true);
        OnClick(this);
      }
      break;
    case KQ_BUTTON_REPEAT:
      if (pressed) {
        pressed = 0;
        SetFrameStyle(kRaised);
      }
      // This stands outside the test because a drag off the button clears pressed while the timers
      // still exist.
      DeleteTimers();
      break;
    case KQ_BUTTON_RADIO: break;
    default:
      if (!inside) {
        // A press dragged out and let go changes nothing: the face shows
        // the latched state again.
        pressed = 0;
        SetFrameStyle(down ? kSunken : kRaised);
        break;
      }
      // A sunken frame with down 0 is a press that began unlatched; down with pressed set is one
      // that began latched. SetDown precedes OnClick so that the handler reads the new state.
      if (!down && frameKind == kSunken) {
        SetDown(1);
        OnClick(this);
      } else if (down && pressed) {
        SetDown(0);
        OnClick(this);
      }
      break;
  }
}

// --- paint ---

COLORREF KQ_Button::FaceColor() const {
  // The disabled shade outranks the others. A toggle takes the latched shade as soon as its frame
  // sinks, before down is set; pressing a latched one again passes 11 instead of 10.
  if (!IsEnabledInTree()) return ColorPonderate(backgroundColor, 6, 7);
  if (frameKind == kSunken && (down || kind == KQ_BUTTON_TOGGLE_DIMMED || kind == KQ_BUTTON_TOGGLE))
    return ColorPonderate(backgroundColor, pressed ? 11 : 10, 7);
  return backgroundColor;
}

void KQ_Button::Paint() {
  const int o = frameKind == kSunken ? 1 : 0;
  const COLORREF face = FaceColor();
  FillRect(&client, face);
  if (image)
    DrawImage(image, client.left + o, client.top + o, image->width, image->height, 0, 0, image->width, image->height);
  if (name.text && *name.text) {
    const bool dim = !IsEnabledInTree() || (kind == KQ_BUTTON_TOGGLE_DIMMED && !down);
    RECT r = client;
    // The text rectangle keeps its size and moves by one pixel: for a client 40 wide, left and
    // right are 0 and 39 when raised, 1 and 40 when sunken.
    if (o) {
      r.left += 1;
      r.top += 1;
    } else {
      r.right -= 1;
      r.bottom -= 1;
    }
    SetBkModeOnDC(TRANSPARENT);
    // The button's own SetTextColor would change the stored captionColor, so the base version is
    // named to set the drawing colour only.
    KQ_Window::SetTextColor(dim ? ColorPonderate(backgroundColor, 1, 2) : captionColor);
    DrawTextInRect(&r, name.text, 1 | 4);
  }
  if (glyph && glyphMap && !(state & KQSTATE_CREATING)) PaintGlyph(face);
}

// Works in two stages: DrawMapGlyph draws into a map of the client's size, which CopyMapOverFace
// transfers, then DrawLineGlyph draws straight onto the face. The loop glyph uses both, so its
// arrowhead lands on top of its arc.
void KQ_Button::PaintGlyph(COLORREF face) {
  const int W = client.right - client.left, H = client.bottom - client.top;
  if (W <= 0 || H <= 0) return;
  const int o = frameKind == kSunken ? 1 : 0;
  KQDynamicPixMap_Width(glyphMap, W);
  KQDynamicPixMap_Height(glyphMap, H);
  // The map is reused between paints. Clearing it to the face colour removes the previous glyph
  // and sets the value that CopyMapOverFace compares against.
  glyphMap->Clear(glyphMap, KQDynamicPixMap_ColorToPalette(glyphMap, face));
  const COLORREF penColor = IsEnabledInTree() ? glyphColor : ColorPonderate(backgroundColor, 1, 2);
  pen.SetWidth(1);
  pen.SetStyle(PS_SOLID);
  pen.SetColor(penColor);
  DrawMapGlyph(o, penColor, face);
  // The glyph never paints outside the face, whatever the client size.
  ClipScope clip(drawDC, client);
  CopyMapOverFace(face);
  brush.SetColor(penColor);
  brush.SetStyle(BS_SOLID);
  DrawLineGlyph(o);
}

// Only the pixels the glyph changed go onto the face, so a caption or image
// under a glyph stays visible; elsewhere the map holds the face colour that
// the client was filled with.
void KQ_Button::CopyMapOverFace(COLORREF face) {
  const uint32_t facePixel = KQDynamicPixMap_ColorToPalette(glyphMap, face);
  for (int py = 0; py < glyphMap->image.height; ++py)
    for (int px = 0; px < glyphMap->image.width; ++px) {
      const uint32_t v = glyphMap->GetPixel(glyphMap, px, py);
      if (v != facePixel)
        SetPixelV(drawDC, client.left + px, client.top + py, KQDynamicPixMap_ColorFromPalette(glyphMap, v));
    }
}

void KQ_Button::DrawMapGlyph(int o, COLORREF penColor, COLORREF face) {
  KQDynamicPixMap* m = glyphMap;
  const int W = m->image.width, H = m->image.height;
  const uint32_t p = KQDynamicPixMap_ColorToPalette(m, penColor);
  switch (glyph) {
    case KQ_GLYPH_RESTORE: {
      // With W and H 16, a is 9, b and c are 5 and d is 9: the front window spans columns 0 to 9
      // and rows 5 to 14, the back one columns 5 to 14 and rows 0 to 9. The back window's covered
      // edges are left out.
      const int a = 2 * (W - 1) / 3 - 1, b = (H - 1) / 3, c = (W - 1) / 3, d = 2 * (H - 1) / 3 - 1;
      for (int yy : {H - 2, b, b + 1}) m->LineHorizontal(m, o, a + o, yy + o, p);
      m->LineVertical(m, o, b + o, H - 2 + o, p);
      m->LineVertical(m, a + o, b + o, H - 2 + o, p);
      m->LineHorizontal(m, a + o, W - 2 + o, d + o, p);
      m->LineHorizontal(m, c + o, W - 2 + o, o, p);
      m->LineHorizontal(m, c + o, W - 2 + o, 1 + o, p);
      m->LineVertical(m, c + o, o, b + o, p);
      m->LineVertical(m, W - 2 + o, o, d + o, p);
      break;
    }
    case KQ_GLYPH_STOP: m->FillRect(m, W / 4 + o, H / 4 + o, W - W / 4 - 1 + o, H - H / 4 - 1 + o, p); break;
    case KQ_GLYPH_PAUSE: {
      // With W 20, q is 5 and w is 2, so the bars run from 5 to 7 and from 12 to 14, the same
      // distance from both sides.
      const int q = W / 4, w = (W - 2 * q) / 4;
      m->FillRect(m, q + o, H / 4 + o, q + w + o, H - H / 4 - 1 + o, p);
      m->FillRect(m, W - q - w - 1 + o, H / 4 + o, W - q - 1 + o, H - H / 4 - 1 + o, p);
      break;
    }
    case KQ_GLYPH_RECORD:
      FillSmoothCircle(m, static_cast<float>((W - 1) / 2 + o), static_cast<float>((H - 1) / 2 + o),
                       static_cast<float>(W / 2 - 3), penColor, face);
      break;
    case KQ_GLYPH_LOOP:
      // Only the arc is drawn here; DrawLineGlyph adds the arrowhead after the map is copied.
      DrawSmoothArc(m, static_cast<float>((W - 1) / 2 + o), static_cast<float>((H - 1) / 2 + o),
                    static_cast<float>(W / 2 - 2), 1.0f, 0.0f, 5.7595865f, penColor, face);
      break;
    default: break;
  }
}

void KQ_Button::DrawLineGlyph(int o) {
  // With o at 0, R and B lie one past the last column and row. W and H ignore o, so a sunken glyph
  // moves without changing size.
  const int L = client.left + o, T = client.top + o, R = client.right + o, B = client.bottom + o;
  const int W = client.right - client.left, H = client.bottom - client.top;
  auto polygon = [this](std::initializer_list<POINT> pts) { DrawPolygon(pts.begin(), static_cast<int>(pts.size())); };
  switch (glyph) {
    case KQ_GLYPH_CLOSE:
      // Each diagonal is three neighbouring lines, which thickens the stroke.
      DrawLine(L + 2, T + 1, R - 2, B - 3);
      DrawLine(L + 1, T + 1, R - 2, B - 2);
      DrawLine(L + 1, T + 2, R - 3, B - 2);
      DrawLine(L + 1, B - 4, R - 3, T);
      DrawLine(L + 1, B - 3, R - 2, T);
      DrawLine(L + 2, B - 3, R - 2, T + 1);
      break;
    case KQ_GLYPH_MINIMIZE:
      DrawLine(L + 2, B - 3, R - 2, B - 3);
      DrawLine(L + 2, B - 4, R - 2, B - 4);
      break;
    case KQ_GLYPH_MAXIMIZE:
      DrawLine(L + 2, T + 1, R - 2, T + 1);
      DrawLine(L + 2, T + 2, R - 2, T + 2);
      DrawLine(L + 2, T + 2, L + 2, B - 2);
      DrawLine(R - 3, T + 2, R - 3, B - 2);
      DrawLine(L + 2, B - 3, R - 2, B - 3);
      break;
    case KQ_GLYPH_EXTRA: {
      const int s = std::min(W, H);
      // The smaller side sets the scale, so the mark keeps its proportions and sits at the top
      // left. With s 24, a is 4, b 8, c 15, d 18 and e 12; the last short line of each pass, from
      // row 19, is the dot.
      const int a = s / 6, b = s / 3, c = 2 * s / 3 - 1, d = 3 * s / 4, e = s / 2;
      const int x0 = L, y0 = T;
      // The question mark twice, the second one pixel further in, for a
      // stroke two pixels wide.
      for (int k = 0; k < 2; ++k) {
        MoveTo(x0 + a + k, y0 + b - 1);
        LineTo(x0 + a + k, y0 + a);
        LineTo(x0 + b, y0 + k);
        LineTo(x0 + c, y0 + k);
        LineTo(x0 + d - k, y0 + a);
        LineTo(x0 + d - k, y0 + a + 1);
        LineTo(x0 + e - 1 + k, y0 + e);
        LineTo(x0 + e - 1 + k, y0 + d);
        DrawLine(x0 + e - 1 + k, y0 + d + 1, x0 + e - 1 + k, y0 + d + 3);
      }
      break;
    }
    case KQ_GLYPH_UP: {
      // With W 21, H 18 and no offset, cx is 10 and the corners are (10,6), (17,12) and (3,12).
      // Taking W / 3 once per side keeps both halves equal.
      const int cx = L + (W - 1) / 2;
      polygon({{cx, T + H / 3}, {cx + W / 3, B - H / 3}, {cx - W / 3, B - H / 3}});
      break;
    }
    case KQ_GLYPH_DOWN: {
      const int cx = L + (W - 1) / 2;
      polygon({{cx, B - H / 3}, {cx - W / 3, T + H / 3}, {cx + W / 3, T + H / 3}});
      break;
    }
    case KQ_GLYPH_LEFT:
      // The tip has two corners because H need not divide by 4. With H 22 the long edge runs from
      // row 5 to 16 and the tip from row 10 to 11, so both share one centre.
      polygon({{R - W / 4 - 1, T + H / 4},
               {R - W / 4 - 1, B - H / 4 - 1},
               {L + W / 4, B - 1 - 2 * (H / 4)},
               {L + W / 4, T + 2 * (H / 4)}});
      break;
    case KQ_GLYPH_RIGHT:
    case KQ_GLYPH_PLAY:
      polygon({{L + W / 4, T + H / 4},
               {L + W / 4, B - H / 4 - 1},
               {R - W / 4 - 1, B - 1 - 2 * (H / 4)},
               {R - W / 4 - 1, T + 2 * (H / 4)}});
      break;
    case KQ_GLYPH_REWIND:
    case KQ_GLYPH_FORWARD: {
      // The two arrows split what remains between margins of W / 6. With W 24 the margin is 4 and
      // half is 8, giving columns 4 to 11 and 12 to 19.
      const int half = (W - 2 * (W / 6)) / 2;
      const int lefts[2] = {L + W / 6, R - W / 6 - half};
      const bool pointLeft = glyph == KQ_GLYPH_REWIND;
      for (int left : lefts) {
        const int right = left + half - 1;
        const int pointX = pointLeft ? left : right, longX = pointLeft ? right : left;
        polygon({{pointX, T + 2 * (H / 4)}, {longX, T + H / 4}, {longX, B - H / 4 - 1}, {pointX, B - 1 - 2 * (H / 4)}});
      }
      break;
    }
    case KQ_GLYPH_LOOP: {
      const int cy = (T + B - 1) / 2;
      // The arrowhead sits at the arc's right end: with W 17 the arc has centre 8 and radius 6,
      // reaching column 14, and the corners lie at columns 15, 14 and 11.
      polygon({{R - 2, cy}, {R - 3, cy - 4}, {R - 6, cy - 1}});
      break;
    }
    default: break;
  }
}
