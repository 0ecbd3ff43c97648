// The main window's side of the slave link: its timer and the receiver's
// recording event go to the link, and the window folds, shows its scope and
// reports its tuning when the link asks.
#include "K7unit1.h"
#include "TmyLabel.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"

void TK7form::BindSlaveLink() {
  MSMTimer->OnTimer = TNotifyEvent(this, &TK7form::MSMTimerTimer);
  K7->OnRecording = TRecordingEvent(this, &TK7form::K7Recording);
  Slave.Bind({this, K7, QLX, MSMTimer, qdKnob1, &DemodulatorName});
}

void TK7form::MSMTimerTimer(TObject*) { Slave.TimerTick(); }

void TK7form::K7Recording(TObject*, CONST_DEMODSIGNAL State, RECORDINGPARAMS*) { Slave.RecordingChanged(State); }

void TK7form::FoldForSlave() {
  // The layout's fixed width and height were taken with the frame: they go
  // while the frame does, and are taken again from the borderless window.
  Constraints().MinWidth = Constraints().MaxWidth = 0;
  Constraints().MinHeight = Constraints().MaxHeight = 0;
  SetBorderStyle(bsNone);
  SetClientHeight(qdPanel1->Height());
  FixWidth();
  SetHiddenHeight();
  // Off the screen until the master places the window.
  SetPosition(poDesigned);
  SetBounds(30000, 30000, Width(), Height());
  // The master decides which receiver is in front.
  if (Stayontop1->Checked()) Stayontop1Click(this);
  Stayontop1->SetVisible(false);
  Exit1->SetCaption("Close this receiver");
  // The scope stays folded: the compact arrow takes the whole strip.
  const int right = qdSpeedButton60->Left() + qdSpeedButton60->Width();
  qdSpeedButton24->SetVisible(false);
  qdSpeedButton60->SetBounds(qdSpeedButton24->Left(), qdSpeedButton60->Top(), right - qdSpeedButton24->Left(),
                             qdSpeedButton60->Height());
}

void TK7form::ShowLinkedScope() {
  qdSpeedButton24->SetDown(false);
  qdSpeedButton24->SetKind(qdbkDownArrow);
  qdSpeedButton44->SetVisible(true);
}

void TK7form::ReportTuning() {
  myLabel16->SetCaption("");
  OVFreqChange(this);
  myFrequencyEdit1ValueChange(this);
}
