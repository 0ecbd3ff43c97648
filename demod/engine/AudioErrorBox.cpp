#include "AudioErrorBox.h"

#include <atomic>

#include "KQ_FatalBox.h"

namespace {

constexpr int kOkButton = 0;

// The toolkit's replaceable box with a single OK button.
void DefaultBox(const char* caption, const char* text) { KQ_ShowFatal(caption, text, kOkButton); }

std::atomic<AudioErrorHandler> handler{DefaultBox};

}  // namespace

AudioErrorHandler SetAudioErrorHandler(AudioErrorHandler next) { return handler.exchange(next ? next : DefaultBox); }

void ShowAudioError(const char* caption, const char* text) { handler.load()(caption, text); }
