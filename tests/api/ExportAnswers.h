#pragma once
// What each export of the first parts answers on a demo slot and for a handle
// that fails the handle check, as one table shared by the tests and their
// child processes.
#include <functional>
#include <string>
#include <vector>

#include "ApiLibrary.h"

namespace apitest {

struct ExportAnswer {
  std::string call;
  std::function<int64_t(const ApiLibrary&, int handle)> run;
  int64_t demo;
  int64_t bad;
};

std::vector<ExportAnswer> ExportAnswers();

}  // namespace apitest
