/*
 * Carries the main window from construction to shutdown. The constructor only builds and wires;
 * FormCreate then opens the receiver, loads lists, plug-ins and settings, and posts the start of
 * the demodulator. The command line is read in several passes, because the receiver must be chosen
 * before it is opened while the plug-in switches need the plug-ins loaded. A start that fails
 * posts WM_CLOSE, and FormClose saves nothing unless a receiver is open. FormCloseQuery holds a
 * close back until scan and sweep have stopped, and the lists are freed last.
 */
#include "K7unit1.h"

#include "AutoStepList.h"
#include "BandList.h"
#include "DebugForm.h"
#include "Dialogs.h"
#include "ExclusionList.h"
#include "ExclusionsForm.h"
#include "K7Settings.h"
#include "ListFileNames.h"
#include "RangesForm.h"
#include "RecallForm.h"
#include "ScanSetForm.h"
#include "StartupArgs.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySMeter.h"
#include "TqdKnob.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/IniFile.h"
#include "vcl/Seams.h"
#include "vcl/ShortCut.h"
#include "vcl/SysUtils.h"

const char* const ModeNames[15] = {"CW",  "AM",  "FM",  "FMW", "LSB", "USB", "FMM", "FSK",
                                   "AMS", "DAB", "FM3", "FM6", "AMN", "DSB", "ISB"};

// FormCreate sets this only after the receiver is open, so the boxes it shows before that point
// cannot count on a title.
AnsiString ApplicationTitle;
AnsiString SettingsFileName;
TSplashForm* SplashForm = nullptr;
TK7form* K7form = nullptr;
TAboutForm* AboutForm = nullptr;
TDiscForm* DiscForm = nullptr;

