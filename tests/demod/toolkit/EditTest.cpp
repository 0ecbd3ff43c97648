/*
 * Drives the text fields the way a user does, with key, character and mouse messages to their
 * windows, and then checks text, caret and selection. The fixture gives each test its own root
 * window and makes shown, focused fields in it; its small helpers hold modifiers, type and select.
 * Two free functions fill and read the system clipboard, so running these tests replaces what was
 * on it. The tests at the end take a plain and a numeric field through the same steps: being
 * disabled while focused, and a modifier released under Alt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControlsHarness.h"
#include "KQ_Edit.h"
#include "KQ_NumEdit.h"

using namespace kqtest;

namespace {

// A failed ASSERT leaves only this helper, not the test that called it.
void PutOnClipboard(HWND owner, const char* text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  // From here on the system owns the block, so it is not freed here. It had to be movable memory,
  // and its size counts the terminating zero.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

std::string FromClipboard(HWND owner) {
  std::string text = "<none>";
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

class EditTest : public testing::Test {
 protected:
  // The focus is taken last, so making a second field takes it away from the first.
  KQ_Edit* Make(const char* text, int width = 120) {
    auto* e = new KQ_Edit(root.get(), 10, 10, width, 20);
    e->SetText(text);
    e->Show(SW_SHOW);
    Render(e);
    SetFocus(e->handle);
    return e;
  }
  void Down(KQ_Edit* e, UINT vk) { SendMessageA(e->handle, WM_KEYDOWN, vk, 0); }
  // Bits 30 and 31 mark a key that was down and is now going up, as in a real key-up message.
  void Up(KQ_Edit* e, UINT vk) { SendMessageA(e->handle, WM_KEYUP, vk, 0xC0000000); }
  // A key pressed with a modifier held.
  void With(KQ_Edit* e, UINT modifier, UINT vk) {
    // Sent messages do not change the system's own key state, so the field has to learn of the
    // modifier from these two messages. Without the second one it would still count as held at the
    // next key.
    Down(e, modifier);
    Key(e->handle, vk);
    Up(e, modifier);
  }
  void Type(KQ_Edit* e, const char* text) {
    for (const char* c = text; *c; ++c) Char(e->handle, *c);
  }
  // The selection is anchored at start and the caret ends up at end: 1 to 4 in "abcdef" selects
  // "bcd".
  void Select(KQ_Edit* e, uint32_t start, uint32_t end) {
    e->PlaceCaret(start);
    e->ExtendSelectionTo(end);
  }
  RootWindow root{300, 100};
};

TEST_F(EditTest, MaxLengthRefusesTypingButRoomFromASelectionCounts) {
  KQ_Edit* e = Make("abcde");
  e->SetMaxLength(5);
  e->PlaceCaret(5);
  Type(e, "f");
  EXPECT_STREQ(e->name.text, "abcde");
  // The field is full, but typing over "bc" frees two places first, so "x" fits and the caret
  // stands after it, at 2.
  Select(e, 1, 3);
  Type(e, "x");
  EXPECT_STREQ(e->name.text, "axde");
  EXPECT_EQ(e->caret, 2u);

  // Lowering the maximum cuts the present text at once. A maximum of 0 means no limit; it does not
  // bring back what was cut.
  KQ_Edit* f = Make("abcdef");
  f->SetMaxLength(3);
  EXPECT_STREQ(f->name.text, "abc");
  f->SetMaxLength(0);
  EXPECT_STREQ(f->name.text, "abc");
  f->SetText("longer than three");
  EXPECT_STREQ(f->name.text, "longer than three");
}

TEST_F(EditTest, SelectionSteps) {
  struct Case {
    std::vector<UINT> keys;  // each with Shift held
    uint32_t start, end, caret;
  } cases[] = {
      {{VK_LEFT, VK_LEFT, VK_LEFT}, 2, 5, 2},
      {{VK_LEFT, VK_LEFT, VK_LEFT, VK_RIGHT, VK_RIGHT}, 4, 5, 4},
      {{VK_LEFT, VK_RIGHT}, 5, 5, 5},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT}, 5, 7, 7},  // stops at the end
      {{VK_HOME}, 0, 5, 0},
      {{VK_END}, 5, 7, 7},
      {{VK_RIGHT, VK_HOME}, 0, 5, 0},  // across the anchor
  };
  // Each case starts with the caret at 5, which stays the anchor while Shift moves the other end.
  // Three steps left select 2 to 5, and two back right leave 4 to 5. Home after a step right swaps
  // sides: 5 to 6 becomes 0 to 5.
  KQ_Edit* e = Make("abcdefg");
  for (const Case& c : cases) {
    e->PlaceCaret(5);
    for (UINT k : c.keys) With(e, VK_SHIFT, k);
    EXPECT_EQ(e->selectionStart, c.start);
    EXPECT_EQ(e->selectionEnd, c.end);
    EXPECT_EQ(e->caret, c.caret);
  }
  // The last case left 0 to 5 selected, so there is something to collapse.
  Key(e->handle, VK_LEFT);  // without Shift the selection collapses
  EXPECT_EQ(e->selectionStart, e->selectionEnd);
}

TEST_F(EditTest, EditingKeys) {
  KQ_Edit* e = Make("hello");
  e->PlaceCaret(5);
  Key(e->handle, VK_BACK);
  EXPECT_STREQ(e->name.text, "hell");
  Key(e->handle, VK_HOME);
  // At either end of the text the key that has nothing to delete must leave it alone; the Delete
  // that follows takes the "h".
  Key(e->handle, VK_BACK);  // nothing before the caret
  Key(e->handle, VK_DELETE);
  EXPECT_STREQ(e->name.text, "ell");
  Key(e->handle, VK_END);
  Key(e->handle, VK_DELETE);  // nothing after it
  EXPECT_STREQ(e->name.text, "ell");
  Type(e, "\xE9");  // typed bytes from 128 up are kept
  EXPECT_STREQ(e->name.text, "ell\xE9");
}

TEST_F(EditTest, ClipboardCutCopyPaste) {
  struct Case {
    const char* name;
    UINT modifier, key;  // a key down, or a character when modifier is 0
    char character;
    const char *text, *clipboard;
  } cases[] = {
      {"Shift+Delete cuts", VK_SHIFT, VK_DELETE, 0, "aef", "bcd"},
      {"Ctrl+X cuts", VK_CONTROL, 0, 24, "aef", "bcd"},
      {"Ctrl+C copies", VK_CONTROL, 0, 3, "abcdef", "bcd"},
      {"Ctrl+Insert copies", VK_CONTROL, VK_INSERT, 0, "abcdef", "bcd"},
      {"plain Delete only deletes", 0, VK_DELETE, 0, "aef", "old"},
  };
  // Ctrl with a letter reaches a field as a control character, 24 for X and 3 for C, while Insert
  // and Delete come as keys. "old" is put on the clipboard first so that a plain Delete can be
  // seen to leave it there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KQ_Edit* e = Make("abcdef");
    PutOnClipboard(e->handle, "old");
    Select(e, 1, 4);
    if (c.modifier) Down(e, c.modifier);
    if (c.key) Key(e->handle, c.key);
    if (c.character) Char(e->handle, c.character);
    if (c.modifier) Up(e, c.modifier);
    EXPECT_STREQ(e->name.text, c.text);
    EXPECT_EQ(FromClipboard(e->handle), c.clipboard);
    e->Close();
    PumpPending();
  }
}

// The line break and the byte 0xF0 are dropped from the pasted text, leaving "ab", while the 0xE9
// already in the field stays. The caret remains at 1, before the inserted text.
TEST_F(EditTest, PasteFiltersOnlyThePastedText) {
  KQ_Edit* e = Make("x\xE9y");
  PutOnClipboard(e->handle, "a\r\nb\xF0");
  e->PlaceCaret(1);
  With(e, VK_SHIFT, VK_INSERT);
  EXPECT_STREQ(e->name.text, "xab\xE9y") << "the field's own characters stay";
  EXPECT_EQ(e->caret, 1u);

  // Character 22 is Ctrl+V. Replacing "2" with "abc" gives "1abc345", 7 characters, so the maximum
  // of 6 costs the field's own last "5" and not a pasted character.
  KQ_Edit* f = Make("12345");
  f->SetMaxLength(6);
  PutOnClipboard(f->handle, "abc");
  Select(f, 1, 2);
  Down(f, VK_CONTROL);
  Char(f->handle, 22);
  Up(f, VK_CONTROL);
  EXPECT_STREQ(f->name.text, "1abc34") << "the selection is replaced, the result cut to the maximum";
}

TEST_F(EditTest, PasswordShowsAndCopiesStars) {
  KQ_Edit* e = Make("secret");
  e->AddStyle(KQWS_PASSWORD);
  KQString shown;
  KQString_Construct(&shown);
  e->GetDisplayText(&shown);
  EXPECT_STREQ(shown.text, "******");
  KQString_Destruct(&shown, 0);
  Select(e, 0, 3);
  With(e, VK_CONTROL, VK_INSERT);
  EXPECT_EQ(FromClipboard(e->handle), "***");
  // Drawn exactly like a plain field holding the stars.
  KQ_Edit* stars = Make("******");
  // Neither field may have the focus while they are compared, or a caret or selection in one of
  // them would count as a difference.
  SetFocus(root.hwnd());
  auto a = Render(e), b = Render(stars);
  int differ = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) differ += a->at(x, y) != b->at(x, y);
  EXPECT_EQ(differ, 0);
  // Two blank pictures would match as well, so some green must have been drawn.
  EXPECT_GT(a->Count(0x00FF00, 0, 0, 120, 20), 0);
}

// Escape brings back the whole earlier text, not just the last key. The caret stood at 7 in
// "started" and has to come back within the 5 characters of "start". Enter calls OnEnter once and
// hands the focus to the root window.
TEST_F(EditTest, EscapeRestoresEnterCommits) {
  int entered = 0;
  KQ_Edit* e = Make("start");
  e->OnEnter.Set(&CountClick, &entered);
  e->PlaceCaret(5);
  Type(e, "ed");
  EXPECT_STREQ(e->name.text, "started");
  Key(e->handle, VK_ESCAPE);
  EXPECT_STREQ(e->name.text, "start");
  EXPECT_LE(e->caret, 5u);
  Type(e, "!");
  Key(e->handle, VK_RETURN);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(GetFocus(), root.hwnd());
  EXPECT_EQ(e->focused, 0);
}

// The selection reaches 8 when the text shrinks to 2 characters. Start, end and caret must all
// come down to the new length, so that the next character is simply appended.
TEST_F(EditTest, SetTextClampsCaretAndSelection) {
  KQ_Edit* e = Make("abcdefgh");
  Select(e, 2, 8);
  e->SetText("ab");
  EXPECT_LE(e->selectionEnd, 2u);
  EXPECT_LE(e->selectionStart, e->selectionEnd);
  EXPECT_LE(e->caret, 2u);
  Type(e, "c");  // would write past the end otherwise
  EXPECT_STREQ(e->name.text, "abc");
}

TEST_F(EditTest, ModifiersAreForgottenWithTheFocus) {
  KQ_Edit* e = Make("abc");
  Down(e, VK_SHIFT);
  Down(e, VK_CONTROL);
  SetFocus(root.hwnd());  // the key-ups go elsewhere
  SetFocus(e->handle);
  // The flags are checked after the focus has come back, so a return to the field must not revive
  // them either.
  EXPECT_EQ(e->state & (KQSTATE_SHIFTDOWN | KQSTATE_CTRLDOWN), 0u);
  e->PlaceCaret(3);
  Key(e->handle, VK_LEFT);
  EXPECT_EQ(e->selectionStart, e->selectionEnd) << "no Shift selection";
}

TEST_F(EditTest, ClicksSelectAllThenPlaceTheCaret) {
  KQ_Edit* e = Make("wide text");
  SetFocus(root.hwnd());
  // The click that brings the focus selects everything, wherever it lands; only a click in a field
  // that already has the focus places the caret.
  Mouse(e->handle, WM_LBUTTONDOWN, MK_LBUTTON, 30, 10);
  Mouse(e->handle, WM_LBUTTONUP, 0, 30, 10);
  EXPECT_EQ(e->focused, 1);
  EXPECT_EQ(e->selectionStart, 0u);
  EXPECT_EQ(e->selectionEnd, 9u);
  // The text starts 2 pixels inside the client; a click nearer the boundary
  // after "wi" than any other lands there.
  const int boundary = 2 + 2 + MeasureText("wi").cx;
  Mouse(e->handle, WM_LBUTTONDOWN, MK_LBUTTON, boundary + 1, 10);
  Render(e);
  EXPECT_EQ(e->caret, 2u);
  EXPECT_EQ(e->selectionStart, e->selectionEnd);
  // Dragging to the end selects from the caret.
  Mouse(e->handle, WM_MOUSEMOVE, MK_LBUTTON, 115, 10);
  Render(e);
  Mouse(e->handle, WM_LBUTTONUP, 0, 115, 10);
  EXPECT_EQ(e->selectionStart, 2u);
  EXPECT_EQ(e->selectionEnd, 9u);
}

// The sum below holds only if MeasureText uses the font the field draws with. Scrolling is checked
// after a Render each time, since the caret must be in view in what is drawn.
TEST_F(EditTest, CaretPastTheRightEdgeScrolls) {
  const char* text = "a text that is far too long for a narrow field";
  KQ_Edit* e = Make(text, 60);
  e->PlaceCaret(0);
  Render(e);
  EXPECT_EQ(e->scrollOffset, 0);
  Key(e->handle, VK_END);
  Render(e);
  // The caret, 1 pixel after the text's end, ends 1 pixel inside the right edge.
  const int caretX = e->client.left + 1 + MeasureText(text).cx;
  EXPECT_EQ(caretX - e->scrollOffset, e->client.right - 1);
  Key(e->handle, VK_HOME);
  Render(e);
  EXPECT_LE(e->scrollOffset, 1) << "the caret at the start is back in view";
  // Losing the focus puts the start of the text back at once, with no Render in between.
  SetFocus(root.hwnd());
  EXPECT_EQ(e->scrollOffset, 0);
}

}  // namespace

namespace {

TEST(TextFields, DisablingAFocusedFieldDropsItsFocus) {
  RootWindow root(300, 100);
  KQ_Window* fields[] = {new KQ_Edit(root.get(), 10, 10, 100, 20), new KQ_NumEdit(root.get(), 10, 40, 100, 20)};
  for (KQ_Window* f : fields) {
    f->Show(SW_SHOW);
    Render(f);
    SetFocus(f->handle);
    ASSERT_EQ(f->focused, 1);
    // Enable itself has to clear the flag, for no other window is given the focus here.
    f->Enable(false);
    EXPECT_EQ(f->focused, 0);
  }
}

}  // namespace

namespace {

// What the keyboard sends for a modifier pressed before Alt and released
// while Alt is held (the usual keyboard-layout switch): the modifier's
// release comes as a system key. Posted, so it travels the message loop as
// real input does.
void ModifierReleasedUnderAlt(HWND h, UINT modifier) {
  // In the last argument the low 1 is the repeat count, bit 29 says that Alt is held, and bits 30
  // and 31 mark a release. The modifier's release therefore has all three bits, and that of Alt
  // only the upper two.
  PostMessageA(h, WM_KEYDOWN, modifier, 0x00000001);
  PostMessageA(h, WM_SYSKEYDOWN, VK_MENU, 0x20000001);
  PostMessageA(h, WM_SYSKEYUP, modifier, static_cast<LPARAM>(0xE0000001u));
  PostMessageA(h, WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001u));
  PumpPending();
}

TEST(TextFields, AModifierReleasedWhileAltIsHeldIsNotLeftHeld) {
  RootWindow root(300, 100);
  ASSERT_TRUE(IsWindowVisible(root.hwnd()));
  auto* edit = new KQ_Edit(root.get(), 10, 10, 120, 20);
  auto* number = new KQ_NumEdit(root.get(), 10, 40, 140, 20);
  number->SetMaximum(1e6);
  for (KQ_Window* f : {static_cast<KQ_Window*>(edit), static_cast<KQ_Window*>(number)}) {
    f->Show(SW_SHOW);
    Render(f);
  }
  PutOnClipboard(root.hwnd(), "kept");

  // A modifier wrongly left held would show in each step: Shift makes Left select, Insert paste
  // and Delete cut, and Ctrl makes Insert copy. With "bc" selected, a plain Delete leaves "adef"
  // and the clipboard still says "kept".
  for (UINT modifier : {VK_SHIFT, VK_CONTROL}) {
    SCOPED_TRACE(modifier == VK_SHIFT ? "Shift" : "Ctrl");
    SetFocus(edit->handle);
    edit->SetText("abcdef");
    ModifierReleasedUnderAlt(edit->handle, modifier);
    EXPECT_EQ(edit->state & (KQSTATE_SHIFTDOWN | KQSTATE_CTRLDOWN), 0u);
    edit->PlaceCaret(4);
    Key(edit->handle, VK_LEFT);
    Key(edit->handle, VK_LEFT);
    EXPECT_EQ(edit->caret, 2u);
    EXPECT_EQ(edit->selectionStart, edit->selectionEnd) << "plain Left selects nothing";
    edit->PlaceCaret(1);
    edit->ExtendSelectionTo(3);
    Key(edit->handle, VK_INSERT);
    EXPECT_EQ(FromClipboard(root.hwnd()), "kept") << "plain Insert neither copies nor pastes";
    EXPECT_STREQ(edit->name.text, "abcdef");
    Key(edit->handle, VK_DELETE);
    EXPECT_STREQ(edit->name.text, "adef");
    EXPECT_EQ(FromClipboard(root.hwnd()), "kept") << "plain Delete does not cut";

    // The numeric field keeps its Shift in a member of its own, so it is checked apart. The digits
    // give Left something to move over, and 12345 is below the maximum set above.
    SetFocus(number->handle);
    for (const char* c = "12345"; *c; ++c) Char(number->handle, *c);
    ModifierReleasedUnderAlt(number->handle, modifier);
    EXPECT_EQ(number->shift, 0);
    Key(number->handle, VK_END);
    Key(number->handle, VK_LEFT);
    Key(number->handle, VK_LEFT);
    EXPECT_EQ(number->selectionStart, number->selectionEnd) << "plain Left selects nothing";
    SetFocus(root.hwnd());
  }
}

}  // namespace
