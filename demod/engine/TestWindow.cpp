/*
 * Builds the signal parameters window and refreshes its figures frame by frame. MeasureTestSignal
 * copies the engine's measurements and newest audio under the engine's lock, then fills the
 * read-outs once the lock is free. Zooming and scrolling both end in SetRange, which moves the
 * display's limits and its marker. The key handlers watch for the chord that switches the
 * generator, and PublishGenerator hands its settings to the engine, as it also does after an edit
 * and at destruction.
 */
#include "TestWindow.h"

#include <algorithm>
#include <mutex>

#include "DemodPanel.h"
#include "KQ_Button.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_Slider.h"
#include "KQ_SystemDialogs.h"
#include "MarkerLevelLabel.h"
#include "ModeTable.h"
#include "ShownControl.h"
#include "SignalDisplay.h"
#include "TestMeasurements.h"
#include "ZoomGlyphs.h"

namespace {

constexpr uint32_t kAlignLeft = 4;
// At the display's 16,000 samples per second, 256 samples put the bins 62.5 Hz apart.
constexpr uint32_t kSinadLength = 256;
constexpr int kAudioBit = 5;  // the long audio buffer

KQ_NumEdit* Edit(KQ_Window* parent, int x, int y, int w, int h, double minimum, double maximum, double value,
                 const char* unit, uint64_t extra) {
  auto* edit = new KQ_NumEdit(parent, x, y, w, h);
  edit->SetStyle(edit->style | extra);
  edit->SetAlignment(2);
  edit->SetMinimum(minimum);
  edit->SetMaximum(maximum);
  edit->SetUnit(unit);
  edit->SetValue(value);
  return Shown(edit);
}

// A read-out: no keyboard focus, no unit space, any number of digits.
KQ_NumEdit* Readout(KQ_Window* parent, int y, double minimum, double maximum, double value, const char* unit) {
  KQ_NumEdit* edit = Edit(parent, 531, y, 65, 18, minimum, maximum, value, unit, KQWS_NOUNITSPACE | KQWS_READONLY);
  edit->SetDigits(-1);
  return edit;
}

KQ_Button* Toggle(KQ_Window* parent, int x, int y, int w, const char* caption) {
  auto* b = Shown(new KQ_Button(parent, x, y, w, 18, caption));
  b->SetKind(KQ_BUTTON_TOGGLE);
  return b;
}

// Gives shift 1, control 2 and alt 4, from the key's place in kGeneratorChordKeys, and 0 for other
// keys. All three together make 7, the value OnKeyDown compares with.
int32_t ModifierBit(int key) {
  for (int i = 0; i < 3; ++i)
    if (key == kGeneratorChordKeys[i]) return 1 << i;
  return 0;
}

// The modifiers the keyboard holds now: one released while another window
// had the focus never sent this window its key-up, so the bits the key
// messages leave behind are not trusted at the chord's letter.
int32_t HeldModifiers() {
  int32_t bits = 0;
  // GetKeyState returns a negative number while the key is down.
  for (int i = 0; i < 3; ++i)
    if (GetKeyState(kGeneratorChordKeys[i]) < 0) bits |= 1 << i;
  return bits;
}

}  // namespace

