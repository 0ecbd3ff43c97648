/*
 * Edits one line of text held in name, with a caret and a selection kept as character indexes,
 * where selectionEnd is exclusive. Keys and clipboard calls change the text directly and ask for a
 * repaint. Once the field has the focus, mouse presses and drags only record a pixel position and
 * a state bit; the next Paint measures the text, turns the position into an index and clears the
 * bit. Paint also moves the scroll offset so the system caret stays in view. SetFocused saves the
 * text that Escape later brings back, and creates or destroys the system caret.
 */
#include "KQ_Edit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "StoreAndRepaint.h"
#include "TextSelection.h"

KQ_Edit::KQ_Edit(KQ_Window* p, int px, int py, int w, int h) : KQ_Window(p, px, py, w, h, false, KQWS_OWNFOCUS) {
  KQString_Construct(&savedText);
  KQString_Construct(&displayText);
  SetBackgroundColor(0x000000);
  SetFrameStyle(1);
  SetFrameColor(0x404040);
  SetBorderSize(2);
  // Both selection colours are derived once, here; SetForegroundColor later changes the text
  // colour alone.
  selectionBackColor = ColorInterpolate(backgroundColor, editTextColor, 2, 1);
  selectionTextColor = editTextColor;
}

KQ_Edit::~KQ_Edit() {
  KQString_Destruct(&displayText, 0);
  KQString_Destruct(&savedText, 0);
}

LRESULT KQ_Edit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) focusedBeforePress = focused != 0;
  return KQ_Window::HandleMessage(message, wParam, lParam);
}

void KQ_Edit::SetText(const char* text) {
  // The copy comes first because SetMaxLength passes the field's own buffer. A maxLength of 0
  // means no limit.
  std::string t = text ? text : "";
  if (maxLength && t.size() > maxLength) t.resize(maxLength);
  KQ_Window::SetText(t.c_str());
  // A shorter text must not leave the caret or the selection behind its end.
  caret = std::min(caret, Length());
  selectionEnd = std::min(selectionEnd, Length());
  // Clamped against the already clamped end, so the start cannot pass it: with 3 characters left,
  // a selection of 5 to 8 becomes 3 to 3, which is empty.
  selectionStart = std::min(selectionStart, selectionEnd);
}

uint32_t KQ_Edit::SetMaxLength(uint32_t n) {
  if (n == maxLength) return n;
  maxLength = n;
  if (n && Length() > n) SetText(name.text);
  return n;
}

int32_t KQ_Edit::SetAlignment(int32_t n) { return StoreAndRepaint(this, alignment, n), n; }
COLORREF KQ_Edit::SetForegroundColor(COLORREF c) { return StoreAndRepaint(this, editTextColor, c), c; }
int32_t KQ_Edit::SetHideSelection(int32_t flag) { return StoreAndRepaint(this, hideSelection, flag), flag; }
COLORREF KQ_Edit::SetSelectionBackColor(COLORREF c) { return StoreAndRepaint(this, selectionBackColor, c), c; }
COLORREF KQ_Edit::SetSelectionTextColor(COLORREF c) { return StoreAndRepaint(this, selectionTextColor, c), c; }

int32_t KQ_Edit::SetScrollOffset(int32_t px) {
  const int32_t v = std::max(px, 0);
  StoreAndRepaint(this, scrollOffset, v);
  return v;
}

// Moves the caret alone: the selection stays and no repaint is asked for, unlike PlaceCaret, which
// collapses the selection onto the caret.
void KQ_Edit::SetCaret(uint32_t position) { caret = std::min(position, Length()); }

uint32_t KQ_Edit::PlaceCaret(uint32_t position) {
  caret = selectionStart = selectionEnd = std::min(position, Length());
  Invalidate(true);
  return position;
}

uint32_t KQ_Edit::SetSelectionEnd(uint32_t position) {
  selectionEnd = std::min(position, Length());
  Invalidate(true);
  return selectionEnd;
}

void KQ_Edit::SelectAll() {
  selectionStart = 0;
  caret = selectionEnd = Length();
  Invalidate(true);
}

