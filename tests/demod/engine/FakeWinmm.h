#pragma once
// A stand-in winmm table for the audio tests: made-up devices and names, a
// virtual sound card's format query answered by the test, and buffers that
// complete at once: what is played is kept, and what is recorded comes from
// bytes the test supplies. Completion sets the flags and the stream's event
// as a driver does, so the stream's ring turns as on a sound card.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "WinmmApi.h"

namespace audiotest {

struct FakeWinmm {
  static inline std::vector<std::string> outputs, inputs;
  static inline std::vector<WAVEFORMATEX> opened;
  static inline std::vector<uint8_t> openedExtra;
  static inline std::vector<UINT> queryDevices;
  static inline std::function<MMRESULT(uint8_t*)> answer;
  // While set, a device's reset hangs (up to 20 s) until it is cleared.
  static inline std::atomic<bool> holdReset{false};
  static inline std::atomic<bool> resetDone{false};
  // Playing: every byte handed to the device, in order.
  static inline std::mutex playedLock;
  static inline std::vector<uint8_t> played;
  // Recording: an input opens only when recordable; it delivers recordSource
  // in buffer-sized pieces, then holds the buffers as a silent device would.
  static inline bool recordable = false;
  static inline std::vector<uint8_t> recordSource;
  static inline size_t recordOffset = 0;
  static inline HANDLE outEvent = nullptr, inEvent = nullptr;

  static void Reset() {
    outputs = {"Speakers", "Orvantis Virtual Sound Card Out"};
    inputs = {"Orvantis Virtual Sound Card In", "Line"};
    opened.clear();
    openedExtra.clear();
    queryDevices.clear();
    answer = nullptr;
    holdReset = false;
    resetDone = false;
    Played();
    recordable = false;
    recordSource.clear();
    recordOffset = 0;
  }
  // The bytes played so far, which are then forgotten.
  static std::vector<uint8_t> Played() {
    std::lock_guard<std::mutex> hold(playedLock);
    return std::exchange(played, {});
  }

  static UINT WINAPI OutCount() { return static_cast<UINT>(outputs.size()); }
  static UINT WINAPI InCount() { return static_cast<UINT>(inputs.size()); }
  static MMRESULT WINAPI OutCaps(UINT_PTR i, LPWAVEOUTCAPSA caps, UINT) {
    *caps = WAVEOUTCAPSA{};
    if (i < outputs.size()) std::strncpy(caps->szPname, outputs[i].c_str(), MAXPNAMELEN - 1);
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI InCaps(UINT_PTR i, LPWAVEINCAPSA caps, UINT) {
    *caps = WAVEINCAPSA{};
    if (i < inputs.size()) std::strncpy(caps->szPname, inputs[i].c_str(), MAXPNAMELEN - 1);
    return MMSYSERR_NOERROR;
  }
  // Opens succeed with a made-up handle; the format is recorded.
  static MMRESULT WINAPI OutOpen(LPHWAVEOUT h, UINT, LPCWAVEFORMATEX f, DWORD_PTR callback, DWORD_PTR, DWORD) {
    opened.push_back(*f);
    openedExtra.assign(reinterpret_cast<const uint8_t*>(f + 1), reinterpret_cast<const uint8_t*>(f + 1) + f->cbSize);
    outEvent = reinterpret_cast<HANDLE>(callback);
    *h = reinterpret_cast<HWAVEOUT>(0x51);
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Ok(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_NOERROR; }
  static MMRESULT WINAPI Write(HWAVEOUT, LPWAVEHDR h, UINT) {
    {
      std::lock_guard<std::mutex> hold(playedLock);
      played.insert(played.end(), h->lpData, h->lpData + h->dwBufferLength);
    }
    h->dwFlags |= WHDR_DONE;
    if (outEvent) SetEvent(outEvent);
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Reset(HWAVEOUT) {
    for (int waited = 0; holdReset && waited < 20000; ++waited) Sleep(1);
    resetDone = true;
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Close(HWAVEOUT) { return MMSYSERR_NOERROR; }
  static MMRESULT WINAPI InOpen(LPHWAVEIN h, UINT device, LPCWAVEFORMATEX f, DWORD_PTR callback, DWORD_PTR,
                                DWORD flags) {
    if (!(flags & WAVE_FORMAT_QUERY)) {
      if (!recordable) return MMSYSERR_BADDEVICEID;
      inEvent = reinterpret_cast<HANDLE>(callback);
      *h = reinterpret_cast<HWAVEIN>(0x52);
      return MMSYSERR_NOERROR;
    }
    queryDevices.push_back(device);
    return answer ? answer(reinterpret_cast<uint8_t*>(const_cast<LPWAVEFORMATEX>(f))) : WAVERR_BADFORMAT;
  }
  static MMRESULT WINAPI InOk(HWAVEIN, LPWAVEHDR, UINT) { return MMSYSERR_NOERROR; }
  static MMRESULT WINAPI InHandle(HWAVEIN) { return MMSYSERR_NOERROR; }
  // Called on the stream's worker only.
  static MMRESULT WINAPI AddBuffer(HWAVEIN, LPWAVEHDR h, UINT) {
    if (recordOffset >= recordSource.size()) return MMSYSERR_NOERROR;
    const size_t n = std::min<size_t>(h->dwBufferLength, recordSource.size() - recordOffset);
    std::memcpy(h->lpData, recordSource.data() + recordOffset, n);
    recordOffset += n;
    h->dwBytesRecorded = static_cast<DWORD>(n);
    h->dwFlags |= WHDR_DONE;
    if (inEvent) SetEvent(inEvent);
    return MMSYSERR_NOERROR;
  }

  static WinmmApi Table() {
    WinmmApi t = RealWinmm();
    t.waveOutGetNumDevs = OutCount;
    t.waveInGetNumDevs = InCount;
    t.waveOutGetDevCapsA = OutCaps;
    t.waveInGetDevCapsA = InCaps;
    t.waveOutOpen = OutOpen;
    t.waveOutPrepareHeader = Ok;
    t.waveOutUnprepareHeader = Ok;
    t.waveOutWrite = Write;
    t.waveOutReset = Reset;
    t.waveOutClose = Close;
    t.waveInOpen = InOpen;
    t.waveInPrepareHeader = InOk;
    t.waveInUnprepareHeader = InOk;
    t.waveInAddBuffer = AddBuffer;
    t.waveInStart = InHandle;
    t.waveInReset = InHandle;
    t.waveInClose = InHandle;
    return t;
  }
};

}  // namespace audiotest
