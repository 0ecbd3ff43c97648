/*
 * Collects component class names by page in the order they are registered; the same page
 * registered twice gives two entries. The table is created on first use, so static initializers in
 * other files can register too.
 */
#include "vcl/Registration.h"

namespace {
std::vector<TRegisteredPage>& Table() {
  static std::vector<TRegisteredPage> table;
  return table;
}
}  // namespace

void RegisterComponents(const AnsiString& Page, std::initializer_list<AnsiString> ClassNames) {
  Table().push_back({Page, std::vector<AnsiString>(ClassNames)});
}

const std::vector<TRegisteredPage>& RegisteredComponents() { return Table(); }
