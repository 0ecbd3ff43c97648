/*
 * Edits a frequency kept as whole Hz in value_. Typed digits live only in the edit's text, read in
 * unit_, until UpdateValue parses them and SetValue limits, stores and shows the result. With the
 * focus, the system edit draws the number inside a formatting rectangle; without it, that
 * rectangle is moved out of the window and PaintUnfocused draws the number, its small digits and
 * the unit. AdjustEditRect has to run before SetEditRect, because it measures the widths, heights
 * and insets that the rectangle and the painting share.
 */
#include "TqdFrequencyEdit.h"

#include <algorithm>

#include "EntryFieldLinks.h"
#include "vcl/Bitmap.h"
#include "vcl/Registration.h"

TqdFrequencyEdit::TqdFrequencyEdit(TComponent* AOwner) : TqdAlignEdit(AOwner) {
  // With this style the library would replace the text by the component's name whenever the name
  // is set.
  SetControlStyle(ControlStyle() & ~csSetCaption);
  TControl::SetText("0");
  SetMaxLength(12);
}

// ---- value and properties ------------------------------------------------------

void TqdFrequencyEdit::SetValue(int64_t Value) {
  // The flag is worked out for the incoming value, not for the one still stored.
  Value = ClampToLimits(Value, min_, max_, UndefinedShows(Value));
  const bool changed = Value != value_;
  value_ = Value;
  // The text is rewritten even for an equal value; Escape relies on this to throw away what was
  // typed.
  SetText();
  // Raised after the store and the new text, so a handler finds both up to date.
  if (changed) OnValueChange(this);
  HandFocusOn(this, exitControl_.Get());
}

void TqdFrequencyEdit::SetMax(int64_t Value) {
  if (Value == max_) return;
  max_ = Value;
  // Sends the present value through the new limit, which can change it and raise OnValueChange.
  SetValue(value_);
}

void TqdFrequencyEdit::SetMin(int64_t Value) {
  if (Value == min_) return;
  min_ = Value;
  SetValue(value_);
}

void TqdFrequencyEdit::SetShowUnit(TFrequencyUnit Value) {
  if (Value == showUnit_) return;
  showUnit_ = Value;
  Reformat();
}

void TqdFrequencyEdit::SetHzLimit(int64_t Value) {
  Value = std::max<int64_t>(Value, 1);
  if (Value == hzLimit_) return;
  hzLimit_ = Value;
  Reformat();
}

void TqdFrequencyEdit::SetFixedPoint(TFixedPoint Value) {
  if (Value == fixedPoint_) return;
  fixedPoint_ = Value;
  Reformat();
}

void TqdFrequencyEdit::SetSmallFixedPoint(TFixedPoint Value) {
  if (Value == smallFixedPoint_) return;
  smallFixedPoint_ = Value;
  RepaintUnfocused();
}

void TqdFrequencyEdit::SetSmallColor(TColor Value) {
  if (Value == smallColor_) return;
  smallColor_ = Value;
  RepaintUnfocused();
}

void TqdFrequencyEdit::SetSmallFontSizePercent(int Value) {
  Value = std::clamp(Value, 0, 100);
  if (Value == smallFontSizePercent_) return;
  smallFontSizePercent_ = Value;
  RepaintUnfocused();
}

void TqdFrequencyEdit::SetUndefValue(int64_t Value) {
  if (Value == undefValue_) return;
  undefValue_ = Value;
  Reformat();
}

void TqdFrequencyEdit::SetDisplayUndefValueText(bool Value) {
  if (Value == displayUndefValueText_) return;
  displayUndefValueText_ = Value;
  Reformat();
}

void TqdFrequencyEdit::SetUndefValueText(const AnsiString& Value) {
  if (Value == undefValueText_) return;
  undefValueText_ = Value;
  // The text is on show only while the value is the undefined one; otherwise storing it is enough.
  if (value_ == undefValue_) Reformat();
}

void TqdFrequencyEdit::SetExitControl(TWinControl* Value) { exitControl_.Set(this, Value); }

void TqdFrequencyEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TqdAlignEdit::Notification(AComponent, Operation);
  exitControl_.Forget(AComponent, Operation);
}

void TqdFrequencyEdit::Reformat() { SetText(); }

