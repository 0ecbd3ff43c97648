/*
 * Plays and records wave files from a group box with transport buttons. Play and Record open the
 * file, find or start a fitting segment and press their button; the pressed button and the open
 * file together are the state that the rest of the class goes by. The owner then pulls audio with
 * ReadSamples, which converts it where needed, or pushes it with WriteSamples, until StopNow
 * closes the file. The recursive lock_ guards the file against the audio thread and lets methods
 * that hold it call one another. The buttons come and go with the style bits, so their pointers
 * may be null.
 */
#include "WavePlayerWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KQ_Button.h"
#include "KQ_Edit.h"
#include "KQ_Label.h"
#include "KQ_RiffWaveFile.h"
#include "KQ_Slider.h"
#include "KQ_SystemDialogs.h"
#include "ShownControl.h"
#include "WaveConversion.h"

namespace {

// 2 MiB, used when fileWindowSize is 0.
constexpr uint32_t kDefaultWindow = 2097152;
// Output frames one converted read makes at most.
constexpr uint32_t kMostFramesPerRead = 65536;
// The tables below share one index, which is also the place of the button in the row and of its
// bit in the style. Index 6, one past the tables, stands for the position slider.
constexpr int kRowControls = 6;
constexpr int kWidths[kRowControls] = {26, 18, 18, 18, 26, 18};
constexpr int32_t kGlyphs[kRowControls] = {KQ_GLYPH_REWIND, KQ_GLYPH_PLAY,    KQ_GLYPH_STOP,
                                           KQ_GLYPH_PAUSE,  KQ_GLYPH_FORWARD, KQ_GLYPH_RECORD};
constexpr int32_t kKinds[kRowControls] = {KQ_BUTTON_REPEAT, KQ_BUTTON_RADIO,  KQ_BUTTON_PUSH,
                                          KQ_BUTTON_TOGGLE, KQ_BUTTON_REPEAT, KQ_BUTTON_RADIO};
constexpr int kTransportGroup = 1;

// Relies on the WPWS bits following one another from WPWS_REWIND in the order of the row.
uint64_t RowBit(int index) { return WPWS_REWIND << index; }

bool Down(const KQ_Button* b) { return b && b->down; }

wave::Format SegmentFormat(const KQ_RiffWaveFile* f) {
  return {f->SegmentKind, f->SampleRate, f->BitsPerSample, f->Channels};
}

}  // namespace

WavePlayerWindow::WavePlayerWindow(KQ_Window* parentWindow, int px, int py, int w, const char* caption)
    : KQ_GroupBox(parentWindow, px, py, w, 60, caption) {
  KQResampler32_Construct(&resampler);
  timeLabel = Shown(new KQ_Label(this, w - 144, height - 22, 140, 18, "00:00:00 / 00:00:00", 6));
  timeLabel->font.SetFaceName("Courier New");
  browseButton = Shown(new KQ_Button(this, w - 22, 16, 18, 18, "..."));
  browseButton->OnClick.Set(&WavePlayerWindow::OnBrowse, this);
  pathEdit = Shown(new KQ_Edit(this, 4, 16, w - 26, 18));
  pathEdit->SetText("");
  pathEdit->SetMaxLength(1023);
  UpdateControls();
  // Comes last because it makes the buttons and then lays out the row, which uses timeLabel
  // without a check. Record and the position slider are not among these bits, so they appear only
  // when the owner adds them.
  SetStyle(style | WPWS_REWIND | WPWS_PLAY | WPWS_STOP | WPWS_PAUSE | WPWS_FORWARD);
}

WavePlayerWindow::~WavePlayerWindow() {
  {
    // The inner block releases the lock before the members, lock_ among them, are destroyed.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The file always closes with its sizes written back.
    if (Busy() || file) {
      OnStopped(this);
      CloseFile();
    }
  }
  KQResampler32_Destruct(&resampler, 0);
}

// The file is tested as well, because the button can be down before Play has opened one. Without a
// Play button the result is false.
bool WavePlayerWindow::Playing() const { return Down(PlayButton()) && file; }
bool WavePlayerWindow::Recording() const { return Down(RecordButton()); }
bool WavePlayerWindow::Busy() const { return Playing() || Recording(); }

