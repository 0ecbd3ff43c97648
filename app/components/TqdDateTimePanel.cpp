/*
 * Keeps a clock text current on the panel through a one-second timer that is started with the
 * window and killed with it. Format and separator changes rebuild pattern_ from formats_ in
 * UpdateFormat before drawing, while time source, alignment and layout only draw again. DrawClock
 * repaints just the area inside the bevel, so a tick leaves the bevel alone, and it returns at
 * once without a window, so properties can be set before one exists.
 */
#include "TqdDateTimePanel.h"

#include <algorithm>

#include "StoreChanged.h"
#include "TextPlacement.h"
#include "vcl/FormatSettings.h"
#include "vcl/Registration.h"

namespace {
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockPeriodMs = 1000;
}  // namespace

TqdDateTimePanel::TqdDateTimePanel(TComponent* AOwner) : TqdCustomPanel(AOwner) {
  formats_.SeparatorDate = AnsiString(1, DateSeparator);
  formats_.SeparatorTime = AnsiString(1, TimeSeparator);
  pattern_ = BuildClockPattern(formats_);
}

TqdDateTimePanel::~TqdDateTimePanel() {
  // While this class still exists, so that its timer goes with the window.
  DestroyHandle();
}

void TqdDateTimePanel::SetSeparator(AnsiString& Field, const AnsiString& Value, char Locale) {
  // The locale's separator is stored in place of an empty one, so assigning an empty string while
  // it is already in use changes nothing.
  if (StoreChanged(Field, Value.empty() ? AnsiString(1, Locale) : Value)) UpdateFormat();
}

void TqdDateTimePanel::SetSeparatorDate(const AnsiString& Value) {
  SetSeparator(formats_.SeparatorDate, Value, DateSeparator);
}

void TqdDateTimePanel::SetSeparatorTime(const AnsiString& Value) {
  SetSeparator(formats_.SeparatorTime, Value, TimeSeparator);
}

void TqdDateTimePanel::SetTimeSource(TTimeSource Value) {
  if (StoreChanged(timeSource_, Value)) DrawClock();
}

void TqdDateTimePanel::SetAlignment(TAlignment Value) {
  if (StoreChanged(alignment_, Value)) DrawClock();
}

void TqdDateTimePanel::SetIndent(int Value) {
  // A full repaint is needed here: DrawClock fills only the indented area, so a larger indent
  // would leave old text standing beside it.
  if (StoreChanged(indent_, std::max(Value, 0))) Invalidate();
}

void TqdDateTimePanel::SetLayout(TTextLayout Value) {
  if (StoreChanged(layout_, Value)) DrawClock();
}

void TqdDateTimePanel::UpdateFormat() {
  pattern_ = BuildClockPattern(formats_);
  DrawClock();
}

AnsiString TqdDateTimePanel::GetDateTimeString() { return pattern_.Format(timeSource_ == tsUTC ? NowUTC() : Now()); }

void TqdDateTimePanel::DrawClock() {
  if (!HandleAllocated()) return;
  TRect r = ContentRect(indent_);
  if (r.IsEmpty()) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  const AnsiString text = GetDateTimeString();
  if (!formats_.Multiline) {
    c->DrawText(text, r, CaptionTextFlags(alignment_, layout_, false));
    return;
  }
  TEXTMETRICA tm{};
  // Measured after the font is assigned, since the metrics are those of the font in the canvas.
  GetTextMetricsA(c->Handle(), &tm);
  const int lines = pattern_.PartCount();
  // DrawText places text vertically only in single-line mode, so the block is measured by hand:
  // three lines of 16 with a leading of 2 make 52. In an area 60 high the top moves down by 4 when
  // centred and by 8 at the bottom.
  const int block = tm.tmHeight * lines + tm.tmExternalLeading * std::max(0, lines - 1);
  if (layout_ == tlCenter) r.top += (r.Height() - block) / 2;
  else if (layout_ == tlBottom && block <= r.Height()) r.top = r.bottom - block;
  c->DrawText(text, r, AlignmentTextFlags(alignment_));
}

void TqdDateTimePanel::Paint() {
  TqdCustomPanel::Paint();
  DrawClock();
}

void TqdDateTimePanel::CreateWnd() {
  TqdCustomPanel::CreateWnd();
  UpdateFormat();
  // The timer belongs to this window handle, so a re-created window has to start its own.
  SetTimer(Handle(), kClockTimer, kClockPeriodMs, nullptr);
}

void TqdDateTimePanel::DestroyWnd() {
  // Comes before the base call, which takes away the handle that KillTimer needs.
  if (HandleAllocated()) KillTimer(Handle(), kClockTimer);
  TqdCustomPanel::DestroyWnd();
}

void TqdDateTimePanel::WndProc(TMessage& Message) {
  TqdCustomPanel::WndProc(Message);
  if (Message.Msg == WM_TIMER && Message.WParam == kClockTimer) DrawClock();
}

void qdDateTimePanel::Register() { RegisterComponents("QDComponents", {"TqdDateTimePanel"}); }