void TqdFrequencyEdit::RepaintUnfocused() {
  // The small digits are drawn only without the focus. A focused field needs no repaint now, as
  // losing the focus invalidates it in SetEditRect.
  if (!Focused()) Invalidate();
}

// ---- text and units ---------------------------------------------------------------

TFrequencyUnit TqdFrequencyEdit::DisplayUnit() const {
  return UndefinedShows(value_) ? fuUndef : ChooseFrequencyUnit(value_, showUnit_, hzLimit_);
}

AnsiString TqdFrequencyEdit::PaintText() const {
  const TFrequencyUnit unit = DisplayUnit();
  return unit == fuUndef ? undefValueText_ : FrequencyPaintText(value_, unit, fixedPoint_);
}

int TqdFrequencyEdit::DigitCentre(int Power) const {
  // The number's width is unknown until AdjustEditRect has measured a window.
  if (!HandleAllocated() || numberWidth_ <= 0) return -1;
  const TFrequencyUnit unit = DisplayUnit();
  if (unit == fuUndef) return -1;
  // The small digits are drawn in another font: only the big ones are placed.
  const AnsiString text = SplitSmallDigits(PaintText(), fixedPoint_, smallFixedPoint_).Big;
  const int index = DigitIndex(text, unit, Power);
  // An index past the big digits belongs to a small digit or to none at all.
  if (index >= static_cast<int>(text.size())) return -1;
  TBitmap measure;
  measure.SetSize(1, 1);
  TCanvas* c = measure.Canvas();
  c->Font()->Assign(const_cast<TqdFrequencyEdit*>(this)->Font());
  const int digit = c->TextWidth("0");
  // The text is drawn right-aligned against the unit.
  if (index < 0) return numberWidth_ - c->TextWidth(text) + (index + 1) * digit - digit / 2;
  // Measured from the right edge back over what follows the digit: for 123 in an area of 100 with
  // digits of 10, index 1 has its right edge at 90 and its centre at 85.
  const int right = numberWidth_ - c->TextWidth(text.substr(static_cast<size_t>(index) + 1));
  return right - c->TextWidth(text.substr(static_cast<size_t>(index), 1)) / 2;
}

void TqdFrequencyEdit::SetText() {
  // The unit first: the text change below reads the number in it.
  unit_ = DisplayUnit();
  const AnsiString text = unit_ == fuUndef ? undefValueText_ : FrequencyEditText(value_, unit_, fixedPoint_);
  TControl::SetText(text);
  Invalidate();
  // New text puts the caret at the start, so it is moved behind the last digit.
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETSEL, text.size(), text.size());
}

int64_t TqdFrequencyEdit::GetValue() {
  int64_t hz = 0;
  // Text that does not parse counts as the stored value, so committing it changes nothing.
  return ParseFrequency(Text(), unit_, hz) ? hz : value_;
}

void TqdFrequencyEdit::UpdateValue() { SetValue(GetValue()); }

void TqdFrequencyEdit::SetUnit(TFrequencyUnit Value) {
  if (Value == unit_) return;
  // The digits stay as typed and now read as another frequency; value_ follows only at the next
  // commit.
  unit_ = Value;
  Invalidate();
}

void TqdFrequencyEdit::CheckUnits() {
  // Two limits of 0 count as no limits here.
  if (max_ == 0 && min_ == 0) return;
  // With Max at 30,000,000, typing 145 in MHz reads as too much, so the unit drops one step while
  // the digits stay. It is one step per change: a number still too large waits for the next change
  // or the commit.
  if (GetValue() > max_) SetUnit(StepUnitDown(unit_));
}

void TqdFrequencyEdit::Change() {
  TqdAlignEdit::Change();
  CheckUnits();
}

// ---- keys ------------------------------------------------------------------------

void TqdFrequencyEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (!ReadOnly()) {
    // Enter commits the typed text and Escape restores the stored value; a read-only field does
    // neither.
    if (Key == VK_RETURN) UpdateValue();
    else if (Key == VK_ESCAPE) SetValue(value_);
  }
  TqdAlignEdit::KeyDown(Key, Shift);
}

void TqdFrequencyEdit::KeyPress(char& Key) {
  TFrequencyUnit unit = fuUndef;
  // The filter can return 0, which ends the key here, and hands back a unit through its last
  // argument. A unit key therefore changes only how the digits are read.
  Key = FilterFrequencyKey(Key, Text(), ReadOnly(), unit);
  if (unit != fuUndef) SetUnit(unit);
  if (Key) TqdAlignEdit::KeyPress(Key);
}

