/*
 * Builds four small windows in code and runs their behaviour. Each constructor creates the
 * controls and connects their events; the handlers of the three dialogs then end the modal loop by
 * setting a modal result, which the code that showed the window reads. The splash window has no
 * such handlers and is driven from outside through its progress text. The receiver choice works on
 * the caller's record array, and the About and disconnect dialogs keep a receiver pointer that may
 * be null.
 */
#include "Dialogs.h"

#include <cstdio>

#include "MakeControl.h"
#include "StartupArgs.h"
#include "TmyK7.h"
#include "TqdListBox.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Canvas.h"
#include "vcl/CustomListBox.h"
#include "vcl/Font.h"
#include "vcl/MenuItem.h"
#include "vcl/SysUtils.h"
#include "vcl/VersionInfo.h"

namespace {

// Automatic sizing is switched off so that the label keeps the given rectangle when its caption
// changes later.
TLabel* MakeLabel(TComponent* Owner, TWinControl* Parent, const char* Name, int L, int T_, int W, int H,
                  const AnsiString& Text) {
  TLabel* label = MakeControl<TLabel>(Owner, Parent, Name, L, T_, W, H);
  label->SetAutoSize(false);
  label->SetCaption(Text);
  return label;
}

TqdSpeedButton* MakeButton(TComponent* Owner, TWinControl* Parent, const char* Name, int L, int T_, int W, int H,
                           const AnsiString& Text, TNotifyEvent Click) {
  TqdSpeedButton* b = MakeControl<TqdSpeedButton>(Owner, Parent, Name, L, T_, W, H);
  b->SetCaption(Text);
  b->OnClick = Click;
  return b;
}

// A text that fills its field completely has no terminating zero. strnlen stops at the field's end
// in that case, and at the first zero otherwise.
AnsiString Fixed(const char* Text, size_t Size) { return AnsiString(Text, strnlen(Text, Size)); }

}  // namespace

// ---------------------------------------------------------------------------

TOpenForm::TOpenForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("OpenForm");
  SetCaption("Select radio to open");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientSize(330, 150);
  qdListBox1 = MakeControl<TqdListBox>(this, this, "qdListBox1", 8, 8, 120, 134);
  qdListBox1->SetStyle(lbOwnerDrawFixed);
  qdListBox1->SetItemHeight(13);
  // The list is given only a row count, never strings; the text of a row is fetched from the
  // records when it is drawn.
  qdListBox1->OnDrawItem = TDrawItemEvent(this, &TOpenForm::DrawRow);
  qdListBox1->OnClick = TNotifyEvent(this, &TOpenForm::ListClick);
  qdListBox1->OnDblClick = TNotifyEvent(this, &TOpenForm::SelectClick);
  qdListBox1->OnKeyDown = TKeyEvent(this, &TOpenForm::ListKeyDown);
  Label1 = MakeLabel(this, this, "Label1", 138, 8, 184, 90, "");
  Label1->SetWordWrap(true);
  qdSpeedButton1 =
      MakeButton(this, this, "qdSpeedButton1", 138, 116, 86, 26, "Select", TNotifyEvent(this, &TOpenForm::SelectClick));
  qdSpeedButton3 =
      MakeButton(this, this, "qdSpeedButton3", 236, 116, 86, 26, "Exit", TNotifyEvent(this, &TOpenForm::ExitClick));
  // The form and the list share one key handler. With key preview on, the form sees the key first,
  // and the handler clears the keys it uses so that they do not act a second time.
  OnKeyDown = TKeyEvent(this, &TOpenForm::ListKeyDown);
}

int TOpenForm::SelectReceiver(const RADIO_INFO* Records, int Count) {
  // Only the pointer is kept, so the caller's array must stay in place while the dialog is open. A
  // negative count is treated as an empty list.
  records_ = Records;
  count_ = Count < 0 ? 0 : Count;
  qdListBox1->SetCount(count_);
  if (count_ > 0) {
    // The first row is selected in advance, so Enter works at once; its details are filled in
    // explicitly on the next line.
    qdListBox1->SetItemIndex(0);
    ShowDetails(0);
  }
  const int result = ShowModal();
  const int row = qdListBox1->ItemIndex();
  // The row counts only together with mrOk. Leaving with Exit or Escape gives -1 even though a row
  // is still selected.
  return result == mrOk && row >= 0 && row < count_ ? row : -1;
}

void TOpenForm::ShowDetails(int Row) {
  // With no row selected the index is -1, and the details shown before stay as they are.
  if (Row < 0 || Row >= count_) return;
  const RADIO_INFO& r = records_[Row];
  Label1->SetCaption("Product name: " + Fixed(r.model, sizeof r.model) +
                     "\nMin freq: " + std::to_string(r.minFrequency) + "\nMax freq: " + std::to_string(r.maxFrequency));
}

void TOpenForm::DrawRow(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* canvas = qdListBox1->Canvas();
  canvas->Brush()->SetColor((State & odSelected) ? TColor(6513507) : qdListBox1->Color());
  // The background is painted before the index is tested, so a row without a record is still
  // cleared.
  canvas->FillRect(Rect);
  if (Index >= 0 && Index < count_)
    canvas->TextOut(Rect.left, Rect.top, Fixed(records_[Index].serial, sizeof records_[Index].serial));
}

