/*
 * Builds the four service pages in code, fills them from the receiver and writes calibration words
 * back. ShowEEPROM reads the registers and the EEPROM image into the controls; the Write and Store
 * handlers take their values from those controls, send them and call ShowEEPROM again, so that the
 * pages show what the receiver then reports. The clock measurement is split over two events:
 * qdSpeedButton7Click starts it and AFCtimerTimer takes the result. The receiver is borrowed: the
 * form uses it throughout its life but does not free it.
 */
#include "DebugForm.h"

#include <cstring>

#include "DialogFields.h"
#include "ScanDialogParts.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyK7.h"
#include "TmyUpDown.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Font.h"

TDebugForm* DebugForm = nullptr;

namespace {

using scandlg::kFace;

constexpr int kRegisterPageHeight = 430;
constexpr int64_t kReferenceLimit = 2000000000;
constexpr int64_t kFirstReference = 16384000;
// The test carrier sits this far below the receiver's top frequency.
constexpr int64_t kTestBelowMax = 1000000;
// Store New Reference tunes through these and back, so that the
// synthesisers are programmed afresh from the new reference.
constexpr int64_t kRetune1 = 1000000;
constexpr int64_t kRetune2 = 2000000;

// The sheet belongs to the page control's owner, here the form, and joins the tabs when its page
// control is set, so the order of these calls is the order of the tabs.
TTabSheet* Page(TPageControl* Pages, const char* Name, const char* Caption) {
  auto* sheet = new TTabSheet(Pages->Owner());
  sheet->SetName(Name);
  sheet->SetCaption(Caption);
  sheet->SetPageControl(Pages);
  sheet->SetColor(kFace);
  return sheet;
}

TqdPanel* Panel(TComponent* Owner, TWinControl* Parent, const char* Name, int W, int H) {
  auto* p = MakeControl<TqdPanel>(Owner, Parent, Name, 0, 0, W, H);
  p->SetColor(kFace);
  return p;
}

TmyFrequencyEdit* FrequencyField(TComponent* Owner, TWinControl* Parent, const char* Name, int L, int T, int W,
                                 TFrequencyUnit Unit, TFixedPoint Point) {
  auto* e = DialogField<TmyFrequencyEdit>(Owner, Parent, Name, L, T, W);
  e->SetShowUnit(Unit);
  e->SetFixedPoint(Point);
  return e;
}

}  // namespace

TDebugForm::TDebugForm(TComponent* AOwner, TmyK7* Receiver) : TForm(AOwner), receiver_(Receiver) {
  SetName("DebugForm");
  SetCaption("Debug");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(500, kRegisterPageHeight + 28);
  PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 500, kRegisterPageHeight + 28);
  PageControl1->SetAlign(alClient);
  // The sheets must exist before the Build methods run, since those make them the parents of their
  // controls. Nothing is read from the receiver here; the pages get their contents from
  // ShowEEPROM.
  TabSheet1 = Page(PageControl1, "TabSheet1", "PIC registers");
  TabSheet2 = Page(PageControl1, "TabSheet2", "EEPROM");
  TabSheet3 = Page(PageControl1, "TabSheet3", "RefClk Calibration");
  TabSheet4 = Page(PageControl1, "TabSheet4", "S-Meter");
  PageControl1->OnChange = TNotifyEvent(this, &TDebugForm::PageControl1Change);
  BuildRegisterPage();
  BuildEepromPage();
  BuildCalibrationPage();
  BuildSMeterPage();
  OnShow = TNotifyEvent(this, &TDebugForm::FormShow);
  OnKeyDown = TKeyEvent(this, &TDebugForm::FormKeyDown);
}

TDebugForm::~TDebugForm() {
  // Only the instance that the global points to clears it.
  if (DebugForm == this) DebugForm = nullptr;
}

