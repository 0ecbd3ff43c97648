// Memory channels in the main window over a simulated receiver: the Store
// and Recall dialogs, the Store and Recall buttons, the function keys and the
// memory file menu; each start in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ApplicationTitle.h"
#include "ChildProcess.h"
#include "FakeMaster.h"
#include "FakePlugins.h"
#include "FrequencyFormat.h"
#include "K7Settings.h"
#include "ListFileNames.h"
#include "MemoryForm.h"
#include "MemoryList.h"
#include "MessagePump.h"
#include "RecallForm.h"
#include "StartedWindow.h"
#include "TempDir.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Dialogs.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"

namespace {

using formtest::ForgetReceiver;
using ovktest::ReadFileBytes;

constexpr const char* kSerial = "62626262";

void Click(TqdSpeedButton* B) { B->OnClick(B); }
void Toggle(TqdSpeedButton* B, bool Down) {
  B->SetDown(Down);
  Click(B);
}
void Menu(TK7formParts& W, const char* Name) { W.Find<TMenuItem>(Name)->Click(); }

const TMemoryRecord& At(const TList& List, int Index) { return *static_cast<TMemoryRecord*>(List[Index]); }

std::vector<int> Numbers(const TList& List) {
  std::vector<int> n;
  for (int i = 0; i < List.Count(); ++i) n.push_back(At(List, i).Number);
  return n;
}

TMemoryRecord* Channel(int Number, int64_t F, uint32_t Flags = 0, int Hotkey = 0) {
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = F;
  m->Mode = 1;
  m->Squelch = -90;
  m->Flags = Flags;
  m->Hotkey = Hotkey;
  return m;
}

// The window with its memory dialogs, the memory file in a folder of its own.
struct MemoryWindow : formtest::Started {
  MemoryWindow() : formtest::Started(kSerial) {
    Application->CreateForm(RecallForm);
    Application->CreateForm(MemoryForm);
    w().MemoryFileName = dir.file("channels.k7m");
  }
  ovktest::TempDir dir;
};

// Runs the Store dialog's modal part: Act works the dialog.
struct StoreDialog {
  std::function<int(TMemoryForm&)> Act;
  vcltest::ModalResponder responder{"TMemoryForm", [this](TCustomForm&) { return Act(*MemoryForm); }};
};

OVK_CHILD(store_dialog) {
  char path[MAX_PATH] = {};
  GetEnvironmentVariableA("QLX_PLUGIN_PATH", path, MAX_PATH);
  const hosttest::FakePlug plugin(std::string(path) + "\\other.qlx");
  MemoryWindow s;
  TK7formParts& w = s.w();
  StoreDialog store;
  w.K7->SetReceiverMode(5);
  w.K7->SetSquelch(-100);
  w.K7->SetIFshift(300);
  w.K7->SetBandwidth(2400);
  s.Tune(7100000);

  // A new channel takes the receiver's settings and the first free number.
  store.Act = [&](TMemoryForm& f) {
    EXPECT_EQ(f.myIntEdit1->Value(), 1);
    EXPECT_EQ(f.myLabel1->Caption(), "Current file: channels.k7m");
    EXPECT_EQ(f.qdAlignEdit4->Text(), "USB");
    EXPECT_EQ(f.qdAlignEdit3->Text(), "None");
    EXPECT_TRUE(f.qdSpeedButton17->Down() && f.qdSpeedButton18->Down());
    Toggle(f.GroupButtons[0], true);
    Toggle(f.qdSpeedButton17, false);
    EXPECT_FALSE(f.qdAlignEdit4->Enabled()) << "the mode belongs to the channel only while Store mode is down";
    f.qdAlignEdit1->SetText("ONE");
    Click(f.qdSpeedButton19);
    return mrNone;
  };
  Click(w.qdSpeedButton12);
  EXPECT_EQ(w.Memories.Count(), 1);
  if (w.Memories.Count() != 1) return 1;
  const TMemoryRecord& first = At(w.Memories, 0);
  EXPECT_EQ(first.Number, 1);
  EXPECT_EQ(first.Frequency, 7100000);
  EXPECT_EQ(first.Mode, 5);
  EXPECT_EQ(first.Squelch, -100);
  EXPECT_EQ(first.IFShift, 300);
  EXPECT_EQ(first.Bandwidth, 2400);
  EXPECT_EQ(first.Groups, 0x8000u);
  EXPECT_EQ(first.Flags & ~MEMORY_PRIORITY_MASK, MEMORY_NO_MODE);
  EXPECT_EQ(MemoryPriority(first), 5);
  EXPECT_EQ(ReadFileBytes(w.MemoryFileName).size(), sizeof(TMemoryRecord)) << "OK writes the file";
  EXPECT_EQ(w.myIntEdit1->Value(), 1);
  EXPECT_EQ(w.myLabel16->Caption(), "ONE") << "the new channel is named at once";
  // The plug-ins hear of the channel: code, number, the record's size.
  const std::vector<std::string> notes = plugin.Lines("notify ");
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                          [](const std::string& l) { return l.find(" 201 1 92") != std::string::npos; }),
            1);

  // Numbers 2 and 4; then 3 is proposed. Cancel and the window's frame add nothing.
  auto storeAs = [&](int64_t f, int number) {
    s.Tune(f);
    store.Act = [&, number](TMemoryForm& d) {
      d.myIntEdit1->SetValue(number);
      Click(d.qdSpeedButton19);
      return mrNone;
    };
    Click(w.qdSpeedButton12);
  };
  storeAs(7050000, 2);
  storeAs(7200000, 4);
  store.Act = [&](TMemoryForm& f) {
    EXPECT_EQ(f.myIntEdit1->Value(), 3);
    Click(f.qdSpeedButton21);
    return mrNone;
  };
  Click(w.qdSpeedButton12);
  store.Act = [](TMemoryForm&) { return mrCancel; };
  Click(w.qdSpeedButton12);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 2, 4}));
  storeAs(7300000, 3);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 2, 3, 4}));

  // Channel 3 renumbered to 4: No keeps both and the dialog open, Yes
  // leaves one channel 4 with the edited content.
  store.Act = [&](TMemoryForm& f) {
    f.myIntEdit1->SetValue(4);
    EXPECT_EQ(f.myIntEdit1->Font()->Color(), clRed);
    f.qdAlignEdit1->SetText("EDIT");
    s.boxes.Answer(IDNO);
    Click(f.qdSpeedButton19);
    EXPECT_EQ(s.boxes.Last().Text,
              "Replace the existing memory entry ?\n\nFrequency=" + Freq2str(7200000) + "\nMode=USB");
    EXPECT_EQ(s.boxes.Last().Caption, "Memory number exists");
    EXPECT_EQ(s.boxes.Last().Flags, UINT(MB_ICONQUESTION | MB_YESNO | MB_TOPMOST));
    EXPECT_EQ(f.ModalResult(), mrNone);
    EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 2, 3, 4}));
    s.boxes.Answer(IDYES);
    Click(f.qdSpeedButton19);
    return mrNone;
  };
  EXPECT_EQ(MemoryForm->ShowStoreDialog(static_cast<TMemoryRecord*>(w.Memories[2])), mrOk);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 2, 4}));
  if (w.Memories.Count() != 3) return 1;
  EXPECT_STREQ(At(w.Memories, 2).Callsign, "EDIT");
  EXPECT_EQ(At(w.Memories, 2).Frequency, 7300000);

  // F5 on channel 1; then channel 2 takes F5, shown red as taken, and
  // channel 1 is left without a key.
  auto giveF5 = [&](int index, TColor shown) {
    store.Act = [&, shown](TMemoryForm& f) {
      f.myUpDown2->SetControlDir(4);
      EXPECT_EQ(f.qdAlignEdit3->Text(), "F5");
      EXPECT_EQ(f.qdAlignEdit3->Font()->Color(), shown);
      Click(f.qdSpeedButton19);
      return mrNone;
    };
    MemoryForm->ShowStoreDialog(static_cast<TMemoryRecord*>(w.Memories[index]));
  };
  giveF5(0, clLime);
  EXPECT_EQ(At(w.Memories, 0).Hotkey, 5);
  EXPECT_TRUE(w.HotkeyInUse[5]);
  giveF5(1, clRed);
  EXPECT_EQ(At(w.Memories, 0).Hotkey, HOTKEY_NONE);
  EXPECT_EQ(At(w.Memories, 1).Hotkey, 5);
  store.Act = [](TMemoryForm& f) {
    f.myUpDown2->SetControlDir(0);
    EXPECT_EQ(f.qdAlignEdit3->Font()->Color(), clLime) << "a channel's own key is not taken";
    return mrCancel;
  };
  MemoryForm->ShowStoreDialog(static_cast<TMemoryRecord*>(w.Memories[1]));
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 2, 4})) << "Cancel keeps an edited channel";
  return 0;
}

