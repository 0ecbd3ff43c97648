#pragma once
// Test stand-ins for the dialogs that would wait for a user: the line-of-text
// question, the file dialogs, printer set-up, context menus and modal forms.
// Each installs its hook for its lifetime and puts the previous one back.
// A dialog with no scripted answer fails the test and is cancelled; answers
// left unused when the fake goes fail the test too.
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "vcl/Seams.h"

namespace vcltest {

struct InputRecord {
  AnsiString Caption;
  AnsiString Prompt;
  AnsiString Value;  // the text the dialog started with
};

class InputQueryResponder {
 public:
  InputQueryResponder();
  ~InputQueryResponder();
  InputQueryResponder(const InputQueryResponder&) = delete;
  InputQueryResponder& operator=(const InputQueryResponder&) = delete;

  // The next question is answered with OK and this text.
  InputQueryResponder& Enter(const AnsiString& Text);
  // The next question is cancelled.
  InputQueryResponder& Cancel();
  const std::vector<InputRecord>& Questions() const { return questions_; }

 private:
  std::deque<std::optional<AnsiString>> answers_;
  std::vector<InputRecord> questions_;
  vcl::InputQueryHook previous_;
};

class FileDialogResponder {
 public:
  FileDialogResponder();
  ~FileDialogResponder();
  FileDialogResponder(const FileDialogResponder&) = delete;
  FileDialogResponder& operator=(const FileDialogResponder&) = delete;

  // The next open or save dialog chooses this file.
  FileDialogResponder& Choose(const AnsiString& FileName);
  FileDialogResponder& Cancel();
  const std::vector<vcl::FileDialogRequest>& Requests() const { return requests_; }

 private:
  std::deque<std::optional<AnsiString>> answers_;
  std::vector<vcl::FileDialogRequest> requests_;
  vcl::FileDialogHook previous_;
};

class PrinterSetupResponder {
 public:
  PrinterSetupResponder();
  ~PrinterSetupResponder();
  PrinterSetupResponder(const PrinterSetupResponder&) = delete;
  PrinterSetupResponder& operator=(const PrinterSetupResponder&) = delete;

  PrinterSetupResponder& Answer(bool Ok);
  int Count() const { return count_; }

 private:
  std::deque<bool> answers_;
  int count_ = 0;
  vcl::PrinterSetupHook previous_;
};

// Chooses context-menu items: the next menu shown picks the item that the
// script names (nullptr: the menu is closed without a choice).
class PopupMenuResponder {
 public:
  PopupMenuResponder();
  ~PopupMenuResponder();
  PopupMenuResponder(const PopupMenuResponder&) = delete;
  PopupMenuResponder& operator=(const PopupMenuResponder&) = delete;

  PopupMenuResponder& Choose(TMenuItem* Item);
  int Count() const { return count_; }
  POINT LastPoint() const { return last_; }

 private:
  std::deque<TMenuItem*> answers_;
  int count_ = 0;
  POINT last_{0, 0};
  vcl::PopupMenuHook previous_;
};

// Runs Act in place of the modal loop of every form of the class; Act works
// the form (fields, buttons) and returns the modal result unless a button
// set it.
class ModalResponder {
 public:
  ModalResponder(const AnsiString& FormClass, std::function<int(TCustomForm& Form)> Act);
  ~ModalResponder();
  ModalResponder(const ModalResponder&) = delete;
  ModalResponder& operator=(const ModalResponder&) = delete;

  int Runs() const { return runs_; }

 private:
  AnsiString class_;
  std::function<int(TCustomForm&)> act_;
  int runs_ = 0;
  vcl::ShowModalHook previous_;
};

}  // namespace vcltest
