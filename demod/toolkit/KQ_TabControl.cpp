/*
 * Shows one of several child windows as the selected page, with a tab for each in a row or a
 * column. The methods that add or remove pages keep pages, pageCount, tabRects and selected in
 * step, then show the selected page. Paint measures the captions, fills tabRects, draws the
 * selected tab last and fits its page inside the bevel. Mouse moves look up tabRects to set hover,
 * and a press selects the hovered tab.
 */
#include "KQ_TabControl.h"

#include <algorithm>

#include "StoreAndRepaint.h"

KQ_TabControl::KQ_TabControl(KQ_Window* p, int px, int py, int w, int h, int32_t count)
    : KQ_Window(p, px, py, w, h, false, 0) {
  SetBackgroundColor(0x404040);
  font.SetHeight(-11);
  SetFrameColor(0x404040);
  SetFrameStyle(0);
  SetBorderSize(0);
  SetPageCount(count);
}

KQ_TabControl::~KQ_TabControl() = default;

void KQ_TabControl::SetStyle(uint64_t newStyle) {
  if (newStyle == style) return;
  KQ_Window::SetStyle(newStyle);
  Invalidate(true);
}

// The page starts hidden at a placeholder size; ShowSelectedPage and PlacePage settle both later.
KQ_Window* KQ_TabControl::NewPage() {
  auto* page = new KQ_Window(this, 0, 0, 10, 10, false, 0);
  page->Show(SW_HIDE);
  return page;
}

int32_t KQ_TabControl::Clamp(int32_t index) const {
  // With no pages the result is -1; this also keeps std::clamp from an upper bound below its lower
  // one, which is undefined.
  if (pageCount <= 0) return -1;
  return std::clamp(index, 0, pageCount - 1);
}

// Exactly the selected page is shown whenever there are pages.
void KQ_TabControl::ShowSelectedPage() {
  for (int32_t i = 0; i < pageCount; ++i) pages[i]->Show(i == selected ? SW_SHOW : SW_HIDE);
}

int32_t KQ_TabControl::SetPageCount(int32_t n) {
  n = std::max(n, 0);
  if (n == pageCount) return n;
  while (pageCount > n) {
    // The list holds plain pointers, so popping an entry would not close its window.
    pages.back()->Close();
    pages.pop_back();
    --pageCount;
  }
  while (pageCount < n) {
    pages.push_back(NewPage());
    ++pageCount;
  }
  // One empty rectangle for each page until the next paint lays them out.
  tabRects.assign(pageCount, RECT{});
  // Shrinking from 5 pages to 3 with page 4 selected selects page 2.
  selected = Clamp(selected);
  if (hover >= pageCount) hover = -1;
  ShowSelectedPage();
  Invalidate(true);
  return n;
}

void KQ_TabControl::InsertPage(int32_t index) {
  // An index equal to pageCount appends.
  index = std::clamp(index, 0, pageCount);
  pages.insert(pages.begin() + index, NewPage());
  ++pageCount;
  tabRects.assign(pageCount, RECT{});
  // The page that was selected stays selected.
  if (selected >= index) ++selected;
  // For the first page of an empty control this gives 0, whatever selected was.
  selected = Clamp(selected);
  ShowSelectedPage();
  Invalidate(true);
}

void KQ_TabControl::RemovePage(int32_t index) {
  if (index < 0 || index >= pageCount) return;
  pages[index]->Close();
  pages.erase(pages.begin() + index);
  --pageCount;
  tabRects.assign(pageCount, RECT{});
  // Removing the selected page selects the one before it, or the first.
  if (selected >= index) --selected;
  // Removing page 0 while it is selected gives -1 above, which becomes 0, or stays -1 if no page
  // is left.
  selected = Clamp(selected);
  if (hover >= pageCount) hover = -1;
  ShowSelectedPage();
  Invalidate(true);
}

// Returns the index really selected, which may differ from the one asked for. OnPageChanged is
// left to the mouse code, so a program's selection is not reported.
int32_t KQ_TabControl::SetSelected(int32_t index) {
  index = Clamp(index);
  if (index != selected) {
    selected = index;
    ShowSelectedPage();
    Invalidate(true);
  }
  return selected;
}