namespace {

// The item belongs to Owner, which frees it, and is appended to Parent, so the order of the calls
// is the order on screen.
TMenuItem* Item(TComponent* Owner, TMenuItem* Parent, const AnsiString& Name, const AnsiString& Caption) {
  auto* item = new TMenuItem(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  Parent->Add(item);
  return item;
}

}  // namespace

TK7form::TK7form(TComponent* AOwner) : TK7formParts(AOwner, *this, *this, *this) {
  SetName("K7form");
  SetPosition(poScreenCenter);
  K7 = new TmyK758(this);
  K7->SetName("K7");
  // These handlers must be in place before FormCreate opens the receiver: the choice of receiver
  // is made in K7ChooseReceiver, which can also refuse it through OpenFailed.
  K7->OnChooseReceiver = TChooseReceiverEvent(this, &TK7form::K7ChooseReceiver);
  K7->OnDisconnect = TNotifyEvent(this, &TK7form::K7Disconnect);
  K7->OnFrequencyChanged = TNotifyEvent(this, &TK7form::OVFreqChange);
  K7->OnK7FreqChanging = TK7FreqChangingEvent(this, &TK7form::K7K7FreqChanging);
  QLX = new TmyQLXserver(this);
  QLX->SetName("QLX");
  QLX->SetServerID(QLX_HOST_IDENTITY);
  // K7 has to exist by now, since the plug-in server is handed the receiver here.
  QLX->SetReceiver(K7);
  QLX->OnPluginLoad = TQLXPluginEvent(this, &TK7form::QLXPluginLoad);
  QLX->OnPluginStart = TQLXPluginEvent(this, &TK7form::QLXStarted);
  QLX->OnPluginStop = TQLXPluginEvent(this, &TK7form::QLXClosed);
  QLX->OnStartDemodulator = TQLXPluginEvent(this, &TK7form::QLXStartDemodulator);
  BuildMenus();
  BuildControls();
  BindReceiverControls();
  BindScanner();
  BindPluginEvents();
  BindScope();
  ConTimer->OnTimer = TNotifyEvent(this, &TK7form::ConTimerTimer);
  BindSlaveLink();

  // Start-up members start clear.
  myLabel18->SetCaption("Sweep\ninterval");
  MemoryRecallEnabled = true;
  sizeCursor_ = LoadCursor(nullptr, IDC_SIZENS);
  arrowCursor_ = LoadCursor(nullptr, IDC_ARROW);
  OnCreate = TNotifyEvent(this, &TK7form::FormCreate);
  OnClose = TCloseEvent(this, &TK7form::FormClose);
  OnCloseQuery = TCloseQueryEvent(this, &TK7form::FormCloseQuery);
  OnDestroy = TNotifyEvent(this, &TK7form::FormDestroy);
  // The form sees every key first: the memory keys work wherever the focus is.
  SetKeyPreview(true);
  OnKeyPress = TKeyPressEvent(this, &TK7form::FormKeyPress);
  OnKeyDown = TKeyEvent(this, &TK7form::FormKeyDown);
  OnActivate = TNotifyEvent(this, &TK7form::FormActivate);
  OnCanResize = TCanResizeEvent(this, &TK7form::FormCanResize);
}

TK7form::~TK7form() {
  CloseHelp();
  // FormDestroy frees the lists too, so FreeLists must cope with lists that are already freed.
  FreeLists();
  if (K7form == this) K7form = nullptr;
}

void TK7form::BuildMenus() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  TMenuItem* root = MainMenu1->Items();
  File1 = Item(this, root, "File1", "&File");
  Memoryfile1 = Item(this, File1, "Memoryfile1", "&Memory file");
  // Each component name is the caption with a 1 behind it, as in "Open1". "Save as" is spelled out
  // because a component name cannot hold a space.
  for (const char* c : {"New", "Open", "Save", "Save as", "Clear"})
    Item(this, Memoryfile1, AnsiString(c) == "Save as" ? "Saveas1" : AnsiString(c) + "1", c);
  Calibrationfile1 = Item(this, File1, "Calibrationfile1", "&Calibration file");
  // Hidden and disabled until ArgumentPasses meets "/cf"; Debug1 below waits for "/d" in the same
  // way.
  Calibrationfile1->SetVisible(false);
  Calibrationfile1->SetEnabled(false);
  Exit1 = Item(this, File1, "Exit1", "E&xit");
  Exit1->SetShortCut(ShortCut('X', ssAlt));
  Exit1->OnClick = TNotifyEvent(this, &TK7form::Exit1Click);
  Debug1 = Item(this, root, "Debug1", "&Debug");
  Debug1->SetShortCut(ShortCut(VK_F5, 0));
  Debug1->SetVisible(false);
  Debug1->SetEnabled(false);
  Debug1->OnClick = TNotifyEvent(this, &TK7form::Debug1Click);
  Options1 = Item(this, root, "Options1", "&Options");
  Scanning1 = Item(this, Options1, "Scanning1", "&Scanning");
  Scanning1->OnClick = TNotifyEvent(this, &TK7form::Scanning1Click);
  Autostepping1 = Item(this, Options1, "Autostepping1", "&Autostepping");
  // Shares its handler with qdSpeedButton11, so a change there changes the menu item as well.
  Autostepping1->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton11Click);
  Stayontop1 = Item(this, Options1, "Stayontop1", "Stay on &top");
  Stayontop1->OnClick = TNotifyEvent(this, &TK7form::Stayontop1Click);
  Printsetup1 = Item(this, Options1, "Printsetup1", "&Print setup");
  // The plug-in menus stay hidden until a plug-in adds an item to them.
  Plugins1 = Item(this, root, "Plugins1", "Plu&gins");
  Trunking1 = Item(this, root, "Trunking1", "&Trunking");
  Demodulators1 = Item(this, root, "Demodulators1", "De&modulators");
  DSP1 = Item(this, root, "DSP1", "DS&P");
  DF1 = Item(this, root, "DF1", "&DF");
  Decoders1 = Item(this, root, "Decoders1", "D&ecoders");
  Modetools1 = Item(this, root, "Modetools1", "&Mode tools");
  for (TMenuItem* m : {Plugins1, Trunking1, Demodulators1, DSP1, DF1, Decoders1, Modetools1}) m->SetVisible(false);
  Help1 = Item(this, root, "Help1", "&Help");
  Help2 = Item(this, Help1, "Help2", "&Help");
  About1 = Item(this, Help1, "About1", "&About");
  About1->OnClick = TNotifyEvent(this, &TK7form::About1Click);
  SetMenu(MainMenu1);
}

// ---------------------------------------------------------------------------

int TK7form::Box(const AnsiString& Text, UINT Flags) { return ShowMessageBox(Text, ApplicationTitle, Flags); }

void TK7form::Progress(const AnsiString& Text) {
  if (SplashForm) SplashForm->SetProgress(Text);
}

