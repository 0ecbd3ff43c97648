#pragma once
// The sound-card calls of the plug-in's audio classes, through one table so a
// test can stand in for what a machine's driver cannot show (a virtual sound
// card that answers its format query, a mixer with a source selector, change
// messages). The default table calls winmm itself.
#include <windows.h>
#include <mmsystem.h>

struct WinmmApi {
  UINT(WINAPI* waveOutGetNumDevs)();
  MMRESULT(WINAPI* waveOutGetDevCapsA)(UINT_PTR, LPWAVEOUTCAPSA, UINT);
  MMRESULT(WINAPI* waveOutOpen)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
  MMRESULT(WINAPI* waveOutPrepareHeader)(HWAVEOUT, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveOutUnprepareHeader)(HWAVEOUT, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveOutWrite)(HWAVEOUT, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveOutReset)(HWAVEOUT);
  MMRESULT(WINAPI* waveOutClose)(HWAVEOUT);
  MMRESULT(WINAPI* waveOutGetErrorTextA)(MMRESULT, LPSTR, UINT);

  UINT(WINAPI* waveInGetNumDevs)();
  MMRESULT(WINAPI* waveInGetDevCapsA)(UINT_PTR, LPWAVEINCAPSA, UINT);
  MMRESULT(WINAPI* waveInOpen)(LPHWAVEIN, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
  MMRESULT(WINAPI* waveInPrepareHeader)(HWAVEIN, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveInUnprepareHeader)(HWAVEIN, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveInAddBuffer)(HWAVEIN, LPWAVEHDR, UINT);
  MMRESULT(WINAPI* waveInStart)(HWAVEIN);
  MMRESULT(WINAPI* waveInReset)(HWAVEIN);
  MMRESULT(WINAPI* waveInClose)(HWAVEIN);
  MMRESULT(WINAPI* waveInGetErrorTextA)(MMRESULT, LPSTR, UINT);

  UINT(WINAPI* mixerGetNumDevs)();
  MMRESULT(WINAPI* mixerGetDevCapsA)(UINT_PTR, LPMIXERCAPSA, UINT);
  MMRESULT(WINAPI* mixerOpen)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
  MMRESULT(WINAPI* mixerClose)(HMIXER);
  MMRESULT(WINAPI* mixerGetLineInfoA)(HMIXEROBJ, LPMIXERLINEA, DWORD);
  MMRESULT(WINAPI* mixerGetLineControlsA)(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD);
  MMRESULT(WINAPI* mixerGetControlDetailsA)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
  MMRESULT(WINAPI* mixerSetControlDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
};

// The table in use.
const WinmmApi& Winmm();
// The table that calls winmm.
const WinmmApi& RealWinmm();
// Installs a table (kept by pointer, so it must outlive its use); null puts
// the real one back. Only while no stream or mixer is open.
void SetWinmm(const WinmmApi* api);