TEST(MemoryChannels, StoreDialogNumbersReplacesAndMovesHotkeys) {
  hosttest::PluginFolder folder;
  folder.Add("other.qlx", "name=Other\ntype=0x120\n", "..\\receiver\\fakeplug");
  hosttest::PluginPathVariable variable(folder.path());
  EXPECT_EQ(ovktest::RunChild("store_dialog"), 0);
  ForgetReceiver(kSerial);
}

OVK_CHILD(recall_dialog) {
  MemoryWindow s;
  TK7formParts& w = s.w();
  w.Memories.Add(Channel(1, 7000000, MEMORY_LOCKOUT));
  static_cast<TMemoryRecord*>(w.Memories[0])->Groups = 0x8000;
  w.Memories.Add(Channel(2, 7050000, MEMORY_NO_MODE | MEMORY_NO_SQUELCH, 5));
  w.Memories.Add(Channel(3, 7100000));
  RebuildHotkeys(w.Memories, w.HotkeyInUse);
  Click(w.qdSpeedButton15);
  TRecallForm& r = *RecallForm;
  EXPECT_TRUE(r.Visible());
  EXPECT_EQ(r.Caption(), "Recall frequency      [" + w.MemoryFileName + "]");
  EXPECT_EQ(r.qdListBox1->Count(), 3);

  // Row texts, the group bars and the group hint.
  EXPECT_EQ(r.CellText(0, TRecallForm::colNumber), "x1");
  EXPECT_EQ(r.CellText(1, TRecallForm::colNumber), " 2");
  EXPECT_EQ(r.CellText(0, TRecallForm::colMode), "AM");
  EXPECT_EQ(r.CellText(1, TRecallForm::colMode), "-");
  EXPECT_EQ(r.CellText(0, TRecallForm::colSquelch), "-90");
  EXPECT_EQ(r.CellText(1, TRecallForm::colSquelch), "-");
  EXPECT_EQ(r.GroupHint(0), "Groups: 1 ");
  EXPECT_EQ(r.GroupHint(1), "");
  TBitmap row;
  row.SetSize(600, 17);
  r.DrawRecallRow(row.Canvas(), 0, 600, 17, false);
  TCanvas* c = row.Canvas();
  EXPECT_EQ(c->Pixels(201, 4), clRed) << "group 1: a tall bar";
  EXPECT_EQ(c->Pixels(204, 8), clMaroon) << "group 2: a dot in the middle";
  EXPECT_EQ(c->Pixels(204, 4), clBlack);
  EXPECT_EQ(c->Pixels(246, 8), clOlive) << "group 16";

  // A click recalls the row; a channel without its mode leaves the mode.
  w.K7->SetReceiverMode(5);
  r.qdListBox1->SetItemIndex(1);
  r.ListClick(r.qdListBox1);
  EXPECT_EQ(s.Freq(), 7050000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 5);
  EXPECT_EQ(w.myIntEdit1->Value(), 2);
  // Recalls by key and by number select their row.
  w.myIntEdit1->SetValue(3);
  EXPECT_EQ(r.qdListBox1->ItemIndex(), 2);
  WORD key = VK_F5;
  w.OnKeyDown(&w, key, 0);
  EXPECT_EQ(r.qdListBox1->ItemIndex(), 1);
  EXPECT_EQ(s.Freq(), 7050000);

  // Delete asks; Yes removes the channel and frees its function key.
  s.boxes.Answer(IDNO);
  Click(r.qdSpeedButton3);
  EXPECT_EQ(s.boxes.Last().Text, "Remove frequency ?");
  EXPECT_EQ(w.Memories.Count(), 3);
  s.boxes.Answer(IDYES);
  Click(r.qdSpeedButton3);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 3}));
  EXPECT_EQ(r.qdListBox1->Count(), 2);
  EXPECT_FALSE(w.HotkeyInUse[5]);

  // Enter edits the selected row, Esc closes the dialog.
  StoreDialog store;
  store.Act = [](TMemoryForm& f) {
    EXPECT_EQ(f.myIntEdit1->Value(), 3);
    return mrCancel;
  };
  r.qdListBox1->SetItemIndex(1);
  r.qdListBox1->SetFocus();
  for (WPARAM k : {VK_RETURN, VK_ESCAPE}) {
    PostMessageA(r.qdListBox1->Handle(), WM_KEYDOWN, k, 1);
    Application->ProcessMessages();
  }
  EXPECT_EQ(store.responder.Runs(), 1);
  EXPECT_FALSE(r.Visible());
  return 0;
}

