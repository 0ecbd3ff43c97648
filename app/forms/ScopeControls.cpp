// The spectrum scope's controls: the range fields, the resolution and video
// bandwidth spinners, the trace and marker buttons, zoom, clearing and the
// plot's pointer.
#include "K7unit1.h"
#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"

namespace {

// Sets a range field without handing the focus on to its exit control.
void SetInPlace(TmyFrequencyEdit* Field, int64_t Value) {
  TWinControl* exit = Field->ExitControl();
  // The exit control is taken off only around the write and put back right after it, so a value
  // the user enters later still moves the focus as before.
  Field->SetExitControl(nullptr);
  Field->SetValue(Value);
  Field->SetExitControl(exit);
}

}  // namespace

// Dereferences the controls directly, so every one of them has to exist before this runs. The
// sweep gets its parts first and the handlers are attached afterwards, because many of them do
// nothing but forward to the sweep.
void TK7form::BindScope() {
  TSweepParts parts;
  parts.Window = this;
  parts.K7 = K7;
  parts.QLX = QLX;
  parts.Start = qdSpeedButton30;
  parts.Pause = qdSpeedButton32;
  parts.Continuous = qdSpeedButton33;
  parts.Average = qdSpeedButton47;
  parts.Graph = myFreqGraph1;
  parts.RangeStart = myFrequencyEdit3;
  parts.RangeEnd = myFrequencyEdit4;
  parts.Field5 = myFrequencyEdit5;
  parts.Field6 = myFrequencyEdit6;
  parts.Smoothing = myFrequencyEdit8;
  parts.IFGain = myIntEdit2;
  parts.SweepGain = myIntEdit8;
  parts.Knob = qdKnob1;
  parts.Resolution = qdAlignEdit2;
  parts.Meter = mySMeter;
  // The same flag BindScanner hands to the scanner: scan and sweep share one remembered AFC state,
  // so a change in how either uses it affects the other.
  parts.RememberedAFC = &RememberedAFC;
  Sweep.Bind(parts);

  // Covers only handlers with the plain one-argument signature. Auto-repeat, direction and mouse
  // events have types or event slots of their own and are bound one by one below.
  auto click = [this](TqdSpeedButton* B, void (TK7form::*Handler)(TObject*)) {
    B->OnClick = TNotifyEvent(this, Handler);
  };
  click(qdSpeedButton30, &TK7form::qdSpeedButton30Click);
  click(qdSpeedButton31, &TK7form::qdSpeedButton31Click);
  click(qdSpeedButton32, &TK7form::qdSpeedButton32Click);
  click(qdSpeedButton34, &TK7form::qdSpeedButton34Click);
  click(qdSpeedButton35, &TK7form::qdSpeedButton35Click);
  click(qdSpeedButton36, &TK7form::qdSpeedButton36Click);
  click(qdSpeedButton48, &TK7form::qdSpeedButton48Click);
  click(qdSpeedButton49, &TK7form::qdSpeedButton49Click);
  click(qdSpeedButton50, &TK7form::qdSpeedButton50Click);
  click(qdSpeedButton37, &TK7form::qdSpeedButton37Click);
  click(qdSpeedButton38, &TK7form::qdSpeedButton38Click);
  click(qdSpeedButton40, &TK7form::qdSpeedButton40Click);
  click(qdSpeedButton69, &TK7form::qdSpeedButton69Click);
  click(qdSpeedButton56, &TK7form::qdSpeedButton56Click);
  click(qdSpeedButton54, &TK7form::qdSpeedButton54Click);
  click(qdSpeedButton51, &TK7form::qdSpeedButton51Click);
  click(qdSpeedButton52, &TK7form::qdSpeedButton52Click);
  click(qdSpeedButton53, &TK7form::qdSpeedButton53Click);
  click(qdSpeedButton24, &TK7form::qdSpeedButton24Click);
  click(qdSpeedButton60, &TK7form::qdSpeedButton60Click);
  click(qdSpeedButton44, &TK7form::qdSpeedButton44Click);
  qdSpeedButton57->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton57AutoRepeat);
  qdSpeedButton55->OnAutoRepeat = TNotifyEvent(this, &TK7form::qdSpeedButton55AutoRepeat);
  Printsetup1->OnClick = TNotifyEvent(this, &TK7form::Printsetup1Click);
  K7->OnBlockScan = TBlockScanEvent(this, &TK7form::K7BlockScan);
  // Enter and Esc in a range field give the keys back to tuning.
  for (TmyFrequencyEdit* f : {myFrequencyEdit3, myFrequencyEdit4, myFrequencyEdit5, myFrequencyEdit6}) {
    // One handler serves all four fields and tells them apart by Sender.
    f->OnValueChange = TNotifyEvent(this, &TK7form::myFrequencyEdit3ValueChange);
    f->SetExitControl(qdKnob1);
  }
  myUpDown15->OnDirection = TDirectionEvent(this, &TK7form::myUpDown15Direction);
  // This spinner steps the field itself, and its handler only picks the step size. myUpDown15 is
  // given no field here, so its handler has to do the stepping.
  myUpDown14->SetFrequencyEdit(myFrequencyEdit8);
  myUpDown14->OnDirection = TDirectionEvent(this, &TK7form::myUpDown14Direction);
  myFreqGraph1->OnHoverPick = THoverPickEvent(this, &TK7form::myFreqGraph1HoverPick);
  ScrollTimer->OnTimer = TNotifyEvent(this, &TK7form::SSTimer1);
  qdPanel2->OnResize = TNotifyEvent(this, &TK7form::qdPanel2Resize);
  qdPanel2->OnMouseDown = TMouseEvent(this, &TK7form::qdPanel2MouseDown);
  qdPanel2->OnMouseMove = TMouseMoveEvent(this, &TK7form::qdPanel2MouseMove);
  qdPanel2->OnMouseUp = TMouseEvent(this, &TK7form::qdPanel2MouseUp);
  qdPanel1->OnMouseMove = TMouseMoveEvent(this, &TK7form::qdPanel1MouseMove);
  qdKnob1->OnMouseDown = TMouseEvent(this, &TK7form::qdKnob1MouseDown);
  qdKnob1->OnMouseUp = TMouseEvent(this, &TK7form::qdKnob1MouseUp);
  // The scope panel fills what the control panel leaves.
  qdPanel1->SetAlign(alTop);
  // Run once by hand, after the alignment is set, so that the first layout does not wait for a
  // resize event.
  qdPanel2Resize(qdPanel2);
}

