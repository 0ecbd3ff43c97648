/*
 * Routes fatal errors through one replaceable function pointer, with a flag shared by all threads
 * that lets one box be open at a time.
 */
#include "KQ_FatalBox.h"

#include "KQ_MessageBox.h"

#include <atomic>

namespace {

// The toolkit's own box, run on the calling thread; it closes itself.
int ToolkitBox(const char* caption, const char* text, int codes) {
  return (new KQ_MessageBox(nullptr, caption, text, static_cast<uint32_t>(codes)))->RunModal();
}

std::atomic<KQ_FatalHandler> handler{ToolkitBox};
std::atomic<bool> boxOpen{false};

}  // namespace

KQ_FatalHandler SetFatalHandler(KQ_FatalHandler next) { return handler.exchange(next ? next : ToolkitBox); }

int KQ_ShowFatal(const char* caption, const char* text, int codes) {
  // Testing and setting in one step means that of two threads failing together, one shows its box.
  if (boxOpen.exchange(true)) return -1;
  const int answer = handler.load()(caption, text, codes);
  boxOpen.store(false);
  return answer;
}
