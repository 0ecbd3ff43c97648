// Recording and playback control: naming the file, opening it for a
// recording or a playback, handing it to the block side, closing it, telling
// the host and enabling the transport row.
#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "DemodPanel.h"
#include "FormatNumber.h"
#include "KQ_OwfFile.h"
#include "KQ_RiffWaveFile.h"
#include "PanelValues.h"
#include "RecordingNames.h"
#include "SetupDialog.h"
#include "StudyWindow.h"
#include "UtcClock.h"

namespace {

// Read-ahead and write-behind window of recording and playback files.
constexpr uint32_t kFileWindow = 196608;
constexpr uint32_t kAudioRate = 16000, kIfRate = 48000, kWideIfRate = 64000;
constexpr uint32_t kDefaultSplitKiB = 500000;
// A new .owf keeps the signal level, frequency and mode marker lists.
constexpr uint32_t kOwfMarkerMask = 7;
constexpr uint32_t kOwfFrequencyList = 1, kOwfModeList = 2;
constexpr char kOwfDescription[] = "K751 demodulator recording";
// Mode names of the ModeId values 0 .. 8.
constexpr const char* kModeNames[] = {"AM", "AMN", "AMS", "DSB", "USB", "LSB", "ISB", "CW", "FMN"};
// The IF button is disabled in this mode id.
constexpr int32_t kModeIdWithoutIf = 9;

struct FileFormat {
  uint32_t rate;
  uint32_t channels;
};

// A file's size in bytes; 0 when it is missing.
uint64_t FileSizeOf(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

std::string RecordName(const DemodPanel& p) { return p.Settings.RecordFileName; }

void SetRecordName(DemodPanel& p, const std::string& name) {
  std::memcpy(p.Settings.RecordFileName, name.c_str(), name.size() + 1);
  p.SetupWindow->BrowseRecordFile(nullptr);
}

// A name that makes no recording shows the setup dialog, where the user
// can give one.
bool NameAccepted(DemodPanel& p) {
  if (recnames::IsRecordingName(RecordName(p))) return true;
  p.SetupWindow->Show(SW_SHOW);
  p.SetupWindow->BrowseRecordFile(nullptr);
  return recnames::IsRecordingName(RecordName(p));
}

FileFormat FormatFor(const DemodPanel& p, bool isIf) {
  if (isIf) return {kIfRate, 1};
  const bool stereo = p.DemodKind == kDemodKindIsb && !p.Engine.HandsMonoAudio();
  return {kAudioRate, stereo ? 2u : 1u};
}

// Leaves the expanded name of the file to record into in TextBuffer, after
// the write mode's delete or numbering; false when no numbered name fits.
bool ChooseRecordingFile(DemodPanel& p, bool isIf) {
  SettingsRecord& s = p.Settings;
  if (s.WriteMode == 0) {
    p.MakeRecordingName(s.RecordFileName, &p.TextBuffer);
    DeleteFileA(p.TextBuffer.text);  // a missing file is fine
    return true;
  }
  if (s.WriteMode != 1 && s.WriteMode != 2) {
    p.MakeRecordingName(s.RecordFileName, &p.TextBuffer);
    return true;
  }
  if (s.WriteMode == 1 && p.RecordSplitSize == 0) p.RecordSplitSize = kDefaultSplitKiB;
  for (;;) {
    if (s.WriteMode == 1) {
      p.MakeRecordingName(s.RecordFileName, &p.TextBuffer);
      if (FileSizeOf(p.TextBuffer.text) / 1024 < p.RecordSplitSize) return true;
    }
    const std::string next = recnames::NextNumberedName(RecordName(p), isIf);
    if (next.size() >= sizeof s.RecordFileName) return false;
    SetRecordName(p, next);
    p.MakeRecordingName(s.RecordFileName, &p.TextBuffer);
    if (FileSizeOf(p.TextBuffer.text) == 0) return true;  // missing or empty
  }
}

bool IsWantedPcm(const KQ_RiffWaveFile& f, FileFormat want, bool widerIf) {
  return f.SegmentKind == KQ_RiffWaveFile::kPcm && f.BitsPerSample == 16 && f.Channels == want.channels &&
         (f.SampleRate == want.rate || (widerIf && f.SampleRate == kWideIfRate));
}

// Only a segment whose data ends the file can grow without overwriting
// what follows it.
bool EndsTheFile(const KQ_RiffWaveFile& f) { return f.DataStart() + f.DataSize == f.FileSize; }

KQ_RiffWaveFile* OpenWaveForRecording(const char* path, FileFormat want) {
  auto* file = new KQ_RiffWaveFile(path, 1, kFileWindow);
  bool ok = file->IsRiff != 0;
  if (ok && file->SegmentKind != KQ_RiffWaveFile::kPcm) file->StartPcmSegment(want.rate, 16, want.channels);
  ok = ok && IsWantedPcm(*file, want, false);
  if (ok && !EndsTheFile(*file))
    ok = file->StartPcmSegment(want.rate, 16, want.channels) && IsWantedPcm(*file, want, false);
  if (ok) return file;
  delete file;
  return nullptr;
}

KQ_OwfFile* OpenOwfForRecording(DemodPanel& p, const char* path, FileFormat want) {
  // An empty file is as good as a missing one (auto-increment picks both).
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && FileSizeOf(path) == 0) DeleteFileA(path);
  auto* file = new KQ_OwfFile(path, 1, kFileWindow);
  bool ok = file->IsOpen() && file->HeaderValid;
  if (ok && !file->Existed) {
    char serial[sizeof(RADIODEVCAPS::Serial) + 1];
    p.HostSerial(serial);
    ok = file->StartRecording(want.rate, 16, want.channels, kOwfMarkerMask, 1, 0, serial, kOwfDescription) != 0;
  } else if (ok) {
    const OwfHeader& h = file->Header;
    ok = h.SampleRate == want.rate && h.BitsPerSample == 16 && h.Channels == want.channels;
  }
  if (ok) return file;
  delete file;
  return nullptr;
}

KQ_RiffWaveFile* OpenWaveForPlayback(const char* path, FileFormat want, bool isIf) {
  auto* file = new KQ_RiffWaveFile(path, 0, kFileWindow);
  if (file->IsRiff) {
    // Segments of other formats are passed; a failed parse ends the search.
    for (bool valid = file->SegmentKind != KQ_RiffWaveFile::kNone; valid; valid = file->NextSegment() != 0)
      if (IsWantedPcm(*file, want, isIf)) return file;
  }
  delete file;
  return nullptr;
}

KQ_OwfFile* OpenOwfForPlayback(const char* path, FileFormat want, bool isIf) {
  auto* file = new KQ_OwfFile(path, 0, kFileWindow);
  const OwfHeader& h = file->Header;
  if (file->IsOpen() && file->HeaderValid && file->Existed && h.BitsPerSample == 16 && h.Channels == want.channels &&
      (h.SampleRate == want.rate || (isIf && h.SampleRate == kWideIfRate)))
    return file;
  delete file;
  return nullptr;
}

// The file pointers change only here, on the panel's thread, under
// the engine's Lock; the block thread reads them and uses the file under that lock
// too. A file taken out is therefore no longer used by any block. A file
// goes in together with the controls' state that says what it is for
// (recorded or played): a block reads both under the lock, so it never
// pairs the file with the mode of the one before.
template <class File>
void Publish(DemodPanel& p, File*& field, File* file) {
  std::lock_guard lock(p.Engine.Lock);
  p.PublishTransport();
  field = file;
}

template <class File>
File* TakeOut(DemodPanel& p, File*& field) {
  std::lock_guard lock(p.Engine.Lock);
  return std::exchange(field, nullptr);
}

void SendRecordingState(DemodPanel& p, CONST_DEMODSIGNAL state) {
  RECORDINGPARAMS params{};
  std::memcpy(params.Path, p.Settings.RecordFileName, sizeof params.Path);
  params.Path[sizeof params.Path - 1] = '\0';
  p.SendToHost(QLX_CMD_RECORDING, static_cast<uint32_t>(static_cast<int32_t>(state)), sizeof params, &params);
}

// The IF filter as the edits hold it, after the DSP's input changed.
void ReapplyIfFilter(DemodPanel& p) {
  p.ApplyIfFilter(panel::Trunc(p.IfBandwidthEdit->value), 0, panel::Trunc(p.IfShiftEdit->value), 0);
}

uint32_t BytesPerSecond(const DemodPanel& p) {
  if (const KQ_RiffWaveFile* w = p.Engine.WaveFile) return w->SampleRate * w->Channels * w->BitsPerSample / 8;
  if (const KQ_OwfFile* o = p.Engine.OwfFile)
    return o->Header.SampleRate * o->Header.Channels * o->Header.BitsPerSample / 8;
  return 0;
}

}  // namespace

