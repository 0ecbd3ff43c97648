#pragma once
// A mouse pointer of the test's own in place of the desktop's, which other
// programs move and free at any time. Confining keeps it inside the
// rectangle, as the system does.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "PointerSeam.h"

namespace pointertest {

class FakePointer {
 public:
  FakePointer() {
    previous_ = SetPointerHooks({[this](POINT& p) {
                                   p = pos_;
                                   return true;
                                 },
                                 [this](int x, int y) { MoveTo(x, y); },
                                 [this](const RECT* r) {
                                   if (r) clip_ = *r;
                                   else clip_.reset();
                                   return true;
                                 }});
  }
  ~FakePointer() { SetPointerHooks(previous_); }
  FakePointer(const FakePointer&) = delete;
  FakePointer& operator=(const FakePointer&) = delete;

  void MoveTo(int x, int y) {
    if (clip_) {
      x = std::clamp<int>(x, clip_->left, clip_->right - 1);
      y = std::clamp<int>(y, clip_->top, clip_->bottom - 1);
    }
    pos_ = POINT{x, y};
  }
  POINT Pos() const { return pos_; }
  bool Confined() const { return clip_.has_value(); }
  RECT Clip() const { return clip_.value_or(RECT{}); }

 private:
  POINT pos_{300, 300};
  std::optional<RECT> clip_;
  TPointerHooks previous_;
};

}  // namespace pointertest