void TDebugForm::BuildRegisterPage() {
  qdPanel1 = Panel(this, TabSheet1, "qdPanel1", 500, kRegisterPageHeight);
  qdPanel1->SetAlign(alClient);
  // The labels are only placed here; ShowRegisters gives them their texts, by the same index.
  for (int i = 0; i < kPicRegisterCount; ++i) {
    // Owned by the form, so they go with it.
    auto* label = new TLabel(this);
    label->SetParent(qdPanel1);
    const TPoint at = debugform::RegisterPlace(i);
    label->SetLeft(at.x);
    label->SetTop(at.y);
    label->SetTransparent(true);
    label->Font()->SetColor(clLime);
    PicLabels[i] = label;
  }
}

void TDebugForm::BuildEepromPage() {
  ListBox1 = MakeControl<TListBox>(this, TabSheet2, "ListBox1", 0, 0, 500, kRegisterPageHeight);
  ListBox1->SetAlign(alClient);
  ListBox1->SetColor(clBlack);
  ListBox1->Font()->SetColor(clLime);
}

void TDebugForm::BuildCalibrationPage() {
  qdPanel3 = Panel(this, TabSheet3, "qdPanel3", 372, 208);
  DialogLabel(this, qdPanel3, "Label1", 12, 10, 160, "Stored Reference");
  myFrequencyEdit2 = FrequencyField(this, qdPanel3, "myFrequencyEdit2", 12, 26, 160, fuMHz, fp1Hz);
  DialogLabel(this, qdPanel3, "Label3", 200, 10, 160, "Test Frequency");
  myFrequencyEdit3 = FrequencyField(this, qdPanel3, "myFrequencyEdit3", 200, 26, 160, fuMHz, fp1Hz);
  DialogLabel(this, qdPanel3, "Label2", 12, 58, 160, "New Reference");
  myFrequencyEdit1 = FrequencyField(this, qdPanel3, "myFrequencyEdit1", 12, 74, 160, fuMHz, fp1Hz);
  myFrequencyEdit1->SetMin(1);
  // Both limits lie within an unsigned 32-bit word, to which qdSpeedButton6Click narrows this
  // value.
  myFrequencyEdit1->SetMax(kReferenceLimit);
  myFrequencyEdit1->SetSmallFixedPoint(fp1kHz);
  myFrequencyEdit1->SetSmallColor(clRed);
  myFrequencyEdit1->SetValue(kFirstReference);
  // Under the field, grouped as its digits are: MHz, kHz, Hz.
  int step = 10000000;
  for (int i = 0; i < 8; ++i, step /= 10) {
    // The spinners are 19 pixels apart, with 4 more before the third and the sixth: the first
    // stands at 12, the third at 54, the sixth at 115 and the last, which steps by 1, at 153.
    const int left = 12 + i * 19 + (i >= 2 ? 4 : 0) + (i >= 5 ? 4 : 0);
    RefSpinners[i] = MakeControl<TmyUpDown>(this, qdPanel3, Numbered("myUpDown", i + 1), left, 98, 18, 20);
    RefSpinners[i]->Step = step;
    RefSpinners[i]->SetFrequencyEdit(myFrequencyEdit1);
  }
  // The error may be negative: the field has no limits.
  DialogLabel(this, qdPanel3, "Label4", 200, 58, 160, "Error");
  myFrequencyEdit4 = FrequencyField(this, qdPanel3, "myFrequencyEdit4", 200, 74, 160, fuHz, fpNone);
  qdSpeedButton6 = scandlg::Button(this, qdPanel3, "qdSpeedButton6", 12, 134, 160, "Store New Reference",
                                   TNotifyEvent(this, &TDebugForm::qdSpeedButton6Click));
  qdSpeedButton7 = scandlg::Button(this, qdPanel3, "qdSpeedButton7", 200, 134, 160, "Find Error",
                                   TNotifyEvent(this, &TDebugForm::qdSpeedButton7Click));
  qdSpeedButton8 = scandlg::Toggle(this, qdPanel3, "qdSpeedButton8", 200, 170, 160, "Auto Calibrate", 8, true);
  // The toggle starts the same measurement as Find Error. Whether the result is stored is decided
  // only when the timer fires, by whether the toggle is down at that moment.
  qdSpeedButton8->OnClick = TNotifyEvent(this, &TDebugForm::qdSpeedButton7Click);
  AFCtimer = new TTimer(this);
  AFCtimer->SetName("AFCtimer");
  // A new timer is enabled by default, so it is stopped here; qdSpeedButton7Click starts the
  // three-second wait.
  AFCtimer->SetEnabled(false);
  AFCtimer->SetInterval(3000);
  AFCtimer->OnTimer = TNotifyEvent(this, &TDebugForm::AFCtimerTimer);
  TabSheet3->OnResize = TNotifyEvent(this, &TDebugForm::CentrePanel);
}

