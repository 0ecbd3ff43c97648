/*
 * Sends winmm calls through a switchable table pointer that starts at the real functions, so no
 * set-up call is needed.
 */
#include "WinmmApi.h"

namespace {

// Filled by position, so keep the struct's field order: swapping waveOutReset and waveOutClose,
// which share a signature, would still compile.
const WinmmApi kReal = {
    // clang-format off
    waveOutGetNumDevs,    waveOutGetDevCapsA,   waveOutOpen,         waveOutPrepareHeader,
    waveOutUnprepareHeader, waveOutWrite,       waveOutReset,        waveOutClose,
    waveOutGetErrorTextA, waveInGetNumDevs,     waveInGetDevCapsA,   waveInOpen,
    waveInPrepareHeader,  waveInUnprepareHeader, waveInAddBuffer,    waveInStart,
    waveInReset,          waveInClose,          waveInGetErrorTextA, mixerGetNumDevs,
    mixerGetDevCapsA,     mixerOpen,            mixerClose,          mixerGetLineInfoA,
    mixerGetLineControlsA, mixerGetControlDetailsA, mixerSetControlDetails,
    // clang-format on
};

// Never null, so Winmm() dereferences it unchecked.
const WinmmApi* current = &kReal;

}  // namespace

const WinmmApi& Winmm() { return *current; }
const WinmmApi& RealWinmm() { return kReal; }
// References obtained from Winmm() earlier keep naming the previous table.
void SetWinmm(const WinmmApi* api) { current = api ? api : &kReal; }