// Tells a waiting process that the start is over, whether it worked or not. If the named event
// already exists, CreateEventA opens that one, so the waiter is released and keeps its own handle
// when this one is closed. The flag is set first, so the signal is tried once per run even if the
// event cannot be created.
void TK7form::SetStartEvent() {
  if (StartEventSet) return;
  StartEventSet = true;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, kStartEventName);
  if (!event) return;
  SetEvent(event);
  CloseHandle(event);
}

void TK7form::FailureEnd() {
  // A receiver opened only to be refused (an unknown serial) is not left
  // half open.
  if (K7->RadioHandle() != 0) K7->Close();
  // Posted rather than closed directly, because FormCreate is still running; the message loop
  // delivers it afterwards.
  PostMessageA(Handle(), WM_CLOSE, 0, 0);
  SetStartEvent();
}

// With no index given, ChooseToOpen is repeated until a receiver opens, the choice is refused or
// the user cancels. An index of 0 or more opens that receiver directly, and -1 or the serial
// "demo" opens the demo.
bool TK7form::OpenReceiver() {
  if (ReceiverSerialArg != "demo" && ReceiverIndexArg == -2) {
    for (;;) {
      // A successful open can still be a refusal: for an unknown serial K7ChooseReceiver picks -1
      // and sets OpenFailed, so both results count.
      if (K7->ChooseToOpen()) return !OpenFailed;
      if (OpenFailed) return false;
      // The user may give up instead of choosing for ever.
      if (Box("Unable to open the receiver\nChoose again.", MB_ICONWARNING | MB_OKCANCEL | MB_TOPMOST) == IDCANCEL)
        return false;
    }
  }
  // An index of -2 without "demo" has already returned from the loop, so what arrives here is -3
  // or lower.
  if (ReceiverIndexArg < -1 && ReceiverSerialArg != "demo") {
    OpenFailed = true;  // a refused choice: nothing to open
    return false;
  }
  if (ReceiverSerialArg == "demo" || ReceiverIndexArg == -1) OpenFailed = !K7->Open(AnsiString());
  else OpenFailed = !K7->Open(ReceiverIndexArg);
  // Held by other programs, the demo or the receiver asked for: the start
  // ends, and says why.
  if (OpenFailed) Box("Unable to open the receiver", MB_ICONWARNING | MB_TOPMOST);
  return !OpenFailed;
}