void TDebugForm::BuildSMeterPage() {
  qdPanel4 = Panel(this, TabSheet4, "qdPanel4", 300, 206);
  struct Field {
    TmyIntEdit** Edit;
    const char* Text;
    int Min, Max, Value;
  };
  // Each row ties a member pointer to its caption, range and first value. The loop fills the
  // member through the pointer, so the order of the rows sets both the place on the panel and the
  // number in the control's name.
  const Field fields[] = {{&myIntEdit1, "RX gain", 600, 850, 650},       {&myIntEdit2, "AGC start", 300, 990, 800},
                          {&myIntEdit3, "AGC mid", 300, 920, 300},       {&myIntEdit4, "AGC end", 300, 920, 450},
                          {&myIntEdit5, "Drop Level", -950, -700, -950}, {&myIntEdit6, "Man Gain", 0, 63, 9}};
  for (int i = 0; i < 6; ++i) {
    // "Man Gain" sits apart, with its own Write.
    const int top = 12 + i * 28 + (i == 5 ? 16 : 0);
    // Numbers from 11 up keep the labels and spinners apart from Label1 to Label4 and myUpDown1 to
    // myUpDown8 of the calibration page, which have the same owner.
    DialogLabel(this, qdPanel4, Numbered("Label", 11 + i), 16, top + 4, 90, fields[i].Text);
    auto* edit = DialogField<TmyIntEdit>(this, qdPanel4, Numbered("myIntEdit", i + 1), 110, top, 70);
    SetUpIntEdit(edit, fields[i].Min, fields[i].Max, fields[i].Value, "");
    MakeControl<TmyUpDown>(this, qdPanel4, Numbered("myUpDown", 11 + i), 182, top, 14, 22)->SetIntEdit(edit);
    *fields[i].Edit = edit;
  }
  // This button stands on the Drop Level row, at 12 + 4 * 28 = 124, and the next one beside Man
  // Gain, whose row is at 12 + 5 * 28 + 16 = 168.
  qdSpeedButton1 = scandlg::Button(this, qdPanel4, "qdSpeedButton1", 212, 124, 72, "Write",
                                   TNotifyEvent(this, &TDebugForm::qdSpeedButton1Click));
  qdSpeedButton2 = scandlg::Button(this, qdPanel4, "qdSpeedButton2", 212, 170, 72, "Write",
                                   TNotifyEvent(this, &TDebugForm::qdSpeedButton2Click));
  TabSheet4->OnResize = TNotifyEvent(this, &TDebugForm::CentrePanel);
}

// ---------------------------------------------------------------------------

void TDebugForm::ShowEEPROM() {
  ShowRegisters();
  ShowEepromImage();
  // A relayout, so that the pages and the centred panels take their places.
  SetWidth(Width() + 1);
  SetWidth(Width() - 1);
  Show();
}

void TDebugForm::ShowRegisters() {
  uint8_t registers[kPicRegisterCount] = {};
  // When the read fails, only the first label changes, to the message; the others keep the texts
  // they had.
  if (!receiver_->GetDebug(registers)) {
    PicLabels[0]->SetCaption("Error retrieving PIC registers");
    return;
  }
  for (int i = 0; i < kPicRegisterCount; ++i) PicLabels[i]->SetCaption(debugform::RegisterText(i, registers[i]));
}

