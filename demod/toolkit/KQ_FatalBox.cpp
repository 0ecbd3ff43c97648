#include "KQ_FatalBox.h"

#include <windows.h>

#include <atomic>

namespace {

// Until the toolkit's own box is plugged in, the system box stands in.
int SystemBox(const char* caption, const char* text, int codes) {
  const UINT type = (codes == 0x32 ? MB_YESNO : MB_OK) | MB_ICONERROR | MB_TASKMODAL;
  switch (MessageBoxA(nullptr, text, caption, type)) {
    case IDOK: return 1;
    case IDYES: return 2;
    case IDNO: return 3;
    default: return -1;
  }
}

std::atomic<KQ_FatalHandler> handler{SystemBox};
std::atomic<bool> boxOpen{false};

}  // namespace

KQ_FatalHandler SetFatalHandler(KQ_FatalHandler next) {
  return handler.exchange(next ? next : SystemBox);
}

int KQ_ShowFatal(const char* caption, const char* text, int codes) {
  if (boxOpen.exchange(true)) return -1;
  const int answer = handler.load()(caption, text, codes);
  boxOpen.store(false);
  return answer;
}