void KQ_Edit::ExtendSelectionTo(uint32_t position) {
  StepSelection(selectionStart, selectionEnd, caret, std::min(position, Length()));
  Invalidate(true);
}

void KQ_Edit::DeleteSelection() {
  if (!HasSelection()) return;
  // The range's last index is inclusive, hence the 1 taken off: a selection of 2 to 5 removes
  // characters 2, 3 and 4.
  KQString_Delete_Range(&name, selectionStart, std::min(selectionEnd, Length()) - 1);
  selectionEnd = selectionStart;
  caret = std::min(selectionStart, Length());
  Invalidate(true);
}

void KQ_Edit::GetDisplayText(KQString* out) const {
  // One asterisk per character keeps indexes in the shown text equal to those in name, which the
  // caret and selection rely on.
  if (style & KQWS_PASSWORD) KQString_Set_String(out, std::string(Length(), '*').c_str());
  else KQString_Set_KQString(out, &name);
}

void KQ_Edit::SetStyle(uint64_t newStyle) {
  const uint64_t changed = style ^ newStyle;
  if (changed & KQWS_PASSWORD) {
    // The password bit is switched here and handed on already in place, so the base class sees
    // only the other bits change.
    style ^= KQWS_PASSWORD;
    Invalidate(true);
  }
  KQ_Window::SetStyle((newStyle & ~KQWS_PASSWORD) | (style & KQWS_PASSWORD));
}

void KQ_Edit::Enable(bool enable) {
  KQ_Window::Enable(enable);
  DropCaretWhenDisabled(this);
}

int KQ_Edit::SetFocused(int flag) {
  flag = KQ_Window::SetFocused(flag);
  // A read-only field takes the other branch even when focused, so it gets no system caret and
  // saves no text.
  if (focused && !readOnly) {
    KQString_Set_KQString(&savedText, &name);
    if (handle) {
      const int h = client.bottom - client.top;
      CreateCaret(handle, nullptr, 1, h > 0 ? h : height - 2 * borderSize);
      ShowCaret(handle);
    }
  } else {
    DestroyCaret();
    scrollOffset = 0;
    // Their key-ups go to whichever window has the focus next.
    ChangeStateBits(0, KQSTATE_SHIFTDOWN | KQSTATE_CTRLDOWN);
  }
  Invalidate(true);
  return flag;
}

// --- clipboard ---

void KQ_Edit::Copy() {
  if (!HasSelection() || !OpenClipboard(handle)) return;
  if (EmptyClipboard()) {
    // Copying takes the shown text, so a password field puts asterisks on the clipboard.
    GetDisplayText(&displayText);
    const uint32_t end = std::min(selectionEnd, displayText.length);
    const uint32_t start = std::min(selectionStart, end);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, end - start + 1);
    if (block) {
      if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, displayText.text + start, end - start);
        p[end - start] = 0;
        GlobalUnlock(block);
        // The clipboard owns the block once SetClipboardData succeeds; only a refused block is
        // freed here.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
      } else {
        GlobalFree(block);
      }
    }
  }
  CloseClipboard();
}

void KQ_Edit::Paste() {
  // The selection goes first, which leaves the caret at its start, where the pasted text goes in.
  DeleteSelection();
  if (!OpenClipboard(handle)) return;
  HANDLE data = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr;
  if (const char* pasted = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
    // Only what comes from the clipboard is filtered: control characters and
    // bytes from 128 up; characters already in the field stay.
    std::string clean;
    for (const char* p = pasted; *p; ++p)
      if (static_cast<signed char>(*p) >= 32) clean += *p;
    const std::string text = name.text;
    const uint32_t at = std::min(caret, Length());
    selectionStart = selectionEnd = 0;
    // The joined text goes through SetText, which cuts it at maxLength: with a limit of 5, pasting
    // XYZ after the a of abc gives aXYZb.
    SetText((text.substr(0, at) + clean + text.substr(at)).c_str());
    GlobalUnlock(data);
  }
  CloseClipboard();
}

// --- keys ---