// ---- window ---------------------------------------------------------------------

void TqdFrequencyEdit::CreateParams(TCreateParams& Params) {
  TqdAlignEdit::CreateParams(Params);
  // A multi-line edit lets the formatting rectangle be set.
  Params.Style = (Params.Style | ES_MULTILINE) & ~ES_AUTOVSCROLL;
}

void TqdFrequencyEdit::CreateWnd() {
  TqdAlignEdit::CreateWnd();
  // A new window starts with the edit's default rectangle, so it is measured and set each time one
  // is created.
  AdjustEditRect();
  SetEditRect();
}

void TqdFrequencyEdit::AdjustEditRect() {
  if (!HandleAllocated()) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  int suffixWidth = 0;
  // Room is kept for the widest suffix, so the number does not shift when the unit changes.
  for (TFrequencyUnit u : {fuHz, fukHz, fuMHz, fuGHz, fuUndef}) {
    const AnsiString& s = FrequencyUnitSuffix(u);
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    suffixWidth = std::max<int>(suffixWidth, size.cx);
    textHeight_ = size.cy;
  }
  // The font is taken out of the screen DC before the DC is given back.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (BorderStyle() == bsNone) {
    xInset_ = yInset_ = 0;
  } else if (Ctl3D()) {
    xInset_ = GetSystemMetrics(SM_CXBORDER);
    yInset_ = GetSystemMetrics(SM_CYBORDER);
  } else {
    xInset_ = GetSystemMetrics(SM_CXEDGE);
    yInset_ = GetSystemMetrics(SM_CYEDGE);
  }
  // A client width of 120 with a suffix of 25 and an inset of 1 leaves 94 for the number.
  numberWidth_ = ClientWidth() - suffixWidth - xInset_;
  // The number area is all the text's: the edit's own font margins would
  // squeeze it and end the focused text short of where the painted one ends.
  // A font change resets them, so they are cleared here each time.
  SendMessageA(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 0));
}

namespace {

int WidestCharacter(HFONT Font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // An upper bound for one character, so a length multiplied by it covers whatever is typed.
  return metrics.tmMaxCharWidth;
}

}  // namespace

void TqdFrequencyEdit::SetEditRect() {
  if (!HandleAllocated()) return;
  // A right-aligned multi-line edit wraps a line that is too wide, and it
  // refuses a character that would start a line below the rectangle. So the
  // focused rectangle reaches left of the window by what the longest text
  // needs: leading digits that do not fit lie outside the field, not on a
  // hidden line.
  const int longest = std::max<int>(MaxLength(), static_cast<int>(Text().size())) + 1;
  // With a number area of 94, a length of 12 and a widest character of 15, the left edge is 94 -
  // 13 * 15 = -101. A field wide enough for the longest text starts at 0.
  const int left = std::min(0, numberWidth_ - longest * WidestCharacter(Font()->Handle()));
  // Without the focus the rectangle ends at the window's left edge, so the system edit draws its
  // text out of sight.
  RECT r = Focused() ? RECT{left, 0, numberWidth_, textHeight_} : RECT{-numberWidth_, 0, 0, textHeight_};
  OffsetRect(&r, 0, yInset_);
  // This message sets the rectangle without repainting, so the repaint is asked for separately.
  SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  Invalidate();
}

void TqdFrequencyEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: Paint(Message); return;
    // Paint covers the whole background itself; erasing it first would only flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_SETFOCUS:
      // The base class goes first here and on losing the focus, because SetEditRect chooses its
      // rectangle by Focused().
      TqdAlignEdit::WndProc(Message);
      SetEditRect();
      if (AutoSelect()) SelectAll();
      else SendMessageA(Handle(), EM_SETSEL, Text().size(), Text().size());
      return;
    case WM_KILLFOCUS:
      // The typed text is committed, or put back to the stored value, before the base class
      // handles the loss. During destruction this is skipped, so no change event leaves a field
      // that is going away.
      if (!ReadOnly() && !InState(csDestroying)) {
        if (updateOnExit_) UpdateValue();
        else SetValue(value_);
      }
      TqdAlignEdit::WndProc(Message);
      SetEditRect();
      return;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_CTL3DCHANGED:
      TqdAlignEdit::WndProc(Message);
      // Size, font and border style each enter the measurements, so these are renewed before the
      // rectangle is set.
      AdjustEditRect();
      SetEditRect();
      return;
  }
  TqdAlignEdit::WndProc(Message);
}