void TDebugForm::ShowEepromImage() {
  OV_K7_EEPROM image;
  std::memset(&image, 0, sizeof image);
  // The lines are cleared before the read, so after a failure the list is empty rather than
  // showing the last image.
  ListBox1->Items()->Clear();
  if (receiver_->GetEEPROM(&image)) {
    for (const AnsiString& line : debugform::EepromLines(image)) ListBox1->Items()->Add(line);
  } else {
    // The fields below take the cleared image, whatever a failed read left.
    std::memset(&image, 0, sizeof image);
  }
  myIntEdit1->SetValue(image.rxGain);
  myIntEdit2->SetValue(image.agcStart);
  myIntEdit3->SetValue(image.agcMid);
  myIntEdit4->SetValue(image.agcEnd);
  myIntEdit5->SetValue(image.dropLevel);
  myIntEdit6->SetValue(image.dac[1]);
  const uint32_t clock = image.refClock[0];
  myFrequencyEdit2->SetValue(clock);
  // New Reference starts from the stored one, so the spinners adjust the present value. A value
  // typed but not stored is lost at each refresh.
  myFrequencyEdit1->SetValue(clock);
  // The signed 64-bit cast keeps the subtraction from wrapping: a top of 30000000 gives 29000000,
  // and a cleared image gives -1000000.
  myFrequencyEdit3->SetValue(static_cast<int64_t>(image.maxFrequency) - kTestBelowMax);
  // An error shown earlier was measured against the reference before this refresh, so it is reset.
  myFrequencyEdit4->SetValue(0);
}

// ---------------------------------------------------------------------------

void TDebugForm::WriteOlderRecord(const debugform::OlderCalibration& Values) {
  // Both kinds of write come through here, and each caller sets only its own members: the S-meter
  // words or the reference clock. The record is initialised before the values are laid into it;
  // the other order would let the initialisation undo them.
  OV_K7_CALIB record;
  InitCalibRecord(&record);
  debugform::PutOlderLayout(record, Values);
  // The receiver component checks the words and reports what it refuses.
  receiver_->WriteCalibration(&record);
}

void TDebugForm::qdSpeedButton1Click(TObject*) {
  scandlg::LeaveFields(this);
  debugform::OlderCalibration v;
  // The field ranges make these casts lossless: the AGC words stay between 300 and 990, and the
  // drop level, from -950 to -700, needs the signed type.
  v.agcStart = static_cast<uint16_t>(myIntEdit2->Value());
  v.agcMid = static_cast<uint16_t>(myIntEdit3->Value());
  v.agcEnd = static_cast<uint16_t>(myIntEdit4->Value());
  v.dropLevel = static_cast<int16_t>(myIntEdit5->Value());
  v.rxGain = static_cast<int16_t>(myIntEdit1->Value());
  WriteOlderRecord(v);
  // Reading everything back also replaces the entered values when the receiver component has
  // refused the write.
  ShowEEPROM();
}

void TDebugForm::qdSpeedButton2Click(TObject*) {
  scandlg::LeaveFields(this);
  // The field's range of 0 to 63 fits the byte.
  receiver_->WriteCalib2(static_cast<uint8_t>(myIntEdit6->Value()));
  ShowEEPROM();
}

void TDebugForm::qdSpeedButton6Click(TObject*) {
  scandlg::LeaveFields(this);
  debugform::OlderCalibration v;
  v.refClock = static_cast<uint32_t>(myFrequencyEdit1->Value());
  WriteOlderRecord(v);
  // Setting the second IF again makes the receiver take up the new reference.
  receiver_->SetIF2Frequency(receiver_->GetIF2Frequency());
  // Remembered before the detour, so that the receiver ends where it was. The two stops differ, so
  // at least one of them is a real change of frequency wherever the receiver stood.
  const int64_t tuned = receiver_->GetFreq();
  receiver_->SetFreq(kRetune1);
  receiver_->SetFreq(kRetune2);
  receiver_->SetFreq(tuned);
  // ShowEEPROM sets Test Frequency back to its default below the receiver's top, so the value in
  // use is kept aside and put back for the next measurement.
  const int64_t test = myFrequencyEdit3->Value();
  ShowEEPROM();
  myFrequencyEdit3->SetValue(test);
}

