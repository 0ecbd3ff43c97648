#pragma once
// The single-line text field: its own handle and focus, alignment with a
// horizontal scroll that keeps the caret in view, keyboard and mouse
// selection, the clipboard, a maximum length, a password look, Escape to
// restore the text it had when it got the focus and Enter to commit.
#include <cstdint>

#include "KQ_Window.h"
#include "TextSelection.h"

constexpr uint64_t KQWS_PASSWORD = 0x80;

constexpr uint32_t KQSTATE_SHIFTDOWN = 0x4000;
constexpr uint32_t KQSTATE_CTRLDOWN = 0x8000;

class KQ_Edit : public KQ_Window {
 public:
  KQ_Edit(KQ_Window* parent, int x, int y, int width, int height);
  ~KQ_Edit() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetStyle(uint64_t newStyle) override;
  void Enable(bool enable) override;
  void SetText(const char* text) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  int OnKey(int kind, unsigned key) override;
  int SetFocused(int flag) override;

  uint32_t SetMaxLength(uint32_t n);
  int32_t SetAlignment(int32_t n);
  COLORREF SetForegroundColor(COLORREF c);
  int32_t SetHideSelection(int32_t flag);
  COLORREF SetSelectionBackColor(COLORREF c);
  COLORREF SetSelectionTextColor(COLORREF c);
  int32_t SetScrollOffset(int32_t x);
  void SetCaret(uint32_t position);
  uint32_t PlaceCaret(uint32_t position);
  uint32_t SetSelectionEnd(uint32_t position);
  void SelectAll();
  void ExtendSelectionTo(uint32_t position);
  void DeleteSelection();
  void GetDisplayText(KQString* out) const;
  int32_t CaretX();
  void Copy();
  void Paste();

  // --- fields, in their documented order ---
  int32_t alignment = 0;
  int32_t selectAllOnClick = 1;
  uint32_t caret = 0;
  int32_t pressX = 0;
  int32_t hideSelection = 0;
  int32_t scrollOffset = 0;
  uint32_t maxLength = 0;
  COLORREF editTextColor = 0x00FF00;
  KQString savedText;
  int32_t readOnly = 0;
  COLORREF selectionBackColor = 0;
  uint32_t selectionStart = 0;
  uint32_t selectionEnd = 0;
  COLORREF selectionTextColor = 0x00FF00;
  KQString displayText;
  KQ_Callback<void(KQ_Window*)> OnEnter;

 private:
  uint32_t Length() const { return name.length; }
  bool HasSelection() const { return selectionStart < selectionEnd; }
  int TextLeft(int textWidth) const;
  void MoveByKey(uint32_t target);
  void InsertTyped(char c);
  // Whether the field had the focus before the left press now being handled
  // (the press itself focuses it before OnMouse runs).
  bool focusedBeforePress = false;
};