COLORREF KQ_TabControl::SetPageColor(COLORREF c) {
  StoreAndRepaint(this, pageColor, c);
  return c;
}
COLORREF KQ_TabControl::SetBevelColor(COLORREF c) {
  StoreAndRepaint(this, bevelColor, c);
  return c;
}
int32_t KQ_TabControl::SetBevelWidth(int32_t w) {
  StoreAndRepaint(this, bevelWidth, w);
  return w;
}
int32_t KQ_TabControl::SetHoverTab(int32_t index) {
  StoreAndRepaint(this, hover, index);
  return index;
}
int32_t KQ_TabControl::SetLayout(int32_t value) {
  StoreAndRepaint(this, layout, value);
  return value;
}
int32_t KQ_TabControl::SetTabHeight(int32_t h) {
  StoreAndRepaint(this, tabHeight, h);
  return h;
}

COLORREF KQ_TabControl::Dimmed(COLORREF c) const {
  return IsEnabledInTree() ? c : ColorInterpolate(c, backgroundColor, 2, 1);
}

COLORREF KQ_TabControl::DrawOutline(Outline& o) {
  const int b = bevelWidth;
  // Light and dark weights over w, closing in on the plain bevel colour from pass to pass. A bevel
  // of 3 gives w = 9, with l running 14, 12, 10 and d running 4, 6, 8.
  int w = b * b, l = b * b + 2 * b - 1, d = b * b - 2 * b + 1;
  // For a bevel of 1 the formula would give d = 0, so narrow bevels use fixed weights.
  if (b < 2) w = 2, l = 3, d = 1;
  pen.SetStyle(PS_SOLID);
  pen.SetWidth(1);
  COLORREF dark = ColorPonderate(bevelColor, d, w);
  auto stroke = [&](const std::vector<int>& part) {
    MoveTo(o.points[part[0]].x, o.points[part[0]].y);
    for (size_t i = 1; i < part.size(); ++i) LineTo(o.points[part[i]].x, o.points[part[i]].y);
  };
  // At least one line is drawn, even with a bevel width of 0.
  for (int pass = 0; pass < std::max(b, 1); ++pass) {
    pen.SetColor(ColorPonderate(bevelColor, l, w));
    stroke(o.light);
    dark = ColorPonderate(bevelColor, d, w);
    pen.SetColor(dark);
    stroke(o.dark);
    // Moves the caller's own points inwards after each pass. On return they describe the area
    // inside the bevel, which the callers fill and use to place the page.
    for (size_t i = 0; i < o.points.size(); ++i) {
      o.points[i].x += o.moves[i].x;
      o.points[i].y += o.moves[i].y;
    }
    l -= 2;
    d += 2;
  }
  return dark;
}

void KQ_TabControl::LayOutTabs(int& mw, int& mh) {
  mw = mh = 0;
  for (KQ_Window* page : pages) {
    mw = std::max(mw, TextWidth(page->name.text ? page->name.text : ""));
    mh = std::max(mh, TextHeight(page->name.text ? page->name.text : ""));
  }
  tabRects.assign(pageCount, RECT{});
  for (int32_t i = 0; i < pageCount; ++i) {
    RECT& r = tabRects[i];
    if (layout == 0) {
      // The rectangle holds only the caption; the slanted sides lie outside it. With client.left
      // 0, tab height 18 and captions 40 wide, the first spans 12 to 52 and the second starts at
      // 64, so neighbouring slopes cross in the gap.
      r.left = (i == 0 ? client.left : tabRects[i - 1].right) + static_cast<int>(2u * uint32_t(tabHeight) / 3u);
      r.right = r.left + TextWidth(pages[i]->name.text ? pages[i]->name.text : "");
      r.top = client.top;
      r.bottom = client.top + tabHeight;
    } else {
      r.left = mh / 2;
      r.right = mh / 2 + mw;
      // Rows are mh + bevelWidth apart, the same spacing as in SideTab; the two must change
      // together.
      r.top = (i == 0 ? client.top : tabRects[i - 1].bottom) + bevelWidth;
      r.bottom = r.top + mh;
    }
  }
}

