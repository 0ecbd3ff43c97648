#pragma once
// A combo box on the system's COMBOBOX class: a drop-down list, with an edit
// unless Style is csDropDownList.
#include "vcl/StringList.h"
#include "vcl/WinControl.h"

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;

  TStringList* Items() { return items_; }
  int ItemIndex();
  void SetItemIndex(int Value);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle Value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value) { dropDownCount_ = Value; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

  // A choice from the list, or a change of the edit's text.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change() { OnChange(this); }

 private:
  void ItemsChanged(TObject* Sender);
  void LoadItems();
  int ListHeight() const;

  TStringList* items_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int itemIndex_ = -1;  // kept while there is no window
};