// The steps build on each other and must keep their order. Until the receiver is open, a failing
// step calls FailureEnd and returns, which leaves ListsCreated unset and so keeps FormClose from
// writing files.
void TK7form::FormCreate(TObject*) {
  // 1. State reset.
  myFreqGraph1->SetMax(0);
  // -2 stands for no index on the command line, -1 for the demo, and 0 upwards for a receiver.
  ReceiverIndexArg = -2;
  DemodulatorName = "K751 Demodulator";
  for (TqdSpeedButton* b : ModeButtons) b->SetVisible(false);
  qdKnob1->SetDoubleBuffered(true);

  // 2. The receiver libraries.
  Progress("Initializing API...");
  K7->SetInit(true);
  if (!K7->GetInit()) {
    Box("Required DLLs are missing.\nPlease reinstall the software.", MB_ICONWARNING | MB_TOPMOST);
    FailureEnd();
    return;
  }

  // 3. First pass: which receiver.
  for (int i = 1; i <= ParamCount(); ++i) {
    const AnsiString arg = ParamStr(i);
    // An argument taken as a serial is not tried as an index.
    if (startup::SerialArg(arg, ReceiverSerialArg)) continue;
    startup::IndexArg(arg, ReceiverIndexArg);
  }

  // 4. Open it.
  Progress("Accessing hardware...");
  if (!OpenReceiver()) {
    OpenFailed = true;
    FailureEnd();
    return;
  }

  // 5., 6. Titles and provisional caption.
  ApplicationTitle = "Orvantis K751";
  SettingsFileName = "ovk751.ini";
  if (K7->Demo()) SetCaption(ApplicationTitle + " - **DEMO**");
  else SetCaption(ApplicationTitle + K7->GetInterfaceChar() + " - #" + K7->GetSerialNum());
  StartDemodulatorPending = true;

  // 7. Second pass: reference clock.
  for (int i = 1; i <= ParamCount(); ++i) {
    startup::RefClock clock;
    if (!startup::RefClockArg(ParamStr(i), clock)) continue;
    if (!clock.InRange || !K7->SetRefClk(clock.Hz)) {
      // An out of range clock is reported as the MHz value that was parsed, one the receiver
      // refused as its Hz value converted back: 10000000 Hz prints as "10".
      const double mhz = clock.InRange ? clock.Hz / 1000000.0 : clock.Mhz;
      Box("Failed to set the reference clock to " + FormatFloat("0.######", mhz) + " MHz", MB_ICONWARNING | MB_TOPMOST);
    }
  }

  // 8. Lists and VFO records (the buttons' tags name their record).
  ListsCreated = true;
  for (int i = 0; i < 4; ++i) vfoButtons_[i]->SetTag(i + 1);

  // 9. The lists, the plug-ins, the settings, then the memory channels the
  // settings name.
  LoadLists();

  // 10. Final caption.
  SetCaption(startup::FinalCaption(ApplicationTitle, K7->GetSerialNum(), AliasText));

  // 11. Tune to the edit's value; calibration.
  myFrequencyEdit1ValueChange(this);
  K7->Calibrate(0, int64_t(0));
  if (K7->CalibrationFile().empty())
    Box("The Calibration file is missing.\nThe S-meter will not be accurate.", MB_ICONWARNING | MB_TOPMOST);
  SetFieldLimits();
  // The field takes over the frequency the receiver reports, which need not be the one just asked
  // for.
  myFrequencyEdit1->SetValue(K7->GetFreq());

  // 13., 14. Options and network plug-ins.
  ArgumentPasses();
  // Checked after ArgumentPasses, which may have cancelled the start or changed the name. Being
  // posted, it reaches WndProc once FormCreate has returned to the message loop.
  if (StartDemodulatorPending) PostMessageA(Handle(), WM_START_DEMODULATOR, 0, 0);

  // 15. Running.
  if (Slave.IsSlave()) K7->SetMute(1);
  OVPowerChange(this);
  K7->UpdateNow();
  qdSpeedButton9Click(this);
  SetStartEvent();
  Show();
  // The unit button of the settings placed the digit buttons before the
  // field had a window to measure its digits in.
  PlaceDigitButtons();
  // Paint now: the message loop only starts once the other forms exist.
  UpdateWindow(Handle());
  // Enabled last, so that no connection check falls into the middle of the start.
  ConTimer->SetEnabled(true);
}

// The names contain the receiver's serial, so call this while the receiver is open; FormClose
// therefore saves before it closes K7.
TListFileNames TK7form::ListNames() { return {ProgramFolder(), ListFileSerial(K7->GetSerialNum(), K7->Demo())}; }

void TK7form::LoadLists() {
  const TListFileNames names = ListNames();
  LoadBands(BANDS_FILE, Bands);
  // A file that exists but cannot be read is remembered here, and SaveLists then leaves it alone
  // instead of replacing it with the list in memory. The exclusions work the same way.
  AutoStepsFileKept = LoadAutoSteps(names, AutoSteps) == TDiskRead::Unreadable;
  ExclusionsFileKept = LoadExclusions(names, Exclusions) == TDiskRead::Unreadable;
  BuildPluginMenus();
  LoadSettings();
  LoadMemoryFile();
}

void TK7form::FreeLists() {
  FreeBands(Bands);
  FreeAutoSteps(AutoSteps);
  FreeExclusions(Exclusions);
  FreeMemories(Memories);
}

// The limits leave room for a span of at least 15. If the receiver covers 0 to 30000000, field 3
// ends at 29999985, field 4 starts at 15, field 5 runs from 7 to 29999993 and field 6 from 15 to
// 30000000.
void TK7form::SetFieldLimits() {
  const int64_t fmin = K7->K7Facilities().MinFrequency;
  const int64_t fmax = K7->K7Facilities().MaxFrequency;
  auto limit = [](TmyFrequencyEdit* e, int64_t lo, int64_t hi) {
    e->SetMin(lo);
    e->SetMax(hi);
  };
  limit(myFrequencyEdit1, fmin, fmax);
  limit(myFrequencyEdit7, fmin, fmax);
  limit(myFrequencyEdit3, fmin, fmax - 15);
  limit(myFrequencyEdit4, fmin + 15, fmax);
  limit(myFrequencyEdit5, fmin + 7, fmax - 7);
  limit(myFrequencyEdit6, 15, fmax - fmin);
}

