#pragma once
// The toolkit's one button: a windowless window with a drawn face showing a
// caption, an image, a built-in glyph or a caption with a glyph. Its kind
// makes it a push button, an auto-repeating push button, a radio button of a
// group or one of two latching toggles. Clicks go to OnClick.
#include <cstdint>

#include "KQ_Timer.h"
#include "KQ_Window.h"

enum : int32_t {
  KQ_BUTTON_PUSH = 0,
  KQ_BUTTON_REPEAT = 1,
  KQ_BUTTON_RADIO = 2,
  KQ_BUTTON_TOGGLE_DIMMED = 3,  // caption dimmed while up
  KQ_BUTTON_TOGGLE = 4,
};

// Built-in glyphs.
enum : int32_t {
  KQ_GLYPH_NONE = 0,
  KQ_GLYPH_CLOSE = 1,
  KQ_GLYPH_MINIMIZE = 2,
  KQ_GLYPH_MAXIMIZE = 3,
  KQ_GLYPH_RESTORE = 4,
  KQ_GLYPH_EXTRA = 5,
  KQ_GLYPH_UP = 6,
  KQ_GLYPH_DOWN = 7,
  KQ_GLYPH_LEFT = 8,
  KQ_GLYPH_RIGHT = 9,
  KQ_GLYPH_PLAY = 10,
  KQ_GLYPH_STOP = 11,
  KQ_GLYPH_PAUSE = 12,
  KQ_GLYPH_RECORD = 13,
  KQ_GLYPH_REWIND = 14,
  KQ_GLYPH_FORWARD = 15,
  KQ_GLYPH_LOOP = 16,
};

class KQ_Button : public KQ_Window {
 public:
  KQ_Button(KQ_Window* parent, int x, int y, int width, int height, const char* caption);
  KQ_Button(KQ_Window* parent, int x, int y, int width, int height, int32_t glyphNumber);
  KQ_Button(KQ_Window* parent, int x, int y, int width, int height, const KQ_Image* image);
  KQ_Button(KQ_Window* parent, int x, int y, int width, int height, const char* caption, int32_t glyphNumber);
  ~KQ_Button() override;

  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  // The caption colour while enabled (the window's own text colour is only
  // the drawing context's).
  COLORREF SetTextColor(COLORREF color) override;

  void SetDown(int32_t flag);
  void SetKind(int32_t value);
  void SetGlyph(int32_t number);
  void SetGlyphColor(COLORREF color);
  void SetImage(const KQ_Image* source);
  void SetPressed(int32_t flag);
  // Timer callbacks of the auto-repeat kind.
  static void FireClick(void* button, KQ_Timer* timer);
  static void StartRepeat(void* button, KQ_Timer* timer);

  // --- fields, in their documented order ---
  KQ_Timer* delayTimer = nullptr;
  KQ_Timer* repeatTimer = nullptr;
  COLORREF captionColor = 0x00FF00;
  int32_t down = 0;
  int32_t firstDelay = 0;  // ms, set by the owner
  KQ_Image* image = nullptr;
  // Mirroring of the down state into another window's style; filled by an
  // owner that wants it.
  KQ_Window* attached = nullptr;
  uint64_t styleMask = 0;
  uint64_t styleWhenDown = 0;
  uint64_t styleWhenUp = 0;
  KQDynamicPixMap* glyphMap = nullptr;
  int32_t pressed = 0;
  int32_t repeatInterval = 0;  // ms, set by the owner
  int32_t kind = KQ_BUTTON_PUSH;
  COLORREF glyphColor = 0x00FF00;
  int32_t glyph = 0;

 private:
  void Init(const char* caption, int32_t glyphNumber);
  void FreeImage();
  void DeleteTimers();
  COLORREF FaceColor() const;
  void PaintGlyph(COLORREF face);
  void DrawMapGlyph(int o, COLORREF penColor, COLORREF face);
  void DrawLineGlyph(int o);
  void CopyMapOverFace(COLORREF face);
  void PressRepeat();
  void MoveInside(bool inside);
  void Release(bool inside);
};