TEST(MemoryChannels, RecallDialogRecallsShowsAndDeletes) {
  EXPECT_EQ(ovktest::RunChild("recall_dialog"), 0);
  ForgetReceiver(kSerial);
}

OVK_CHILD(memory_file_menu) {
  MemoryWindow s;
  TK7formParts& w = s.w();
  const std::string a = w.MemoryFileName, b = s.dir.file("b.k7m"), c = s.dir.file("c.k7m");
  w.Memories.Add(Channel(1, 7000000));
  Menu(w, "Save1");
  EXPECT_EQ(ReadFileBytes(a).size(), sizeof(TMemoryRecord));

  vcltest::FileDialogResponder files;
  files.Choose(b);
  Menu(w, "Saveas1");
  EXPECT_EQ(files.Requests().size(), 1u);
  if (files.Requests().size() != 1) return 1;
  const vcl::FileDialogRequest& q = files.Requests()[0];
  EXPECT_TRUE(q.Save);
  EXPECT_EQ(q.Filter, "Orvantis K7 Memory Files|*.k7m");
  EXPECT_EQ(q.DefaultExt, "k7m");
  EXPECT_EQ(q.InitialDir, ".");
  EXPECT_EQ(q.Options, unsigned(ofHideReadOnly | ofNoChangeDir));
  EXPECT_EQ(w.MemoryFileName, b);
  EXPECT_EQ(ReadFileBytes(b).size(), sizeof(TMemoryRecord));

  // Open writes the current list to the current file first.
  {
    TList other;
    other.Add(Channel(9, 9000000, 0, 7));
    SaveMemories(c, other);
    FreeMemories(other);
  }
  w.Memories.Add(Channel(2, 7050000));
  files.Choose(c);
  Menu(w, "Open1");
  EXPECT_FALSE(files.Requests()[1].Save);
  EXPECT_EQ(ReadFileBytes(b).size(), 2 * sizeof(TMemoryRecord));
  EXPECT_EQ(w.MemoryFileName, c);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{9}));
  EXPECT_TRUE(w.HotkeyInUse[7]);

  // Clear asks and does not write the file.
  s.boxes.Answer(IDNO);
  Menu(w, "Clear1");
  EXPECT_EQ(w.Memories.Count(), 1);
  s.boxes.Answer(IDYES);
  Menu(w, "Clear1");
  EXPECT_EQ(s.boxes.Last().Text, "Delete all frequencies ?");
  EXPECT_EQ(w.Memories.Count(), 0);
  EXPECT_FALSE(w.HotkeyInUse[7]);
  EXPECT_EQ(ReadFileBytes(c).size(), sizeof(TMemoryRecord));

  // New: a name whose file exists and No asks again; Cancel ends the command.
  const AnsiString folder = ProgramFolder();
  const std::string taken = folder + "memtest_taken.k7m", fresh = folder + "memtest_fresh.k7m";
  ovktest::WriteFileBytes(taken, "");
  DeleteFileA(fresh.c_str());
  w.Memories.Add(Channel(5, 7000000));
  vcltest::InputQueryResponder names;
  names.Cancel();
  Menu(w, "New1");
  EXPECT_EQ(w.MemoryFileName, c);
  names.Enter("memtest_taken").Enter("memtest_fresh");
  s.boxes.Answer(IDNO);
  Menu(w, "New1");
  EXPECT_EQ(names.Questions().size(), 3u);
  if (names.Questions().size() != 3) return 1;
  EXPECT_EQ(names.Questions()[1].Prompt, "Enter the name of new memory file");
  EXPECT_EQ(names.Questions()[1].Caption, ApplicationTitle);
  EXPECT_EQ(s.boxes.Last().Text, "Overwrite existing file ?");
  EXPECT_EQ(w.MemoryFileName, fresh);
  EXPECT_EQ(w.Memories.Count(), 0);
  {
    // The list of the moment (channel 5 alone) went to the old file.
    TList old;
    THotkeyInUse keys{};
    LoadMemories(c, old, keys);
    EXPECT_EQ(Numbers(old), (std::vector<int>{5}));
    FreeMemories(old);
  }
  DeleteFileA(taken.c_str());
  return 0;
}

