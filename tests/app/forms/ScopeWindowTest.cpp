// The spectrum scope's fields, marker, peaks, files and printing, and the
// main window's three layouts, over the simulated receiver; each start in a
// process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "SpectrumBlocks.h"
#include "TempDir.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "vcl/Application.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/TimerTesting.h"

namespace {

using formtest::Press;
using formtest::Window;

constexpr int64_t kFmin = 9000, kFmax = 30000000;
constexpr int kPanelHeight = 332;

struct Range {
  int64_t Start, End, Centre, Span;
};

Range Fields(TK7formParts& W) {
  return {W.myFrequencyEdit3->Value(), W.myFrequencyEdit4->Value(), W.myFrequencyEdit5->Value(),
          W.myFrequencyEdit6->Value()};
}

OVK_CHILD(fields_and_spinners) {
  Window win;
  TK7formParts& w = win.w();
  // Each change at the receiver's ends, and the derived pair.
  const struct {
    TmyFrequencyEdit* Field;
    int64_t Value;
    Range Expected;
  } changes[] = {
      {w.myFrequencyEdit3, 1000000, {}},  // a known start
      {w.myFrequencyEdit4, 2000000, {1000000, 2000000, 1500000, 1000000}},
      {w.myFrequencyEdit3, kFmax - 15, {kFmax - 15, kFmax, kFmax - 8, 15}},
      {w.myFrequencyEdit4, kFmin + 15, {kFmin, kFmin + 15, kFmin + 7, 15}},
      {w.myFrequencyEdit6, 100000, {kFmin, kFmin + 100000, kFmin + 50000, 100000}},
      {w.myFrequencyEdit5, 20000, {kFmin, 31000, 20000, 22000}},
      {w.myFrequencyEdit5, kFmax - 1000, {kFmax - 2000, kFmax, kFmax - 1000, 2000}},
      {w.myFrequencyEdit6, 100000, {kFmax - 100000, kFmax, kFmax - 50000, 100000}},
  };
  // Setting the other fields hands the focus nowhere.
  w.myFrequencyEdit4->SetExitControl(w.qdKnob1);
  for (const auto& c : changes) {
    c.Field->SetValue(c.Value);
    if (c.Expected.End == 0) continue;
    const Range r = Fields(w);
    EXPECT_EQ(r.Start, c.Expected.Start) << c.Value;
    EXPECT_EQ(r.End, c.Expected.End) << c.Value;
    EXPECT_EQ(r.Centre, c.Expected.Centre) << c.Value;
    EXPECT_EQ(r.Span, c.Expected.Span) << c.Value;
  }
  EXPECT_EQ(w.myFrequencyEdit4->ExitControl(), w.qdKnob1);
  // RBW within its table.
  const struct {
    int Count, Index;
    const char* Text;
  } rbw[] = {{-5, 0, "15.625 Hz"}, {3, 3, "125 Hz"}, {20, 9, "8 kHz"}, {-1, 8, "4 kHz"}};
  w.qdAlignEdit2->SetTag(0);
  for (const auto& r : rbw) {
    w.myUpDown15->OnDirection(w.myUpDown15, r.Count);
    EXPECT_EQ(w.qdAlignEdit2->Tag(), r.Index);
    EXPECT_EQ(w.qdAlignEdit2->Text(), r.Text);
  }
  // VBW: 10 Hz steps below 100 Hz, 100 Hz from there.
  w.myFrequencyEdit8->SetValue(80);
  const struct {
    int Dir;
    int64_t Vbw;
  } vbw[] = {{1, 90}, {1, 100}, {1, 200}, {-1, 100}, {-1, 0}, {1, 10}};
  for (const auto& v : vbw) {
    w.myUpDown14->SetControlDir(v.Dir);
    EXPECT_EQ(w.myFrequencyEdit8->Value(), v.Vbw) << v.Dir;
  }
  return 0;
}

// A level trace of twelve points 15 Hz apart, as a sweep leaves it.
void LevelTrace(TK7formParts& W) {
  const float levels[] = {-90, -50, -90, -70, -70, -70, -90, -40, -90, -60, -90, -95};
  TmyFreqGraph* g = W.myFreqGraph1;
  g->SetRange(1000000, 1000000 + 11 * 15, 15);
  for (const char* name : {"Max", "Min", "Max - Min", "Level"}) g->AddGraphLine(name, "dB", clRed, false);
  for (int line = 0; line < 4; ++line)
    for (int i = 0; i < 12; ++i) g->ChangeSample(line, i, levels[i], false);
}

int64_t Point(int I) { return 1000000 + 15 * I; }

// The peak keys on the largest plot the zoom allows (four lines of
// 2,000,001 points) answer promptly: each costs the plot's length once,
// not that times the points of three pixels.
OVK_CHILD(peaks_on_a_large_plot) {
  Window win;
  TK7formParts& w = win.w();
  TmyFreqGraph* g = w.myFreqGraph1;
  constexpr int64_t kSteps = 2000000;
  g->ClearGraph();
  if (!g->SetRange(1000000, 1000000 + kSteps * 15, 15)) return 1;
  for (const char* name : {"Max", "Min", "Max - Min", "Level"}) g->AddGraphLine(name, "dB", clRed, false);
  uint32_t seed = 1;
  for (int64_t i = 0; i <= kSteps; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double v = -100 + static_cast<double>(seed >> 24) / 25.6;  // noise in tenths of a dB
    if (i % 250000 == 0) v = -40 - static_cast<double>(i / 250000);
    for (int line = 0; line < 4; ++line) g->AddSample(line, static_cast<int>(v * 10) / 10.0, false);
  }
  Press(w.qdSpeedButton48, false);
  const DWORD begun = GetTickCount();
  Press(w.qdSpeedButton56, false);
  EXPECT_EQ(g->MarkerFreq(), g->GetFreq(0));
  w.qdSpeedButton54->OnClick(w.qdSpeedButton54);
  EXPECT_EQ(g->MarkerFreq(), g->GetFreq(250000));
  // The marker on the noise in the middle: the next lower peak lies among
  // the noise's many small peaks, each of which the search looks at.
  int i = static_cast<int>(kSteps / 2);
  const float* level = g->GetLine(3)->Samples;
  while (level[i] > -95 || level[i] < -97) ++i;
  g->SetMarkerFreq(g->GetFreq(i));
  w.qdSpeedButton54->OnClick(w.qdSpeedButton54);
  w.qdSpeedButton55->OnAutoRepeat(w.qdSpeedButton55);
  w.qdSpeedButton57->OnAutoRepeat(w.qdSpeedButton57);
  // The four keys take about half a second (385-537 ms measured beside eight
  // busy processes and a parallel build); the bound is about twenty times
  // that, while they took tens of seconds when each point asked the plot for
  // its surroundings.
  EXPECT_LT(GetTickCount() - begun, 10000u);
  return 0;
}

OVK_CHILD(marker_and_peaks) {
  Window win;
  TK7formParts& w = win.w();
  TmyFreqGraph* g = w.myFreqGraph1;
  // Without a level trace: the box.
  g->ClearGraph();
  win.start.boxes.Answer(IDOK);
  Press(w.qdSpeedButton56, false);
  EXPECT_EQ(win.start.boxes.Last().Text, "Unable to find the maximum peak !");
  EXPECT_EQ(win.start.boxes.Last().Caption, "K7 Spectrum scope");
  LevelTrace(w);
  Press(w.qdSpeedButton48, false);
  Press(w.qdSpeedButton50, false);
  // Zoomed in to a few points at the left end: every key brings its peak
  // into view.
  g->SetZoom(4);
  g->SetDisplayTo(Point(0));
  auto inView = [g] { return g->Position() <= g->MarkerFreq() && g->MarkerFreq() <= g->Position() + g->Length(); };
  EXPECT_LT(g->Position() + g->Length(), Point(7)) << "the peak starts out of view";
  Press(w.qdSpeedButton56, false);
  EXPECT_TRUE(g->ShowMarker() && w.qdSpeedButton48->Down());
  EXPECT_EQ(g->MarkerFreq(), Point(7));
  EXPECT_TRUE(inView());
  EXPECT_FALSE(g->MarkerZoom());  // switched on and back
  const struct {
    TqdSpeedButton* Button;
    bool Repeat;
    int Point;
  } moves[] = {{w.qdSpeedButton54, false, 1}, {w.qdSpeedButton55, true, 4},  {w.qdSpeedButton55, true, 7},
               {w.qdSpeedButton57, true, 4},  {w.qdSpeedButton57, true, 1},  {w.qdSpeedButton57, true, 1},
               {w.qdSpeedButton54, false, 9}, {w.qdSpeedButton54, false, 3}, {w.qdSpeedButton54, false, 5},
               {w.qdSpeedButton54, false, 5}};
  int at = 7;
  for (const auto& m : moves) {
    // The view away from the marker, where the key has to bring it back
    // (a key that finds nothing leaves the marker and the view).
    if (m.Point != at) g->SetDisplayTo(m.Point < 6 ? Point(11) : Point(0));
    if (m.Repeat) m.Button->OnAutoRepeat(m.Button);
    else m.Button->OnClick(m.Button);
    EXPECT_EQ(g->MarkerFreq(), Point(m.Point)) << m.Button->Hint().c_str();
    EXPECT_TRUE(inView()) << m.Button->Hint().c_str();
    at = m.Point;
  }
  g->SetZoom(1);
  // Tune to the marker: not while the receiver scans.
  w.K7->SetFreq(7000000);
  w.K7->SetScanMode(1);
  Press(w.qdSpeedButton69, false);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  w.K7->SetScanMode(0);
  Press(w.qdSpeedButton69, false);
  EXPECT_EQ(w.K7->GetFreq(), Point(5));
  // The pointer: the left button tunes, the right one moves the marker.
  Press(w.qdSpeedButton48, false);
  w.myFreqGraph1->OnHoverPick(g, Point(2), ssLeft);
  EXPECT_EQ(w.K7->GetFreq(), Point(2));
  w.myFreqGraph1->OnHoverPick(g, Point(3), ssRight);
  EXPECT_EQ(g->MarkerFreq(), Point(3));
  EXPECT_TRUE(g->ShowMarker() && w.qdSpeedButton48->Down());
  w.myFreqGraph1->OnHoverPick(g, Point(4), TShiftState());
  EXPECT_EQ(w.K7->GetFreq(), Point(2));
  EXPECT_EQ(g->MarkerFreq(), Point(3));
  g->ClearGraph();
  w.myFreqGraph1->OnHoverPick(g, Point(4), ssLeft);
  EXPECT_EQ(w.K7->GetFreq(), Point(2));
  // Zoom in and out; "Clear graph" ends a sweep and the traces.
  LevelTrace(w);
  Press(w.qdSpeedButton38, false);
  EXPECT_EQ(g->Zoom(), 2);
  Press(w.qdSpeedButton37, false);
  EXPECT_EQ(g->Zoom(), 1);
  w.Sweep.SetCountForTest(3);
  Press(w.qdSpeedButton40, false);
  EXPECT_EQ(g->GetLinesCount(), 0);
  EXPECT_EQ(w.Sweep.Count(), 0);
  return 0;
}

OVK_CHILD(files_and_printing) {
  Window win;
  TK7formParts& w = win.w();
  TmyFreqGraph* g = w.myFreqGraph1;
  ovktest::TempDir dir;
  const std::string file = dir.path() + "\\scope.kss";
  LevelTrace(w);
  w.myFrequencyEdit3->SetValue(1000000);
  w.myFrequencyEdit4->SetValue(1000165);
  vcltest::FileDialogResponder files;
  files.Choose(file.c_str());
  Press(w.qdSpeedButton52, false);
  if (files.Requests().size() != 1u) return 1;
  EXPECT_TRUE(files.Requests()[0].Save);
  EXPECT_EQ(files.Requests()[0].Filter, "Spectrum scope data files|*.kss");
  // Read back into a cleared plot with other fields: Min and Diff shown, Max not.
  g->ClearGraph();
  w.myFrequencyEdit3->SetValue(5000000);
  w.myFrequencyEdit4->SetValue(6000000);
  w.qdSpeedButton34->SetDown(true);
  w.qdSpeedButton35->SetDown(false);
  w.qdSpeedButton36->SetDown(true);
  files.Choose(file.c_str());
  Press(w.qdSpeedButton51, false);
  EXPECT_FALSE(files.Requests()[1].Save);
  EXPECT_EQ(g->GetLinesCount(), 4);
  EXPECT_EQ(w.myFrequencyEdit3->Value(), 1000000);
  EXPECT_EQ(w.myFrequencyEdit4->Value(), 1000165);
  EXPECT_TRUE(g->GetShowLine(1) && g->GetShowLine(2) && g->GetShowLine(3));
  EXPECT_FALSE(g->GetShowLine(0));
  EXPECT_TRUE(g->ShowAlterScale());
  EXPECT_FLOAT_EQ(g->GetLine(3)->Samples[7], -40);
  // A damaged file leaves the plot as it was; an unwritable path fails.
  const std::string bad = dir.path() + "\\bad.kss";
  std::ofstream(bad, std::ios::binary) << "not a scope file";
  files.Choose(bad.c_str());
  win.start.boxes.Answer(IDOK);
  Press(w.qdSpeedButton51, false);
  EXPECT_EQ(win.start.boxes.Last().Text, "Failed to load the spectrum scope data !");
  EXPECT_EQ(win.start.boxes.Last().Caption, "K751 Spectrum scope");
  EXPECT_EQ(g->GetLinesCount(), 4);
  EXPECT_EQ(w.myFrequencyEdit3->Value(), 1000000);
  files.Choose((dir.path() + "\\missing\\folder\\scope.kss").c_str());
  win.start.boxes.Answer(IDOK);
  Press(w.qdSpeedButton52, false);
  EXPECT_EQ(win.start.boxes.Last().Text, "Failed to save the spectrum scope data !");
  EXPECT_EQ(win.start.boxes.Last().Caption, "K751 Spectrum scope");
  // Printing: pages on a memory printer; without a printer the box.
  auto* pages = new TMemoryPrinterTarget(2000, 2800);
  auto previous = Printer()->SetTarget(std::unique_ptr<TPrinterTarget>(pages));
  const size_t boxes = win.start.boxes.Count();
  Press(w.qdSpeedButton53, false);
  EXPECT_GT(pages->PageCount(), 0);
  EXPECT_EQ(win.start.boxes.Count(), boxes);
  Printer()->SetTarget(std::move(previous));
  win.start.boxes.Answer(IDOK);
  Press(w.qdSpeedButton53, false);
  EXPECT_EQ(win.start.boxes.Last().Text, "Print failed !");
  EXPECT_EQ(win.start.boxes.Last().Caption, "K7 Spectrum scope");
  vcltest::PrinterSetupResponder setup;
  setup.Answer(true);
  w.Printsetup1->OnClick(w.Printsetup1);
  EXPECT_EQ(setup.Count(), 1);
  return 0;
}

// Runs the layout animation to its end.
int Animate(TK7formParts& W) {
  int ticks = 0;
  while (W.ScrollTimer->Enabled() && ticks < 1000) {
    vcltest::FireTimer(*W.ScrollTimer);
    ++ticks;
  }
  return ticks;
}

void Hidden(TK7formParts& W) {
  EXPECT_EQ(W.ClientHeight(), kPanelHeight);
  EXPECT_EQ(W.Constraints().MinHeight, W.Height());
  EXPECT_EQ(W.Constraints().MaxHeight, W.Height());
  EXPECT_TRUE(W.qdSpeedButton24->Enabled() && W.qdSpeedButton60->Enabled());
  EXPECT_EQ(W.qdSpeedButton24->Kind(), qdbkDownArrow);
  EXPECT_EQ(W.qdSpeedButton60->Kind(), qdbkUpArrow);
}

void Shown(TK7formParts& W, int ScopeHeight) {
  EXPECT_EQ(W.ClientHeight(), kPanelHeight + ScopeHeight);
  const int frame = W.Height() - W.ClientHeight();
  EXPECT_EQ(W.Constraints().MinHeight, frame + kPanelHeight + W.qdPanel18->Height() + 220);
  EXPECT_EQ(W.Constraints().MaxHeight, 0);
  EXPECT_TRUE(W.qdPanel16->Enabled());
  EXPECT_FALSE(W.qdSpeedButton60->Enabled());
  EXPECT_EQ(W.qdSpeedButton24->Kind(), qdbkUpArrow);
  EXPECT_EQ(W.qdPanel16->Top(), kPanelHeight);
  EXPECT_EQ(W.qdPanel21->Height(), 0);
}

void Compact(TK7formParts& W) {
  EXPECT_EQ(W.ClientHeight(), kPanelHeight);
  EXPECT_EQ(W.qdPanel16->Top(), 0);
  EXPECT_EQ(W.qdPanel16->Height(), kPanelHeight);
  EXPECT_EQ(W.qdPanel21->Height(), 52);
  EXPECT_TRUE(W.qdPanel16->Enabled());
  EXPECT_FALSE(W.qdSpeedButton24->Enabled());
  EXPECT_EQ(W.qdSpeedButton60->Kind(), qdbkDownArrow);
}

OVK_CHILD(layouts) {
  Window win;
  TK7formParts& w = win.w();
  Hidden(w);
  const int width = w.Width();
  // The scope's 200 px are raised to the shown layout's minimum.
  Press(w.qdSpeedButton24);
  EXPECT_GT(Animate(w), 10);
  Shown(w, 276);
  // The plot fills its panel; the scope's height follows the window.
  EXPECT_EQ(w.myFreqGraph1->Height(), w.qdPanel2->Height() - 2 * w.qdPanel2->BevelWidth());
  w.SetHeight(w.Height() + 50);
  EXPECT_EQ(w.ScopeHeight, 326);
  w.SetWidth(width + 100);
  EXPECT_EQ(w.Width(), width);
  // Shown, so that the knob can take the focus: "x" hands it there from
  // wherever it was.
  w.Show();
  w.myFrequencyEdit1->SetFocus();
  EXPECT_FALSE(w.qdKnob1->Focused());
  Press(w.qdSpeedButton44, false);  // "x"
  EXPECT_FALSE(w.qdSpeedButton24->Down());
  Animate(w);
  Hidden(w);
  EXPECT_TRUE(w.qdKnob1->CanFocus());
  EXPECT_TRUE(w.qdKnob1->Focused());
  Press(w.qdSpeedButton60);
  Animate(w);
  Compact(w);
  Press(w.qdSpeedButton44, false);
  Animate(w);
  Hidden(w);
  EXPECT_GE(w.qdPanel16->Top(), kPanelHeight);
  // A layout change stops a sweep.
  w.myFrequencyEdit3->SetValue(1000000);
  w.myFrequencyEdit4->SetValue(1030000);
  Press(w.qdSpeedButton30);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  Press(w.qdSpeedButton24);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  Animate(w);
  Shown(w, 326);
  return 0;
}

void Post(HWND H, UINT Msg, WPARAM W, int X, int Y) {
  PostMessageA(H, Msg, W, MAKELPARAM(X, Y));
  Application->ProcessMessages();
}

OVK_CHILD(drags) {
  Window win;
  TK7formParts& w = win.w();
  RECT r;
  // Hidden: the bottom edge does not drag.
  GetWindowRect(w.Handle(), &r);
  Post(w.Handle(), WM_NCLBUTTONDOWN, HTNOWHERE, r.left + 100, r.bottom - 2);
  EXPECT_FALSE(w.EdgeDrag);
  w.ApplyScopeLayout(1);
  const int shown = w.Height();
  // The plot's bottom bevel, while the window stays tall enough.
  TqdPanel* p = w.qdPanel2;
  const int y = p->Height() - 1;
  Post(p->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 100, y);
  EXPECT_TRUE(w.BevelDrag);
  Post(p->Handle(), WM_MOUSEMOVE, MK_LBUTTON, 100, y + 40);
  EXPECT_EQ(w.Height(), shown + 40);
  Post(p->Handle(), WM_MOUSEMOVE, MK_LBUTTON, 100, y - 200);
  EXPECT_EQ(w.Height(), shown + 40);
  Post(p->Handle(), WM_LBUTTONUP, 0, 100, y - 200);
  EXPECT_FALSE(w.BevelDrag);
  // The window's bottom edge, within 650..1200.
  GetWindowRect(w.Handle(), &r);
  const int start = w.Height();
  Post(w.Handle(), WM_NCLBUTTONDOWN, HTBOTTOM, r.left + 100, r.bottom - 2);
  EXPECT_TRUE(w.EdgeDrag);
  const int edge = r.bottom - 2;
  POINT c{0, 0};
  ClientToScreen(w.Handle(), &c);
  const struct { int Travel, Height; } moves[] = {{30, start + 30}, {-1000, std::max(650, w.Constraints().MinHeight)}};
  for (const auto& m : moves) {
    Post(w.Handle(), WM_MOUSEMOVE, MK_LBUTTON, 100, edge + m.Travel - c.y);
    EXPECT_EQ(w.Height(), m.Height) << m.Travel;
  }
  Post(w.Handle(), WM_LBUTTONUP, 0, 100, edge - c.y);
  EXPECT_FALSE(w.EdgeDrag);
  Post(w.Handle(), WM_MOUSEMOVE, 0, 100, edge + 100 - c.y);
  EXPECT_EQ(w.Height(), std::max(650, w.Constraints().MinHeight));
  return 0;
}

// The Visible key picks the layout at start, without animation; the layout
// and the scope's height are there again after a close and start.
OVK_CHILD(start_layouts) {
  // "V" writes the keys first; "V+" starts again on what the close left.
  const int visible = arg[0] - '0';
  if (arg.size() == 1) {
    WritePrivateProfileStringA("Scope-66666666", "Visible", arg.substr(0, 1).c_str(), "ovk751.ini");
    WritePrivateProfileStringA("Scope-66666666", "Height", "300", "ovk751.ini");
  }
  {
    Window win;
    TK7formParts& w = win.w();
    EXPECT_FALSE(w.ScrollTimer->Enabled());
    if (visible == 1) Shown(w, 300);
    else if (visible == 2) Compact(w);
    else Hidden(w);
    EXPECT_EQ(w.ScopeHeight, 300);
  }
  EXPECT_EQ(GetPrivateProfileIntA("Scope-66666666", "Visible", -1, "ovk751.ini"), visible);
  EXPECT_EQ(GetPrivateProfileIntA("Scope-66666666", "Height", -1, "ovk751.ini"), 300);
  return 0;
}

class ScopeWindow : public formtest::DockedDemodulatorTest {};

TEST_F(ScopeWindow, RangeFieldsAndSpinners) { EXPECT_EQ(ovktest::RunChild("fields_and_spinners"), 0); }
TEST_F(ScopeWindow, MarkerAndPeaks) { EXPECT_EQ(ovktest::RunChild("marker_and_peaks"), 0); }
TEST_F(ScopeWindow, FilesAndPrinting) { EXPECT_EQ(ovktest::RunChild("files_and_printing"), 0); }
TEST_F(ScopeWindow, PeakKeysOnALargePlot) { EXPECT_EQ(ovktest::RunChild("peaks_on_a_large_plot"), 0); }
TEST_F(ScopeWindow, Layouts) { EXPECT_EQ(ovktest::RunChild("layouts"), 0); }
TEST_F(ScopeWindow, BevelAndEdgeDrags) { EXPECT_EQ(ovktest::RunChild("drags"), 0); }
TEST_F(ScopeWindow, LayoutAtStart) {
  for (const char* visible : {"0", "0+", "1", "1+", "2", "2+"})
    EXPECT_EQ(ovktest::RunChild("start_layouts", visible), 0) << visible;
}

}  // namespace
