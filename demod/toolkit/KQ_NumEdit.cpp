/*
 * Shows a number as text, lets the user edit that text and turns it back into a value. Program
 * changes go through SetValue, which clamps, stores and passes the value to the spin button, then
 * FormatValue writes the text into name. Typing changes name or prefix and sets userEdited; Commit
 * later parses the text, scales it by the prefix and reports a change. While the field has the
 * focus SetValue leaves the text alone, unless a commit or a spin step has set its state bit.
 * Mouse clicks and drags are stored as a position and state bits, and Paint turns them into caret
 * and selection.
 */
#include "KQ_NumEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "FormatNumber.h"
#include "StoreAndRepaint.h"
#include "TextSelection.h"

namespace {

// The exponent is the power of ten of scale, so exponent minus digits gives the number of decimals
// to print.
struct PrefixChoice {
  char letter;
  double scale;
  int exponent;
};

// The prefix that shows a magnitude to the given resolution.
PrefixChoice ChoosePrefix(double magnitude, int digits) {
  // Each row needs both a small enough magnitude and digits no larger than the exponent, which
  // keeps the decimal count from going negative in these rows. With digits 0, 2500 stays
  // unprefixed and prints as "2500", while 4500 moves on to 'k' and prints as "4.500". With digits
  // 3, 2000 skips this row and prints as "2" with 'k'.
  if (magnitude <= 3e3 && digits <= 0) return {' ', 1.0, 0};
  if (magnitude <= 3e6 && digits <= 3) return {'k', 1e3, 3};
  if (magnitude <= 3e9 && digits <= 6) return {'M', 1e6, 6};
  if (magnitude <= 3e12 && digits <= 9) return {'G', 1e9, 9};
  return {'T', 1e12, 12};
}

}  // namespace

KQ_NumEdit::KQ_NumEdit(KQ_Window* p, int px, int py, int w, int h) : KQ_Window(p, px, py, w, h, false, KQWS_OWNFOCUS) {
  // Both strings must exist before SetStyle below, because turning on the engineering style
  // formats the value through scratch.
  KQString_Construct(&unit);
  KQString_Construct(&scratch);
  SetBackgroundColor(0x000000);
  SetFrameColor(0x404040);
  SetFrameStyle(1);
  SetBorderSize(2);
  // 0x18300 combines KQWS_SPINDRAG, KQWS_ENGINEERING, KQWS_SELECTONFOCUS and KQWS_DECIMALPOINT.
  SetStyle(style | 0x18300);
  SetValue(0.0);
}

KQ_NumEdit::~KQ_NumEdit() {
  KQString_Destruct(&scratch, 0);
  KQString_Destruct(&unit, 0);
}

// Brings a signed index into 0 to Length() inclusive; the upper end is the caret place after the
// last character. For a text of 4 characters, -1 gives 0 and 9 gives 4.
uint32_t KQ_NumEdit::Clip(int32_t index) const {
  return index < 0 ? 0u : std::min(static_cast<uint32_t>(index), Length());
}

// The factor from the shown number to the stored value. A blank prefix, or a field without the
// engineering style, gives 1.
double KQ_NumEdit::PrefixScale() const {
  if (!(style & KQWS_ENGINEERING)) return 1.0;
  switch (prefix) {
    case 'k': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    case 'T': return 1e12;
    default: return 1.0;
  }
}

// --- value and limits ---

double KQ_NumEdit::SetValue(double v) {
  // Returns the value actually stored, which differs from the argument when the limits cut it.
  // KQWS_NOCLAMP lets values outside the limits through.
  if (!(style & KQWS_NOCLAMP)) {
    if (v < minimum) v = minimum;
    else if (v > maximum) v = maximum;
  }
  value = v;
  if ((style & KQWS_SPINBUTTON) && spin) spin->SetValue(v);
  // The user may be in the middle of typing, so the text stays as it is while focused. The new
  // value becomes visible at the commit, where CommitTyped formats it if nothing was typed.
  if (focused && !(state & (KQSTATE_COMMITTING | KQSTATE_SPINNING))) return v;
  FormatValue();
  return v;
}