void WavePlayerWindow::CreateControl(int index) {
  if (index == kRowControls) {
    positionSlider = Shown(new KQ_Slider(this, 0, height - 22, 10, 18, KQ_SLIDER_LEFT_TO_RIGHT));
    positionSlider->OnValueChanged.Set(&WavePlayerWindow::OnPositionChanged, this);
    return;
  }
  auto* b = new KQ_Button(this, 0, height - 22, kWidths[index], 18, kGlyphs[index]);
  b->SetKind(kKinds[index]);
  // Play and Record are the two radio buttons and share one group.
  if (kKinds[index] == KQ_BUTTON_RADIO) b->group = kTransportGroup;
  if (index == 5) b->SetGlyphColor(0x0000FF);
  using Handler = void (*)(void*, KQ_Window*);
  // Pause has no handler. ReadSamples and WriteSamples do not look at its state, so holding the
  // audio is up to their caller.
  static constexpr Handler kHandlers[kRowControls] = {&WavePlayerWindow::Rewind,  &WavePlayerWindow::Play,
                                                      &WavePlayerWindow::Stop,    nullptr,
                                                      &WavePlayerWindow::Forward, &WavePlayerWindow::Record};
  if (kHandlers[index]) b->OnClick.Set(kHandlers[index], this);
  buttons[index] = Shown(b);
}

void WavePlayerWindow::SetStyle(uint64_t newStyle) {
  for (int i = 0; i <= kRowControls; ++i) {
    const uint64_t bit = RowBit(i);
    // Only bits that change create or close a control, so setting the same style again leaves the
    // row as it is.
    if (!((newStyle ^ style) & bit)) continue;
    if (newStyle & bit) {
      CreateControl(i);
    } else if (i == kRowControls) {
      if (positionSlider) KQ_CloseWindow(positionSlider);
      positionSlider = nullptr;
    } else {
      if (buttons[i]) KQ_CloseWindow(buttons[i]);
      buttons[i] = nullptr;
    }
  }
  // The base class gets the new style after the loop, which needs the old one for its comparison.
  KQ_GroupBox::SetStyle(newStyle);
  PlaceRow();
  UpdateControls();
  // A slider just made has no length or position yet; UpdateTime supplies both.
  if (positionSlider && (newStyle & WPWS_POSITION)) UpdateTime();
}

// Lays the existing buttons side by side from x 4, without gaps for absent ones. The 164 is the
// label's 144 and a gap of 10 on either side of the slider. With the five default buttons px ends
// at 110, so in a box 400 wide the slider runs from 120 to 246 and the label starts at 256.
void WavePlayerWindow::PlaceRow() {
  int px = 4;
  const int row = height - 22;
  for (KQ_Button* b : buttons) {
    if (!b) continue;
    b->MoveResize(px, row, b->width, 18);
    px += b->width;
  }
  if (positionSlider) positionSlider->MoveResize(px + 10, row, std::max(0, width - px - 164), 18);
  timeLabel->MoveResize(width - 144, row, 140, 18);
}

void WavePlayerWindow::MoveResize(int newX, int newY, int newWidth, int newHeight) {
  // The toolkit may move the box while its controls are still being made.
  if (browseButton) browseButton->MoveResize(newWidth - 22, 16, 18, 18);
  if (pathEdit) pathEdit->MoveResize(4, 16, newWidth - 26, 18);
  KQ_GroupBox::MoveResize(newX, newY, newWidth, newHeight);
  // PlaceRow reads width and height, so it has to follow the base class's move.
  if (timeLabel) PlaceRow();
}

void WavePlayerWindow::UpdateControls() {
  const bool play = Down(PlayButton()), record = Down(RecordButton());
  const bool busy = play || record;
  for (KQ_Window* w : {static_cast<KQ_Window*>(RewindButton()), static_cast<KQ_Window*>(StopButton()),
                       static_cast<KQ_Window*>(PauseButton()), static_cast<KQ_Window*>(ForwardButton()),
                       static_cast<KQ_Window*>(positionSlider), static_cast<KQ_Window*>(timeLabel)})
    if (w) w->Enable(busy);
  // While one of Play and Record is down the other is disabled, so changing over goes through
  // Stop.
  if (PlayButton()) PlayButton()->Enable(!busy || play);
  if (RecordButton()) RecordButton()->Enable(!busy || record);
}