// ---- range, resolution and video bandwidth ----------------------------------------------------

void TK7form::myFrequencyEdit3ValueChange(TObject* Sender) {
  // Setting the other fields runs this again: the first run decides.
  static bool busy = false;
  if (busy) return;
  busy = true;
  TmyFrequencyEdit* const fields[] = {myFrequencyEdit3, myFrequencyEdit4, myFrequencyEdit5, myFrequencyEdit6};
  // Ends at 3 when Sender is none of the first three, so the last field needs no test. The order
  // of this array has to match RangeField and the values array below, as the index is cast to the
  // one and used in the other.
  int changed = 0;
  while (changed < 3 && fields[changed] != Sender) ++changed;
  const scope::ScopeRange r = scope::ApplyRangeRule(
      {myFrequencyEdit3->Value(), myFrequencyEdit4->Value(), myFrequencyEdit5->Value(), myFrequencyEdit6->Value()},
      static_cast<scope::RangeField>(changed), K7->K7Facilities().MinFrequency, K7->K7Facilities().MaxFrequency);
  const int64_t values[] = {r.Start, r.End, r.Centre, r.Span};
  // The changed side's rule first, then the derived pair.
  const int order[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};
  // The comparison picks the row. After an edit of the end (index 1) the writes go start, centre,
  // span; after an edit of the centre (index 2) they go span, start, end. The edited field itself
  // is not written.
  for (int i : order[changed >= 2])
    if (i != changed) SetInPlace(fields[i], values[i]);
  // Released only after the last write; any earlier, a nested run would apply the rule to a
  // half-updated set of fields.
  busy = false;
}

