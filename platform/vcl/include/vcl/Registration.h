#pragma once
// The design-time palette table: each unit's Register names its page and
// classes here. The running program never reads it.
#include <initializer_list>
#include <vector>

#include "vcl/System.h"

struct TRegisteredPage {
  AnsiString Page;
  std::vector<AnsiString> ClassNames;
};

void RegisterComponents(const AnsiString& Page, std::initializer_list<AnsiString> ClassNames);
const std::vector<TRegisteredPage>& RegisteredComponents();