void DemodPanel::MakeRecordingName(const char* nameTemplate, KQString* out) {
  KQString_Set_String(out, "");
  SYSTEMTIME utc{};
  const uint64_t now = UtcFileTimeNow();
  const FILETIME ft{static_cast<DWORD>(now), static_cast<DWORD>(now >> 32)};
  FileTimeToSystemTime(&ft, &utc);
  for (const char* c = nameTemplate; *c; ++c) {
    if (*c != '#' || !c[1]) {
      KQString_Add_Character(out, *c);
      continue;
    }
    switch (std::toupper(static_cast<unsigned char>(c[1]))) {
      case 'D': FormatNumber(out, "%04d%02d%02d", utc.wYear, utc.wMonth, utc.wDay); break;
      case 'T': FormatNumber(out, "%02d%02d%02d", utc.wHour, utc.wMinute, utc.wSecond); break;
      case 'F': FormatNumber(out, "%.6lf", static_cast<double>(TunedFrequency) * 0.000001); break;
      case 'M':
        if (Settings.ModeId >= 0 && Settings.ModeId < static_cast<int32_t>(std::size(kModeNames)))
          KQString_Add_String(out, kModeNames[Settings.ModeId]);
        break;
      case 'N': {
        char serial[sizeof(RADIODEVCAPS::Serial) + 1];
        HostSerial(serial);
        KQString_Add_String(out, serial);
        break;
      }
      default:
        // Names no field: the "#" is kept and the next character is read
        // on its own, so "##D" gives "#" and the date.
        KQString_Add_Character(out, '#');
        continue;
    }
    ++c;
  }
}

