#pragma once
// The entry field for one number: shown to a number of digits with an
// optional engineering prefix and unit, kept within limits, typed by the user
// and committed when the field loses the focus. An optional spin button at
// its right edge steps the value.
#include <cstdint>

#include "KQ_SpinButton.h"
#include "KQ_Window.h"
#include "TextSelection.h"

constexpr uint64_t KQWS_NOCLAMP = 0x80;
constexpr uint64_t KQWS_DECIMALPOINT = 0x100;
constexpr uint64_t KQWS_SELECTONFOCUS = 0x200;
constexpr uint64_t KQWS_SPINBUTTON = 0x400;
constexpr uint64_t KQWS_NOHIGHLIGHT = 0x800;
constexpr uint64_t KQWS_NOUNITSPACE = 0x1000;
constexpr uint64_t KQWS_GENERALFORMAT = 0x2000;
constexpr uint64_t KQWS_READONLY = 0x4000;
constexpr uint64_t KQWS_ENGINEERING = 0x8000;
constexpr uint64_t KQWS_SPINDRAG = 0x10000;

constexpr uint32_t KQSTATE_COMMITTING = 0x8000;
constexpr uint32_t KQSTATE_SPINNING = 0x10000;

class KQ_NumEdit : public KQ_Window {
 public:
  KQ_NumEdit(KQ_Window* parent, int x, int y, int width, int height);
  ~KQ_NumEdit() override;

  void SetStyle(uint64_t newStyle) override;
  void Enable(bool enable) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  int OnKey(int kind, unsigned key) override;
  // The colour of the digits, prefix and unit.
  COLORREF SetTextColor(COLORREF color) override;
  int SetFocused(int flag) override;

  double SetValue(double v);
  void SetMinimum(double v);
  void SetMaximum(double v);
  void SetDigits(int32_t n);
  void SetStep(double v);
  void SetDragPixels(int32_t n);
  void SetDragSteps(int32_t n);
  void SetUnit(const char* text);
  void SetAlignment(int32_t n);
  void SetPrefix(char c);
  void SetSelectionColor(COLORREF c);
  void SetSelectedTextColor(COLORREF c);
  void SetMaxLength(int32_t n);
  void SetCaretIndex(int32_t index);
  void SetCaret(int32_t index);
  void SelectAll();
  void SetSelectionEnd(int32_t index);
  void ExtendSelectionTo(int32_t index);
  void DeleteSelection();
  int32_t CaretX();
  void SetSelecting(int32_t flag);
  void Commit();

  // --- fields, in their documented order ---
  int32_t alignment = 0;
  double value = 0.0;
  int32_t caret = 0;
  int32_t clickX = 0;
  int32_t digits = 0;
  double step = 1.0;
  int32_t maxLength = 0;
  double maximum = 100.0;
  double minimum = 0.0;
  char prefix = ' ';
  COLORREF numberColor = 0x00FF00;
  int32_t selecting = 0;
  COLORREF selectionColor = 0x008000;
  int32_t selectionStart = 0, selectionEnd = 0;
  COLORREF selectedTextColor = 0x00FF00;
  int32_t shift = 0;
  KQ_SpinButton* spin = nullptr;
  int32_t dragPixels = 1, dragSteps = 1;
  int32_t unitWidth = 0;
  KQString unit;
  KQString scratch;
  KQ_Callback<void(KQ_Window*, double)> OnValueChanged;
  KQ_Callback<void(KQ_Window*)> OnEnter;
  // Set by typing and cleared whenever the text shows the stored value: only
  // text the user edited is parsed when the field lets go of it, so a value
  // the program set meanwhile is not overwritten by stale text.
  bool userEdited = false;

 private:
  uint32_t Length() const { return name.length; }
  uint32_t Clip(int32_t index) const;
  void FormatValue();
  // Parses the typed text (or keeps the value when nothing was typed) and
  // reports a change.
  void CommitTyped();
  void InsertTyped(char c);
  void MoveCaretByKey(uint32_t target);
  void CreateSpin();
  int ClientHeight() const;
  int TextX(int textWidth);
  double PrefixScale() const;
  static void OnSpinChanged(void* edit, KQ_Window* spin, double v);
};