// Needs the plug-in names found by BuildPluginMenus, so it runs after LoadLists. The "/server"
// switches have a loop of their own, which makes them act after every other switch wherever they
// were typed.
void TK7form::ArgumentPasses() {
  for (int i = 1; i <= ParamCount(); ++i) {
    const AnsiString typed = ParamStr(i);
    const AnsiString d = LowerCase(typed);
    if (d == "/d") {
      Debug1->SetEnabled(true);
      Debug1->SetVisible(true);
      DebugOverlay = true;
    }
    if (d == "/cf") {
      Calibrationfile1->SetEnabled(true);
      Calibrationfile1->SetVisible(true);
    }
    if (d == "/r") RawLevelOverlay = true;
    if (d == "/nd") ReportMissingDemodulator = false;
    if (d == "/sd") {
      StartDemodulatorPending = false;
      DemodulatorName.clear();
    }
    // Switches are matched in lower case, but the name is cut from the text as typed, because
    // plug-in names are compared exactly: "/dem=Abc" gives "Abc".
    if (d.compare(0, 5, "/dem=") == 0) DemodulatorName = typed.substr(5);
    if (d == "/msm") Slave.Start();
    if (d.compare(0, 7, "/client") == 0) {
      if (!NetClientPluginName.empty()) {
        StartDemodulator(NetClientPluginName);
        // The network client takes the place of the default demodulator, so the pending start is
        // dropped.
        StartDemodulatorPending = false;
      }
      SendNetParams(d, NetClientPluginName, QLX_NOTIFY_CLIENT_PARAMS);
    }
  }
  for (int i = 1; i <= ParamCount(); ++i) {
    const AnsiString d = LowerCase(ParamStr(i));
    if (d.compare(0, 7, "/server") != 0) continue;
    if (!NetServerPluginName.empty()) QLX->StartPlugin(NetServerPluginName);
    SendNetParams(d, NetServerPluginName, QLX_NOTIFY_SERVER_PARAMS);
  }
}

void TK7form::SendNetParams(const AnsiString& Arg, const AnsiString& Plugin, int Code) {
  // Only a plug-in that was found is told.
  if (Plugin.empty()) return;
  TNetPluginParams params;
  startup::NetParamsArg(Arg, params);
  // The parameters live on this stack frame, so the plug-in can use the pointer only during the
  // call.
  QLX->NotifyPlugin(Plugin, Code, 0, sizeof params, &params);
}

// Sorts the plug-ins into the menus by type and remembers the first network client and server.
// Item captions are the exact plug-in names, since OnPlugin and CheckPluginItem use the caption as
// the key.
void TK7form::BuildPluginMenus() {
  QLX->LoadPlugins();
  const int count = QLX->GetPluginCount();
  for (int i = 0; i < count; ++i) {
    const AnsiString name = QLX->GetPluginName(i);
    const int type = QLX->GetPluginType(name);
    if (type & QLX_TYPE_FLAG_NO_MENU) continue;
    TMenuItem* menu = Plugins1;
    bool radio = false;
    // Types above 0x7FF have no category here and stay in the general plug-in menu, as do
    // categories without a case.
    switch (type > 0x7FF ? -1 : QlxCategory(type)) {
      case 1: menu = Trunking1; break;
      case 2: menu = Modetools1; break;
      case 3: menu = Decoders1; break;
      case 5: menu = DF1; break;
      case 6:
        // The first plug-in of this type becomes the target of "/client". It still falls through,
        // so it is listed among the demodulators like the others.
        if (type == 0x691 && NetClientPluginName.empty()) NetClientPluginName = name;
        [[fallthrough]];
      case QLX_CATEGORY_DEMODULATOR:
        menu = Demodulators1;
        radio = (type & QLX_TYPE_FLAG_DOCKED_DEMOD) != 0;
        break;
      case 7:
        // Only one network server: the others stay out of the menus.
        if (!NetServerPluginName.empty()) continue;
        NetServerPluginName = name;
        break;
      default: break;
    }
    auto* item = new TMenuItem(this);
    item->SetCaption(name);
    if (radio) {
      item->SetRadioItem(true);
      item->SetTag(1);
      // Radio items that share a group index exclude each other, so one docked demodulator at most
      // is checked.
      item->SetGroupIndex(1);
      item->OnClick = TNotifyEvent(this, &TK7form::NewDemodulator);
      if (DemodulatorName.empty()) DemodulatorName = name;
    } else {
      item->OnClick = TNotifyEvent(this, &TK7form::OnPlugin);
    }
    menu->Add(item);
    menu->SetVisible(true);
  }
  // Autostart waits until the menus are complete; otherwise QLXStarted could find no item to
  // check. Plug-ins without a menu item are started here too.
  for (int i = 0; i < count; ++i) {
    const AnsiString name = QLX->GetPluginName(i);
    if (QLX->GetPluginType(name) & QLX_TYPE_FLAG_AUTOSTART) QLX->StartPlugin(name);
  }
}

