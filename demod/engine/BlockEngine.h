#pragma once
// The block engine of one panel: what happens with every 16 ms block of
// samples on the block thread (the receiver API's DSP interrupt thread for
// PCI receivers, its stream thread for USB and serial receivers, the
// panel's timer for the demo receiver). It owns the block side's buffers
// and filters, the recording or playback file the blocks write or read,
// the sound streams the blocks feed, the coefficient banks' hand-over and
// the DSP's control word; it reads the state the panel publishes through
// BlockEngineHost and never touches a window.
//
// Its operations live in files named for their concern: the stages of a
// block (BlockEngineBlocks.cpp), the USB byte stream
// (BlockEngineUsbStream.cpp), the secondary output (SecondaryOutput.cpp),
// the recording and playback blocks (BlockEngineRecordBlocks.cpp), the bank
// hand-over (BlockEngineBanks.cpp), the control word, the demo receiver's
// noise and the generator's blocks (BlockEngine.cpp).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "BlockEngineHost.h"
#include "KQFIR.h"
#include "KQPitchShift1616.h"
#include "KQResampler32.h"
#include "TestGenerator.h"

class K751Client;
class KQ_AudioWave;
class KQ_OwfFile;
class KQ_RiffWaveFile;

// IF samples per block (16 ms at 48,000 Hz).
constexpr uint32_t kIfBlockSamples = 768;
constexpr uint32_t kSnapshotSamples = 4096;

class BlockEngine {
 public:
  BlockEngine(BlockEngineHost& host, K751Client& api);
  ~BlockEngine();
  BlockEngine(const BlockEngine&) = delete;
  BlockEngine& operator=(const BlockEngine&) = delete;

  // --- the blocks ---
  // One block: block is null for the demo receiver's blocks, and any other
  // pointer (the callback's context) for a receiver's.
  void ProcessBlock(void* block);
  // The USB and serial receivers' byte stream, read until it runs dry.
  void ProcessStreamBlock();
  // The demo receiver's uniform noise of -16 .. 16.
  static void DemoNoise(int16_t* samples, uint32_t count);
  // The DSP's probe channels as the receiver's second stream (USB).
  int StartProbeStream();
  void StopProbeStream();
  // USB and serial receivers hand over mono audio, also in ISB.
  bool HandsMonoAudio() const;
  // A WM_USER when none is outstanding: the scan's keep-alive, the
  // refresh after the synchronisation, and a refresh the handler found
  // asked for while it ran.
  void PostKeepAlive();

  // --- DSP words ---
  // One DSP word through the client (skipped while no DSP is open).
  void WriteDspWord(uint32_t address, int32_t value);
  // A 32-bit value as two words, low word first.
  void WriteDspLong(uint32_t address, int32_t value);
  // Both threads write the control word: one computes and writes at a time.
  void SetDspControlWord(uint32_t selection);
  // What the volume word is made of besides power, squelch, scan and the
  // transport: the panel's thread publishes it from its controls and
  // settings whenever it writes the word and before it asks for the
  // power-on write, which the block thread makes.
  struct VolumeInputs {
    int32_t level = 0;      // the volume knob
    int32_t audioGain = 0;  // the mode's audio gain
    bool sagcGain = false;  // the software AGC sets the gain
    bool amMode = false;    // AM or AMS: audio playback is halved
  };
  void PublishVolume(const VolumeInputs& inputs);
  // The volume word from the published inputs (either thread).
  void WriteVolumeWord();

  // --- coefficient banks (BlockEngineBanks.cpp) ---
  // The designed filter's first half (sign-extended) for the block thread.
  void HandIfTaps();
  void HandAudioTaps(const int16_t* taps);
  // Block thread, once per block: a designed filter's taps go to the bank
  // the DSP does not read, then the DSP is switched to it.
  void HandOverBanks();

  // --- recording and playback (BlockEngineRecordBlocks.cpp) ---
  // The block side of recording and playback: the block's samples go to the
  // open file, or the file's samples replace them and go to the DSP's
  // playback ring. ifBlock holds the block's 768 IF samples; usbAudio a USB
  // or serial receiver's 256 audio samples (null on the others, whose audio
  // comes from the DSP's two-channel buffer). Returns the stream's bytes per
  // second (the message value), 0 without a file.
  WPARAM RecordPlayBlock(int16_t* ifBlock, int16_t* usbAudio);
  // A 64 kHz IF file's 1,024 samples (in wide, room for 3,072) to the 768 of
  // the IF block.
  void ConvertWideIf(int16_t* wide, int16_t* ifBlock);
  void WritePlaybackRing(const int16_t* block, uint32_t count);

