// The main window's scanner buttons, bound to its scanner, and what the
// scanner asks of the window.
#include "K7unit1.h"
#include "TqdSpeedButton.h"

void TK7form::BindScanner() {
  TScannerParts parts;
  parts.K7 = K7;
  parts.QLX = QLX;
  parts.Right = qdSpeedButton20;
  parts.Left = qdSpeedButton19;
  parts.Stop = qdSpeedButton7;
  parts.Pause = qdSpeedButton23;
  parts.SearchKind = qdSpeedButton10;
  parts.RangesKind = qdSpeedButton21;
  parts.MemoriesKind = qdSpeedButton3;
  parts.Meter = mySMeter;
  parts.MemoryNumber = myIntEdit1;
  parts.Memories = &Memories;
  parts.Exclusions = &Exclusions;
  parts.ExclusionsEnabled = &ExclusionsEnabled;
  parts.Settings = &ScanSettings;
  parts.RememberedAFC = &RememberedAFC;
  parts.Busy = &ScanBusy;
  Scanner.Bind(parts);

  qdSpeedButton20->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton20Click);
  qdSpeedButton19->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton19Click);
  qdSpeedButton7->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton7Click);
  qdSpeedButton23->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton23Click);
  for (TqdSpeedButton* kind : {qdSpeedButton21, qdSpeedButton10, qdSpeedButton3})
    kind->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton3Click);
  QLX->OnResumeScanner = TNotifyEvent(this, &TK7form::QLXResumeScanner);
}

void TK7form::qdSpeedButton20Click(TObject*) { Scanner.Start(1); }
void TK7form::qdSpeedButton19Click(TObject*) { Scanner.Start(-1); }
void TK7form::qdSpeedButton7Click(TObject*) { Scanner.Stop(); }

void TK7form::qdSpeedButton23Click(TObject*) {
  if (qdSpeedButton23->Down()) Scanner.Pause();
  else Scanner.Continue();
}

// Another scan kind cannot take over a running scan's walk.
void TK7form::qdSpeedButton3Click(TObject*) { Scanner.Stop(); }

void TK7form::QLXResumeScanner(TObject*) { Scanner.Restart(); }

void TK7form::StepMemoryChannel(int Dir) {
  if (Dir > 0) qdSpeedButton14AutoRepeat(this);
  else qdSpeedButton13AutoRepeat(this);
}

void TK7form::MemoriesChanged() { UpdateRecallList(); }

// Between two continuous rounds the Start button is up, yet the sweep runs
// for the user: the next round would undo the scan.
void TK7form::StopSweep() { Sweep.StopRunning(); }
