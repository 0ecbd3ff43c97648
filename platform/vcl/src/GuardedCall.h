#pragma once
// Window procedures run handlers through CallGuarded: no exception may
// travel through the system's window code (in the 32-bit build nothing can
// unwind through it), so each one ends in Application's exception handling.
#include <exception>

#include "vcl/Application.h"

namespace vcl::detail {

template <class F>
void CallGuarded(TObject* Sender, F&& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    Application->HandleException(Sender, e);
  } catch (...) {
    Application->HandleException(Sender, Exception("An exception of unknown type was raised"));
  }
}

}  // namespace vcl::detail