  // --- the secondary output (SecondaryOutput.cpp) ---
  // Hands count 16-bit mono samples at rate Hz to the secondary output.
  void QueueSecondaryOutput(const int16_t* samples, uint32_t count, uint32_t rate);
  // The panel's thread takes the stream out of the blocks' reach (and waits
  // for a block that still uses it), and hands it back with its choice.
  void WithdrawSecondaryOutput();
  void HandBackSecondaryOutput(int32_t choice);

  // --- the test generator (BlockEngine.cpp) ---
  // The generator's control-word bits, and its IF block (false when off).
  void GeneratorControlWord(const GeneratorSettings& g);
  bool GeneratorBlock(const GeneratorSettings& g, int16_t* ifBlock);
  // The test window's generator as the block side reads it.
  TestGenerator Generator;

  // One lock for what the block thread and the panel's thread both change
  // in more than one step: the Snapshot's scroll and copy, the probe
  // buffers' scroll and every read of them, the control word's computation
  // and write, the measurements, the recording file's hand-over and use,
  // and the secondary output's take against its withdrawal. Never held
  // across a wait on another thread or on a device (StreamingStop,
  // Streaming2Stop, DspClose, a sound stream's stop, start or queued
  // buffer, a box).
  std::recursive_mutex Lock;

  // --- the DSP's control word and its input ---
  // Written under Lock by whichever thread writes the word; read by both
  // (the selection a new word starts from).
  std::atomic<uint32_t> ControlWord{12};
  // The DSP's input changed: the next ring write goes in twice and the
  // control word restarts the filters. Raised by either thread (the panel's
  // when the input changes, the block thread's when the ring fell behind or
  // the generator starts), and taken by whichever writes the control word;
  // both raise, write and take it under Lock, so no raise is lost between a
  // write and its take.
  std::atomic<int32_t> FilterUpdatePending{0};
  // Raises FilterUpdatePending and writes the control word, under Lock.
  void RestartDspInput();

  // --- what the blocks keep for the panel's thread (under Lock) ---
  int16_t Snapshot[kSnapshotSamples] = {};
  std::vector<int16_t> ProbeBuffers[8];
  // The measurements: the block thread writes them, the message handler and
  // the test window read them.
  float AmDepth = 0.0f, FrequencyError = 0.0f;
  int32_t FmDeviation = 0;
  // Blocks until the next frequency estimate is taken: the message handler
  // sets it after an AFC correction, the block thread counts it down.
  int32_t FreqErrorCountdown = 125;

  // --- the window's message ---
  // Where the message handler is (0 idle, 1 posted, 2..4 its stages): the
  // block side posts only while it is 0, the handler moves it on.
  std::atomic<int32_t> PostState{0};
  // Samples gathered for the display and the spectrum: the block thread adds,
  // the panel's thread resets.
  std::atomic<uint32_t> DisplayFill{0};
  std::atomic<uint32_t> SpectrumFill{0};
  // The display's and the spectrum's lengths: the panel's thread sets them.
  std::atomic<uint32_t> DisplayBlock{1536};
  std::atomic<uint32_t> SpectrumLength{0};
  // Set by the stream thread at synchronisation (or the panel's thread),
  // cleared by the message handler.
  std::atomic<int32_t> RefreshPending{0};
  // Set by the panel's thread at power on, cleared by the block thread once
  // the volume went out.
  std::atomic<int32_t> PowerOnPending{0};
  // Set by the block thread when the power-on volume went out: the message
  // handler enables the panel's windows (window work stays on its thread).
  std::atomic<int32_t> EnablePending{0};

  // --- the USB byte stream ---
  // Stream thread only, but for the panel's thread's reset while the
  // stream is stopped (a fresh program).
  uint8_t StreamBlock[2048] = {};
  int32_t StreamFill = 0;
  // Set by the stream thread at the synchronisation, cleared by the panel's
  // thread for a fresh program; the control word reads it on either.
  std::atomic<int32_t> Synced{0};
  // A USB scan's retune: the panel's thread stores RetuneTime, then raises
  // ScanAwaitingMarker (so the stream thread never sees a new wait with an
  // old time); the stream thread ends the wait and marks the fresh block,
  // which AnnounceBlock uses up.
  std::atomic<int32_t> ScanAwaitingMarker{0}, ScanBlockValid{0};
  std::atomic<uint64_t> RetuneTime{0};

