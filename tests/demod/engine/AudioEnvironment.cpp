// Starts the toolkit for the audio tests and answers the streams' error
// boxes, which would otherwise wait for a user.
#include <windows.h>
#include <gtest/gtest.h>

#include <mutex>

#include "AudioErrorBox.h"
#include "AudioTestSupport.h"
#include "Toolkit.h"

namespace audiotest {
namespace {

std::mutex boxLock;
std::vector<std::string> boxes;

// Keeps the caption alone and returns at once. The box text is dropped, so tests can compare
// captions but not messages.
void RecordBox(const char* caption, const char*) {
  std::lock_guard<std::mutex> hold(boxLock);
  boxes.emplace_back(caption);
}

class AudioEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ToolkitStartup(GetModuleHandleA(nullptr));
    SetAudioErrorHandler(RecordBox);
  }
  void TearDown() override {
    SetAudioErrorHandler(nullptr);
    ToolkitShutdown();
  }
};

// gtest owns and deletes the environment. The constant exists to run the registration during
// static initialization, ahead of the tests.
[[maybe_unused]] testing::Environment* const kAudio = testing::AddGlobalTestEnvironment(new AudioEnvironment);

}  // namespace

// Takes the list and empties it under one lock, so a box reported meanwhile lands either in this
// result or in the next.
std::vector<std::string> TakeErrorBoxes() {
  std::lock_guard<std::mutex> hold(boxLock);
  return std::exchange(boxes, {});
}

// Wine's Z: is the Unix root: a build directory /b gives Z:\b\wave-out.raw.
std::string WaveOutFile() {
  char dir[MAX_PATH] = {};
  GetEnvironmentVariableA("OVK_BUILD_DIR", dir, sizeof dir);
  std::string path = std::string("Z:") + dir + "/wave-out.raw";
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::string> Names(const KQStringList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < KQStringList_Count(&list); ++i) names.emplace_back(KQStringList_Get(&list, i));
  return names;
}

}  // namespace audiotest
