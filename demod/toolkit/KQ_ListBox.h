#pragma once
// The toolkit's list box: one string per row with a hover highlight, a
// selected row, optional check marks and a vertical scroll bar added when
// the rows do not fit. In drop-down mode it hides itself after a pick.
#include <cstdint>
#include <vector>

#include "KQ_Slider.h"
#include "KQ_Window.h"

constexpr uint64_t KQWS_DROPDOWNLIST = 0x40000000;
constexpr uint64_t KQWS_CHECKLIST = 0x80000000;

class KQ_ListBox : public KQ_Window {
 public:
  KQ_ListBox(KQ_Window* parent, int x, int y, int width, int height, bool popup);
  ~KQ_ListBox() override;

  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  int SetFocused(int flag) override;

  const char* AddItem(const char* text);
  const KQStringList* AddItems(const KQStringList* list);
  const char* ReplaceItem(int32_t index, const char* text);
  int32_t RemoveItem(int32_t index);
  void Clear();
  int32_t SetItemHeight(int32_t pixels);
  COLORREF SetItemTextColor(COLORREF c);
  int32_t SetHotItem(int32_t index);
  uint8_t GetCheckMark(int32_t index) const;
  uint8_t SetCheckMark(int32_t index, uint8_t value);
  int32_t Count() const { return KQStringList_Count(&items); }

  // --- fields, in their documented order ---
  COLORREF itemTextColor = 0x00FF00;
  COLORREF highlightColor = 0x808080;
  int32_t rowHeight = 15;
  int32_t selected = -1;
  KQStringList items{};
  int32_t hover = -1;
  std::vector<uint8_t> checkMarks;
  COLORREF tickedColor = 0x800000;
  KQ_Slider* scrollBar = nullptr;

  // Width of the scroll bar when no drop-down button sets it.
  static constexpr int kBarWidth = 14;

 private:
  int32_t FirstRow() const;
  static void Scrolled(void* list, KQ_Window* bar, double value);
};
