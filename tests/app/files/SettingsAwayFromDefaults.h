/*
 * Fills one settings record with fixed values for tests that write settings to a file, read them
 * back and expect an equal record. A field added to the settings needs a line here with a value
 * other than its default, or the comparison cannot tell a lost key from a kept one.
 */
#pragma once
// Settings with every key away from its default, so that a key that does not
// come back shows.
#include "K7Settings.h"

namespace settingstest {

inline TK7Settings AwayFromDefaults() {
  TK7Settings s;
  s.Frequency = 14250000;
  s.CalFile = "mine.cal";
  s.AGC = 0;
  s.Attenuator = true;
  s.Squelch = -95;
  s.Power = false;
  s.IFGain = 33;
  s.AFC = true;
  s.Volume = 10;
  s.Mode = 1;
  s.Vfo[0] = {7050000, 4, 2400, -300};
  s.Vfo[1] = {3600000, 5, 2700, 100};
  s.Vfo[3] = {-1, 14, 15000, 3000};
  s.ActiveVfo = 3;
  s.MHz = false;
  s.StayOnTop = true;
  s.Left = 2;
  s.Top = 40;
  s.Demodulator = "Other";
  s.MemoryFile = "D:\\lists\\club.k7m";
  s.Step = 9000;
  s.AutoStep = true;
  s.LocalTime = true;
  s.DelayMs = 7000;
  s.ResumeRule = 0;
  // Bits 0 and 15 set, so a value cut at either end shows.
  s.MemGroups = 0x8001;
  s.EnableGroups = true;
  s.StopOnFound = true;
  s.ScanKind = 2;
  s.ScopeVisible = 2;
  s.ScopeHeight = 333;
  s.ScopeStart = 100000;
  s.ScopeStop = 30000000;
  s.VBW = 3000;
  s.RBW = 7;
  s.Continuous = true;
  s.ShowMin = s.ShowMax = s.ShowDiff = s.DoAvg = s.ShowMarker = s.MarkerZoom = s.DeltaMode = false;
  s.Period = 60;
  s.SweepGain = 20;
  s.SMeterUnit = 2;
  s.SMeterPeak = 1;
  s.SMeterAvg = true;
  s.SMeterAvgTime = 4;
  s.ExclusionsEnabled = false;
  return s;
}

}  // namespace settingstest