// Rewrites prefix and text from value, so the two match again and userEdited can be cleared. A
// typed prefix is replaced too: ChoosePrefix picks afresh from the magnitude.
void KQ_NumEdit::FormatValue() {
  PrefixChoice p{' ', 1.0, 0};
  if (style & KQWS_ENGINEERING) p = ChoosePrefix(std::fabs(value), digits);
  prefix = p.letter;
  KQString_Set_String(&scratch, "");
  if (style & KQWS_GENERALFORMAT) FormatNumber(&scratch, "%lg", value / p.scale);
  else FormatNumber(&scratch, "%.*lf", p.exponent - digits, value / p.scale);
  KQ_Window::SetText(scratch.text);
  userEdited = false;
  const int32_t length = static_cast<int32_t>(Length());
  // The new text may be shorter than the old one, so caret and selection are pulled back to its
  // end.
  caret = std::min(caret, length);
  selectionStart = std::min(selectionStart, length);
  selectionEnd = std::min(selectionEnd, length);
}

void KQ_NumEdit::SetMinimum(double v) {
  if (v == minimum) return;
  minimum = v;
  // A minimum above the maximum takes the maximum along. With limits 0 to 100 and value 40,
  // SetMinimum(150) makes both limits 150 and the value 150. The spin button gets the higher
  // maximum first, so its lower limit is not set above its upper one.
  if (maximum < v) {
    maximum = v;
    if (!(style & KQWS_NOCLAMP) && value > maximum) SetValue(maximum);
    if (spin) spin->SetMaximum(v);
  }
  if (!(style & KQWS_NOCLAMP) && value < minimum) SetValue(minimum);
  if (spin) spin->SetMinimum(v);
}

void KQ_NumEdit::SetMaximum(double v) {
  if (v == maximum) return;
  maximum = v;
  // The mirror case of SetMinimum. The maximum is already stored, so SetMinimum finds no crossing
  // and does not move it again. With limits 0 to 100 and value 40, SetMaximum(-5) brings both
  // limits and the value to -5.
  if (minimum > v) SetMinimum(v);
  if (!(style & KQWS_NOCLAMP) && value > maximum) SetValue(maximum);
  if (spin) spin->SetMaximum(v);
}

// The number n is the power of ten of the last digit shown: -2 prints two decimals when there is
// no prefix, and 3 with 'k' prints whole thousands. A focused field shows the change after its
// commit.
void KQ_NumEdit::SetDigits(int32_t n) {
  if (n == digits) return;
  digits = n;
  SetValue(value);
}

void KQ_NumEdit::SetStep(double v) {
  step = v;
  if (spin) spin->step = v;
}

void KQ_NumEdit::SetDragPixels(int32_t n) {
  dragPixels = n;
  if (spin) spin->dragPixels = n;
}

void KQ_NumEdit::SetDragSteps(int32_t n) {
  dragSteps = n;
  if (spin) spin->dragSteps = n;
}

// A null text counts as an empty unit.
void KQ_NumEdit::SetUnit(const char* text) {
  KQString_Set_String(&unit, text ? text : "");
  Invalidate(true);
}

void KQ_NumEdit::SetAlignment(int32_t n) { StoreAndRepaint(this, alignment, n); }
void KQ_NumEdit::SetPrefix(char c) { StoreAndRepaint(this, prefix, c); }
COLORREF KQ_NumEdit::SetTextColor(COLORREF c) {
  StoreAndRepaint(this, numberColor, c);
  return c;
}
void KQ_NumEdit::SetSelectionColor(COLORREF c) { StoreAndRepaint(this, selectionColor, c); }
void KQ_NumEdit::SetSelectedTextColor(COLORREF c) { StoreAndRepaint(this, selectedTextColor, c); }

void KQ_NumEdit::SetMaxLength(int32_t n) {
  if (n == maxLength) return;
  maxLength = n;
  // Zero or less means no limit. Cutting the text leaves value untouched, and caret and selection
  // are clipped to what remains. The limit holds for typing as well, but FormatValue does not
  // apply it to the text it writes.
  if (n > 0 && Length() > static_cast<uint32_t>(n)) {
    KQString_Truncate(&name, static_cast<uint32_t>(n));
    SetCaretIndex(caret);
    selectionStart = static_cast<int32_t>(Clip(selectionStart));
    selectionEnd = static_cast<int32_t>(Clip(selectionEnd));
    Invalidate(true);
  }
}