// ---- painting -------------------------------------------------------------------

TColor TqdFrequencyEdit::TextColor(TColor Normal) const { return Enabled() ? Normal : clGrayText; }

void TqdFrequencyEdit::PaintDefault(HDC DC) {
  const int saved = SaveDC(DC);
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
  // Calls the system edit directly, as WndProc would lead WM_PAINT back into Paint. The DC in
  // WParam makes the edit draw there instead of beginning a paint of its own.
  DefaultHandler(m);
  RestoreDC(DC, saved);
}

void TqdFrequencyEdit::DrawSuffix(TCanvas* Canvas) {
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->Assign(Font());
  Canvas->Font()->SetColor(TextColor(Font()->Color()));
  TRect r(numberWidth_, yInset_, ClientWidth(), yInset_ + textHeight_);
  // Uses unit_, not DisplayUnit, so a unit just typed shows before the value is committed.
  Canvas->DrawText(FrequencyUnitSuffix(unit_), r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

void TqdFrequencyEdit::Paint(TMessage& Message) {
  HDC given = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT ps{};
  // A DC handed in belongs to the sender of the message; only one from BeginPaint is ended below.
  HDC dc = given ? given : BeginPaint(Handle(), &ps);
  if (Focused()) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    // The canvas lets go of the DC while the system edit draws on it and takes it back for the
    // suffix.
    canvas.SetHandle(nullptr);
    PaintDefault(dc);
    canvas.SetHandle(dc);
    DrawSuffix(&canvas);
  } else {
    // The edit's own text lies outside the window now.
    PaintDefault(dc);
    PaintUnfocused(dc);
  }
  if (!given) EndPaint(Handle(), &ps);
  Message.Result = 0;
}

void TqdFrequencyEdit::PaintUnfocused(HDC DC) {
  const TRect client = ClientRect();
  if (client.IsEmpty()) return;
  TBitmap buffer;
  // The picture is put together off screen and copied in one go, covering all that PaintDefault
  // drew.
  buffer.SetSize(client.Width(), client.Height());
  TCanvas* c = buffer.Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  c->Brush()->SetStyle(bsClear);

  const TFrequencyDigits digits = SplitSmallDigits(PaintText(), fixedPoint_, smallFixedPoint_);
  c->Font()->Assign(Font());
  c->Font()->SetColor(TextColor(Font()->Color()));
  TEXTMETRICA big{};
  GetTextMetricsA(c->Handle(), &big);
  int bigRight = numberWidth_;
  if (!digits.Small.empty()) {
    // Both baselines meet: the small text sits on the big text's baseline.
    c->Font()->SetSize(Font()->Size() * smallFontSizePercent_ / 100);
    c->Font()->SetColor(TextColor(smallColor_));
    TEXTMETRICA small{};
    GetTextMetricsA(c->Handle(), &small);
    const TSize extent = c->TextExtent(digits.Small);
    // With an inset of 1, big text 16 high with descent 4 and small text 11 high with descent 3,
    // the top is 1 + 16 + 3 - 11 - 4 = 5. Both baselines then lie at 13.
    const int top = yInset_ + textHeight_ + small.tmDescent - extent.cy - big.tmDescent;
    TRect r(xInset_, top, numberWidth_, top + extent.cy);
    c->DrawText(digits.Small, r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    // The big digits end where the small ones begin, so the two parts read as one number.
    bigRight -= extent.cx;
    c->Font()->Assign(Font());
    c->Font()->SetColor(TextColor(Font()->Color()));
  }
  TRect r(xInset_, yInset_, bigRight, yInset_ + textHeight_);
  c->DrawText(digits.Big, r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  DrawSuffix(c);
  BitBlt(DC, 0, 0, client.Width(), client.Height(), c->Handle(), 0, 0, SRCCOPY);
}

void qdFrequencyEdit::Register() { RegisterComponents("QDComponents", {"TqdFrequencyEdit"}); }