// A memory file another program held open while the window started loads
// no channels, silently; nothing the user does then (Store, Save, the close)
// writes over it, nor over the auto-step and exclusion files held likewise,
// until the user names another file.
OVK_CHILD(unreadable_files_kept) {
  const AnsiString folder = ProgramFolder();
  const std::string memories = folder + "K7memory.k7m", steps = folder + kSerial + ".k7s",
                    exclusions = folder + kSerial + ".k7e";
  {
    TList two;
    two.Add(Channel(1, 7000000));
    two.Add(Channel(2, 7050000));
    SaveMemories(memories, two);
    FreeMemories(two);
  }
  ovktest::WriteFileBytes(steps, std::string(68, 's'));
  ovktest::WriteFileBytes(exclusions, std::string(24, 'e'));
  const std::string before[] = {ReadFileBytes(memories), ReadFileBytes(steps), ReadFileBytes(exclusions)};
  EXPECT_EQ(before[0].size(), 2 * sizeof(TMemoryRecord));
  std::vector<HANDLE> held;
  for (const std::string& f : {memories, steps, exclusions})
    held.push_back(CreateFileA(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ovktest::TempDir dir;
  const std::string other = dir.file("other.k7m");
  {
    formtest::Started s(kSerial);
    TK7formParts& w = s.w();
    for (HANDLE h : held) CloseHandle(h);  // the other program lets go
    Application->CreateForm(MemoryForm);
    EXPECT_EQ(w.Memories.Count(), 0);
    EXPECT_EQ(w.MemoryFileName, memories) << "the name is kept";
    StoreDialog store;
    store.Act = [](TMemoryForm& f) {
      Click(f.qdSpeedButton19);
      return mrNone;
    };
    Click(w.qdSpeedButton12);
    Menu(w, "Save1");
    EXPECT_EQ(w.Memories.Count(), 1);
    EXPECT_EQ(ReadFileBytes(memories), before[0]) << "Store and Save";
    // Named by the user, another file is written.
    vcltest::FileDialogResponder files;
    files.Choose(other);
    Menu(w, "Saveas1");
    EXPECT_EQ(ReadFileBytes(other).size(), sizeof(TMemoryRecord));
  }
  EXPECT_EQ(ReadFileBytes(memories), before[0]) << "the close";
  EXPECT_EQ(ReadFileBytes(steps), before[1]);
  EXPECT_EQ(ReadFileBytes(exclusions), before[2]);
  return 0;
}

TEST(MemoryChannels, AFileThatCouldNotBeReadIsNeverWrittenOver) {
  EXPECT_EQ(ovktest::RunChild("unreadable_files_kept"), 0);
  ForgetReceiver(kSerial);
}

// A plug-in writes a channel while the Store dialog edits another: the
// dialog still knows its channel (the list was re-sorted under it).
OVK_CHILD(plugin_write_under_store_dialog) {
  MemoryWindow s;
  TK7formParts& w = s.w();
  w.Memories.Add(Channel(5, 7005000));
  w.Memories.Add(Channel(8, 7008000, 0, 7));
  RebuildHotkeys(w.Memories, w.HotkeyInUse);
  Click(w.qdSpeedButton15);  // Recall binds the dialogs to the window's list
  auto* edited = static_cast<TMemoryRecord*>(w.Memories[1]);
  StoreDialog store;
  store.Act = [&](TMemoryForm& f) {
    MEMORYENTRY e{};
    e.Size = QLX_MEMORY_ENTRY_SIZE;
    e.Frequency = PackFrequency(7001000);
    int result = -1;
    w.QLX->OnMemoryEvent(nullptr, QLX_CMD_MEMORY_WRITE, 1, &e, result);
    EXPECT_EQ(result, 0);
    f.qdAlignEdit1->SetText("EDITED");
    Click(f.qdSpeedButton19);
    return mrNone;
  };
  const size_t boxes = s.boxes.Count();
  EXPECT_EQ(MemoryForm->ShowStoreDialog(edited), mrOk);
  EXPECT_EQ(s.boxes.Count(), boxes) << "no question about the channel itself";
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 5, 8}));
  if (w.Memories.Count() != 3) return 1;
  EXPECT_EQ(w.Memories[2], edited);
  EXPECT_STREQ(At(w.Memories, 2).Callsign, "EDITED");
  EXPECT_TRUE(w.HotkeyInUse[7]);

  // "Yes, replace": channel 5 renumbered to 8 replaces it, and channel 8's
  // function key is free again.
  store.Act = [&](TMemoryForm& f) {
    f.myIntEdit1->SetValue(8);
    s.boxes.Answer(IDYES);
    Click(f.qdSpeedButton19);
    return mrNone;
  };
  EXPECT_EQ(MemoryForm->ShowStoreDialog(static_cast<TMemoryRecord*>(w.Memories[1])), mrOk);
  EXPECT_EQ(Numbers(w.Memories), (std::vector<int>{1, 8}));
  EXPECT_EQ(At(w.Memories, 1).Frequency, 7005000);
  EXPECT_FALSE(w.HotkeyInUse[7]);
  return 0;
}

