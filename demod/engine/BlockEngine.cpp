// The block engine's making and ending, its DSP words (the control word
// that both threads write), the demo receiver's noise and the test
// generator's share of the blocks.
#include "BlockEngine.h"

#include <cstdlib>
#include <cstring>

#include "DspWords.h"
#include "K751Client.h"
#include "ModeTable.h"
#include "TransportState.h"

namespace {

void DesignFir(KQFIR1616* fir, uint32_t bufferSize, float rate, int32_t type, float low, float high, uint32_t taps) {
  KQFIR1616_Construct(fir);
  KQFIR_BufferSize(fir, bufferSize);
  KQFIR_SamplingRate(fir, rate);
  if (low > 0) KQFIR_CutOffLow(fir, low);
  if (high > 0) KQFIR_CutOffHigh(fir, high);
  KQFIR_TapsNum(fir, taps);
  if (type) KQFIR_FIRType(fir, type);
}

}  // namespace

BlockEngine::BlockEngine(BlockEngineHost& host, K751Client& api) : Host(host), Api(api) {
  DesignFir(&AudioFir, 1, 16000.0f, KQFIR_NONE, 0, 0, 255);
  DesignFir(&PlaybackLowPass, 768, 192000.0f, KQFIR_LOW_PASS, 0, 24000.0f, 255);
  KQPitchShift1616_Construct(&PlaybackPitchShift);
  KQPitchShift1616_BufferSize(&PlaybackPitchShift, 1024);
  KQPitchShift1616_SamplingRate(&PlaybackPitchShift, 64000.0f);
  KQPitchShift1616_Shift(&PlaybackPitchShift, -4000.0f);
  KQPitchShift1616_TapsNum(&PlaybackPitchShift, 511);
  DesignFir(&PlaybackHighPass, 1024, 64000.0f, KQFIR_HIGH_PASS, 4000.0f, 0, 63);
  DesignFir(&IfFir, 1, 48000.0f, KQFIR_LOW_PASS, 0, 0, 383);
  KQResampler32_Construct(&SecondaryResampler);
  for (int bit = 0; bit < 8; ++bit) ProbeBuffers[bit].assign(bit == 5 ? 10920 : 512, 0);
}

BlockEngine::~BlockEngine() {
  KQFIR_Destruct(&AudioFir, 0);
  KQFIR_Destruct(&PlaybackLowPass, 0);
  KQFIR_Destruct(&PlaybackHighPass, 0);
  KQPitchShift1616_Destruct(&PlaybackPitchShift, 0);
  KQFIR_Destruct(&IfFir, 0);
  KQResampler32_Destruct(&SecondaryResampler, 0);
}

void BlockEngine::WriteDspWord(uint32_t address, int32_t value) {
  const uint16_t word = static_cast<uint16_t>(value);
  Api.DspWrite(address, &word, 1);
}

void BlockEngine::WriteDspLong(uint32_t address, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint16_t words[2] = {static_cast<uint16_t>(v & 0xFFFF), static_cast<uint16_t>(v >> 16)};
  Api.DspWrite(address, words, 2);
}

void BlockEngine::SetDspControlWord(uint32_t selection) {
  std::lock_guard lock(Lock);
  dspwords::ControlInputs in{};
  const uint32_t t = Host.Transport();
  in.generator = Generator.Read().on;
  in.playing = (t & transport::kPlay) != 0;
  in.ifPlayback = (t & transport::kIf) != 0;
  in.filterUpdate = FilterUpdatePending != 0;
  in.unsynced = Host.StartMode == kStartPci || !Synced;
  in.scanning = Host.Scanning != 0;
  ControlWord = dspwords::ControlWord(selection, in);
  WriteDspWord(DspAddrControl, static_cast<int32_t>(ControlWord));
  FilterUpdatePending = 0;
}

void BlockEngine::RestartDspInput() {
  std::lock_guard lock(Lock);
  FilterUpdatePending = 1;
  SetDspControlWord(ControlWord);
}

void BlockEngine::AdvancePlaybackRing(uint32_t from, uint32_t count) {
  // Exchanged only if still where the block wrote: a reset to the first
  // slot that came meanwhile (a playback opened) is kept.
  PlaybackRingPos.compare_exchange_strong(from, (from + count) % (kPlaybackRingSlots * count));
}

void BlockEngine::PublishVolume(const VolumeInputs& inputs) {
  std::lock_guard<std::mutex> hold(VolumeLock);
  Volume = inputs;
}

void BlockEngine::WriteVolumeWord() {
  VolumeInputs v;
  {
    std::lock_guard<std::mutex> hold(VolumeLock);
    v = Volume;
  }
  const uint32_t t = Host.Transport();
  const bool playing = (t & transport::kPlay) != 0;
  const bool silenced = !Host.PowerOn || (!playing && (Host.Squelched || Host.Scanning));
  const bool halve = playing && !(t & transport::kIf) && v.amMode;
  WriteDspWord(DspAddrVolume, dspwords::VolumeWord(v.level, silenced, v.sagcGain, v.audioGain, halve));
}

bool BlockEngine::HandsMonoAudio() const {
  return !Host.DemoReceiver && (Host.StartMode == kStartUsb || Host.StartMode == kStartSerial);
}

int BlockEngine::StartProbeStream() {
  return Api.Streaming2Start(DspAddrProbeStream, DspAddrAudioBuffer, DspAddrAudioBufferEnd);
}

void BlockEngine::StopProbeStream() { Api.Streaming2Stop(); }

// The demo receiver's IF: noise of -16 .. 16, or silence while the control
// word selects playback or the test generator.
void BlockEngine::DemoBlock(int16_t* ifBlock) {
  if (ControlWord & 0xC000) {
    std::memset(ifBlock, 0, kIfBlockSamples * sizeof *ifBlock);
    return;
  }
  DemoNoise(ifBlock, kIfBlockSamples);
}

void BlockEngine::DemoNoise(int16_t* samples, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(static_cast<double>(std::rand()) * 32 / 32767 - 16);
}

// The generator takes over the IF input through the playback ring: the
// control word carries 0x8000 (and 0x2000 once) while it runs, and loses
// 0x8000 again when it stops and nothing is played back.
void BlockEngine::GeneratorControlWord(const GeneratorSettings& g) {
  if (g.on && !(ControlWord & 0x8000)) {
    RestartDspInput();
    PlaybackRingPos = 0;
  } else if (!TransportHas(transport::kPlay) && (ControlWord & 0x8000)) {
    SetDspControlWord(ControlWord);
  }
}

bool BlockEngine::GeneratorBlock(const GeneratorSettings& g, int16_t* ifBlock) {
  if (!g.on) return false;
  FillGeneratorBlock(ifBlock, kIfBlockSamples, g, GeneratorPhase);
  if (Host.StreamsOpen) {
    const uint32_t pos = PlaybackRingPos.load();
    Api.DspWrite(DspAddrPlaybackRing + pos, reinterpret_cast<const uint16_t*>(ifBlock), kIfBlockSamples);
    AdvancePlaybackRing(pos, kIfBlockSamples);
  }
  return true;
}
