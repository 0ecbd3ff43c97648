/*
 * Adds the demodulator, streaming and DSP exports to the basic client. Setters skip values the
 * library has already accepted, and streams and DSP memory calls are forwarded with the receiver's
 * handle. Library callbacks come back through static thunks, which recover the client from the
 * user pointer and invoke its stored callback. DspOpen records the opened DSPs in dspMask, which
 * Close and DspClose use to release them.
 */
#include "RadioDspClient.h"

#include <algorithm>

namespace {

constexpr uint32_t kSelectDsp0 = 1;
constexpr uint32_t kVolumeSteps = 31;

}  // namespace

int RadioDspClient::Bind() {
  // The base call comes first because it tests that the library is loaded.
  if (!RadioApiClient::Bind()) return 0;
  OVK_BIND_EACH(module, dsp, RX_DSP_EXPORTS);
  return 1;
}

// DSPs are closed before the receiver, since the base Close gives up the handle that dspClose
// needs. BeginOpen reaches this override when it replaces an open receiver, so reopening releases
// the DSPs too.
void RadioDspClient::Close() {
  if (radioHandle && dspMask && dsp.dspClose && dsp.dspClose(Handle(), dspMask)) dspMask = 0;
  RadioApiClient::Close();
}

// ---------------------------------------------------------------------------
// Cached setters

void RadioDspClient::SetIF2Frequency(uint64_t hz) {
  CachedSet(if2Frequency, hz, dsp.SetIF2Frequency, static_cast<uint32_t>(hz));
}

void RadioDspClient::SetAdvancedMode(int on, const char* calibrationFile) {
  // Only the switch is cached: a call with the same on value sends nothing, whatever
  // calibrationFile names.
  CachedSet(advancedMode, on, dsp.SetAdvancedMode, on, calibrationFile);
}

void RadioDspClient::SetAudioBandwidth(uint32_t hz) { CachedSet(audioBandwidth, hz, dsp.SetAudioBandwidth, hz); }
void RadioDspClient::SetAudioGain(int gain) { CachedSet(audioGain, gain, dsp.SetAudioGain, gain); }
void RadioDspClient::SetCWTone(uint32_t hz) { CachedSet(cwTone, hz, dsp.SetCWTone, hz); }
void RadioDspClient::SetIFBandwidth(uint32_t hz) { CachedSet(ifBandwidth, hz, dsp.SetIFBandwidth, hz); }
void RadioDspClient::SetIFShift(int hz) { CachedSet(ifShift, hz, dsp.SetIFShift, hz); }
void RadioDspClient::SetPassbandOffset(int hz) { CachedSet(passbandOffset, hz, dsp.SetPassbandOffset, hz); }
void RadioDspClient::SetMode(int mode) { CachedSet(demodMode, mode, dsp.SetMode, mode); }

void RadioDspClient::SetNoiseBlanker(int on, uint32_t level) {
  // CachedSet compares a single value, whereas a change of either the switch or the level must
  // send both here.
  if (!radioHandle || !dsp.SetNoiseBlanker || (on == blankerOn && level == blankerLevel)) return;
  if (!dsp.SetNoiseBlanker(Handle(), on, level)) return;
  blankerOn = on;
  blankerLevel = level;
}

void RadioDspClient::SetNotchFilter(int on, int hz, uint32_t width) {
  if (!radioHandle || !dsp.SetNotchFilter) return;
  if (on == notchOn && hz == notchFrequency && width == notchWidth) return;
  // The three cached values change together and only after the library accepts them, so a refused
  // setting is sent again on the next call.
  if (!dsp.SetNotchFilter(Handle(), on, hz, width)) return;
  notchOn = on;
  notchFrequency = hz;
  notchWidth = width;
}

void RadioDspClient::SetSoftAGC(const SOFT_AGC_PARAMS* params) {
  if (!radioHandle || !dsp.SetSoftAGC || !params) return;
  // The length is capped at the size of the cached record, which keeps the compare and the copy
  // below inside softAgc.
  const uint32_t length = std::min<uint32_t>(params->size, sizeof softAgc);
  if (MemoryCompare(params, &softAgc, length) == 0) return;
  // The library only reads the record; its prototype is not const.
  if (!dsp.SetSoftAGC(Handle(), const_cast<SOFT_AGC_PARAMS*>(params))) return;
  MemoryCopy(&softAgc, params, length);
  // The copied size may exceed the cap, so the length really kept replaces it.
  softAgc.size = length;
}

