/*
 * Draws a demodulator's signal flow as a block diagram with selectable probe points, and plots the
 * spectra at two of them side by side with their level and phase difference at a common marker.
 * ProbeA (left, red) and ProbeB (right, blue) are the state that ties it together: a mouse click
 * changes one and invalidates the window, and Paint then checks the choice against the live
 * points, adapts the displays and tells the DSP what to deliver. FeedSamples copies the samples of
 * both points while holding the engine's lock, passes them to the displays and refreshes the
 * read-outs.
 */
#include "StudyWindow.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "DemodPanel.h"
#include "DiagramImages.h"
#include "KQ_Button.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_SystemDialogs.h"
#include "MarkerLevelLabel.h"
#include "ModeTable.h"
#include "ShownControl.h"
#include "SignalDisplay.h"

namespace {

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kMagenta = 0xFF00FF, kGreen = 0x00FF00;
constexpr int kProbeBufferSamples = 512;

// The probe buffer of a selection bit, or null.
const std::vector<int16_t>* ProbeBuffer(const DemodPanel* panel, int32_t bit) {
  // Only bits 0 to 7 have a buffer; for any other bit CopyProbe gets null and delivers no samples.
  return bit >= 0 && bit < 8 ? &panel->Engine.ProbeBuffers[bit] : nullptr;
}

// A read-out edit: no keyboard focus, no unit space, any number of digits.
KQ_NumEdit* Readout(KQ_Window* parent, int x, double minimum, double maximum, const char* unit) {
  auto* edit = new KQ_NumEdit(parent, x, 362, 60, 18);
  edit->SetStyle(edit->style | KQWS_NOUNITSPACE | KQWS_READONLY);
  edit->SetAlignment(2);
  edit->SetMinimum(minimum);
  edit->SetMaximum(maximum);
  edit->SetUnit(unit);
  edit->SetDigits(-1);
  return Shown(edit);
}

}  // namespace

