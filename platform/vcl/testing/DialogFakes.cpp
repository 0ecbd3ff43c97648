#include "vcltest/DialogFakes.h"

#include <gtest/gtest.h>

namespace vcltest {

namespace {

template <class Q>
void ExpectUsed(const Q& answers, const char* what) {
  if (!answers.empty()) ADD_FAILURE() << answers.size() << " scripted " << what << " answer(s) left unused";
}

}  // namespace

InputQueryResponder::InputQueryResponder() {
  previous_ = vcl::SetInputQueryHook([this](const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
    questions_.push_back({caption, prompt, value});
    if (answers_.empty()) {
      ADD_FAILURE() << "Unexpected input question: caption \"" << caption << "\", prompt \"" << prompt << "\"";
      return false;
    }
    auto answer = answers_.front();
    answers_.pop_front();
    if (!answer) return false;
    value = *answer;
    return true;
  });
}

InputQueryResponder::~InputQueryResponder() {
  vcl::SetInputQueryHook(std::move(previous_));
  ExpectUsed(answers_, "input question");
}

InputQueryResponder& InputQueryResponder::Enter(const AnsiString& Text) {
  answers_.push_back(Text);
  return *this;
}

InputQueryResponder& InputQueryResponder::Cancel() {
  answers_.push_back(std::nullopt);
  return *this;
}

FileDialogResponder::FileDialogResponder() {
  previous_ = vcl::SetFileDialogHook([this](const vcl::FileDialogRequest& request, AnsiString& fileName) {
    requests_.push_back(request);
    if (answers_.empty()) {
      ADD_FAILURE() << "Unexpected " << (request.Save ? "save" : "open") << " dialog \"" << request.Title << "\"";
      return false;
    }
    auto answer = answers_.front();
    answers_.pop_front();
    if (!answer) return false;
    fileName = *answer;
    return true;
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
    if (answers_.empty()) {
      ADD_FAILURE() << "Unexpected printer set-up dialog";
      return false;
    }
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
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
    if (answers_.empty()) {
      ADD_FAILURE() << "Unexpected context menu at " << x << "," << y;
      return nullptr;
    }
    TMenuItem* item = answers_.front();
    answers_.pop_front();
    return item;
  });
}

PopupMenuResponder::~PopupMenuResponder() {
  vcl::SetPopupMenuHook(std::move(previous_));
  ExpectUsed(answers_, "context menu");
}

PopupMenuResponder& PopupMenuResponder::Choose(TMenuItem* Item) {
  answers_.push_back(Item);
  return *this;
}

ModalResponder::ModalResponder(const AnsiString& FormClass, std::function<int(TCustomForm& Form)> Act)
    : class_(FormClass), act_(std::move(Act)) {
  previous_ = vcl::SetShowModalHook(class_, [this](TCustomForm& form) {
    ++runs_;
    return act_(form);
  });
}

ModalResponder::~ModalResponder() { vcl::SetShowModalHook(class_, std::move(previous_)); }

}  // namespace vcltest