// --- caret and selection ---

void KQ_NumEdit::SetCaretIndex(int32_t index) { caret = static_cast<int32_t>(Clip(index)); }

// Unlike SetCaretIndex, this also collapses the selection onto the caret and repaints.
void KQ_NumEdit::SetCaret(int32_t index) {
  caret = selectionStart = selectionEnd = static_cast<int32_t>(Clip(index));
  Invalidate(true);
}

void KQ_NumEdit::SelectAll() {
  selectionStart = 0;
  caret = selectionEnd = static_cast<int32_t>(Length());
  Invalidate(true);
}

void KQ_NumEdit::SetSelectionEnd(int32_t index) {
  selectionEnd = static_cast<int32_t>(Clip(index));
  Invalidate(true);
}

void KQ_NumEdit::ExtendSelectionTo(int32_t index) {
  // The stored indices are signed and could lie past the end of a shortened text, so StepSelection
  // works on clipped copies that are written back afterwards.
  uint32_t s = Clip(selectionStart), e = Clip(selectionEnd), c = Clip(caret);
  StepSelection(s, e, c, Clip(index));
  selectionStart = static_cast<int32_t>(s);
  selectionEnd = static_cast<int32_t>(e);
  caret = static_cast<int32_t>(c);
  Invalidate(true);
}

void KQ_NumEdit::DeleteSelection() {
  if (selectionStart >= selectionEnd) return;
  // The selection ends before selectionEnd, while this call takes the index of the last character
  // to remove. A selection from 1 to 3 removes characters 1 and 2.
  KQString_Delete_Range(&name, Clip(selectionStart), Clip(selectionEnd) - 1);
  caret = selectionEnd = selectionStart = static_cast<int32_t>(Clip(selectionStart));
  userEdited = true;
  Invalidate(true);
}

void KQ_NumEdit::SetSelecting(int32_t flag) { StoreAndRepaint(this, selecting, flag ? 1 : 0); }

// The left edge of the number. Centred and right-aligned text leave room for unitWidth, which
// Paint must have measured first. In a client area from 0 to 100 with a 40 pixel text and a 20
// pixel unit, centring gives 20, right alignment 39 and left alignment 2.
int KQ_NumEdit::TextX(int textWidth) {
  switch (alignment) {
    case 1: return (client.left + client.right - textWidth - unitWidth) / 2;
    case 2: return client.right - textWidth - unitWidth - 1;
    default: return client.left + 2;
  }
}

// Puts the caret one pixel left of the character it precedes, using the same layout as TextX. The
// right-aligned case measures the text after the caret instead of before it: with the numbers
// given at TextX, a caret at the end lands at 100 - 20 - 0 - 2 = 78, which is 39 + 40 - 1.
int32_t KQ_NumEdit::CaretX() {
  const std::string text = name.text;
  const uint32_t c = Clip(caret);
  int cx;
  switch (alignment) {
    case 1:
      cx = (client.left + client.right - TextWidth(name.text) - unitWidth) / 2 - 1 +
           TextWidth(text.substr(0, c).c_str());
      break;
    case 2: cx = client.right - unitWidth - TextWidth(text.substr(c).c_str()) - 2; break;
    default: cx = client.left + 1 + TextWidth(text.substr(0, c).c_str()); break;
  }
  return std::max(cx, 0);
}

// --- committing ---

void KQ_NumEdit::CommitTyped() {
  const double before = value;
  // PrefixScale reads the prefix before SetValue can choose another: "4.5" with 'k' gives 4500.
  // Without an edit the stored value is shown again, which also brings up a value set while the
  // field had the focus.
  if (userEdited) SetValue(StringToDouble(name.text) * PrefixScale());
  else FormatValue();
  // Compared after clamping, so text that ends at the old value reports nothing.
  if (value != before) OnValueChanged(this, value);
}

void KQ_NumEdit::Commit() {
  // The field is still marked as focused here, and this bit is what lets SetValue rewrite the text
  // all the same.
  ChangeStateBits(KQSTATE_COMMITTING, 0);
  CommitTyped();
  ChangeStateBits(0, KQSTATE_COMMITTING);
}

int KQ_NumEdit::ClientHeight() const {
  const int h = client.bottom - client.top;
  // Stands in while the client rectangle has no height yet.
  return h > 0 ? h : height - 2 * borderSize;
}