// Walks all submenu levels and sets every item whose caption equals Name; a name that is not found
// changes nothing.
void TK7form::CheckPluginItem(TMenuItem* Menu, const AnsiString& Name, bool State) {
  for (int i = 0; i < Menu->Count(); ++i) {
    TMenuItem* item = Menu->Items(i);
    if (item->Caption() == Name) item->SetChecked(State);
    CheckPluginItem(item, Name, State);
  }
}

// The check mark is not changed here. It follows QLXStarted and QLXClosed, so it shows what the
// plug-in server reported and not what was clicked.
void TK7form::OnPlugin(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  if (item->Checked()) QLX->StopPlugin(item->Caption());
  else QLX->StartPlugin(item->Caption());
}

void TK7form::QLXPluginLoad(TObject*, AnsiString Name) { Progress("Loading plug-ins...\n" + Name); }

void TK7form::QLXStarted(TObject*, AnsiString Name) {
  for (TMenuItem* m : {Plugins1, Trunking1, Demodulators1, DSP1, DF1, Decoders1, Modetools1})
    CheckPluginItem(m, Name, true);
}

void TK7form::QLXClosed(TObject*, AnsiString Name) {
  // The docked window went with its plug-in.
  if (Name == DemodulatorName) {
    DockedWindow = nullptr;
    DockedInstance = nullptr;
  }
  for (TMenuItem* m : {Plugins1, Trunking1, Demodulators1, DSP1, DF1, Decoders1, Modetools1})
    CheckPluginItem(m, Name, false);
}

void TK7form::WndProc(TMessage& Message) {
  if (Message.Msg == WM_START_DEMODULATOR) {
    StartPendingDemodulator();
    return;
  }
  // The slave link sees every other message before the form does; when it returns true, the normal
  // handling is skipped.
  if (Slave.MessageReceived(Message)) return;
  TForm::WndProc(Message);
}

// ---------------------------------------------------------------------------

void TK7form::K7ChooseReceiver(TObject*, RADIO_INFO* RadioInfos, int Count, int& Chosen) {
  // Chosen is an index into RadioInfos or -1 for the demo, and OpenFailed marks a refusal. Without
  // a serial argument a single receiver is taken unasked, several bring up the selection dialog,
  // and none leads to the offer of a demo.
  if (ReceiverSerialArg.empty()) {
    if (Count == 1) {
      Chosen = 0;
    } else if (Count > 1) {
      auto* open = new TOpenForm(this);
      // The splash window gives way to the dialog and returns only if the start goes on.
      if (SplashForm) SplashForm->Hide();
      Chosen = open->SelectReceiver(RadioInfos, Count);
      delete open;
      if (Chosen == -1) OpenFailed = true;
      else if (SplashForm) SplashForm->Show();
    } else {
      if (SplashForm) SplashForm->Hide();
      const int answer = Box("No receiver is found.\nThe application will run in a demo mode.",
                             MB_ICONINFORMATION | MB_OKCANCEL | MB_TOPMOST);
      if (answer == IDCANCEL) OpenFailed = true;
      else if (SplashForm) SplashForm->Show();
      Chosen = -1;
    }
    return;
  }
  if (LowerCase(ReceiverSerialArg) == "demo") {
    Chosen = -1;
    return;
  }
  for (int i = 0; i < Count; ++i) {
    const RADIO_INFO& r = RadioInfos[i];
    // strnlen bounds the read, as a serial that fills the whole field would have no terminating
    // zero. The comparison is case sensitive, unlike the one for "demo".
    if (AnsiString(r.serial, strnlen(r.serial, sizeof r.serial)) == ReceiverSerialArg) {
      Chosen = i;
      return;
    }
  }
  // Only the demo slot is touched before the close: another receiver would be
  // opened (and its clock reset) just to be closed again.
  Chosen = -1;
  OpenFailed = true;
}