void DemodPanel::FixRecordingExtension(KQ_Window*) {
  const std::string fileName = RecordName(*this);
  const std::string fixed = recnames::FixExtension(fileName, IfButton->down != 0);
  if (fixed != fileName) std::memcpy(Settings.RecordFileName, fixed.c_str(), fixed.size() + 1);
  SetupWindow->BrowseRecordFile(nullptr);
}

void DemodPanel::StartRecording(KQ_Window* sender) {
  RecordingBusy = 1;
  if (sender) RecordStopSize = 0;
  KQ_RiffWaveFile* wav = nullptr;
  KQ_OwfFile* owf = nullptr;
  bool isIf = false;
  bool triedToOpen = false;
  if (NameAccepted(*this)) {
    isIf = recnames::IsIfName(RecordName(*this));
    IfButton->SetDown(isIf);
    const FileFormat want = FormatFor(*this, isIf);
    triedToOpen = true;
    if (ChooseRecordingFile(*this, isIf)) {
      if (recnames::IsOwfName(RecordName(*this))) owf = OpenOwfForRecording(*this, TextBuffer.text, want);
      else wav = OpenWaveForRecording(TextBuffer.text, want);
    }
  }
  if (!wav && !owf) {
    RecordButton->SetDown(0);
    if (triedToOpen) TellRecordingFailed("open error");
  } else {
    UpdateRecordingControls();
    if (wav) {
      // Behind the segment's data: the recording appends to it.
      PositionSlider->SetMaximum(wav->DataSize);
      PositionSlider->SetValue(wav->DataSize);
      PlaybackPosition = PositionSlider->value;
      wav->SeekBy(static_cast<int64_t>(std::trunc(PositionSlider->value)));
    } else {
      PositionSlider->SetMaximum(owf->Header.BlockCount);
      PositionSlider->SetValue(owf->Header.BlockCount);
      PlaybackPosition = PositionSlider->value;
      owf->AddMarker(kOwfFrequencyList, static_cast<uint32_t>(TunedFrequency));
      owf->AddMarker(kOwfModeList, static_cast<uint32_t>(HostMode));
    }
    if (!isIf) {
      // The recording takes the demodulated audio from probe 0x10 (and
      // 0x40 for the second ISB channel).
      uint32_t selection = 0;
      if (DemodKind == kDemodKindIsb) selection = 0x50;
      else if (!(Engine.ControlWord & 0x10)) selection = (Engine.ControlWord & (~Engine.ControlWord + 1)) + 0x10;
      if (selection) {
        std::lock_guard lock(Engine.Lock);
        Engine.FilterUpdatePending = 0;
        Engine.SetDspControlWord(selection);
      }
    }
    if (wav) Publish(*this, Engine.WaveFile, wav);
    else Publish(*this, Engine.OwfFile, owf);
    UpdateRecordingControls();
    if (sender) SendRecordingState(*this, isIf ? QLX_RECORDING_IF : QLX_RECORDING_AUDIO);
  }
  RecordingBusy = 0;
  if (StopRequested) StopRecording(nullptr);
}