void TK7form::myUpDown15Direction(TObject*, int Val) {
  // The Tag holds the index of the chosen resolution, and the text is derived from it. At index 0
  // a step of -1 stays at 0, and the top entry, RESOLUTION_COUNT - 1, holds in the same way.
  const int index = std::clamp(qdAlignEdit2->Tag() + Val, 0, RESOLUTION_COUNT - 1);
  qdAlignEdit2->SetTag(index);
  qdAlignEdit2->SetText(ResolutionText(index));
}

// The spinner applies its step after this: fine steps below 100 Hz.
void TK7form::myUpDown14Direction(TObject*, int) { myUpDown14->Step = scope::VbwStep(myFrequencyEdit8->Value()); }

// ---- traces, marker and zoom -----------------------------------------------------------------

// ---- the sweep's buttons, bound to the sweep ---------------------------------------

void TK7form::qdSpeedButton30Click(TObject*) { Sweep.Start(); }
void TK7form::qdSpeedButton31Click(TObject*) { Sweep.Stop(); }

// The button's state decides, not the click: down pauses the sweep, up lets it go on.
void TK7form::qdSpeedButton32Click(TObject*) {
  if (qdSpeedButton32->Down()) Sweep.Pause();
  else Sweep.Continue();
}

void TK7form::K7BlockScan(TObject* Sender, double Level, bool Last) { Sweep.K7BlockScan(Sender, Level, Last); }

// Counterpart of StopSweep, which ends the sweep for the scanner.
void TK7form::StopScan() { Scanner.Stop(); }

void TK7form::ApplyIFGain(TObject* From) { myIntEdit2ValueChange(From); }

// Brings the graph in line with the three trace buttons. The handlers read Down() and ignore their
// sender, so they can be called without a click.
void TK7form::ShowChosenTraces() {
  qdSpeedButton34Click(this);
  qdSpeedButton35Click(this);
  qdSpeedButton36Click(this);
}

void TK7form::qdSpeedButton34Click(TObject*) { myFreqGraph1->SetShowLine(1, qdSpeedButton34->Down()); }

void TK7form::qdSpeedButton35Click(TObject*) { myFreqGraph1->SetShowLine(0, qdSpeedButton35->Down()); }

void TK7form::qdSpeedButton36Click(TObject*) {
  myFreqGraph1->SetShowLine(2, qdSpeedButton36->Down());
  myFreqGraph1->SetShowAlterScale(qdSpeedButton36->Down());
}

void TK7form::qdSpeedButton48Click(TObject*) { myFreqGraph1->SetShowMarker(qdSpeedButton48->Down()); }

void TK7form::qdSpeedButton49Click(TObject*) { myFreqGraph1->SetDeltaMode(qdSpeedButton49->Down()); }

void TK7form::qdSpeedButton50Click(TObject*) { myFreqGraph1->SetMarkerZoom(qdSpeedButton50->Down()); }

// Each click starts from the graph's present factor, so clicks compound: from 8, the first asks
// for 4 and the next for 2.
void TK7form::qdSpeedButton37Click(TObject*) { myFreqGraph1->SetZoom(myFreqGraph1->Zoom() / 2); }

void TK7form::qdSpeedButton38Click(TObject*) { myFreqGraph1->SetZoom(myFreqGraph1->Zoom() * 2); }

void TK7form::qdSpeedButton40Click(TObject*) { Sweep.TracesCleared(); }

void TK7form::qdSpeedButton69Click(TObject*) {
  // Tunes to the marker only while it is shown, and leaves the receiver alone while it is in scan
  // mode.
  if (myFreqGraph1->ShowMarker() && !K7->GetScanMode()) K7->SetFreq(myFreqGraph1->MarkerFreq());
}

void TK7form::myFreqGraph1HoverPick(TObject*, int64_t Freq, TShiftState Shift) {
  if (myFreqGraph1->GetLinesCount() == 0) return;
  // Hovering without a button changes nothing. With both held, the left one wins and the receiver
  // is tuned.
  if (Shift & ssLeft) {
    K7->SetFreq(Freq);
  } else if (Shift & ssRight) {
    myFreqGraph1->SetMarkerFreq(Freq);
    // The click handler copies the button's state to the graph, so the button has to be down
    // before it is called.
    qdSpeedButton48->SetDown(true);
    qdSpeedButton48Click(qdSpeedButton48);
  }
}
