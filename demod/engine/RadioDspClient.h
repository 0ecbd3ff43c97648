#pragma once
// A client of a receiver model whose library also reaches the DSPs, the
// library's own demodulator and the sample streams. The library's callbacks
// carry one user pointer (this client); thunks turn them into calls of the
// registered (function, context) pairs, on the library's threads.
#include "KQ_Callback.h"
#include "RadioApiClient.h"

// The exports of the DSP, demodulator and stream calls.
// clang-format off
#define RX_DSP_EXPORTS(X) \
  X(SetAdvancedMode) \
  X(SetAudioBandwidth) \
  X(SetAudioGain) \
  X(SetCWTone) \
  X(SetIF2Frequency) \
  X(SetIFBandwidth) \
  X(SetIFShift) \
  X(SetMode) \
  X(SetNoiseBlanker) \
  X(SetNotchFilter) \
  X(SetPassbandOffset) \
  X(SetSoftAGC) \
  X(SetVolume) \
  X(SetupStreams) \
  X(Streaming2Flush) \
  X(Streaming2Read) \
  X(Streaming2Start) \
  X(Streaming2Stop) \
  X(StreamingErrors) \
  X(StreamingFlush) \
  X(StreamingRead) \
  X(StreamingStart) \
  X(StreamingStop) \
  X(dspBoot) \
  X(dspClose) \
  X(dspOpen) \
  X(dspRead) \
  X(dspReset) \
  X(dspWrite)
// clang-format on

class RadioDspClient : public RadioApiClient {
 public:
  // Called as function(context, client); a null function means no call.
  using Callback = KQ_Callback<void(RadioDspClient* client)>;

  RadioDspClient() = default;

  int Bind() override;
  // Closes the DSPs first, then the receiver.
  void Close() override;

  void SetIF2Frequency(uint64_t hz);  // sends the low 32 bits
  void SetAdvancedMode(int on, const char* calibrationFile);
  void SetAudioBandwidth(uint32_t hz);
  void SetAudioGain(int gain);
  void SetCWTone(uint32_t hz);
  void SetIFBandwidth(uint32_t hz);
  void SetIFShift(int hz);
  void SetPassbandOffset(int hz);
  void SetMode(int mode);
  void SetNoiseBlanker(int on, uint32_t level);
  void SetNotchFilter(int on, int hz, uint32_t width);
  // Compares and caches at most the record's first 16 bytes.
  void SetSoftAGC(const SOFT_AGC_PARAMS* params);
  // 0.0 .. 1.0, sent as 0 .. 31.
  void SetVolume(float value);

  int SetupStreams(DEMOD_STREAM_CALLBACK ifCallback, void* ifUser, DEMOD_STREAM_CALLBACK audioCallback,
                   void* audioUser);
  int StreamingStart();
  uint32_t StreamingRead(void* buffer, uint32_t bytes);
  int StreamingFlush();
  int StreamingStop();
  uint32_t StreamingErrors();
  int Streaming2Start(uint16_t a, uint16_t b, uint16_t c);
  uint32_t Streaming2Read(void* buffer, uint32_t bytes);
  int Streaming2Flush();
  int Streaming2Stop();

  // 1 only when the library opened exactly this mask.
  int DspOpen(uint32_t mask);
  int DspClose();
  uint32_t DspReset(uint32_t value);
  uint32_t DspWrite(uint32_t address, const uint16_t* words, uint32_t count);
  uint32_t DspRead(uint32_t address, uint16_t* words, uint32_t count);
  int DspBoot(const uint16_t* image, uint32_t words);

  static void __stdcall DspCallbackThunk(void* client);
  static void __stdcall StreamingCallbackThunk(void* client);
  static void __stdcall Streaming2CallbackThunk(void* client);

  struct DspApi {
    RX_DSP_EXPORTS(OVK_EXPORT_FIELD)
  } dsp;

  int32_t advancedMode = 0;
  uint32_t audioBandwidth = 2500;
  int32_t audioGain = 1;
  uint32_t cwTone = 800;
  uint32_t ifBandwidth = 5000;
  uint64_t if2Frequency = 0;
  int32_t blankerOn = 0;
  uint32_t blankerLevel = 100;
  int32_t notchOn = 0;
  int32_t notchFrequency = 0;
  uint32_t notchWidth = 0;
  int32_t ifShift = 0;
  SOFT_AGC_PARAMS softAgc{};
  int32_t demodMode = 1;
  int32_t passbandOffset = 0;
  float volume = 0.5f;
  uint32_t dspMask = 0;
  Callback dspCallback;      // on each DSP interrupt
  Callback streamCallback;   // on each signal of the first stream
  Callback stream2Callback;  // on each signal of the second stream

 private:
  // Calls fn(handle, dspMask, args...) while DSPs are open; 0 otherwise.
  template <class Fn, class... Args>
  auto ForwardDsp(Fn fn, Args... args) -> decltype(fn(0, 0u, args...)) {
    if (!dspMask) return 0;
    return Forward(fn, dspMask, args...);
  }
};
