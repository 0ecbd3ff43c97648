// Compiled into every test program that uses the class library's testing
// library: a message box or dialog that no fake answers fails the running
// test and is cancelled, instead of waiting for a user who never comes.
#include <gtest/gtest.h>

#include "vcl/Seams.h"

namespace {

const bool installed = [] {
  vcl::SetMessageBoxHook([](const AnsiString& text, const AnsiString& caption, UINT flags) {
    ADD_FAILURE() << "Message box with no responder: caption \"" << caption << "\", text \"" << text << "\"";
    return vcl::DefaultButton(flags);
  });
  vcl::SetInputQueryHook([](const AnsiString& caption, const AnsiString& prompt, AnsiString&) {
    ADD_FAILURE() << "Input question with no responder: caption \"" << caption << "\", prompt \"" << prompt << "\"";
    return false;
  });
  vcl::SetFileDialogHook([](const vcl::FileDialogRequest& request, AnsiString&) {
    ADD_FAILURE() << "File dialog with no responder: \"" << request.Title << "\"";
    return false;
  });
  vcl::SetPrinterSetupHook([] {
    ADD_FAILURE() << "Printer set-up dialog with no responder";
    return false;
  });
  vcl::SetPopupMenuHook([](TPopupMenu&, int, int) -> TMenuItem* {
    ADD_FAILURE() << "Context menu with no responder";
    return nullptr;
  });
  return true;
}();

}  // namespace
