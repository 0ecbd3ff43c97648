#pragma once
// Every control a panel or dialog makes is shown right after its
// constructor: Shown(new KQ_Button(...)) does both and hands it back.
#include <windows.h>

template <class T>
T* Shown(T* control) {
  control->Show(SW_SHOW);
  return control;
}
