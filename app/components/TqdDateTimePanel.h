#pragma once
// Unit qdDateTimePanel: a clock on a bevelled panel. It redraws itself
// every second from the system time (UTC or local) through a pattern built
// from its format properties.
#include "ClockPattern.h"
#include "StoreChanged.h"
#include "TqdCustomPanel.h"

enum TTimeSource { tsUTC, tsLocal };

class TqdDateTimePanel : public TqdCustomPanel {
 public:
  explicit TqdDateTimePanel(TComponent* AOwner);
  ~TqdDateTimePanel() override;

  TDayFormat DayFormat() const { return formats_.Day; }
  void SetDayFormat(TDayFormat Value) { SetFormat(formats_.Day, Value); }
  TMonthFormat MonthFormat() const { return formats_.Month; }
  void SetMonthFormat(TMonthFormat Value) { SetFormat(formats_.Month, Value); }
  TYearFormat YearFormat() const { return formats_.Year; }
  void SetYearFormat(TYearFormat Value) { SetFormat(formats_.Year, Value); }
  THourFormat HourFormat() const { return formats_.Hour; }
  void SetHourFormat(THourFormat Value) { SetFormat(formats_.Hour, Value); }
  TMinuteFormat MinuteFormat() const { return formats_.Minute; }
  void SetMinuteFormat(TMinuteFormat Value) { SetFormat(formats_.Minute, Value); }
  TSecondFormat SecondFormat() const { return formats_.Second; }
  void SetSecondFormat(TSecondFormat Value) { SetFormat(formats_.Second, Value); }
  TAMPMFormat AMPMFormat() const { return formats_.AMPM; }
  void SetAMPMFormat(TAMPMFormat Value) { SetFormat(formats_.AMPM, Value); }
  TDayOfWeekFormat DayOfWeekFormat() const { return formats_.DayOfWeek; }
  void SetDayOfWeekFormat(TDayOfWeekFormat Value) { SetFormat(formats_.DayOfWeek, Value); }
  // An empty separator stands for the locale's.
  const AnsiString& SeparatorDate() const { return formats_.SeparatorDate; }
  void SetSeparatorDate(const AnsiString& Value);
  const AnsiString& SeparatorTime() const { return formats_.SeparatorTime; }
  void SetSeparatorTime(const AnsiString& Value);
  // Weekday, time and date on lines of their own, or on one line.
  bool Multiline() const { return formats_.Multiline; }
  void SetMultiline(bool Value) { SetFormat(formats_.Multiline, Value); }

  TTimeSource TimeSource() const { return timeSource_; }
  void SetTimeSource(TTimeSource Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  int Indent() const { return indent_; }
  void SetIndent(int Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);

  // The current pattern.
  AnsiString FormatStr() const { return pattern_.FormatStr(); }
  // Builds the pattern from the format properties and draws the clock.
  void UpdateFormat();
  // The time now, from the time source, as the clock shows it.
  AnsiString GetDateTimeString();

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  // Draws the clock over what it showed.
  void DrawClock();

 private:
  template <class T>
  void SetFormat(T& Field, T Value) {
    if (StoreChanged(Field, Value)) UpdateFormat();
  }
  void SetSeparator(AnsiString& Field, const AnsiString& Value, char Locale);

  TClockFormats formats_;
  TClockPattern pattern_;
  TTimeSource timeSource_ = tsLocal;
  TAlignment alignment_ = taCenter;
  int indent_ = 0;
  TTextLayout layout_ = tlCenter;
};

namespace qdDateTimePanel {
void Register();
}