StudyWindow::StudyWindow(DemodPanel* panel) : KQ_PopupWindow(panel, 10, 10, 636, 384, true), Panel(panel) {
  CenterOnScreen();
  KQString_Construct(&LabelText);
  KQString_Construct(&FrequencyText);
  font.SetFaceName("Arial");
  RemoveStyle(KQWS_QUITONDESTROY | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  LeftDisplay = new SignalDisplay(this, 4, 206, 312, 152);
  RightDisplay = new SignalDisplay(this, 320, 206, 312, 152);
  SetUpDisplay(LeftDisplay);
  SetUpDisplay(RightDisplay);
  Shown(new KQ_Label(this, 28, 362, 48, 18, "Left/Right", 6));
  LevelDifference = Readout(this, 78, -100, 100, "dB");
  PhaseDifference = Readout(this, 140, -180, 360, "\xBA");
  Shown(new KQ_Button(this, 550, 362, 60, 18, "Help"))->OnClick.Set(&StudyWindow::ShowHelp, this);
  UpdateTitle();
}

StudyWindow::~StudyWindow() {
  // A panel that closes its tool windows first has already let go of this
  // one; only while the panel still names it is the panel there to call.
  if (Panel && Panel->ActiveStudyWindow.load() == this) {
    // The panel's pointer is cleared before the stream is stopped, so whoever reads it from here
    // on no longer finds this window.
    Panel->ActiveStudyWindow = nullptr;
    Panel->Engine.StopProbeStream();
  }
  KQString_Destruct(&LabelText, 0);
  KQString_Destruct(&FrequencyText, 0);
}

// Gives both displays the same starting state. The rate, frequency range and FFT size hold only
// until Paint calls ApplyProbe for the chosen point; the marker starts at the frequency kept in
// the settings.
void StudyWindow::SetUpDisplay(SignalDisplay* d) {
  d->SetPlotKind(PlotSpectrum);
  d->SetSampleRate(48000.0f);
  d->SetMaxFrequency(24000.0);
  d->SetFftSize(512);
  d->SetMarkerCount(1);
  d->SetMarker(0, Panel->Settings.StudyMarkerFrequency, 0x0000FF, 1, 0, 0, 1);
  d->SetGridDivisions(10);
  if (d->GetFft()) KQFFT_WindowType(d->GetFft(), KQFFT_WINDOW_HANN);
  d->SetStyle(d->style & ~SDS_READOUT);
  d->LabelHook.Set(&StudyWindow::DrawMarkerLabel, this);
  d->OnDrag.Set(&StudyWindow::OnMarkerDragged, this);
  d->Show(SW_SHOW);
}

void StudyWindow::UpdateTitle() {
  const int row = RowOfModeId(Panel->Settings.ModeId);
  // A mode without a table row leaves the present caption in place.
  if (row < 0) return;
  char caption[64];
  // At most four characters of the name are used, so the caption needs no more than 26 characters
  // plus the terminator.
  std::snprintf(caption, sizeof caption, "%.4s Demodulator Structure", ModeTable[row].name);
  SetText(caption);
  Invalidate(true);
}

// Bit n of the result is set when point n can be chosen in the panel's present state. A button
// that does not exist counts as up. Paint and ProbeAt both ask here, so the marks drawn and the
// points that respond to the mouse follow the same rule.
uint32_t StudyWindow::LiveProbeMask() const {
  const DemodPanel* p = Panel;
  study::ProbeState s{};
  s.usbReceiver = p->StartMode == kStartUsb;
  s.isb = p->DemodKind == kDemodKindIsb;
  s.playDown = p->PlayButton && p->PlayButton->down;
  s.recordDown = p->RecordButton && p->RecordButton->down;
  s.ifDown = p->IfButton && p->IfButton->down;
  s.secondaryAudio = p->Settings.SecondaryOutput == 2;
  return study::LiveProbeMask(s);
}

void StudyWindow::ApplyProbe(SignalDisplay* display, int32_t probe) {
  const double rate = study::ProbeRate(probe);
  display->SetSampleRate(static_cast<float>(rate));
  // The spectrum ends at half the sample rate: 48,000 Hz gives a range up to 24,000 Hz.
  display->SetMaxFrequency(rate * 0.5);
  display->SetFftSize(study::ProbeFftLength(probe));
}

void StudyWindow::Paint() {
  KQ_PopupWindow::Paint();
  using namespace diagram;
  const DemodPanel* p = Panel;
  auto draw = [this](const KQ_Image* image, int px) {
    DrawImage(image, px, kTop, image->width, image->height, 0, 0, image->width, image->height);
  };
  const bool isb = p->DemodKind == kDemodKindIsb;
  draw(InputPart(), kInputX);
  draw(AgcPart(p->Settings.SagcSpeed != 0 && p->DemodKind != kDemodKindFm), kAgcX);
  draw(OutputPart(isb), kOutputX);
  if (isb) {
    // The channel that does not go to the output loses its AF end.
    RECT cover = p->Settings.IsbChannel == 0 ? RECT{591, 26, 632, 67} : RECT{591, 161, 632, 202};
    FillRect(&cover, backgroundColor);
  }
  const int row = RowOfModeId(p->Settings.ModeId);
  if (row >= 0) {
    draw(ModePart(static_cast<ModePicture>(ModeTable[row].diagram)), kModeX);
    const uint32_t mask = LiveProbeMask();
    // This has to come before ApplyProbe, the marks and the selection word, since all three use
    // the points as adjusted here.
    study::SnapProbes(mask, ProbeA, ProbeB);
    ApplyProbe(LeftDisplay, ProbeA);
    ApplyProbe(RightDisplay, ProbeB);
    for (int32_t n = 0; n < study::kProbeCount; ++n) {
      if (!(mask >> n & 1u)) continue;
      // Magenta marks a point shown in both displays; green marks one that is live but not chosen.
      const COLORREF color = n == ProbeA && n == ProbeB ? kMagenta : n == ProbeA ? kRed : n == ProbeB ? kBlue : kGreen;
      const int px = study::kProbes[n].x + 4, py = study::kProbes[n].y + 26;
      RECT mark{px, py, px + 5, py + 5};
      FillRect(&mark, color);
    }
  }
  const uint32_t selection = study::SelectionWord(ProbeA, ProbeB);
  // The control word goes out only when the selection differs from the last one sent, so ordinary
  // repaints do not reach the DSP.
  if (selection != ProbeSelection) {
    ProbeSelection = selection;
    Panel->Engine.SetDspControlWord(selection);
  }
  RECT left{4, 362, 22, 380}, right{614, 362, 632, 380};
  FillRect(&left, kRed);
  FillRect(&right, kBlue);
}

// Returns the first live point under the mouse, or -1. The offsets mirror the mark in Paint and
// must change with it: a point at x = 100 is drawn from 104 to 109, and px from 104 to 109 hits
// it.
int32_t StudyWindow::ProbeAt(int px, int py) const {
  const uint32_t mask = LiveProbeMask();
  for (int32_t n = 0; n < study::kProbeCount; ++n) {
    if (!(mask >> n & 1u)) continue;
    const study::ProbePoint& p = study::kProbes[n];
    if (px - 9 <= p.x && p.x <= px - 4 && py - 31 <= p.y && p.y <= py - 26) return n;
  }
  return -1;
}

// Moves keep HoverProbe current, and the clicks rely on it rather than on their own coordinates.
// The left button sets ProbeA, the right one ProbeB. A click that changes nothing goes on to the
// base class.
void StudyWindow::OnMouse(int event, unsigned keys, int mx, int my) {
  switch (event) {
    case KQ_MOUSE_MOVE:
      HoverProbe = ProbeAt(mx, my);
      if (HoverProbe >= 0) {
        SetCursorShape(LoadCursorA(nullptr, IDC_HAND));
        return;
      }
      SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
      break;
    case KQ_MOUSE_LDOWN:
    case KQ_MOUSE_LDBLCLK:
      if (HoverProbe != -1 && HoverProbe != ProbeA) {
        ProbeA = HoverProbe;
        Invalidate(true);
        return;
      }
      break;
    case KQ_MOUSE_RDOWN:
      if (HoverProbe != -1 && HoverProbe != ProbeB) {
        ProbeB = HoverProbe;
        Invalidate(true);
        return;
      }
      break;
    default: break;
  }
  KQ_Window::OnMouse(event, keys, mx, my);
}

// Copies one point's samples to out and returns how many 16-bit values were written. Point 0, or a
// number out of range, takes them from ifSamples; the others come from the engine's probe buffers,
// so the caller must hold Engine.Lock.
uint32_t StudyWindow::CopyProbe(int32_t probe, const int16_t* ifSamples, int16_t* out) {
  uint32_t n = study::ProbeSampleCount(probe);
  if (probe <= 0 || probe >= study::kProbeCount) {
    std::memcpy(out, ifSamples, n * sizeof *out);
    return n;
  }
  const std::vector<int16_t>* buffer = ProbeBuffer(Panel, study::kProbes[probe].selectionBit);
  if (!buffer) return 0;
  // Limiting n to the buffer's size also keeps the tail offset below from going negative: with
  // 1,000 values and n = 512 the copy starts at 488.
  n = std::min<uint32_t>(n, static_cast<uint32_t>(buffer->size()));
  // Points 6 and 8 show the newest of the long audio history.
  const bool tail = probe == 6 || probe == 8;
  const int16_t* start = buffer->data() + (tail ? buffer->size() - n : 0);
  std::memcpy(out, start, n * sizeof *out);
  return n;
}

void StudyWindow::FeedSamples(const int16_t* ifSamples) {
  {
    std::lock_guard hold(Panel->Engine.Lock);
    const uint32_t countA = CopyProbe(ProbeA, ifSamples, SamplesA);
    const uint32_t countB = CopyProbe(ProbeB, ifSamples, SamplesB);
    // A display still waiting to redraw is not given this block; blocks are skipped, not queued.
    if (!LeftDisplay->needsRedraw.load()) LeftDisplay->SetSamples16(SamplesA, countA, 1);
    if (!RightDisplay->needsRedraw.load()) RightDisplay->SetSamples16(SamplesB, countB, 1);
  }
  // Runs after the inner scope has released the lock, as it needs only the displays' FFT results.
  UpdateReadouts();
}

void StudyWindow::UpdateReadouts() {
  struct Bin {
    double re, im;
  };
  auto at = [](SignalDisplay* d) {
    KQFFT2Float* fft = d->GetFft();
    // Without an FFT result or a marker the bin counts as zero, so the read-outs still get a
    // value.
    if (!fft || !fft->re || !fft->im || d->markers.empty()) return Bin{0, 0};
    const uint32_t k = study::MarkerBin(fft->length, d->markers[0].frequency, d->sampleRate);
    return Bin{fft->re[k], fft->im[k]};
  };
  const Bin a = at(LeftDisplay), b = at(RightDisplay);
  // The level is compared from squared magnitudes, that is powers, not amplitudes.
  const double level = study::LevelDifference(a.re * a.re + a.im * a.im, b.re * b.re + b.im * b.im);
  // The edit's present value serves as the smoothing state, so no separate member holds it.
  LevelDifference->SetValue(study::Smooth(LevelDifference->value, level));
  const double phase = study::PhaseDifference(study::BinPhase(a.re, a.im), study::BinPhase(b.re, b.im));
  PhaseDifference->SetValue(study::Smooth(PhaseDifference->value, phase));
}

// Dragging the marker in either display moves it in both, so the read-outs compare the same
// frequency. The settings keep it for the next time the window is built.
void StudyWindow::OnMarkerDragged(void* context, SignalDisplay* display, int32_t index) {
  auto* w = static_cast<StudyWindow*>(context);
  if (index < 0 || static_cast<size_t>(index) >= display->markers.size()) return;
  const float f = display->markers[static_cast<size_t>(index)].frequency;
  w->Panel->Settings.StudyMarkerFrequency = f;
  w->LeftDisplay->SetMarkerFrequency(static_cast<uint32_t>(index), f);
  w->RightDisplay->SetMarkerFrequency(static_cast<uint32_t>(index), f);
}

int StudyWindow::DrawMarkerLabel(void* context, SignalDisplay* display, int kind, int32_t index, int x, int y) {
  auto* w = static_cast<StudyWindow*>(context);
  return DrawMarkerLevelLabel(display, kind, index, x, y, &w->LabelText, &w->FrequencyText);
}

void StudyWindow::ShowHelp(void* context, KQ_Window*) {
  auto* w = static_cast<StudyWindow*>(context);
  KQString_Set_String(&w->LabelText, w->Panel->PluginFolder.text ? w->Panel->PluginFolder.text : "");
  // The text is appended directly, so PluginFolder must bring its own trailing separator.
  // LabelText is only scratch space here; DrawMarkerLabel uses it too.
  KQString_Add_String(&w->LabelText, "K751Demod.chm::/K751/Study.htm");
  KQ_ShowHelpTopic(w->handle, w->LabelText.text);
}
