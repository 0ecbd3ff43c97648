#pragma once
// Unit qdListBox: the list of the list dialogs. It holds no strings: the
// owner sets Count and draws every row from its own records, so a list of
// thousands of records costs no copies. It has the shaded border of the
// edits and can take files dropped from the shell.
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "BorderShadow.h"
#include "vcl/CustomListBox.h"

// Files: the dropped names, the last one first; the handler may keep the
// list by taking it out of the variable.
using TOnApiDropFiles = TClosure<void(TObject* Sender, TPoint P, TStringList*& Files)>;

class TqdListBox : public TCustomListBox {
 public:
  explicit TqdListBox(TComponent* AOwner);
  ~TqdListBox() override;

  bool DefaultShadow() const { return shadow_.DefaultShadow(); }
  void SetDefaultShadow(bool Value) { shadow_.SetDefaultShadow(this, Value); }
  int ShadowOffset() const { return shadow_.ShadowOffset(); }
  void SetShadowOffset(int Value);
  // The number of rows; kept across a re-creation of the window.
  int Count() const { return count_; }
  void SetCount(int Value);
  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool Value);

  TOnApiDropFiles OnApiDropFiles;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  bool HasStrings() const override { return false; }

 private:
  void DrawShadowIfOwn();
  void DropFiles(HDROP Drop);

  TBorderShadow shadow_;
  int count_ = 0;
  bool acceptFiles_ = false;
  // What the window showed, for the next window.
  struct TSavedView {
    int top = -1;
    std::vector<int> selection;
  } saved_;
};

// DrawNC for a list box: when the rows overflow the control, the right
// border is measured outside the vertical scroll bar.
void DrawLBNC(TqdListBox* ListBox, TColor Color, int Offset);

namespace qdListBox {
void Register();
}
