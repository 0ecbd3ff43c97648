#pragma once
// What the scan dialogs share: their dark face, a button with its caption
// and click, a toggle that stays down, and the focus leaving the fields
// before OK reads them.
#include <algorithm>
#include <cstring>

#include "MakeControl.h"
#include "TqdSpeedButton.h"
#include "vcl/Font.h"
#include "vcl/Form.h"

namespace scandlg {

constexpr TColor kFace = TColor(0x303030);
constexpr TColor kSelected = TColor(6513507);

using ::Numbered;

inline TqdSpeedButton* Button(TForm* Form, TWinControl* Parent, const AnsiString& Name, int L, int T, int W,
                              const char* Text, TNotifyEvent Click) {
  auto* b = MakeControl<TqdSpeedButton>(Form, Parent, Name, L, T, W, 24);
  b->SetCaption(Text);
  b->OnClick = Click;
  return b;
}

// Group 0 with AllowAllUp: a toggle of its own; a shared group: one of them.
inline TqdSpeedButton* Toggle(TForm* Form, TWinControl* Parent, const AnsiString& Name, int L, int T, int W,
                              const char* Text, int Group, bool AllowAllUp) {
  auto* b = MakeControl<TqdSpeedButton>(Form, Parent, Name, L, T, W, 22);
  b->SetCaption(Text);
  b->SetGroupIndex(Group);
  b->SetAllowAllUp(AllowAllUp);
  b->SetColor(TColor(0x505050));
  b->SetColorDown(TColor(0x181818));
  b->Font()->SetColor(clSilver);
  b->SetFontColorDown(clLime);
  return b;
}

// A value typed but not yet entered counts once the focus has left it.
inline void LeaveFields(TForm* Form) {
  if (Form->HandleAllocated() && IsChild(Form->Handle(), GetFocus())) ::SetFocus(Form->Handle());
}

// Shortens Text, while Fits says it does not fit and it is longer than 3
// characters, by putting ".." in place of its last 3 characters.
template <class Fits>
AnsiString Shortened(AnsiString Text, Fits fits) {
  while (!fits(Text) && Text.size() > 3) Text = Text.substr(0, Text.size() - 3) + "..";
  return Text;
}

inline AnsiString FixedText(const char* Field, size_t Size) { return AnsiString(Field, strnlen(Field, Size)); }

template <size_t N>
void CopyText(char (&Field)[N], const AnsiString& Value) {
  std::memset(Field, 0, N);
  std::memcpy(Field, Value.c_str(), std::min(Value.size(), N - 1));
}

}  // namespace scandlg