TEST(MemoryChannels, StoreDialogKeepsItsChannelWhenAPluginWritesAndFreesAReplacedKey) {
  EXPECT_EQ(ovktest::RunChild("plugin_write_under_store_dialog"), 0);
  ForgetReceiver(kSerial);
}

TEST(MemoryChannels, MemoryFileMenu) {
  EXPECT_EQ(ovktest::RunChild("memory_file_menu"), 0);
  ForgetReceiver(kSerial);
}

// The close takes the Recall dialog down with the window, before the lists it
// shows go, and stops the master check with the other timers.
OVK_CHILD(close_with_recall) {
  MemoryWindow s;
  TK7formParts& w = s.w();
  w.Memories.Add(Channel(1, 7000000));
  Click(w.qdSpeedButton15);
  EXPECT_TRUE(RecallForm->Visible());
  w.MSMTimer->SetEnabled(true);
  w.Close();
  EXPECT_EQ(w.K7->RadioHandle(), 0);
  EXPECT_FALSE(RecallForm->Visible());
  EXPECT_FALSE(w.MSMTimer->Enabled());
  return 0;
}

TEST(MemoryChannels, CloseHidesTheRecallDialog) {
  EXPECT_EQ(ovktest::RunChild("close_with_recall"), 0);
  ForgetReceiver(kSerial);
}