void KQ_Edit::MoveByKey(uint32_t target) {
  if (state & KQSTATE_SHIFTDOWN) ExtendSelectionTo(target);
  else PlaceCaret(target);
}

void KQ_Edit::InsertTyped(char c) {
  if (HasSelection()) DeleteSelection();
  // Checked after the selection is gone, so typing over a selection works in a full field.
  if (maxLength && Length() >= maxLength) return;
  KQString_Insert_Character(&name, caret, c);
  caret = std::min(caret + 1, Length());
  selectionStart = selectionEnd = caret;
  Invalidate(true);
}

int KQ_Edit::OnKey(int kind, unsigned key) {
  if (readOnly) return KQ_Window::OnKey(kind, key);
  const bool shiftDown = (state & KQSTATE_SHIFTDOWN) != 0, ctrlDown = (state & KQSTATE_CTRLDOWN) != 0;
  if (kind == KQ_KEY_UP) {
    if (key == VK_SHIFT) ChangeStateBits(0, KQSTATE_SHIFTDOWN);
    else if (key == VK_CONTROL) ChangeStateBits(0, KQSTATE_CTRLDOWN);
    else return KQ_Window::OnKey(kind, key);
    return 1;
  }
  if (kind == KQ_KEY_CHAR) {
    const unsigned c = key & 0xFF;
    // With Ctrl down, C, V and X arrive as the control characters 3, 22 and 24.
    if (ctrlDown && (c == 3 || c == 22 || c == 24)) {
      if (c == 22) {
        Paste();
      } else {
        Copy();
        if (c == 24) DeleteSelection();
      }
      return 1;
    }
    if (c < 32) return KQ_Window::OnKey(kind, key);
    InsertTyped(static_cast<char>(c));
    return 1;
  }
  switch (key) {
    case VK_SHIFT: ChangeStateBits(KQSTATE_SHIFTDOWN, 0); return 1;
    case VK_CONTROL: ChangeStateBits(KQSTATE_CTRLDOWN, 0); return 1;
    case VK_BACK:
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret > 0) {
        KQString_Delete_Character(&name, caret - 1);
        // Uses the caret from before the deletion: at 4, character 3 goes and the caret lands on
        // 3.
        PlaceCaret(caret - 1);
      }
      return 1;
    case VK_DELETE:
      if (HasSelection()) {
        if (shiftDown) Copy();
        DeleteSelection();
      } else if (caret < Length()) {
        KQString_Delete_Character(&name, caret);
        Invalidate(true);
      }
      return 1;
    case VK_RETURN:
      // SetFocus hands the focus over before it returns, so OnEnter runs after the move to the
      // host window.
      if (parent && parent->host && parent->host->handle) SetFocus(parent->host->handle);
      OnEnter(this);
      return 1;
    case VK_ESCAPE: SetText(savedText.text); return 1;
    case VK_LEFT: MoveByKey(caret > 0 ? caret - 1 : 0); return 1;
    case VK_HOME: MoveByKey(0); return 1;
    case VK_RIGHT: MoveByKey(std::min(caret + 1, Length())); return 1;
    case VK_END: MoveByKey(Length()); return 1;
    case VK_INSERT:
      if (shiftDown) Paste();
      else if (ctrlDown) Copy();
      return 1;
    default: return KQ_Window::OnKey(kind, key);
  }
}

// --- mouse ---

void KQ_Edit::OnMouse(int event, unsigned keys, int mx, int my) {
  if (readOnly) return;
  const bool captured = (state & KQSTATE_CAPTURE) != 0;
  switch (event) {
    case KQ_MOUSE_LDOWN:
      if (!IsEnabledInTree()) return;
      // The press that brings the focus selects everything, if selectAllOnClick is set, and drops
      // pending caret work; a later press places the caret and can start a drag.
      if (!focusedBeforePress) {
        if (!focused && handle) SetFocus(handle);
        if (selectAllOnClick) SelectAll();
        ChangeStateBits(0, KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT);
      } else {
        AddState(KQSTATE_CAPTURE);
        ChangeStateBits(KQSTATE_CLICKCARET, 0);
        pressX = mx;
      }
      focusedBeforePress = true;
      Invalidate(true);
      return;
    case KQ_MOUSE_MOVE:
      if (!captured) break;
      ChangeStateBits(KQSTATE_DRAGSELECT, 0);
      pressX = mx;
      Invalidate(true);
      return;
    case KQ_MOUSE_LUP:
      if (!captured) break;
      ClearState(KQSTATE_CAPTURE);
      ChangeStateBits(0, KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT);
      return;
    default: break;
  }
  KQ_Window::OnMouse(event, keys, mx, my);
}

