/*
 * Turns the clock's format choices into pattern pieces and the pieces into text. BuildClockPattern
 * fills a TClockPattern, whose methods join the same three parts in the same order, either as
 * patterns or already formatted.
 */
#include "ClockPattern.h"

#include <functional>
#include <initializer_list>

namespace {

using TPieceText = std::function<AnsiString(const AnsiString& Piece)>;

// The pieces that are not empty, each turned into text, joined by Separator.
AnsiString JoinShown(std::initializer_list<AnsiString> Pieces, const AnsiString& Separator,
                     const TPieceText& Text = nullptr) {
  AnsiString joined;
  bool first = true;
  for (const AnsiString& piece : Pieces) {
    // Skipped before the separator is added, so a hidden piece leaves no stray one: hour and
    // second alone give "hh:ss" with a colon.
    if (piece.empty()) continue;
    if (!first) joined += Separator;
    first = false;
    joined += Text ? Text(piece) : piece;
  }
  return joined;
}

}  // namespace

TClockPattern BuildClockPattern(const TClockFormats& F) {
  // The enum values index these tables, so each must keep its enum's order, the empty entry first.
  static const char* const day[] = {"", "d", "dd"};
  static const char* const month[] = {"", "m", "mm", "mmm", "mmmm"};
  static const char* const year[] = {"", "yy", "yyyy"};
  static const char* const hour[] = {"", "h", "hh"};
  static const char* const minute[] = {"", "n", "nn"};
  static const char* const second[] = {"", "s", "ss"};
  static const char* const ampm[] = {"", "am/pm", "a/p", "ampm"};
  static const char* const weekday[] = {"", "ddd", "dddd"};
  TClockPattern p;
  // The marker follows the join without a separator, as in "hh:nnam/pm".
  p.Time = JoinShown({hour[F.Hour], minute[F.Minute], second[F.Second]}, F.SeparatorTime) + ampm[F.AMPM];
  p.Date = JoinShown({day[F.Day], month[F.Month], year[F.Year]}, F.SeparatorDate);
  p.Weekday = weekday[F.DayOfWeek];
  p.LineBreak = F.Multiline ? "\r\n" : " ";
  return p;
}

AnsiString TClockPattern::FormatStr() const { return JoinShown({Weekday, Time, Date}, LineBreak); }

int TClockPattern::PartCount() const { return !Weekday.empty() + !Time.empty() + !Date.empty(); }

AnsiString TClockPattern::Format(TDateTime Value) const {
  return JoinShown({Weekday, Time, Date}, LineBreak,
                   [Value](const AnsiString& pattern) { return FormatDateTime(pattern, Value); });
}