// A list loaded while the receiver already sits on one of its channels
// shows that channel's number, at the start and after Open: no retune
// happens to show it.
OVK_CHILD(channel_shown_after_load) {
  ovktest::TempDir dir;
  auto save = [&](const std::string& File, int Number) {
    TList list;
    list.Add(Channel(Number, 7050000));
    SaveMemories(File, list);
    FreeMemories(list);
  };
  const std::string first = dir.file("first.k7m"), second = dir.file("second.k7m");
  save(first, 3);
  save(second, 8);
  const std::string serial(kSerial);
  WritePrivateProfileStringA(("Receiver-" + serial).c_str(), "Freq", "7050000", SETTINGS_FILE);
  WritePrivateProfileStringA(("Application-" + serial).c_str(), "MemoryFile", first.c_str(), SETTINGS_FILE);
  formtest::Started s(kSerial);
  TK7formParts& w = s.w();
  EXPECT_EQ(w.K7->GetFreq(), 7050000);
  EXPECT_EQ(w.myIntEdit1->Value(), 3);
  vcltest::FileDialogResponder files;
  files.Choose(second);
  Menu(w, "Open1");
  EXPECT_EQ(w.myIntEdit1->Value(), 8);
  return 0;
}

TEST(MemoryChannels, AChannelOnTheTunedFrequencyShowsAfterALoad) {
  ForgetReceiver(kSerial);
  EXPECT_EQ(ovktest::RunChild("channel_shown_after_load"), 0);
  ForgetReceiver(kSerial);
}