int KQ_NumEdit::SetFocused(int flag) {
  if (style & KQWS_READONLY) return KQ_Window::SetFocused(flag);
  if (flag && !focused) {
    if (handle) {
      CreateCaret(handle, nullptr, 2, ClientHeight());
      ShowCaret(handle);
    }
    userEdited = false;
    if (style & KQWS_SELECTONFOCUS) SelectAll();
    Invalidate(true);
  } else if (!flag && focused) {
    // Commits before the base class clears the focus. Shift is reset because its key-up may go to
    // another window.
    Commit();
    shift = 0;
    DestroyCaret();
    Invalidate(true);
  }
  return KQ_Window::SetFocused(flag);
}

void KQ_NumEdit::Enable(bool enable) {
  KQ_Window::Enable(enable);
  DropCaretWhenDisabled(this);
}

// --- keys ---

void KQ_NumEdit::InsertTyped(char c) {
  // Callers delete the selection first, so a full field still accepts a character that replaces
  // selected ones.
  if (maxLength > 0 && Length() >= static_cast<uint32_t>(maxLength)) return;
  KQString_Insert_Character(&name, Clip(caret), c);
  caret = static_cast<int32_t>(Clip(caret + 1));
  selectionStart = selectionEnd = caret;
  userEdited = true;
  Invalidate(true);
}

void KQ_NumEdit::MoveCaretByKey(uint32_t target) {
  if (shift) ExtendSelectionTo(static_cast<int32_t>(target));
  else SetCaret(static_cast<int32_t>(target));
}

