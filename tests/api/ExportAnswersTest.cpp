// Every export's answer on the demo receiver and for bad handles, checked
// against the table of expected answers in ExportAnswers.cpp.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ExportAnswers.h"
#include "SimFixture.h"

using namespace apitest;

namespace {

class ExportAnswersTest : public SimTest {};

// Returns the number of wrong answers besides reporting each one, because a child process passes
// its result to the parent as an exit code, where 0 means that all were right.
int BadAnswers(const ApiLibrary& api, int handle) {
  int wrong = 0;
  for (const ExportAnswer& e : ExportAnswers()) {
    const int64_t got = e.run(api, handle);
    EXPECT_EQ(got, e.bad) << e.call << " with handle " << handle;
    wrong += got != e.bad;
  }
  return wrong;
}

}  // namespace

OVK_CHILD(answers_for_foreign_handle) {
  ApiLibrary api;
  return BadAnswers(api, std::stoi(arg));
}

TEST_F(ExportAnswersTest, DemoReceiverAnswers) {
  ApiLibrary api(Variant::Production);
  const int h = API_FN(api, K7Open)(nullptr);
  ASSERT_EQ(h, 1);
  for (const ExportAnswer& e : ExportAnswers()) EXPECT_EQ(e.run(api, h), e.demo) << e.call;
}

TEST_F(ExportAnswersTest, BadHandlesGetTheFailureValues) {
  ApiLibrary api;
  for (int h : {0, 17, -1, 2}) BadAnswers(api, h);
  // The demo is opened here first, so that handle 1 is in use by this process when the child tries
  // it and must still be refused there.
  ASSERT_EQ(API_FN(api, K7Open)(nullptr), 1);
  EXPECT_EQ(ovktest::RunChild("answers_for_foreign_handle", "1"), 0) << "a handle of another process";
}
