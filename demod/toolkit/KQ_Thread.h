#pragma once
// A thread created suspended. When the system refuses, the user is asked
// whether to try again; a final refusal leaves handle 0. The creator resumes
// the thread, owns the handle and closes it.
#include <windows.h>

#include "KQ_Object.h"

class KQ_Thread : public KQ_Object {
 public:
  KQ_Thread(LPTHREAD_START_ROUTINE procedure, void* parameter);

  HANDLE handle = nullptr;
  DWORD id = 0;
};
