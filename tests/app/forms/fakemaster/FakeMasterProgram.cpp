// The fake master as a program of its own, for a look at a running slave:
// it waits for a slave's announcement, links it at the given top, activates
// it and, after a pause, sends it knob detents.
//   ovk_fake_master [TOP] [PAUSE_MS] [DETENTS] [HOLD_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "FakeMaster.h"

namespace {

void PumpFor(DWORD Ms) {
  const DWORD begun = GetTickCount();
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(10);
  } while (GetTickCount() - begun < Ms);
}

int Arg(int argc, char** argv, int Index, int Default) { return argc > Index ? std::atoi(argv[Index]) : Default; }

}  // namespace

int main(int argc, char** argv) {
  const int top = Arg(argc, argv, 1, 100);
  const int pause = Arg(argc, argv, 2, 5000);
  const int detents = Arg(argc, argv, 3, 5);
  const int hold = Arg(argc, argv, 4, 10000);
  formtest::FakeMaster master;
  HWND slave = nullptr;
  for (int i = 0; i < 6000 && !slave; ++i) {
    PumpFor(10);
    if (!master.Announced().empty()) slave = master.Announced().front();
  }
  if (!slave) {
    std::puts("no slave announced itself");
    return 1;
  }
  std::printf("slave %p announced\n", static_cast<void*>(slave));
  master.Link(slave, top);
  // A sent message overtakes a posted one: the activation waits until the
  // slave has taken the link (its serial number comes back).
  for (int i = 0; i < 3000 && master.Of(WM_COPYDATA, kMsmSerial).empty(); ++i) PumpFor(10);
  PumpFor(500);
  master.Send(slave, WM_MSM_ACTIVATE, 1);
  std::printf("linked at top %d and activated\n", top);
  std::fflush(stdout);
  PumpFor(static_cast<DWORD>(pause));
  master.Post(slave, WM_MSM_TUNE, kMsmTuneKnob, detents);
  std::printf("sent %d knob detents\n", detents);
  std::fflush(stdout);
  PumpFor(static_cast<DWORD>(hold));
  for (const auto& e : master.Of(WM_MSM_FREQUENCY)) std::printf("frequency %lu\n", static_cast<unsigned long>(e.W));
  return 0;
}