void WavePlayerWindow::OnBrowse(void* context, KQ_Window*) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  char name[1024] = {};
  // The copy stops one byte short of the zeroed array, so the name stays terminated.
  std::strncpy(name, p->pathEdit->name.text ? p->pathEdit->name.text : "", sizeof name - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = p->handle;
  ofn.lpstrFilter = "Windows PCM/A-Law/u-Law (*.wav)\0*.wav\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = "Select the WAV File Name";
  // The folder must exist but the file need not, so a new name can be chosen for a recording.
  // OFN_NOCHANGEDIR keeps the dialog from changing the process's current directory.
  ofn.Flags = OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  ofn.lpstrDefExt = "wav";
  if (!KQ_OpenFileDialog(&ofn)) return;  // cancelled: nothing changes
  p->pathEdit->SetText(name);
}

void WavePlayerWindow::CloseFile() {
  delete file;
  file = nullptr;
}

// Ends a playback or recording: the owner hears of it, the file's sizes are
// written back, the buttons come up.
void WavePlayerWindow::StopNow(KQ_Window*) {
  // The owner is told while the file is still open, so its handler can still ask for the position
  // or length.
  OnStopped(this);
  CloseFile();
  for (KQ_Button* b : {PlayButton(), RecordButton(), PauseButton()})
    if (b) b->SetDown(0);
  UpdateControls();
}

// Gives up a start that has not reached OnPlayStarted or OnRecordStarted, so it closes the file
// without calling OnStopped. A null or foreign sender makes it release the Play button.
void WavePlayerWindow::Fail(KQ_Window* button) {
  CloseFile();
  auto* clicked = dynamic_cast<KQ_Button*>(button);
  if (!clicked) clicked = PlayButton();
  if (clicked) clicked->SetDown(0);
  UpdateControls();
}

void WavePlayerWindow::Play(void* context, KQ_Window* button) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  // The lock is held to the end, so the audio thread cannot read from a half-prepared file, and
  // the owner's callbacks run under it.
  std::lock_guard<std::recursive_mutex> hold(p->lock_);
  // A file still open ends first, so no file object is left behind.
  if (p->file) p->StopNow(nullptr);
  const char* path = p->pathEdit->name.text ? p->pathEdit->name.text : "";
  p->file = new KQ_RiffWaveFile(path, 0, p->fileWindowSize ? p->fileWindowSize : kDefaultWindow);
  KQ_RiffWaveFile* f = p->file;
  if (!f->IsRiff) return p->Fail(button);
  const wave::Format wanted{p->wantedKind, p->wantedRate, p->wantedBits, p->wantedChannels};
  // Walks through the file's segments to the first one that suits the wanted format, and fails
  // when there are no more.
  while (!wave::SegmentSuits(p->style, wanted, SegmentFormat(f)))
    if (!f->NextSegment()) return p->Fail(button);
  const wave::Format played = wave::PlayedFormat(p->style, wanted, SegmentFormat(f));
  if (played.rate != f->SampleRate)
    KQResampler32_Setup(&p->resampler, static_cast<float>(f->SampleRate), static_cast<float>(played.rate),
                        p->resamplerQuality, 127);
  // StopNow may just have released the button, and Playing() depends on it.
  if (p->PlayButton()) p->PlayButton()->SetDown(1);
  // 16-bit stereo gives 16 * 2 / 8 = 4 bytes. Seeking and the time display need this value, so it
  // is set before UpdateTime.
  p->frameBytes = f->BitsPerSample * f->Channels / 8;
  p->UpdateControls();
  p->UpdateTime();
  p->OnPlayStarted(p);
}

void WavePlayerWindow::StartPlayback() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (Playing()) return;
  if (PlayButton()) PlayButton()->SetDown(1);
  Play(this, PlayButton());
}

