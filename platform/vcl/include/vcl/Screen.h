#pragma once
// The screen: its size, the cursor shown over every control and the table of
// cursors by number.
#include <windows.h>

#include <map>

#include "vcl/Component.h"
#include "vcl/ControlTypes.h"

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}

  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  int PixelsPerInch() const;

  // A cursor other than crDefault shows over every control of the program.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);

  // The cursor of a number: the built-in ones (crArrow, crSizeNS ...) and
  // those the program adds under numbers of its own (1, 2 ...).
  HCURSOR Cursors(TCursor Index);
  void SetCursors(TCursor Index, HCURSOR Handle);

 private:
  TCursor cursor_ = crDefault;
  std::map<TCursor, HCURSOR> custom_;
};

extern TScreen* Screen;