void RadioDspClient::SetVolume(float value) {
  // The fraction is cut off, not rounded: 0.5 x 31 is 15.5 and becomes step 15, while 1.0 gives
  // 31. The cache holds the float, so 0.5 and 0.51 are both sent although they give the same step.
  const auto steps = static_cast<int32_t>(value * static_cast<float>(kVolumeSteps));
  CachedSet(volume, value, dsp.SetVolume, static_cast<uint32_t>(steps));
}

// ---------------------------------------------------------------------------
// Streams

int RadioDspClient::SetupStreams(DEMOD_STREAM_CALLBACK ifCallback, void* ifUser, DEMOD_STREAM_CALLBACK audioCallback,
                                 void* audioUser) {
  // The callbacks and user pointers go to the library as given, without the thunks that
  // StreamingStart and Streaming2Start use.
  return Forward(dsp.SetupStreams, ifCallback, ifUser, audioCallback, audioUser);
}

int RadioDspClient::StreamingStart() {
  // The library keeps this client as the user pointer, so the object must stay alive until
  // streaming has stopped.
  return Forward(dsp.StreamingStart, &StreamingCallbackThunk, static_cast<void*>(this));
}
uint32_t RadioDspClient::StreamingRead(void* buffer, uint32_t bytes) {
  return Forward(dsp.StreamingRead, buffer, bytes);
}
int RadioDspClient::StreamingFlush() { return Forward(dsp.StreamingFlush); }
int RadioDspClient::StreamingStop() { return Forward(dsp.StreamingStop); }
uint32_t RadioDspClient::StreamingErrors() { return Forward(dsp.StreamingErrors); }

int RadioDspClient::Streaming2Start(uint16_t a, uint16_t b, uint16_t c) {
  return Forward(dsp.Streaming2Start, a, b, c, &Streaming2CallbackThunk, static_cast<void*>(this));
}
uint32_t RadioDspClient::Streaming2Read(void* buffer, uint32_t bytes) {
  return Forward(dsp.Streaming2Read, buffer, bytes);
}
int RadioDspClient::Streaming2Flush() { return Forward(dsp.Streaming2Flush); }
int RadioDspClient::Streaming2Stop() { return Forward(dsp.Streaming2Stop); }

// ---------------------------------------------------------------------------
// DSP access

int RadioDspClient::DspOpen(uint32_t mask) {
  if (!radioHandle || !dsp.dspOpen) return 0;
  if (dspMask) {
    // DSPs that are already open are released first. If that fails, the old mask stays and nothing
    // new is opened.
    if (!dsp.dspClose || !dsp.dspClose(Handle(), dspMask)) return 0;
    dspMask = 0;
  }
  dspMask = dsp.dspOpen(Handle(), mask, &DspCallbackThunk, this);
  // Success means that exactly the requested DSPs opened. Asking for mask 3 and getting 1 answers
  // 0, yet dspMask keeps the 1 so that a later close releases that DSP.
  return dspMask == mask;
}

int RadioDspClient::DspClose() {
  const int closed = ForwardDsp(dsp.dspClose);
  // The mask is forgotten only when the library confirms the close; otherwise the DSPs still count
  // as open.
  if (closed) dspMask = 0;
  return closed;
}

uint32_t RadioDspClient::DspReset(uint32_t value) { return ForwardDsp(dsp.dspReset, value); }

uint32_t RadioDspClient::DspWrite(uint32_t address, const uint16_t* words, uint32_t count) {
  // Writes, reads and boots select DSP 0 alone, whatever other DSPs the mask holds.
  return ForwardDsp(dsp.dspWrite, kSelectDsp0, address, words, count);
}

uint32_t RadioDspClient::DspRead(uint32_t address, uint16_t* words, uint32_t count) {
  return ForwardDsp(dsp.dspRead, kSelectDsp0, address, words, count);
}

int RadioDspClient::DspBoot(const uint16_t* image, uint32_t words) {
  return ForwardDsp(dsp.dspBoot, kSelectDsp0, image, words);
}

// ---------------------------------------------------------------------------
// Thunks: the library's user pointer is the client.

void __stdcall RadioDspClient::DspCallbackThunk(void* client) {
  // The cast is valid because DspOpen passes a RadioDspClient pointer as the user pointer; handing
  // over another type there would break it. dspCallback must be set before DspOpen, as it is
  // called here directly.
  auto* self = static_cast<RadioDspClient*>(client);
  self->dspCallback(self);
}

void __stdcall RadioDspClient::StreamingCallbackThunk(void* client) {
  auto* self = static_cast<RadioDspClient*>(client);
  // The callback receives the client itself, so it can call StreamingRead on it to fetch the data.
  self->streamCallback(self);
}

void __stdcall RadioDspClient::Streaming2CallbackThunk(void* client) {
  auto* self = static_cast<RadioDspClient*>(client);
  self->stream2Callback(self);
}