// Find Error, and Auto Calibrate, which stays down until the measurement
// has stored its result.
void TDebugForm::qdSpeedButton7Click(TObject*) {
  scandlg::LeaveFields(this);
  // The AFC is off while the receiver is tuned and comes on last, so that its pull starts exactly
  // at the test frequency; the distance is later measured from there. Find Error stays disabled
  // until the timer fires.
  receiver_->SetAFC(false);
  receiver_->SetFreq(myFrequencyEdit3->Value());
  AFCtimer->SetEnabled(true);
  qdSpeedButton7->SetEnabled(false);
  receiver_->SetAFC(true);
}

// The AFC has had its time to pull the receiver onto the test carrier: the
// distance it moved is the error of the reference clock.
void TDebugForm::AFCtimerTimer(TObject*) {
  qdSpeedButton7->SetEnabled(true);
  // The AFC is switched off before the frequency is read, so that it no longer moves the receiver.
  // Stopping the timer makes each measurement a single shot.
  receiver_->SetAFC(false);
  AFCtimer->SetEnabled(false);
  const int64_t test = myFrequencyEdit3->Value();
  // The sign is kept: with a test carrier of 29000000 and the receiver pulled to 29000120 the
  // error is 120; pulled to 28999880 it is -120.
  const int64_t error = receiver_->GetFreq() - test;
  myFrequencyEdit4->SetValue(error);
  if (qdSpeedButton8->Down()) {
    // A measurement that cannot be one of the clock stores nothing.
    const TK7Facilities& f = receiver_->K7Facilities();
    // The correction starts from Stored Reference, the clock in force during the measurement, and
    // not from New Reference, which may hold an edit that was never stored. An empty result skips
    // the store, but the toggle still comes up.
    if (const auto corrected =
            debugform::CorrectedReference(myFrequencyEdit2->Value(), error, test, f.MinFrequency, f.MaxFrequency)) {
      // The field has to be set first, because the store handler takes the clock from it. That
      // handler also refreshes the pages, so after an automatic store Error shows 0 again.
      myFrequencyEdit1->SetValue(*corrected);
      qdSpeedButton6Click(qdSpeedButton6);
    }
    qdSpeedButton8->SetDown(false);
  }
  // Takes back the distance the AFC moved the receiver. This comes last because the store handler
  // returns to the frequency it found, which is the pulled one; the local copy of the test
  // frequency is not touched by the refresh.
  receiver_->SetFreq(test);
}

// ---------------------------------------------------------------------------

void TDebugForm::PageControl1Change(TObject*) { FitActivePage(); }

void TDebugForm::FitActivePage() {
  TTabSheet* page = PageControl1->ActivePage();
  if (!page) return;
  int wanted = kRegisterPageHeight;
  if (page == TabSheet3) wanted = qdPanel3->Height();
  else if (page == TabSheet4) wanted = qdPanel4->Height();
  // What the form needs beyond its page, such as the title and the tabs, is its height less the
  // page's height. With a form of 480 around a page of 430, a panel of 208 makes the form 258
  // high.
  SetHeight(Height() - page->Height() + wanted);
}

// Serves both panel pages, and the sender tells which panel to move. On a page 500 wide the
// calibration panel of 372 goes to 64 and the S-meter panel of 300 to 100; the sizes stay as they
// are.
void TDebugForm::CentrePanel(TObject* Sender) {
  auto* page = static_cast<TTabSheet*>(Sender);
  TControl* panel = page == TabSheet3 ? static_cast<TControl*>(qdPanel3) : qdPanel4;
  panel->SetBounds((page->Width() - panel->Width()) / 2, (page->Height() - panel->Height()) / 2, panel->Width(),
                   panel->Height());
}

// Showing the form does not change the tab, so the fit that PageControl1Change makes is made here
// too.
void TDebugForm::FormShow(TObject*) { FitActivePage(); }

void TDebugForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  // Cleared before closing, so that the Esc is not handled again by the focused control.
  Key = 0;
  Close();
}