TestWindow::TestWindow(DemodPanel* panel) : KQ_PopupWindow(panel, 10, 10, 600, 214, true), Panel(panel) {
  SetText("Signal parameters");
  CenterOnScreen();
  KQString_Construct(&LabelText);
  KQString_Construct(&FrequencyText);
  Fft = KQFFT2Float_Construct(nullptr);
  if (Fft) {
    KQFFT2Float_BufferSize(Fft, kSinadLength);
    KQFFT_WindowType(Fft, KQFFT_WINDOW_HANN);
  }
  font.SetFaceName("Arial");
  GeneratorOn = 0;
  ModifierKeys = 0;
  // The static handlers of this class hide the inherited hooks of the same name, so the base class
  // has to be named to reach them.
  KQ_Window::OnKeyDown.Set(&TestWindow::OnKeyDown, this);
  KQ_Window::OnKeyUp.Set(&TestWindow::OnKeyUp, this);
  RemoveStyle(KQWS_QUITONDESTROY | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX);
  RefreshCounter = 0;

  auto* frame = new KQ_Window(this, 4, 26, 441, 184, false, 0);
  frame->SetBorderSize(2);
  frame->SetFrameStyle(1);
  Display = new SignalDisplay(frame, 2, 2, 437, 164);
  Display->SetPlotKind(PlotSpectrum);
  // The spectrum ends at half the sample rate, so 16,000 samples per second go with the 8,000 Hz
  // limit below.
  Display->SetSampleRate(16000.0f);
  Display->SetMaxFrequency(8000.0);
  Display->SetMarkerCount(1);
  Display->SetMarker(0, 1000.0f, 0x0000FF, 1, 0, 0, 1);
  Display->SetGridDivisions(10);
  if (Display->GetFft()) KQFFT_WindowType(Display->GetFft(), KQFFT_WINDOW_HANN);
  Display->SetStyle(Display->style & ~SDS_READOUT);
  Display->SetBorderSize(0);
  Display->LabelHook.Set(&TestWindow::DrawMarkerLabel, this);
  Display->Show(SW_SHOW);
  ScrollBar = new KQ_Slider(frame, 2, 166, 437, 16, KQ_SLIDER_LEFT_TO_RIGHT);
  ScrollBar->SetThumbFrameWidth(0);
  ScrollBar->ShowArrows(1);
  ScrollBar->SetValue(0);
  ScrollBar->OnValueChanged.Set(&TestWindow::OnScroll, this);
  ScrollBar->Show(SW_SHOW);
  frame->Show(SW_SHOW);

  Shown(new KQ_Label(this, 449, 26, 80, 18, "Freq error", kAlignLeft));
  float frequencyError;
  {
    // The block thread writes this value, so it is copied under the lock, and the lock is released
    // before the control is made.
    std::lock_guard hold(Panel->Engine.Lock);
    frequencyError = Panel->Engine.FrequencyError;
  }
  FrequencyErrorEdit = Readout(this, 26, -100000, 100000, frequencyError, "Hz");
  AmDepthLabel = Shown(new KQ_Label(this, 449, 48, 80, 18, "AM depth", kAlignLeft));
  AmDepthEdit = Edit(this, 531, 48, 65, 18, 0, 100, 0, "%", KQWS_NOUNITSPACE | KQWS_READONLY);
  FmDeviationLabel = Shown(new KQ_Label(this, 449, 70, 80, 18, "FM deviation", kAlignLeft));
  FmDeviationEdit = Edit(this, 531, 70, 65, 18, 0, 10000, 0, "Hz", KQWS_NOUNITSPACE | KQWS_READONLY);
  Shown(new KQ_Label(this, 449, 100, 80, 20, "Test frequency", kAlignLeft));
  ToneFrequencyEdit =
      Edit(this, 531, 100, 65, 20, 400, 4800, Panel->Settings.TestFrequency, "Hz", KQWS_SPINBUTTON | KQWS_NOUNITSPACE);
  ToneFrequencyEdit->SetStep(10);
  ToneFrequencyEdit->OnValueChanged.Set(&TestWindow::OnTestFrequency, this);
  ThdButton = Toggle(this, 449, 124, 80, "THD");
  ThdEdit = Readout(this, 124, 0, 100, 0, "%");
  SinadButton = Toggle(this, 449, 146, 80, "SINAD");
  SinadEdit = Readout(this, 146, 0, 100, 0, "dB");
  StayOnTopButton = Toggle(this, 449, 168, 149, "Stay on top");
  StayOnTopButton->OnClick.Set(&TestWindow::OnStayOnTop, this);
  ZoomInButton = Shown(new KQ_Button(this, 449, 190, 20, 20, ZoomGlyph(0)));
  ZoomOutButton = Shown(new KQ_Button(this, 473, 190, 20, 20, ZoomGlyph(1)));
  for (KQ_Button* b : {ZoomInButton, ZoomOutButton}) b->OnClick.Set(&TestWindow::ZoomSpan, this);
  Shown(new KQ_Button(this, 531, 190, 65, 20, "Help"))->OnClick.Set(&TestWindow::ShowHelp, this);

  // Below the window's edge until the chord shows them.
  Shown(new KQ_Label(this, 4, 214, 101, 20, "Generator frequency", kAlignLeft));
  GeneratorFrequencyEdit = Edit(this, 109, 214, 70, 20, -7500, 7500, 0, "Hz", KQWS_SPINBUTTON);
  Shown(new KQ_Label(this, 183, 214, 73, 20, "Generator level", kAlignLeft));
  GeneratorLevelEdit = Edit(this, 260, 214, 65, 20, -100, 0, -6, "dB", KQWS_SPINBUTTON);
  for (KQ_NumEdit* e : {GeneratorFrequencyEdit, GeneratorLevelEdit})
    e->OnValueChanged.Set(&TestWindow::OnGeneratorValue, this);

  // These calls bring the finished controls in step with the panel. They dereference the labels,
  // the display and the scroll bar, so they must stay after the creation of all of these.
  UpdateForMode();
  Panel->Engine.SetDspControlWord(0x20);
  OnStayOnTop(this, StayOnTopButton);
  // Without a button the zoom direction is 0, and the call sets the first range, scroll bar limits
  // and FFT length.
  ZoomSpan(this, nullptr);
  // The chord arrives as key messages, which go to the window that has the keyboard focus.
  if (handle) SetFocus(handle);
}