  // --- sound streams ---
  // The USB receiver's audio output: made and started by the panel's thread
  // while no block runs, fed by the blocks.
  KQ_AudioWave* UsbAudio = nullptr;
  // The secondary output; its configuration is the panel's thread's.
  KQ_AudioWave* SecondaryAudio = nullptr;
  // The secondary stream as the block thread reaches it, null while the
  // panel's thread stops, configures or starts it, and the choice it carries
  // (1 IF, 2 audio). Written by the panel's thread under Lock; the block
  // thread reads them, and takes the stream under Lock.
  std::atomic<KQ_AudioWave*> SecondaryLive{nullptr};
  std::atomic<int32_t> SecondaryChoice{0};
  // Set by the block thread, under Lock, when it takes the stream, and
  // cleared once it has queued its buffer (no lock held meanwhile); the
  // panel's thread waits for it to clear after a withdrawal.
  std::atomic<int32_t> SecondaryInUse{0};
  // Set up by the panel's thread while the stream is withdrawn.
  KQResampler32 SecondaryResampler{};

  // --- recording and playback ---
  // The open recording or playback file (one of the two at most): the
  // panel's thread alone sets and clears them, under Lock; the block
  // thread reads them and uses the file under Lock.
  KQ_RiffWaveFile* WaveFile = nullptr;
  KQ_OwfFile* OwfFile = nullptr;
  // The block side ended the recording or playback (a failed write, the end
  // of a file) and no longer uses the file; the panel's thread stops it.
  std::atomic<int32_t> FileEnded{0};
  // Set with FileEnded by the block thread when a recording's write did not
  // reach the file; the panel's thread clears it when it tells the user.
  std::atomic<int32_t> RecordWriteFailed{0};
  // A 64 kHz IF playback's filters: the block thread's, under Lock.
  KQFIR1616 PlaybackHighPass{};
  KQPitchShift1616 PlaybackPitchShift{};
  KQFIR1616 PlaybackLowPass{};
  // The next playback ring slot: the panel's thread resets it when a
  // playback opens, the block thread moves it on by exchange
  // (AdvancePlaybackRing), so a reset between its read and its move stays.
  std::atomic<uint32_t> PlaybackRingPos{0};
  static constexpr uint32_t kPlaybackRingSlots = 5;
  void AdvancePlaybackRing(uint32_t from, uint32_t count);
  // Blocks were dropped (power off) while the DSP went on reading its
  // playback ring: the next ring write restarts it. The block side alone
  // sets and takes it.
  std::atomic<int32_t> PlaybackRingBehind{0};

  // --- the filters' designs and their banks ---
  // The designers: the panel's thread designs, the block thread takes the
  // taps handed to it (HandIfTaps, HandAudioTaps).
  KQFIR1616 IfFir{};
  KQFIR1616 AudioFir{};
  // The bank each filter's DSP reads (0 or 1): block thread only.
  uint8_t IfBank = 0, AudioBank = 0;

  // The block's 768 IF samples: block thread only.
  int16_t BlockIf[kIfBlockSamples] = {};

 private:
  uint32_t ReadMailbox(void* block);
  void ApplyPowerOnVolume();
  void SplitStreamBlock(int16_t* audio);
  void ReadIfInput(void* block, uint32_t b);
  void ReadMeasurements();
  void FetchProbes(uint32_t b);
  void SortProbes(const int16_t* frames, uint32_t count);
  void ScrollProbe(uint32_t bit, const int16_t* samples, uint32_t count, uint32_t stride);
  void KeepSnapshot();
  void SendStreamStatus(int16_t* audio);
  bool ProbesWanted();
  bool SecondaryCarries(int32_t choice) const;
  void FillSecondaryOutput(KQ_AudioWave* out, const int16_t* samples, uint32_t count, uint32_t rate);
  void DemoBlock(int16_t* ifBlock);
  void AnnounceBlock(WPARAM value);
  void ScanHandshake();
  bool SyncBlockFound();
  bool TransportHas(uint32_t bit) { return (Host.Transport() & bit) != 0; }

  BlockEngineHost& Host;
  K751Client& Api;

  // Per-block working buffers: the DSP's two-channel probe buffer, USB
  // audio when no sound buffer is free, the host's status record.
  int16_t BlockProbes[512] = {};
  int16_t ScratchAudio[256] = {};
  uint8_t StatusRecord[531] = {};
  float GeneratorPhase = 0.0f;

  // The published volume inputs, under VolumeLock.
  std::mutex VolumeLock;
  VolumeInputs Volume;

  // The banks: the designer's taps wait under TapsLock; the rest is the
  // block thread's but for the pending flags the panel's thread raises.
  std::mutex TapsLock;
  int32_t IfTaps[192] = {};
  int32_t IfBankCountdown = 0;
  std::atomic<uint8_t> IfBankPending{0};
  int32_t AudioTaps[128] = {};
  int32_t AudioBankCountdown = 0;
  std::atomic<uint8_t> AudioBankPending{0};
};