// The trapezoid of a top tab; with the frame, the client outline joined to it.
KQ_TabControl::Outline KQ_TabControl::TopTab(int32_t index, bool withFrame) const {
  const uint32_t h = static_cast<uint32_t>(tabHeight);
  // For a tab height of 18, s is 12 and t is 6: each foot lies 12 pixels outside the caption and
  // each upper corner 6.
  const int s = static_cast<int>(2u * h / 3u), t = static_cast<int>(h / 3u), hh = static_cast<int>(h);
  const RECT& r = tabRects[index];
  const int T = client.top, B = client.bottom, L = client.left, R = client.right;
  Outline o;
  if (!withFrame) {
    o.points = {{r.left - s, T + hh - 1}, {r.left - s + t, T}, {r.right + s - t, T}, {r.right + s, T + hh - 1}};
    o.light = {0, 1, 2};
    o.dark = {2, 3};
    // One entry for each point, because DrawOutline uses the same index for both lists.
    o.moves = {{1, 0}, {1, 1}, {-1, 1}, {-1, 0}};
    return o;
  }
  // Points 2 to 5 are the tab and the others the page area. Paint picks them by index, so their
  // order matters.
  o.points = {{L, B - 1},           {L, T + hh - 1},           {r.left - s, T + hh - 1}, {r.left - s + t, T},
              {r.right + s - t, T}, {r.right + s, T + hh - 1}, {R - 1, T + hh - 1},      {R - 1, B - 1}};
  o.light = {0, 1, 2, 3, 4};
  o.dark = {4, 5, 6, 7, 0};
  o.moves = {{1, -1}, {1, 1}, {1, 1}, {1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, -1}};
  return o;
}

