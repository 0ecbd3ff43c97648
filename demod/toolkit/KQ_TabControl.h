#pragma once
// The toolkit's tab control: pages are plain child windows captioned by
// their names, and only the selected one is shown, inside a bevelled frame
// that joins its tab. Tabs run along the top as trapezoids (layout 0) or are
// stacked at the left with chamfered corners (layout 1).
#include <cstdint>
#include <vector>

#include "KQ_Window.h"

constexpr uint64_t KQWS_NOTABS = 0x80;

class KQ_TabControl : public KQ_Window {
 public:
  KQ_TabControl(KQ_Window* parent, int x, int y, int width, int height, int32_t pages);
  ~KQ_TabControl() override;

  void SetStyle(uint64_t newStyle) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  int32_t SetPageCount(int32_t n);
  void InsertPage(int32_t index);
  void RemovePage(int32_t index);
  int32_t SetSelected(int32_t index);
  COLORREF SetPageColor(COLORREF c);
  COLORREF SetBevelColor(COLORREF c);
  int32_t SetBevelWidth(int32_t w);
  int32_t SetHoverTab(int32_t index);
  int32_t SetLayout(int32_t layout);
  int32_t SetTabHeight(int32_t h);

  // --- fields, in their documented order ---
  COLORREF pageColor = 0x404040;
  COLORREF bevelColor = 0x606060;
  int32_t bevelWidth = 2;
  COLORREF selectedTextColor = 0x00FF00;
  int32_t selected = -1;
  int32_t hover = -1;
  COLORREF hoverTextColor = 0xFFFF00;
  int32_t layout = 0;
  int32_t tabHeight = 20;
  COLORREF pageTextColor = 0x008000;
  std::vector<KQ_Window*> pages;
  int32_t pageCount = 0;
  std::vector<RECT> tabRects;
  KQ_Callback<void(KQ_TabControl*)> OnPageChanged;

 protected:
  virtual void DrawTab(int32_t index, int mw, int mh);

 private:
  // A closed path drawn in passes: its light part, then its dark part, then
  // every point one pixel inward.
  struct Outline {
    std::vector<POINT> points;
    std::vector<int> light, dark;
    std::vector<POINT> moves;
  };
  // Draws the passes; answers the last dark colour.
  COLORREF DrawOutline(Outline& o);
  KQ_Window* NewPage();
  int32_t Clamp(int32_t index) const;
  void ShowSelectedPage();
  void PlacePage(int x, int y, int w, int h);
  void LayOutTabs(int& mw, int& mh);
  COLORREF Dimmed(COLORREF c) const;
  Outline TopTab(int32_t index, bool withFrame) const;
  Outline SideTab(int32_t index, int mw, int mh, bool withFrame) const;
  int32_t TabAt(int mx, int my) const;
};
