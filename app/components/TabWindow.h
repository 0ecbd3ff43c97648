#pragma once
// The run of tabs a tab strip shows: tabs First..Last of Count, at most
// Visible of them side by side; First and Last are -1 while there is no tab.

// The scroll directions of a tab strip: its back and forward buttons.
enum TTabScroll { tsBack = 0, tsForward = 1 };

struct TTabWindow {
  int First = -1;
  int Last = -1;

  // Moves the window the least so that Index (0 .. Count - 1) shows; true
  // when it moved.
  bool BringIntoView(int Index, int Visible, int Count);
  // The tab count became Count: an empty window starts at 0, a window
  // that still fits keeps its first tab, one that does not ends at the last.
  void CountChanged(int Count, int Visible);
  // The number of tabs that fit changed: the window keeps its first tab
  // unless it would then reach past the last one.
  void Refit(int Visible, int Count);
  bool CanScroll(TTabScroll Direction, int Count) const;
  // One tab back or forward; true when the window moved.
  bool Scroll(TTabScroll Direction, int Count);
  bool Shows(int Index) const { return First >= 0 && Index >= First && Index <= Last; }
};