// Moves by a number of frames in steps the file's 32-bit seek can take.
void WavePlayerWindow::SeekFrames(int64_t frames) {
  // A frame size of 0 would divide by zero below.
  if (!file || !frameBytes) return;
  // The largest whole number of frames that fits a signed 32-bit offset: for 4-byte frames
  // 2,147,483,644 bytes. Long moves therefore never stop inside a frame between steps.
  const int64_t most = (INT32_MAX / frameBytes) * frameBytes;
  int64_t bytes = frames * frameBytes;
  while (bytes != 0) {
    const int64_t step = std::clamp<int64_t>(bytes, -most, most);
    const uint32_t before = file->DataPosition;
    file->Seek(static_cast<int32_t>(step));
    if (file->DataPosition == before) break;  // at an end
    bytes -= step;
  }
}

void WavePlayerWindow::Record(void* context, KQ_Window* button) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  std::lock_guard<std::recursive_mutex> hold(p->lock_);
  if (p->file) p->StopNow(nullptr);
  const char* path = p->pathEdit->name.text ? p->pathEdit->name.text : "";
  p->file = new KQ_RiffWaveFile(path, 1, p->fileWindowSize ? p->fileWindowSize : kDefaultWindow);
  KQ_RiffWaveFile* f = p->file;
  if (!f->IsRiff) return p->Fail(button);
  p->OnRecordFileOpened(p);
  // Read after OnRecordFileOpened, so a format the owner sets in that callback still counts.
  const int32_t kind = p->wantedKind;
  if (kind < KQ_RiffWaveFile::kPcm || kind > KQ_RiffWaveFile::kULaw) return p->Fail(button);
  // The current segment goes on only where its data ends the file: growing
  // it would overwrite the segment that follows.
  const bool endsFile = f->DataStart() + f->DataSize >= f->FileSize;
  if (f->SegmentKind != kind || !endsFile) {
    const int started = kind == KQ_RiffWaveFile::kPcm
                            ? f->StartPcmSegment(p->wantedRate, p->wantedBits, p->wantedChannels)
                        : kind == KQ_RiffWaveFile::kALaw ? f->StartALawSegment(p->wantedRate, p->wantedChannels)
                                                         : f->StartULawSegment(p->wantedRate, p->wantedChannels);
    if (!started) return p->Fail(button);
  }
  // A continued segment keeps its own format, so it is checked against the wanted one here. If a
  // file at 8,000 Hz goes on while 48,000 is wanted, WPWS_MATCHRATE makes the recording fail;
  // without that style it continues at 8,000. A wanted value of 0 matches anything.
  const uint64_t s = p->style;
  if (f->SegmentKind != kind || ((s & WPWS_MATCHRATE) && p->wantedRate && f->SampleRate != p->wantedRate) ||
      ((s & WPWS_MATCHBITS) && kind == KQ_RiffWaveFile::kPcm && p->wantedBits && f->BitsPerSample != p->wantedBits) ||
      ((s & WPWS_MATCHCHANNELS) && p->wantedChannels && f->Channels != p->wantedChannels))
    return p->Fail(button);
  if (p->RecordButton()) p->RecordButton()->SetDown(1);
  p->frameBytes = f->BitsPerSample * f->Channels / 8;
  p->UpdateControls();
  // Moves to the end of the existing data so that the recording is appended. With 1,000 bytes of
  // data, position 0 and 4-byte frames, that is 250 frames.
  if (p->frameBytes) p->SeekFrames((int64_t{f->DataSize} - f->DataPosition) / p->frameBytes);
  p->OnRecordStarted(p);
}

void WavePlayerWindow::Stop(void* context, KQ_Window*) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  std::lock_guard<std::recursive_mutex> hold(p->lock_);
  if (p->Busy()) p->StopNow(nullptr);
}

void WavePlayerWindow::Rewind(void* context, KQ_Window*) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  {
    std::lock_guard<std::recursive_mutex> hold(p->lock_);
    // One second back. The rate is widened before the minus sign, since negating an unsigned 8,000
    // would give 4,294,959,296.
    if (p->Busy() && p->file) p->SeekFrames(-int64_t{p->file->SampleRate});
  }
  p->UpdateTime();
}

void WavePlayerWindow::Forward(void* context, KQ_Window*) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  {
    std::lock_guard<std::recursive_mutex> hold(p->lock_);
    if (p->Busy() && p->file) p->SeekFrames(p->file->SampleRate);
  }
  p->UpdateTime();
}

