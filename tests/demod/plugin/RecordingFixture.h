#pragma once
// A demo receiver's panel for the recording tests: its timer stopped so each
// test drives the blocks itself, a folder for the files, a fixed UTC clock
// (2024-01-31 23:59:58), and helpers for names, modes, blocks and messages.
#include <windows.h>

#include <cstring>
#include <string>

#include "KQ_OwfFile.h"
#include "KQ_RiffWaveFile.h"
#include "PanelFixture.h"
#include "UtcClock.h"
#include "WaveBytes.h"

namespace demodtest {

inline uint64_t FixedClock() {
  SYSTEMTIME t{2024, 1, 0, 31, 23, 59, 58, 0};
  FILETIME ft;
  SystemTimeToFileTime(&t, &ft);
  return uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
}

class RecordingTest : public PanelTest {
 protected:
  RecordingTest() { previousClock_ = SetUtcClock(&FixedClock); }
  ~RecordingTest() override { SetUtcClock(previousClock_); }

  // A started demo panel whose blocks only come when a test asks.
  DemodPanel* Panel() {
    DemodPanel* panel = StartDemo();
    if (panel) panel->StreamTimer.Stop();
    return panel;
  }
  std::string File(const std::string& name) const { return files_.file(name); }
  void SetName(DemodPanel* panel, const std::string& name) {
    std::strcpy(panel->Settings.RecordFileName, name.c_str());
  }
  std::string Name(DemodPanel* panel) const { return panel->Settings.RecordFileName; }
  void SelectMode(DemodPanel* panel, const char* name) {
    for (int row = 0; row < kModeRows; ++row)
      if (std::strncmp(ModeTable[row].name, name, 4) == 0) panel->ModeButtons[row]->SetDown(1);
    panel->SetDemodMode(nullptr);
  }
  // A recording started as the Record button starts it.
  void Record(DemodPanel* panel, const std::string& name, int writeMode = 0) {
    SetName(panel, name);
    panel->Settings.WriteMode = writeMode;
    panel->RecordButton->SetDown(1);
    panel->StartRecording(panel->RecordButton);
  }
  void Play(DemodPanel* panel, const std::string& name) {
    SetName(panel, name);
    panel->PlayButton->SetDown(1);
    panel->OpenPlayback(panel->PlayButton);
  }
  void Blocks(DemodPanel* panel, int n) {
    for (int i = 0; i < n; ++i) panel->Engine.ProcessBlock(nullptr);
  }
  // The panel's message as the block side posts it, handled now.
  void Message(DemodPanel* panel, WPARAM bytesPerSecond) { SendMessageA(panel->handle, WM_USER, bytesPerSecond, 0); }
  std::string Text(const KQ_Window* w) const { return w->name.text ? w->name.text : ""; }
  size_t RecordingCommands() const { return host_.Count(QLX_CMD_RECORDING); }
  int32_t LastRecordingValue() const {
    const HostCommand* c = host_.Last(QLX_CMD_RECORDING);
    return c ? static_cast<int32_t>(c->value) : -100;
  }

  ovktest::TempDir files_;

 private:
  UtcClock previousClock_ = nullptr;
};

// Byte strings compared without printing them: their sizes and the first
// place they differ.
inline testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i;
}

// The samples of a .wav file's first PCM segment.
inline std::string WaveData(const std::string& path) {
  KQ_RiffWaveFile f(path.c_str(), 0, 0);
  std::string out(f.DataSize, '\0');
  if (!out.empty()) out.resize(f.Read(out.data(), f.DataSize));
  return out;
}

}  // namespace demodtest