// Clear, and New which clears, take the deleted channel's name and number
// off the window, and a master is told the label that replaces it.
OVK_CHILD(label_after_clear) {
  MemoryWindow s;
  TK7formParts& w = s.w();
  formtest::FakeMaster master;
  w.Slave.SetLinkForTest(master.Handle());
  const AnsiString band = w.myLabel16->Caption();
  vcltest::InputQueryResponder names;
  const std::string fresh = ProgramFolder() + "memtest_label.k7m";
  DeleteFileA(fresh.c_str());
  for (const char* command : {"Clear1", "New1"}) {
    SCOPED_TRACE(command);
    TMemoryRecord* m = Channel(4, 7050000);
    std::strncpy(m->Callsign, "CHANNEL4", sizeof m->Callsign - 1);
    w.Memories.Add(m);
    s.Tune(7000000);
    s.Tune(7050000);
    ovktest::PumpUntil([&] { return w.myIntEdit1->Value() == 4; });
    EXPECT_EQ(w.myLabel16->Caption(), "CHANNEL4");
    if (w.myIntEdit1->Value() != 4) return 1;
    master.Clear();
    if (std::strcmp(command, "Clear1") == 0) s.boxes.Answer(IDYES);
    else names.Enter("memtest_label");
    Menu(w, command);
    EXPECT_EQ(w.Memories.Count(), 0);
    EXPECT_EQ(w.myLabel16->Caption(), band);
    EXPECT_EQ(w.myIntEdit1->Value(), 0);
    const auto labels = master.Of(WM_COPYDATA, 1031);
    EXPECT_EQ(labels.size(), 1u);
    if (!labels.empty()) {
      EXPECT_EQ(labels.back().Bytes, band + std::string(1, '\0'));
    }
  }
  DeleteFileA(fresh.c_str());
  w.Slave.SetLinkForTest(nullptr);
  return 0;
}

TEST(MemoryChannels, ClearAndNewTakeTheDeletedChannelOffTheLabel) {
  ForgetReceiver(kSerial);
  EXPECT_EQ(ovktest::RunChild("label_after_clear"), 0);
  ForgetReceiver(kSerial);
}

}  // namespace