void TOpenForm::ListClick(TObject*) { ShowDetails(qdListBox1->ItemIndex()); }

void TOpenForm::SelectClick(TObject*) {
  const int row = qdListBox1->ItemIndex();
  // Without a valid row nothing happens and the dialog stays open. The button, a double click and
  // Enter all come through here.
  if (row >= 0 && row < count_) SetModalResult(mrOk);
}

void TOpenForm::ExitClick(TObject*) { SetModalResult(mrCancel); }

void TOpenForm::ListKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) SelectClick(this);
  else if (Key == VK_ESCAPE) ExitClick(this);
  else return;
  // Reached only for Enter and Escape; other keys have returned above and go on to the control
  // unchanged.
  Key = 0;
}

// ---------------------------------------------------------------------------

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("SplashForm");
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  SetClientSize(400, 266);
  // Our own artwork: a plain dark face with the product name.
  Image1 = MakeControl<TqdPanel>(this, this, "Image1", 0, 0, 400, 266);
  Image1->SetColor(TColor(0x402010));
  Image1->Font()->SetColor(clWhite);
  Image1->Font()->SetSize(20);
  Image1->SetCaption("Orvantis K751");
  Label1 = MakeLabel(this, Image1, "Label1", 292, 152, 103, 81, "Preparing user interface..");
  Label1->SetTransparent(true);
  Label1->SetParentFont(false);
  Label1->Font()->SetSize(8);
  Label1->Font()->SetColor(clWhite);
}

// The text is cut to the label's width before it is shown. Measuring uses the screen's device
// context with the label's own font, so it works even before the splash window has a handle.
void TSplashForm::SetProgress(const AnsiString& Text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Label1->Font()->Handle());
  auto measure = [dc](const AnsiString& s) {
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  // With a client width of 400 and the label at 292 this leaves 400 - 292 - 5 = 103 pixels, the
  // width the label was made with.
  const AnsiString fitted = startup::FitProgressText(Text, ClientWidth() - Label1->Left() - 5, measure);
  // The previous font must be selected again before the context is released, so that the label's
  // font is not left selected in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Label1->SetCaption(fitted);
  // Start-up goes on without a message loop: paint now.
  if (HandleAllocated()) {
    Repaint();
    Label1->Repaint();
  }
}

// ---------------------------------------------------------------------------

TAboutForm::TAboutForm(TComponent* AOwner, TmyK7* Receiver) : TForm(AOwner), receiver_(Receiver) {
  SetName("AboutForm");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientSize(420, 272);
  // Our own picture in the band above the texts: the product name, as the
  // splash window shows it.
  Image1 = MakeControl<TqdPanel>(this, this, "Image1", 0, 0, 420, 272);
  Image1->SetColor(TColor(0x402010));
  Image1->Font()->SetColor(clWhite);
  // The texts keep the ordinary size; only the picture's name is large.
  const int textSize = Image1->Font()->Size();
  // The ordinary size has to be read before this line, which enlarges the font of the panel the
  // texts lie on.
  Image1->Font()->SetSize(20);
  Image1->SetLayout(tlTop);
  Image1->SetIndent(20);
  Image1->SetCaption("Orvantis K751");
  const TColor text = clWhite;
  Label1 = MakeLabel(this, Image1, "Label1", 20, 70, 380, 18, "");
  Label2 = MakeLabel(this, Image1, "Label2", 20, 94, 380, 18, "");
  Label7 = MakeLabel(this, Image1, "Label7", 20, 118, 380, 18, "");
  Label5 = MakeLabel(this, Image1, "Label5", 20, 142, 380, 18, "Orvantis K751 receiver control");
  Label3 = MakeLabel(this, Image1, "Label3", 20, 166, 380, 36,
                     "This program is protected by copyright. Use it with the receiver it came with.");
  Label3->SetWordWrap(true);
  Label4 = MakeLabel(this, Image1, "Label4", 20, 206, 380, 18, "Orvantis Radio Systems");
  for (TLabel* l : {Label1, Label2, Label7, Label5, Label3, Label4}) {
    l->SetTransparent(true);
    // Each label gets a font of its own; otherwise it would follow the panel's large one.
    l->SetParentFont(false);
    l->Font()->SetSize(textSize);
    l->Font()->SetColor(text);
    // The box has no title bar to drag, so the labels and the panel behind them all pass mouse
    // movement to the same handler.
    l->OnMouseMove = TMouseMoveEvent(this, &TAboutForm::DragMove);
  }
  // Must follow the loop, which has just given this label the ordinary size.
  Label1->Font()->SetSize(12);
  Image1->OnMouseMove = TMouseMoveEvent(this, &TAboutForm::DragMove);
  qdSpeedButton1 =
      MakeButton(this, Image1, "qdSpeedButton1", 170, 236, 80, 26, "OK", TNotifyEvent(this, &TAboutForm::OkClick));
  qdSpeedButton1->SetParentFont(false);
  qdSpeedButton1->Font()->SetSize(textSize);
  qdSpeedButton1->Font()->SetColor(clBlack);
  qdSpeedButton1->OnMouseUp = TMouseEvent(this, &TAboutForm::OkMouseUp);
  OnShow = TNotifyEvent(this, &TAboutForm::FormShow);
  OnKeyDown = TKeyEvent(this, &TAboutForm::FormKeyDown);
}