void DemodPanel::StopRecording(KQ_Window* sender) {
  if (RecordingBusy) {
    StopRequested = 1;
    return;
  }
  StopRequested = 0;
  PlayButton->SetDown(0);
  RecordButton->SetDown(0);
  PauseButton->SetDown(0);
  UpdateRecordingControls();
  ApplyVolume(nullptr);
  KQ_RiffWaveFile* wav = TakeOut(*this, Engine.WaveFile);
  KQ_OwfFile* owf = wav ? nullptr : TakeOut(*this, Engine.OwfFile);
  delete wav;  // commits the sizes
  delete owf;  // writes the last block
  Engine.FileEnded.store(0);
  if (Engine.RecordWriteFailed.exchange(0)) TellRecordingFailed("write error");
  Engine.RestartDspInput();
  if (!IfButton->down) ReapplyIfFilter(*this);
  if (sender) SendRecordingState(*this, QLX_RECORDING_OFF);
  if (Engine.PostState.load() == 0) RecordSplitSize = 0;
  if (ProbeStreamWanted()) Engine.StartProbeStream();
}

void DemodPanel::TellRecordingFailed(const char* why) { SizeLabel->SetText(why); }

void DemodPanel::OpenPlayback(KQ_Window*) {
  if (!NameAccepted(*this)) {
    PlayButton->SetDown(0);
    return;
  }
  const std::string fileName = RecordName(*this);
  const bool isIf = recnames::IsIfName(fileName);
  IfButton->SetDown(isIf);
  const FileFormat want = FormatFor(*this, isIf);
  KQ_RiffWaveFile* wav = nullptr;
  KQ_OwfFile* owf = nullptr;
  if (recnames::IsOwfName(fileName)) owf = OpenOwfForPlayback(fileName.c_str(), want, isIf);
  else wav = OpenWaveForPlayback(fileName.c_str(), want, isIf);
  if (!wav && !owf) {
    PlayButton->SetDown(0);
    return;
  }
  UpdateRecordingControls();
  PlaybackPosition = 0;
  PositionSlider->SetValue(0);
  ApplyVolume(nullptr);
  if (ProbeStreamWanted()) Engine.StopProbeStream();
  if (!IfButton->down) ReapplyIfFilter(*this);
  // The ring starts again at its first slot with the file's first block,
  // which goes in twice: set with the file, so no block between takes the
  // restart away from it.
  std::lock_guard lock(Engine.Lock);
  Engine.PlaybackRingPos = 0;
  Engine.FilterUpdatePending = 1;
  if (wav) Publish(*this, Engine.WaveFile, wav);
  else Publish(*this, Engine.OwfFile, owf);
}

void DemodPanel::UpdateRecordingControls() {
  PublishTransport();
  const bool active = PlayButton->down || RecordButton->down;
  const bool scanning = Scanning != 0;
  for (KQ_Window* w : std::initializer_list<KQ_Window*>{SkipBackButton, StopButton, PauseButton, SkipForwardButton,
                                                        TimeLabel, SizeLabel})
    w->Enable(active && !scanning);
  PlayButton->Enable(!active && !scanning);
  RecordButton->Enable(!active && !scanning);
  IfButton->Enable(!active && Settings.ModeId != kModeIdWithoutIf);
  PositionSlider->Enable(PlayButton->down || (RecordButton->down && !Engine.OwfFile));
  const bool audioPlayback = PlayButton->down && !IfButton->down;
  for (KQ_Button* b : ModeButtons) b->Enable(!audioPlayback);
  // Its diagram shows where the signal comes from.
  if (StudyWindow* study = ActiveStudyWindow) study->Invalidate(true);
}

void DemodPanel::SkipForward(KQ_Window*) {
  PositionSlider->SetValue(std::trunc(PositionSlider->value) + BytesPerSecond(*this));
}

void DemodPanel::SkipBack(KQ_Window*) {
  PositionSlider->SetValue(std::trunc(PositionSlider->value) - BytesPerSecond(*this));
}
