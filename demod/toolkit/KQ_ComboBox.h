#pragma once
// The combo box: a read-only edit field with its own items and a drop-down
// button that opens a list box below the field and waits for the pick in a
// local message loop.
#include <cstdint>

#include "KQ_Button.h"
#include "KQ_Edit.h"
#include "KQ_ListBox.h"

constexpr uint64_t KQWS_OWNERDRAW = 0x100;

// Set by a combo box destroyed while its list is open: the drop-down loop
// then returns without touching either object again.
extern int32_t KQ_DropDownAbort;

class KQ_ComboBox : public KQ_Edit {
 public:
  KQ_ComboBox(KQ_Window* parent, int x, int y, int width, int height);
  ~KQ_ComboBox() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;

  const char* AddItem(const char* text);
  const KQStringList* AddItems(const KQStringList* list);
  const char* ReplaceItem(int32_t index, const char* text);
  int32_t RemoveItem(int32_t index);
  int32_t SetSelected(int32_t index);
  void Clear();
  int32_t SetSorted(int32_t flag);
  int32_t SetItemHeight(int32_t pixels);
  int32_t SetMaxVisibleItems(int32_t n);
  int32_t SetDroppedDown(int32_t flag);
  int32_t Count() const { return KQStringList_Count(&items); }
  // The open list, or none.
  KQ_ListBox* DropDownList() const { return list; }

  // --- fields, in their documented order ---
  KQ_Button* dropDownButton = nullptr;
  int32_t rowHeight = 15;
  int32_t selected = -1;
  KQStringList items{};
  int32_t maxRows = 8;
  int32_t droppedDown = 0;
  KQ_Callback<void(KQ_ComboBox*)> OnDropDown;
  KQ_Callback<int(KQ_Window*, int32_t, RECT*, int32_t)> OnDrawItem;
  KQ_Callback<void(KQ_ComboBox*)> OnItemSelected;

 protected:
  // Selects by index without the derived SetText's side effects on the list.
  void SelectQuietly(int32_t index);

 private:
  void RequestOpen();
  void CloseDropDown();
  LRESULT RunDropDown();
  void KeepSelectionAfter(const char* previous);
  static void ButtonClicked(void* combo, KQ_Window* button);
  KQ_ListBox* list = nullptr;
};