TestWindow::~TestWindow() {
  // Cleared first, so that the PublishGenerator call below writes the generator as off.
  GeneratorOn = 0;
  // Only the window the panel counts as active may switch the generator off. If another one has
  // taken its place, that one's settings stay untouched.
  if (Panel && Panel->ActiveTestWindow.load() == this) {
    Panel->ActiveTestWindow = nullptr;
    PublishGenerator();
  }
  if (Fft) KQFFT_Destruct(Fft, 1);
  Fft = nullptr;
  // The probe stream stops only when no test window is registered any more, since a newer one
  // would still need it.
  if (Panel && Panel->ActiveTestWindow.load() == nullptr) Panel->Engine.StopProbeStream();
  KQString_Destruct(&LabelText, 0);
  KQString_Destruct(&FrequencyText, 0);
}

// Collects the three settings and writes them in one call, so the block side gets a matching set.
// Before the edits exist it uses 0 Hz and -6 dB, the defaults of GeneratorSettings.
void TestWindow::PublishGenerator() {
  GeneratorSettings s;
  s.on = GeneratorOn != 0;
  s.frequency = GeneratorFrequencyEdit ? GeneratorFrequencyEdit->value : 0.0;
  s.level = GeneratorLevelEdit ? GeneratorLevelEdit->value : -6.0;
  if (Panel) Panel->Engine.Generator.Write(s);
}

void TestWindow::MeasureTestSignal() {
  const double tone = ToneFrequencyEdit->value;
  double thd = 0;
  float amDepth, frequencyError;
  int32_t fmDeviation;
  {
    // The block thread writes the measurements under the same lock.
    std::lock_guard hold(Panel->Engine.Lock);
    amDepth = Panel->Engine.AmDepth;
    fmDeviation = Panel->Engine.FmDeviation;
    frequencyError = Panel->Engine.FrequencyError;
    const std::vector<int16_t>& b = Panel->Engine.ProbeBuffers[kAudioBit];
    const uint32_t size = static_cast<uint32_t>(b.size());
    // The newest samples are at the end of the buffer. With 4,096 samples and an FFT length of
    // 1,024, the frame starts at index 3,072.
    const uint32_t n = std::min(Display->fftLength, size);
    const int16_t* newest = b.data() + (size - n);
    Display->SetSamples16(newest, n, 1);
    // With fewer than 256 samples the start would lie before the buffer, so the transform is
    // skipped.
    if (Fft && size >= kSinadLength) KQFFT2Float_Process_16(Fft, b.data() + size - kSinadLength, kSinadLength);
    // THD reads the shared buffer through newest and so must be computed under the lock. SINAD
    // works on this window's own Fft and can wait until the lock is free.
    if (ThdButton->down) thd = testsignal::Thd(newest, n, tone, Display->sampleRate);
  }
  // UpdateForMode enables these two edits by mode, so a figure that does not apply to the mode is
  // left alone.
  if (AmDepthEdit->enabled) AmDepthEdit->SetValue(amDepth);
  if (FmDeviationEdit->enabled) FmDeviationEdit->SetValue(fmDeviation);
  FrequencyErrorEdit->SetValue(-frequencyError);
  const bool show = RefreshCounter == 0;
  // The edit's value field doubles as the memory of the smoothing: it takes the new average on
  // each frame, while SetValue is called only on every fourth, when RefreshCounter is 0.
  auto update = [show](KQ_NumEdit* edit, double fresh) {
    const double v = testsignal::Smooth(edit->value, fresh);
    edit->value = v;
    if (show) edit->SetValue(v);
  };
  if (ThdButton->down) update(ThdEdit, thd);
  if (SinadButton->down && Fft) update(SinadEdit, testsignal::Sinad(Fft->power, Fft->length, tone));
  RefreshCounter = (RefreshCounter + 1) % 4;
}

void TestWindow::UpdateForMode() {
  const int32_t mode = Panel->Settings.ModeId;
  FmDeviationLabel->Enable(mode == kModeFm);
  FmDeviationEdit->Enable(FmDeviationLabel->enabled != 0);
  AmDepthLabel->Enable(mode == kModeAm || mode == kModeAms);
  AmDepthEdit->Enable(AmDepthLabel->enabled != 0);
}

// The display's range; the marker is pulled into it.
void TestWindow::SetRange(double lo, double hi) {
  const testsignal::SpanRange r{lo, hi};
  const double marker = testsignal::PullInto(Display->markers[0].frequency, r);
  // The limits move in an order that never puts the lower one above the upper one. Going from
  // 0-1,000 Hz to 2,000-3,000 Hz, the maximum must rise first; going back, the minimum falls
  // first.
  if (lo >= Display->maxFrequency) {
    Display->SetMaxFrequency(hi);
    Display->SetMinFrequency(lo);
  } else {
    Display->SetMinFrequency(lo);
    Display->SetMaxFrequency(hi);
  }
  Display->SetMarkerFrequency(0, static_cast<float>(marker));
}