void WavePlayerWindow::OnPositionChanged(void* context, KQ_Window*, double value) {
  auto* p = static_cast<WavePlayerWindow*>(context);
  {
    std::lock_guard<std::recursive_mutex> hold(p->lock_);
    // The slider counts frames from the start while SeekFrames moves relative to the current
    // place. A value of 500 at byte 800 with 4-byte frames moves 300 frames on; a value equal to
    // the position moves nothing.
    if (p->file && p->frameBytes)
      p->SeekFrames(static_cast<int64_t>(std::llround(value)) - p->file->DataPosition / p->frameBytes);
  }
  p->UpdateTime();
}

void WavePlayerWindow::SetSampleRate(uint32_t rate) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (rate == wantedRate) return;
  wantedRate = rate;
  // Play sets the resampler up only for the rate wanted at that time, so a change during playback
  // has to set it up again.
  if (Playing() && (style & WPWS_CONVERTRATE) && rate && file->SampleRate != rate)
    KQResampler32_Setup(&resampler, static_cast<float>(file->SampleRate), static_cast<float>(rate), resamplerQuality,
                        127);
}

uint32_t WavePlayerWindow::ReadSamples(void* destination, uint32_t bytes) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!Playing()) return 0;
  const wave::Format segment = SegmentFormat(file);
  const wave::Format wanted{wantedKind, wantedRate, wantedBits, wantedChannels};
  // Worked out on each call because the owner may change the wanted format between reads.
  const wave::Format played = wave::PlayedFormat(style, wanted, segment);
  uint32_t result;
  // The owner may have changed the wanted format to one this segment
  // cannot be converted to.
  if (!wave::Playable(style, wanted, segment)) result = 0;
  else if (!wave::Converts(played, segment)) result = file->Read(destination, bytes);
  else result = ReadConverted(static_cast<uint8_t*>(destination), bytes);
  UpdateTime();
  return result;
}

