#pragma once
// What the text fields share: the selection step that keeps the selection
// spanning the anchor and the caret, and the mapping of a pixel x to the
// nearest character boundary.
#include <cstdint>

#include "KQ_Window.h"

// State bits of the text fields: a left press (a drag) waits to be turned
// into a caret position (a selection) by the next paint, which has the
// drawing context to measure with.
constexpr uint32_t KQSTATE_CLICKCARET = 0x1000;
constexpr uint32_t KQSTATE_DRAGSELECT = 0x2000;

// Moves the selection boundary at the caret to target (already within the
// text) and the caret with it; the other boundary stays as the anchor.
inline void StepSelection(uint32_t& start, uint32_t& end, uint32_t& caret, uint32_t target) {
  if (target == caret) return;
  if (target > caret) {
    if (start == end) {
      start = caret;
      end = target;
    } else if (caret == start) {
      if (target <= end) {
        start = target;
      } else {
        start = end;
        end = target;
      }
    } else {
      end = target;
    }
  } else {
    if (start == end) {
      start = target;
      end = caret;
    } else if (caret == end) {
      if (start <= target) {
        end = target;
      } else {
        end = start;
        start = target;
      }
    } else {
      start = target;
    }
  }
  caret = target;
}

// A focused field that is no longer enabled up its parent chain gives up its
// caret and its focus flag.
inline void DropCaretWhenDisabled(KQ_Window* field) {
  if (field->IsEnabledInTree() || !field->focused) return;
  DestroyCaret();
  field->focused = 0;
}

// The character count whose boundary lies nearest to x, x measured from the
// start of the drawn text in the window's font. Needs the drawing context, so
// only callable while painting.
uint32_t CharIndexAtX(KQ_Window* window, const char* text, int x);