void TestWindow::OnScroll(void* context, KQ_Window*, double) {
  auto* w = static_cast<TestWindow*>(context);
  const double lo = w->ScrollBar->value;
  // The scroll bar's maximum is the top frequency less the span, so this is lo plus the span. With
  // a span of 1,000 Hz, a position of 3,000 gives 4,000.
  w->SetRange(lo, testsignal::kTopFrequency + lo - w->ScrollBar->maximum);
}

// Zooms around the marker: the in button passes -1, the out button 1 and a null button 0 to
// ZoomedSpan.
void TestWindow::ZoomSpan(void* context, KQ_Window* button) {
  auto* w = static_cast<TestWindow*>(context);
  SignalDisplay* d = w->Display;
  const int direction = button == w->ZoomInButton ? -1 : button == w->ZoomOutButton ? 1 : 0;
  const double span = testsignal::ZoomedSpan(d->maxFrequency - d->minFrequency, button ? direction : 0);
  const testsignal::SpanRange r = testsignal::CentredRange(span, d->markers[0].frequency);
  w->SetRange(r.lo, r.hi);
  // The maximum goes in before the value because OnScroll works out the span from it.
  w->ScrollBar->SetMaximum(testsignal::kTopFrequency - span);
  w->ScrollBar->SetValue(r.lo);
  w->ScrollBar->SetThumbLength(static_cast<int32_t>(testsignal::ThumbLength(span, w->ScrollBar->TrackLength())));
  d->SetFftSize(testsignal::FftLengthForSpan(span));
}

void TestWindow::OnTestFrequency(void* context, KQ_Window*, double value) {
  auto* w = static_cast<TestWindow*>(context);
  // MeasureTestSignal takes the tone from the edit itself; the setting is what the constructor
  // starts the next window with.
  if (w->Panel) w->Panel->Settings.TestFrequency = static_cast<float>(value);
}

void TestWindow::OnStayOnTop(void* context, KQ_Window*) {
  auto* w = static_cast<TestWindow*>(context);
  if (w->StayOnTopButton->down) w->AddStyle(KQWS_TOPMOST);
  else w->RemoveStyle(KQWS_TOPMOST);
}

void TestWindow::ShowHelp(void* context, KQ_Window*) {
  auto* w = static_cast<TestWindow*>(context);
  const char* folder = w->Panel && w->Panel->PluginFolder.text ? w->Panel->PluginFolder.text : "";
  // LabelText also serves DrawMarkerLabel, so its content lasts only until the next use. No
  // separator is added after the folder, so the folder's text has to end in one.
  KQString_Set_String(&w->LabelText, folder);
  KQString_Add_String(&w->LabelText, "K751Demod.chm::/K751/Test.htm");
  KQ_ShowHelpTopic(w->handle, w->LabelText.text);
}

int TestWindow::DrawMarkerLabel(void* context, SignalDisplay* display, int kind, int32_t index, int x, int y) {
  auto* w = static_cast<TestWindow*>(context);
  return DrawMarkerLevelLabel(display, kind, index, x, y, &w->LabelText, &w->FrequencyText);
}

// Returns 1 for the three modifiers and the chord's letter, even if the letter comes without them,
// and 0 for the rest.
int TestWindow::OnKeyDown(void* context, KQ_Window*, int key) {
  auto* w = static_cast<TestWindow*>(context);
  if (const int32_t bit = ModifierBit(key)) {
    w->ModifierKeys |= bit;
    return 1;
  }
  if (key != kGeneratorChordLetter) return 0;
  w->ModifierKeys = HeldModifiers();
  if (w->ModifierKeys == 7) {
    w->GeneratorOn = !w->GeneratorOn;
    // The height goes from 214 to 238, which uncovers the generator controls, 20 high at y 214,
    // and back again when the generator is switched off.
    w->SetHeight(w->height + (w->GeneratorOn ? kGeneratorRowsHeight : -kGeneratorRowsHeight));
    w->PublishGenerator();
  }
  return 1;
}

int TestWindow::OnKeyUp(void* context, KQ_Window*, int key) {
  auto* w = static_cast<TestWindow*>(context);
  const int32_t bit = ModifierBit(key);
  if (!bit) return 0;
  w->ModifierKeys &= ~bit;
  return 1;
}

void TestWindow::OnGeneratorValue(void* context, KQ_Window*, double) {
  // Edits are published while the generator is off too; the on flag then stays false.
  static_cast<TestWindow*>(context)->PublishGenerator();
}