// --- paint ---

int KQ_Edit::TextLeft(int textWidth) const {
  switch (alignment & 3) {
    case 1: return (client.left + client.right - textWidth) / 2;
    case 2: return client.right - textWidth - 1;
    default: return client.left + 2;
  }
}

// The right-aligned caret is measured from the text behind it, the others from the text before it.
// In an unscrolled client area from 0 to 100 with text 40 wide, the caret before the first
// character is at 1 when left aligned and at 29 when centred, one pixel left of the text at 2 and
// 30.
int32_t KQ_Edit::CaretX() {
  GetDisplayText(&displayText);
  const std::string text = displayText.text;
  const uint32_t c = std::min(caret, displayText.length);
  int cx;
  switch (alignment & 3) {
    case 1:
      cx = (client.left + client.right - TextWidth(text.c_str())) / 2 - 1 + TextWidth(text.substr(0, c).c_str());
      break;
    case 2: cx = client.right - 2 - TextWidth(text.substr(c).c_str()); break;
    default: cx = client.left + 1 + TextWidth(text.substr(0, c).c_str()); break;
  }
  return cx - scrollOffset;
}

void KQ_Edit::Paint() {
  KQ_Window::Paint();
  GetDisplayText(&displayText);
  const std::string shown = displayText.text;
  const int textWidth = TextWidth(shown.c_str());
  if (focused) {
    if (state & (KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT)) {
      const int rel = pressX + scrollOffset - TextLeft(textWidth);
      const uint32_t n = pressX + scrollOffset == 0 ? 0 : CharIndexAtX(this, shown.c_str(), rel);
      if (state & KQSTATE_CLICKCARET) caret = selectionStart = selectionEnd = std::min(n, Length());
      else StepSelection(selectionStart, selectionEnd, caret, std::min(n, Length()));
      ChangeStateBits(0, KQSTATE_CLICKCARET | KQSTATE_DRAGSELECT);
    }
    const int cx = CaretX();
    int offset = scrollOffset;
    // Scrolls just far enough: with client.right at 100 and the caret at 105, the offset grows by
    // 6 and the caret lands on 99. CaretX is asked again below because it subtracts the new
    // offset.
    if (cx >= client.right) offset += cx - client.right + 1;
    if (cx < client.left) offset -= client.left - cx;
    scrollOffset = std::max(offset, 0);
    if (handle) SetCaretPos(CaretX(), client.top);
  }
  const bool enabledInTree = IsEnabledInTree();
  KQ_Window::SetTextColor(enabledInTree ? editTextColor : ColorInterpolate(editTextColor, backgroundColor, 2, 1));
  SetBkColor(backgroundColor);
  const int textX = TextLeft(textWidth) - scrollOffset;
  TextOutEx(textX, client.top, ETO_CLIPPED, &client, shown.c_str(), nullptr);
  const uint32_t end = std::min(selectionEnd, Length());
  // The plain text is already complete here; what follows draws the selected part over it in its
  // own colours.
  if (!enabledInTree || selectionStart >= end || hideSelection || !focused) return;
  const std::string selected = shown.substr(selectionStart, end - selectionStart);
  const int left = textX + TextWidth(shown.substr(0, selectionStart).c_str());
  RECT r{left, client.top, left + 2 + TextWidth(selected.c_str()), client.bottom};
  SetBkColor(selectionBackColor);
  KQ_Window::SetTextColor(selectionTextColor);
  TextOutEx(left, client.top, ETO_CLIPPED, &r, selected.c_str(), nullptr);
}