void TK7form::myFrequencyEdit1ValueChange(TObject*) { K7->SetFreq(myFrequencyEdit1->Value()); }

void TK7form::ConTimerTimer(TObject*) {
  // The result is not used here; the reaction to a lost receiver is in K7Disconnect. Nothing is
  // asked while no receiver is open.
  if (K7->RadioHandle() != 0) K7->IsConnected();
}

void TK7form::K7Disconnect(TObject*) {
  // ShowModal keeps dispatching messages, timers included, so a second report can arrive while the
  // dialog is up. The flag keeps it from opening twice.
  if (discShowing_ || !DiscForm) return;
  discShowing_ = true;
  mySMeter->SetEnabled(false);
  // Read before sweep and scan are stopped, so the same frequency can be put back and sent to the
  // receiver after a reconnect.
  const int64_t f = myFrequencyEdit1->Value();
  // Neither a sweep nor a scan goes on without the receiver.
  Sweep.Stop();
  Scanner.Stop();
  DiscForm->Timer1->SetEnabled(true);
  const int result = DiscForm->ShowModal();
  DiscForm->Timer1->SetEnabled(false);
  discShowing_ = false;
  if (result == mrOk) {
    mySMeter->SetEnabled(true);
    myFrequencyEdit1->SetValue(f);
    myFrequencyEdit1ValueChange(this);
  } else {
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
  }
}

void TK7form::FormCloseQuery(TObject*, bool& CanClose) {
  // A plug-in that has taken over "Exit" keeps the window open.
  constexpr int kExitTakenOver = 1 << 1;
  if (QLX->Disabled() & kExitTakenOver) {
    CanClose = false;
    return;
  }
  // With nothing running CanClose stays as it came in. Otherwise each refused close posts a new
  // WM_CLOSE, so this query repeats until both have stopped.
  if (!Scanner.IsRunning() && !Sweep.IsRunning()) return;
  // A scan or sweep stops first, so that the settings hold the user's
  // receiver and where the scan stopped; the close comes back once it has.
  CanClose = false;
  Sweep.StopRunning();
  Scanner.Stop();
  PostMessageA(Handle(), WM_CLOSE, 0, 0);
}

void TK7form::FormClose(TObject*, TCloseAction&) {
  const bool open = K7->RadioHandle() != 0;
  // The active VFO has to be stored before SaveSettings runs.
  if (open) StoreActiveVfo();
  ConTimer->SetEnabled(false);
  // No master check runs while the window is taken down.
  MSMTimer->SetEnabled(false);
  // A start that failed has nothing to save.
  if (!open) return;
  Hide();
  // Lists that were never loaded must not overwrite the files on disk. Everything in this block
  // needs the receiver still open, because the file names come from its serial.
  if (ListsCreated) {
    SaveSettings();
    if (RangesForm) RangesForm->SaveRanges(ListNames());
    SaveLists();
  }
  ScrollTimer->SetEnabled(false);
  // The dialog shows the lists that go with the window.
  if (RecallForm) RecallForm->Close();
  K7->Close();
  QLX->UnloadPlugins();
  Slave.Goodbye();
}

void TK7form::FormDestroy(TObject*) { FreeLists(); }

void TK7form::SaveLists() {
  const TListFileNames names = ListNames();
  // The memory channels are saved through the same handler as the button or menu command, ahead of
  // the two lists kept in files of their own.
  Save1Click(this);
  if (!AutoStepsFileKept) SaveAutoSteps(names, AutoSteps);
  if (!ExclusionsFileKept) SaveExclusions(names, Exclusions);
}

void TK7form::Exit1Click(TObject*) { Close(); }

void TK7form::Scanning1Click(TObject*) {
  if (!ScanSetForm || !ExclusionsForm) return;
  // The flag travels through the button: it is set before the dialog opens and read back once
  // ShowScanSettings returns.
  ExclusionsForm->qdSpeedButton6->SetDown(ExclusionsEnabled);
  ScanSetForm->BindExclusions(&Exclusions);
  ScanSetForm->ShowScanSettings(ScanSettings);
  ExclusionsEnabled = ExclusionsForm->qdSpeedButton6->Down();
}

void TK7form::About1Click(TObject*) {
  // The other forms are created after this one, so the pointer can still be null.
  if (AboutForm) AboutForm->ShowModal();
}

void TK7form::Debug1Click(TObject*) {
  if (DebugForm) DebugForm->ShowEEPROM();
}