// The conversion chain: stereo to mono, 8 to 16 bits, the rate (in the
// file's channel layout, with the data's channel count), 16 to 8 bits, mono
// to stereo. Never more than bytes go to the destination.
uint32_t WavePlayerWindow::ReadConverted(uint8_t* destination, uint32_t bytes) {
  const wave::Format s = SegmentFormat(file);
  const wave::Format p = wave::PlayedFormat(style, {wantedKind, wantedRate, wantedBits, wantedChannels}, s);
  // An 8-bit mono file played as 16-bit stereo at the same rate shows the sizes: a request of
  // 4,096 bytes is 1,024 output frames of 4 bytes, 1,024 bytes are read, widening makes them
  // 2,048, and doubling the channel fills the 4,096.
  const uint32_t outFrameBytes = p.bits / 8 * p.channels;
  const uint32_t inFrameBytes = s.bits / 8 * s.channels;
  if (outFrameBytes == 0 || inFrameBytes == 0) return 0;
  // A long request is served in part: the buffers stay a few MiB.
  const uint32_t outFrames = std::min(bytes / outFrameBytes, kMostFramesPerRead);
  if (outFrames == 0) return 0;
  const bool resample = p.rate != s.rate;
  // Mixing down comes before the rate step and doubling to stereo after it, so the resampler
  // handles two channels only when both ends are stereo.
  const uint32_t midChannels = s.channels == 2 && p.channels == 1 ? 1 : s.channels;
  const uint32_t midBits = s.bits == 8 && p.bits == 8 ? 8 : 16;  // the width the rate step works in
  const uint32_t inFrames = resample ? KQResampler32_InSamples(&resampler, outFrames) : outFrames;
  const uint64_t fileBytes = uint64_t{inFrames} * s.bits / 8 * s.channels;
  // Room for the widest stage: the file's frames, or them widened to 16 bits.
  const uint64_t room = std::max<uint64_t>(fileBytes, uint64_t{inFrames} * s.channels * 2);
  // A format that asks for more than the process can address is not read:
  // the size would wrap and the buffer come out smaller than the read.
  if (room != static_cast<size_t>(room)) return 0;
  // The buffer only grows, so repeated reads of the same size do not allocate again.
  if (conversionBuffer.size() < room) conversionBuffer.resize(static_cast<size_t>(room));
  uint8_t* buffer = conversionBuffer.data();
  const uint32_t got = file->Read(buffer, static_cast<uint32_t>(std::min<uint64_t>(fileBytes, UINT32_MAX)));
  // The end of the data is reported as 0 bytes, not padded with silence.
  if (got == 0) return 0;
  uint32_t frames = got / inFrameBytes;
  // The resampler needs all its input frames to make outFrames, so a short read is filled up; 128
  // is the middle of unsigned 8-bit samples. Without resampling, a short read simply returns fewer
  // frames.
  if (resample && frames < inFrames) {
    // What the file could not supply is silence.
    std::memset(buffer + got, s.bits == 8 ? 128 : 0, static_cast<size_t>(fileBytes - got));
    frames = inFrames;
  }
  uint32_t samples = frames * s.channels;
  if (midChannels != s.channels)
    samples = s.bits == 8 ? wave::StereoToMono8(buffer, samples)
                          : wave::StereoToMono16(reinterpret_cast<int16_t*>(buffer), samples);
  uint32_t bits = s.bits;
  if (bits == 8 && midBits == 16) {
    // Source and destination are the same memory here, so the helper must not overwrite bytes it
    // has yet to read. The room computed above already allows for the doubled size.
    wave::Widen8To16(buffer, reinterpret_cast<int16_t*>(buffer), samples);
    bits = 16;
  }
  if (resample) {
    const uint32_t outSamples = outFrames * midChannels;
    // Two bytes per sample are enough for either width.
    if (resamplingBuffer.size() < uint64_t{outSamples} * 2) resamplingBuffer.resize(uint64_t{outSamples} * 2);
    if (bits == 8) KQResampler32_ProcessOut_8_8(&resampler, resamplingBuffer.data(), buffer, outSamples, midChannels);
    else
      KQResampler32_ProcessOut_16_16(&resampler, reinterpret_cast<int16_t*>(resamplingBuffer.data()),
                                     reinterpret_cast<const int16_t*>(buffer), outSamples, midChannels);
    // From here on the data is in the second buffer, with a sample count set by the output frames.
    buffer = resamplingBuffer.data();
    samples = outSamples;
  }
  if (bits == 16 && p.bits == 8) {
    wave::Narrow16To8(reinterpret_cast<const int16_t*>(buffer), buffer, samples);
    bits = 8;
  }
  const uint32_t sampleBytes = bits / 8;
  if (midChannels == 1 && p.channels == 2) {
    wave::MonoToStereo(buffer, destination, samples, sampleBytes);
    return samples * sampleBytes * 2;
  }
  std::memcpy(destination, buffer, samples * sampleBytes);
  return samples * sampleBytes;
}

int WavePlayerWindow::WriteSamples(const void* data, uint32_t bytes) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Recording() looks only at the button, which can be down with no file open.
  if (!Recording() || !file) return 0;
  const int written = file->Write(data, bytes);
  UpdateTime();
  return written;
}

uint32_t WavePlayerWindow::PositionFrames() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // DataPosition is in bytes; without a file or a frame size the position is 0.
  return file && frameBytes ? file->DataPosition / frameBytes : 0;
}

uint32_t WavePlayerWindow::LengthFrames() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return file && frameBytes ? file->DataSize / frameBytes : 0;
}

// Only stores texts and asks for repaints: it runs on the owner's audio
// thread too, while the user-interface thread may wait for the lock.
void WavePlayerWindow::UpdateTime() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  char text[64];
  // frameBytes keeps its last value after CloseFile, so the file has to be tested too. With none
  // open the label is given zeros.
  const bool open = file && frameBytes;
  wave::TimeText(text, sizeof text, open ? file->DataPosition : 0, open ? file->DataSize : 0, frameBytes,
                 open ? file->SampleRate : 0);
  timeLabel->SetText(text);
  if (positionSlider) {
    // The slider runs in frames, the unit OnPositionChanged expects, and gets its new length
    // before its position.
    positionSlider->SetMaximum(LengthFrames());
    positionSlider->SetValue(PositionFrames());
  }
}
