#pragma once
// A list box on the system's LISTBOX control: plain text items, or rows the
// owner draws (the canvas is bound to the row's DC while OnDrawItem runs).
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/StringList.h"
#include "vcl/WinControl.h"

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

enum TOwnerDrawStateFlag : unsigned {
  odSelected = 0x01,
  odGrayed = 0x02,
  odDisabled = 0x04,
  odChecked = 0x08,
  odFocused = 0x10,
  odDefault = 0x20
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent = TClosure<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TClosure<void(TWinControl* Control, int Index, int& Height)>;

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle Value);
  int ItemHeight();
  void SetItemHeight(int Value);
  // -1 when nothing is selected.
  int ItemIndex();
  void SetItemIndex(int Value);
  int TopIndex();
  void SetTopIndex(int Value);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool Value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool Value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  bool Selected(int Index);
  void SetSelected(int Index, bool Value);
  // The rows the window has (LB_GETCOUNT).
  int ItemCount();
  int ItemAtPos(const TPoint& Pos, bool Existing);
  TRect ItemRect(int Index);

  // The texts of a plain list box; kept in the window while it exists.
  TStringList* Items() { return items_; }
  TCanvas* Canvas() { return canvas_; }

  TDrawItemEvent OnDrawItem;
  // lbOwnerDrawVariable: the height of each row, asked as it is added
  // (Height comes in as ItemHeight).
  TMeasureItemEvent OnMeasureItem;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Draws one row; the default fills it and writes the item's text.
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  // Whether the window keeps strings (a list box without data does not).
  virtual bool HasStrings() const { return true; }

 private:
  void ItemsChanged(TObject* Sender);
  void LoadItems();
  void HandleDrawItem(const DRAWITEMSTRUCT& Item);

  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int itemIndex_ = -1;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  bool integralHeight_ = false;
  bool sorted_ = false;
  bool syncing_ = false;
  // What the window held, for the next window.
  int savedTopIndex_ = -1;
  std::vector<int> savedSelection_;
  TStringList* items_;
  TCanvas* canvas_;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
};