// The chamfered box of a side tab; with the frame, the outline of the page
// area joined to it.
KQ_TabControl::Outline KQ_TabControl::SideTab(int32_t index, int w, int h, bool withFrame) const {
  const int b = bevelWidth, T = client.top, B = client.bottom, L = client.left, R = client.right;
  // With h = 12 and a bevel of 2, tabs start 14 pixels apart but are 16 high, so neighbours
  // overlap by one bevel width.
  const int y0 = (b + h) * index + T, right = L + w + h - b;
  Outline o;
  o.points = {
      {right, y0}, {L + 2 * b, y0}, {L, y0 + 2 * b}, {L, y0 + h}, {L + 2 * b, y0 + h + 2 * b}, {right, y0 + h + 2 * b}};
  o.moves = {{1, 1}, {0, 1}, {1, 0}, {1, 0}, {0, -1}, {1, -1}};
  if (!withFrame) {
    o.light = {0, 1, 2, 3};
    o.dark = {3, 4, 5};
    return o;
  }
  // Q1..Q4 follow the six tab points.
  o.points.insert(o.points.end(), {{R - 1, T}, {right, T}, {right, B - 1}, {R - 1, B - 1}});
  o.moves.insert(o.moves.end(), {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
  o.light = {6, 7, 0, 1, 2, 3};
  o.dark = {3, 4, 5, 8, 9, 6};
  return o;
}

void KQ_TabControl::PlacePage(int px, int py, int w, int h) {
  // Needs a valid selection; Paint checks that before each call.
  KQ_Window* page = pages[selected];
  page->SetX(px);
  page->SetY(py);
  page->SetWidth(w);
  page->SetHeight(h);
  page->SetBackgroundColor(pageColor);
}

void KQ_TabControl::DrawTab(int32_t index, int mw, int mh) {
  SetTextColor(Dimmed(index == hover ? hoverTextColor : pageTextColor));
  const char* caption = pages[index]->name.text ? pages[index]->name.text : "";
  if (layout == 0) {
    Outline o = TopTab(index, false);
    // Must come before the polygon: it moves the points inside the bevel, so the fill does not
    // cover the lines.
    DrawOutline(o);
    DrawPolygon(o.points.data(), static_cast<int>(o.points.size()));
    RECT text{tabRects[index].left, client.top + bevelWidth, tabRects[index].right, client.top + tabHeight};
    DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    Outline o = SideTab(index, mw, mh, false);
    DrawOutline(o);
    pen.SetColor(pageColor);
    DrawPolygon(o.points.data(), static_cast<int>(o.points.size()));
    RECT text = tabRects[index];
    DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void KQ_TabControl::Paint() {
  KQ_Window::Paint();
  // Without tabs the selected page gets the whole client inside the frame, and OnMouse ignores the
  // mouse under the same flag.
  if (style & KQWS_NOTABS) {
    RECT inside = client;
    Draw3DFrame(2, bevelWidth, bevelColor, &inside);
    if (selected >= 0) PlacePage(inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top);
    return;
  }
  if (pageCount <= 0 || selected < 0) return;
  int mw = 0, mh = 0;
  LayOutTabs(mw, mh);
  // Set once here for the polygons of DrawTab as well as for the selected tab.
  brush.SetStyle(BS_SOLID);
  brush.SetColor(pageColor);
  SetBkModeOnDC(TRANSPARENT);
  // Drawing runs from both ends towards the selection, so nearer tabs cover farther ones. With 5
  // pages and page 2 selected the order is 0, 1, 4, 3, 2.
  for (int32_t i = 0; i < selected; ++i) DrawTab(i, mw, mh);
  for (int32_t i = pageCount - 1; i > selected; --i) DrawTab(i, mw, mh);

  SetTextColor(Dimmed(selectedTextColor));
  const char* caption = pages[selected]->name.text ? pages[selected]->name.text : "";
  if (layout == 0) {
    Outline o = TopTab(selected, true);
    const COLORREF dark = DrawOutline(o);
    pen.SetColor(dark);
    const POINT tab[] = {o.points[2], o.points[3], o.points[4], o.points[5]};
    DrawPolygon(tab, 4);
    RECT text{tabRects[selected].left, client.top + bevelWidth, tabRects[selected].right, client.top + tabHeight};
    DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const POINT a = o.points[0], b1 = o.points[1], h = o.points[7];
    // The points now lie inside the bevel and both ends count, hence the + 1. A client from 0 to
    // 200 with a bevel of 2 gives x from 2 to 197, a width of 196.
    PlacePage(b1.x, b1.y, h.x - a.x + 1, a.y - b1.y + 1);
  } else {
    Outline o = SideTab(selected, mw, mh, true);
    DrawOutline(o);
    pen.SetColor(pageColor);
    DrawPolygon(o.points.data(), 6);
    RECT text = tabRects[selected];
    DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const POINT q1 = o.points[6], q2 = o.points[7], q3 = o.points[8], q4 = o.points[9];
    // The corners run top right, top left, bottom left, bottom right, so q2 is the page's origin.
    PlacePage(q2.x, q2.y, q4.x - q3.x + 1, q4.y - q1.y + 1);
  }
}

int32_t KQ_TabControl::TabAt(int mx, int my) const {
  const int32_t n = std::min<int32_t>(pageCount, static_cast<int32_t>(tabRects.size()));
  if (layout == 0) {
    if (my < client.top + bevelWidth || my >= client.top + tabHeight) return -1;
    // Tests the caption rectangle, not the slopes, and skips the selected tab, so hovering over
    // that one counts as no tab.
    for (int32_t i = 0; i < n; ++i)
      if (i != selected && tabRects[i].left <= mx && mx <= tabRects[i].right) return i;
    return -1;
  }
  const POINT p{mx, my};
  for (int32_t i = 0; i < n; ++i)
    if (i != selected && PtInRect(&tabRects[i], p)) return i;
  return -1;
}

void KQ_TabControl::OnMouse(int event, unsigned keys, int mx, int my) {
  if (style & KQWS_NOTABS) return;
  switch (event) {
    case KQ_MOUSE_MOVE: {
      const int32_t tab = TabAt(mx, my);
      if (tab >= 0) {
        AddState(KQSTATE_CAPTURE);
        SetHoverTab(tab);
      } else {
        SetHoverTab(-1);
        ClearState(KQSTATE_CAPTURE);
      }
      return;
    }
    case KQ_MOUSE_LDOWN:
      // Acts on the tab found by the last mouse move, not on the press position; the range test
      // protects against a stale index.
      if (hover >= 0 && hover < pageCount) {
        const int32_t before = selected;
        // Reports only a real change of page.
        if (SetSelected(hover) != before) OnPageChanged(this);
      }
      ClearState(KQSTATE_CAPTURE);
      return;
    case KQ_MOUSE_LUP: return;
    default: KQ_Window::OnMouse(event, keys, mx, my);
  }
}
