#pragma once
// A test can run part of itself in a second process: the test executable
// re-runs itself with --child=NAME, the registered function runs there, and
// its return value comes back as the child's exit code.
#include <functional>
#include <string>

namespace ovktest {

using ChildMain = int (*)(const std::string& arg);

// Registers a child entry point; used through OVK_CHILD.
bool RegisterChild(const char* name, ChildMain fn);

// Runs the child NAME in a new process with an optional argument (given as
// --arg=...). Returns its exit code, or -1 if it could not start or timed out
// (a timed-out child is killed).
int RunChild(const std::string& name, const std::string& arg = {}, unsigned timeoutMs = 30000);

// Dispatches --child=NAME from the command line. Returns true and sets
// exitCode when this process is a child.
bool DispatchChild(int argc, char** argv, int& exitCode);

}  // namespace ovktest

#define OVK_CHILD(name)                                                                    \
  static int ovkChild_##name(const std::string& arg);                                      \
  static const bool ovkChildReg_##name = ::ovktest::RegisterChild(#name, ovkChild_##name); \
  static int ovkChild_##name([[maybe_unused]] const std::string& arg)
