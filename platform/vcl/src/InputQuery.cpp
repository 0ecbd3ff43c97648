// The line-of-text dialog: a prompt, an edit, OK and Cancel.
#include "vcl/Button.h"
#include "vcl/CustomEdit.h"
#include "vcl/CustomLabel.h"
#include "vcl/Dialogs.h"
#include "vcl/Form.h"

namespace {

// The form is the owner and the parent of its controls, so they live as long as it does.
// InputQuery keeps the form on the stack and can still read edit after the dialog has closed.
class TInputQueryForm : public TForm {
 public:
  TInputQueryForm(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Value) : TForm(nullptr) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(Caption);
    SetClientSize(260, 96);
    auto* prompt = new TLabel(this);
    prompt->SetParent(this);
    prompt->SetBounds(8, 8, 244, 16);
    prompt->SetCaption(Prompt);
    edit = new TCustomEdit(this);
    edit->SetName("Value");
    edit->SetParent(this);
    edit->SetBounds(8, 28, 244, 21);
    edit->SetText(Value);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->SetBounds(96, 62, 75, 25);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = new TButton(this);
    cancel->SetParent(this);
    // Both buttons end level with the edit: 177 + 75 = 252 = 8 + 244. The gap between them is 177
    // - (96 + 75) = 6 pixels.
    cancel->SetBounds(177, 62, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    SetActiveControl(edit);
  }
  TCustomEdit* edit;
};

}  // namespace

// Value changes only when the answer is accepted; a cancelled dialog leaves the caller's text as
// it was. A hook, when one is set, answers in place of the window.
bool InputQuery(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value) {
  if (auto hook = vcl::CurrentInputQueryHook()) {
    // The hook works on a copy, so what it writes before returning false is dropped.
    AnsiString answer = Value;
    if (!hook(Caption, Prompt, answer)) return false;
    Value = answer;
    return true;
  }
  TInputQueryForm form(Caption, Prompt, Value);
  if (form.ShowModal() != mrOk) return false;
  Value = form.edit->Text();
  return true;
}

AnsiString InputBox(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default) {
  AnsiString value = Default;
  // The result can be ignored because a cancelled query leaves value equal to Default.
  InputQuery(Caption, Prompt, value);
  return value;
}