// The version comes from the running program file and appears without a receiver too; the model,
// serial number and clock lines then keep their old captions.
void TAboutForm::FillTexts() {
  TFileVersion v;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  GetFileVersion(path, v);
  Label1->SetCaption(startup::VersionText(v.Major, v.Minor, v.Release));
  if (!receiver_) return;
  Label2->SetCaption("HW model " + receiver_->GetProductName() + ", Serial No. " + receiver_->GetSerialNum());
  const AnsiString mhz = FormatFloat("0.000000", receiver_->GetRefClk() / 1000000.0);
  // Square brackets mark a clock for which RefClkSet is true: 76800000 appears as "[76.800000]"
  // with it and as "76.800000" without.
  Label7->SetCaption("Ref freq.:" + (receiver_->RefClkSet ? "[" + mhz + "]" : mhz) + " MHz");
}

void TAboutForm::FormShow(TObject*) {
  qdSpeedButton1->SetLeft((ClientWidth() - qdSpeedButton1->Width()) / 2);
  FillTexts();
}

void TAboutForm::OkClick(TObject*) { SetModalResult(mrOk); }

// The high bit of GetKeyState tells whether the key is down. The low bit is the toggle state and
// is masked out.
bool (*TAboutForm::KeyHeld)(int VirtualKey) = [](int VirtualKey) { return (GetKeyState(VirtualKey) & 0x8000) != 0; };

// Both pointers are kept and used at later clicks, so their targets must live as long as the box
// can be used. Passing null for either disables the switch.
void TAboutForm::BindServiceSwitch(TMenuItem* Command, bool* Flag) {
  serviceCommand_ = Command;
  serviceFlag_ = Flag;
}

void TAboutForm::OkMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
  // Only a release on the button itself counts.
  if (!qdSpeedButton1->ClientRect().Contains(TPoint(X, Y))) return;
  const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
  // Both keys switch on, neither switches off, and just one of them changes nothing. Switching off
  // also requires that this box did the switching on, so a service mode enabled elsewhere is left
  // alone.
  if (ctrl && shift) SwitchService(true);
  else if (!ctrl && !shift && serviceSwitched_) SwitchService(false);
}

void TAboutForm::SwitchService(bool On) {
  // Leaving before any change keeps the command, the flag and serviceSwitched_ in step.
  if (!serviceCommand_ || !serviceFlag_) return;
  serviceCommand_->SetEnabled(On);
  serviceCommand_->SetVisible(On);
  *serviceFlag_ = On;
  serviceSwitched_ = On;
}

void TAboutForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN && Key != VK_ESCAPE) return;
  Key = 0;
  SetModalResult(mrOk);
}

void TAboutForm::DragMove(TObject*, TShiftState Shift, int, int) {
  POINT p;
  GetCursorPos(&p);
  // Screen coordinates are used because those passed to the handler are relative to a control that
  // moves with the window. If the pointer went from x = 500 to 507, the window moves 7 pixels to
  // the right.
  if (Shift & ssLeft) SetBounds(Left() + p.x - dragStart_.x, Top() + p.y - dragStart_.y, Width(), Height());
  // Stored on every move, with or without the button, so that a new drag starts from the latest
  // position and the window does not jump.
  dragStart_ = p;
}

// ---------------------------------------------------------------------------

TDiscForm::TDiscForm(TComponent* AOwner, TmyK7* Receiver) : TForm(AOwner), receiver_(Receiver) {
  SetName("DiscForm");
  SetCaption("Radio disconnected");
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetClientSize(260, 110);
  Label1 = MakeLabel(this, this, "Label1", 16, 12, 228, 18, "K7 radio no longer connected");
  Label2 = MakeLabel(this, this, "Label2", 16, 34, 228, 18, "Waiting for reconnect");
  qdSpeedButton1 = MakeButton(this, this, "qdSpeedButton1", 65, 70, 130, 26, "Close application",
                              TNotifyEvent(this, &TDiscForm::CloseClick));
  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  // The timer is created stopped and no method of this class starts it; TimerTick runs only after
  // Timer1 is enabled from outside.
  Timer1->SetEnabled(false);
  Timer1->SetInterval(100);
  Timer1->OnTimer = TNotifyEvent(this, &TDiscForm::TimerTick);
  OnKeyDown = TKeyEvent(this, &TDiscForm::FormKeyDown);
}

void TDiscForm::TimerTick(TObject*) {
  // mrOk means the receiver is back, while the button and Escape give mrCancel. With a null
  // receiver only mrCancel can come from here.
  if (receiver_ && receiver_->IsConnected()) SetModalResult(mrOk);
}

void TDiscForm::CloseClick(TObject*) { SetModalResult(mrCancel); }

void TDiscForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  Key = 0;
  SetModalResult(mrCancel);
}
