/*
 * Lets a test script what dialogs answer. Each responder installs a hook when constructed, keeps
 * the one it displaced and puts it back when destroyed, so nested responders of one kind must go
 * in reverse order. Apart from the modal one, which runs a callback, they note each call and take
 * the answer at the front of a queue. A call with no answer left fails the test, and so do answers
 * left over at destruction. The hooks capture this, so a responder must stay at its address while
 * installed.
 */
#include "vcltest/DialogFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace vcltest {

namespace {

// ADD_FAILURE records the failure without returning or throwing, which suits the destructors that
// call this.
template <class Q>
void ExpectUsed(const Q& answers, const char* what) {
  if (!answers.empty()) ADD_FAILURE() << answers.size() << " scripted " << what << " answer(s) left unused";
}

// The next scripted answer; with none left the test fails and the dialog
// gets Fallback (its Cancel).
template <class T>
T NextAnswer(std::deque<T>& answers, const std::string& unexpected, T fallback) {
  if (answers.empty()) {
    ADD_FAILURE() << unexpected;
    return fallback;
  }
  // Moved out first, since pop_front destroys the element.
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

// OK with a text, or Cancel.
bool Apply(const std::optional<AnsiString>& answer, AnsiString& out) {
  // On Cancel the caller's text stays as it was.
  if (!answer) return false;
  out = *answer;
  return true;
}

}  // namespace

InputQueryResponder::InputQueryResponder() {
  previous_ = vcl::SetInputQueryHook([this](const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
    // Recorded before Apply can overwrite value, so the record holds the text the dialog was
    // opened with.
    questions_.push_back({caption, prompt, value});
    const std::string unexpected = "Unexpected input question: caption \"" + caption + "\", prompt \"" + prompt + "\"";
    // A scripted Cancel and an exhausted queue both return false, but only the latter fails the
    // test.
    return Apply(NextAnswer(answers_, unexpected, std::optional<AnsiString>()), value);
  });
}

InputQueryResponder::~InputQueryResponder() {
  vcl::SetInputQueryHook(std::move(previous_));
  ExpectUsed(answers_, "input question");
}

InputQueryResponder& InputQueryResponder::Enter(const AnsiString& Text) {
  answers_.push_back(Text);
  // Returning the responder allows chaining: Enter("a").Cancel() answers the first question with
  // "a" and cancels the second.
  return *this;
}

InputQueryResponder& InputQueryResponder::Cancel() {
  answers_.push_back(std::nullopt);
  return *this;
}

FileDialogResponder::FileDialogResponder() {
  previous_ = vcl::SetFileDialogHook([this](const vcl::FileDialogRequest& request, AnsiString& fileName) {
    requests_.push_back(request);
    const std::string unexpected =
        std::string("Unexpected ") + (request.Save ? "save" : "open") + " dialog \"" + request.Title + "\"";
    return Apply(NextAnswer(answers_, unexpected, std::optional<AnsiString>()), fileName);
  });
}

FileDialogResponder::~FileDialogResponder() {
  vcl::SetFileDialogHook(std::move(previous_));
  ExpectUsed(answers_, "file dialog");
}

FileDialogResponder& FileDialogResponder::Choose(const AnsiString& FileName) {
  answers_.push_back(FileName);
  return *this;
}

FileDialogResponder& FileDialogResponder::Cancel() {
  answers_.push_back(std::nullopt);
  return *this;
}

PrinterSetupResponder::PrinterSetupResponder() {
  previous_ = vcl::SetPrinterSetupHook([this] {
    ++count_;
    return NextAnswer(answers_, "Unexpected printer set-up dialog", false);
  });
}

PrinterSetupResponder::~PrinterSetupResponder() {
  vcl::SetPrinterSetupHook(std::move(previous_));
  ExpectUsed(answers_, "printer set-up");
}

PrinterSetupResponder& PrinterSetupResponder::Answer(bool Ok) {
  answers_.push_back(Ok);
  return *this;
}

PopupMenuResponder::PopupMenuResponder() {
  previous_ = vcl::SetPopupMenuHook([this](TPopupMenu&, int x, int y) -> TMenuItem* {
    ++count_;
    last_ = POINT{x, y};
    const std::string unexpected = "Unexpected context menu at " + std::to_string(x) + "," + std::to_string(y);
    // The type is spelled out because nullptr alone would deduce a different T than the queue
    // does.
    return NextAnswer<TMenuItem*>(answers_, unexpected, nullptr);
  });
}

PopupMenuResponder::~PopupMenuResponder() {
  vcl::SetPopupMenuHook(std::move(previous_));
  ExpectUsed(answers_, "context menu");
}

PopupMenuResponder& PopupMenuResponder::Choose(TMenuItem* Item) {
  // A null Item scripts a menu closed without a choice, the same result as the fallback.
  answers_.push_back(Item);
  return *this;
}

ModalResponder::ModalResponder(const AnsiString& FormClass, std::function<int(TCustomForm& Form)> Act)
    : class_(FormClass), act_(std::move(Act)) {
  // The hook is registered for one form class; what act_ returns becomes the hook's result, and
  // every run calls it again.
  previous_ = vcl::SetShowModalHook(class_, [this](TCustomForm& form) {
    ++runs_;
    return act_(form);
  });
}

ModalResponder::~ModalResponder() { vcl::SetShowModalHook(class_, std::move(previous_)); }

}  // namespace vcltest