int KQ_NumEdit::OnKey(int kind, unsigned key) {
  if (style & KQWS_READONLY) return KQ_Window::OnKey(kind, key);
  if (kind == KQ_KEY_CHAR) {
    // A minus sign is taken at any position; the text is not checked until StringToDouble parses
    // it at the commit.
    const char c = static_cast<char>(key & 0xFF);
    if ((c >= '0' && c <= '9') || c == '-') {
      DeleteSelection();
      InsertTyped(c);
      return 0;
    }
    if ((c == '.' || c == DecimalSeparator) && (style & KQWS_DECIMALPOINT)) {
      // The selection goes first, so a separator inside it does not block the new one.
      DeleteSelection();
      // A '.' typed in a comma locale still means the separator the parser
      // and the formatter use.
      if (!std::strchr(name.text, '.') && !std::strchr(name.text, DecimalSeparator)) InsertTyped(DecimalSeparator);
      Invalidate(true);
      return 0;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A prefix key changes the scale and leaves the digits alone: with "5" shown as 'k', typing m
    // makes the commit store 5e6. A space goes back to plain units. Setting userEdited matters, as
    // otherwise the commit would restore the old value and prefix.
    if (upper == 'K' || upper == 'M' || upper == 'G' || upper == 'T' || c == ' ') {
      prefix = upper == 'K' ? 'k' : upper;
      userEdited = true;
      Invalidate(true);
      return 0;
    }
    return KQ_Window::OnKey(kind, key);
  }
  if (kind == KQ_KEY_UP) {
    if (key == VK_SHIFT) {
      shift = 0;
      return 0;
    }
    return KQ_Window::OnKey(kind, key);
  }
  // From here on the event is a key press.
  const uint32_t at = Clip(caret);
  switch (key) {
    case VK_BACK:
      if (selectionStart < selectionEnd) {
        DeleteSelection();
      } else if (at > 0) {
        // The index is taken from at, read before the text changed; SetCaret then clips against
        // the shortened text.
        KQString_Delete_Character(&name, at - 1);
        SetCaret(static_cast<int32_t>(at - 1));
        userEdited = true;
      }
      return 0;
    case VK_DELETE:
      if (selectionStart < selectionEnd) {
        DeleteSelection();
      } else if (at < Length()) {
        KQString_Delete_Character(&name, at);
        SetCaret(static_cast<int32_t>(at));
        userEdited = true;
      }
      return 0;
    case VK_HOME: MoveCaretByKey(0); return 0;
    case VK_LEFT: MoveCaretByKey(at > 0 ? at - 1 : 0); return 0;
    case VK_END: MoveCaretByKey(Length()); return 0;
    case VK_RIGHT: MoveCaretByKey(std::min(at + 1, Length())); return 0;
    case VK_RETURN:
      if (parent) {
        // Losing the focus commits the typed text.
        if (parent->host && parent->host->handle) SetFocus(parent->host->handle);
      } else {
        Commit();
      }
      // In a field without a parent the commit above has already run, so the handler reads the new
      // value.
      OnEnter(this);
      return 0;
    case VK_ESCAPE: SetValue(value); return 0;
    case VK_SHIFT: shift = 1; return 0;
    default: return KQ_Window::OnKey(kind, key);
  }
}

// --- mouse ---

void KQ_NumEdit::OnMouse(int event, unsigned keys, int mx, int my) {
  const auto letGo = [this] {
    ClearState(KQSTATE_CAPTURE);
    SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
  };
  if (style & KQWS_READONLY) {
    letGo();
    SetSelecting(0);
    return;
  }
  const POINT p{mx, my};
  const bool inside = PtInRect(&client, p) != 0;
  switch (event) {
    case KQ_MOUSE_MOVE:
      // While selecting, the field keeps the capture outside its client area too, so a drag can
      // run past either end of the text.
      if (selecting || inside) {
        AddState(KQSTATE_CAPTURE);
        SetCursorShape(LoadCursorA(nullptr, IDC_IBEAM));
        if (selecting) {
          // The position is just noted here. Paint does the hit test, because it has the current
          // client area, unit width and text position.
          ChangeStateBits(KQSTATE_DRAGSELECT, 0);
          clickX = mx;
          Invalidate(true);
        }
      } else {
        KQ_Window::OnMouse(event, keys, mx, my);
        letGo();
        SetSelecting(0);
      }
      return;
    case KQ_MOUSE_LDOWN:
    case KQ_MOUSE_LDBLCLK:
      // A press counts when an earlier move inside the field has taken the capture; otherwise the
      // base class gets it.
      if (!(state & KQSTATE_CAPTURE)) break;
      clickX = mx;
      ChangeStateBits(KQSTATE_CLICKCARET, 0);
      SetSelecting(1);
      Invalidate(true);
      // Paint leaves the pending click alone until the field is focused. The clicked position
      // therefore replaces the selection that KQWS_SELECTONFOCUS makes when the focus arrives.
      if (!focused && handle) SetFocus(handle);
      return;
    case KQ_MOUSE_LUP:
      SetSelecting(0);
      Invalidate(true);
      letGo();
      return;
    default: break;
  }
  KQ_Window::OnMouse(event, keys, mx, my);
  letGo();
}

// --- spin button ---

void KQ_NumEdit::CreateSpin() {
  // The size is provisional: Paint places the button at the right edge.
  spin = new KQ_SpinButton(this, 0, 0, 10, 10, 1);
  spin->Show(SW_SHOW);
  spin->OnValueChanged.Set(&KQ_NumEdit::OnSpinChanged, this);
  // These fields are written directly, so no setter runs while the button is only partly set up.
  spin->minimum = minimum;
  spin->maximum = maximum;
  spin->value = value;
  spin->step = step;
  spin->dragPixels = dragPixels;
  spin->dragSteps = dragSteps;
  if (style & KQWS_SPINDRAG) spin->AddStyle(KQWS_DRAGAREA);
  if (style & KQWS_READONLY) spin->Enable(false);
}

void KQ_NumEdit::OnSpinChanged(void* edit, KQ_Window*, double v) {
  auto* self = static_cast<KQ_NumEdit*>(edit);
  // Lets SetValue rewrite the text even while focused. That also clears userEdited, so the focus
  // change below does not parse older typed text over the stepped value.
  self->ChangeStateBits(KQSTATE_SPINNING, 0);
  self->SetValue(v);
  // Reports the stored value, which the limits may have changed from v.
  self->OnValueChanged(self, self->value);
  self->ChangeStateBits(0, KQSTATE_SPINNING);
  if (self->parent && self->parent->host && self->parent->host->handle) SetFocus(self->parent->host->handle);
}

void KQ_NumEdit::SetStyle(uint64_t newStyle) {
  // A read-only field must not take the focus, and one that becomes editable gets the bit back
  // even if the caller left it out.
  if (newStyle & KQWS_READONLY) newStyle &= ~KQWS_OWNFOCUS;
  else if (style & KQWS_READONLY) newStyle |= KQWS_OWNFOCUS;
  // Taken before the base class stores the new style. The steps after that call, such as
  // CreateSpin and SetValue, read style and need the new one.
  const uint64_t changed = style ^ newStyle;
  KQ_Window::SetStyle(newStyle);
  if (changed & KQWS_SPINBUTTON) {
    if (newStyle & KQWS_SPINBUTTON) {
      CreateSpin();
    } else if (spin) {
      spin->Close();
      spin = nullptr;
    }
    Invalidate(true);
  } else if ((changed & KQWS_SPINDRAG) && spin) {
    if (newStyle & KQWS_SPINDRAG) spin->AddStyle(KQWS_DRAGAREA);
    else spin->RemoveStyle(KQWS_DRAGAREA);
  }
  if (changed & (KQWS_NOHIGHLIGHT | KQWS_NOUNITSPACE)) Invalidate(true);
  if (changed & (KQWS_GENERALFORMAT | KQWS_ENGINEERING)) SetValue(value);
  if ((changed & KQWS_READONLY) && spin) spin->Enable(!(newStyle & KQWS_READONLY));
}

// --- paint ---

void KQ_NumEdit::Paint() {
  unitWidth = 0;
  if (style & KQWS_ENGINEERING) {
    // Measured with a fixed "M" and not the current prefix, so the number keeps its place when the
    // prefix changes.
    unitWidth = TextWidth(unit.text) + TextWidth((style & KQWS_NOUNITSPACE) ? "M" : " M");
  }
  if (spin) {
    const int h = client.bottom - client.top;
    // The button is two thirds as wide as it is high: 12 pixels for a height of 18. Its strip is
    // taken off the client area before any text is placed.
    const int w = h * 2 / 3;
    spin->MoveResize(client.right - w, client.top, w, h);
    client.right -= w;
  }
  KQ_Window::Paint();
  const int textWidth = TextWidth(name.text);
  const int textX = TextX(textWidth);
  if (focused) {
    if (state & (KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT)) {
      const uint32_t n = CharIndexAtX(this, name.text, clickX - textX);
      // A click pending together with a drag wins, and both bits are cleared; the next mouse move
      // sets the drag bit again.
      if (state & KQSTATE_CLICKCARET) caret = selectionStart = selectionEnd = static_cast<int32_t>(n);
      else ExtendSelectionTo(static_cast<int32_t>(n));
      ChangeStateBits(0, KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT);
    }
    if (handle) SetCaretPos(CaretX(), client.top);
  }
  // KQWS_NOCLAMP allows such a value to be stored; the number is then left undrawn.
  if (value < minimum || value > maximum) return;
  KQ_Window::SetTextColor(IsEnabledInTree() ? numberColor : ColorInterpolate(numberColor, backgroundColor, 2, 1));
  // Number, prefix and unit are drawn as one string, for example "4.500 kHz" with the unit "Hz".
  // The name itself stays free of them, so the commit parses just the number.
  KQString_Set_KQString(&scratch, &name);
  if (style & KQWS_ENGINEERING) {
    if (!(style & KQWS_NOUNITSPACE)) KQString_Add_Character(&scratch, ' ');
    KQString_Add_Character(&scratch, prefix);
    KQString_Add_KQString(&scratch, &unit);
  }
  SetBkColor(backgroundColor);
  TextOutEx(textX, client.top, ETO_CLIPPED, &client, scratch.text, nullptr);
  const uint32_t s = Clip(selectionStart), e = Clip(selectionEnd);
  if (!IsEnabledInTree() || !focused || s >= e || (style & KQWS_NOHIGHLIGHT)) return;
  const std::string text = name.text;
  const int left = textX + TextWidth(text.substr(0, s).c_str());
  const std::string selected = text.substr(s, e - s);
  // The selected characters are drawn a second time over the finished text, with an opaque
  // background exactly as wide as they are.
  RECT r{left, client.top, left + TextWidth(selected.c_str()), client.bottom};
  SetBkColor(selectionColor);
  KQ_Window::SetTextColor(selectedTextColor);
  TextOutEx(left, client.top, ETO_CLIPPED | ETO_OPAQUE, &r, selected.c_str(), nullptr);
}
