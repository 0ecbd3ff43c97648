/*
 * Keeps a per-thread list of running handlers linked through the scope objects themselves: the
 * constructor pushes onto innermost, the destructor pops, and RunsIn and Forget walk outward, so
 * scopes must end in the reverse order of their creation.
 */
#include "HandlerScope.h"

#include "KQ_Window.h"

namespace {

// The innermost handler on this thread's stack.
thread_local KQ_HandlerScope* innermost = nullptr;

bool IsInTree(const KQ_Window* window, const KQ_Window* tree) {
  for (const KQ_Window* w = window; w; w = w->parent)
    if (w == tree) return true;
  return false;
}

}  // namespace

KQ_HandlerScope::KQ_HandlerScope(KQ_Window* window) : window_(window), outer_(innermost) { innermost = this; }

KQ_HandlerScope::~KQ_HandlerScope() {
  innermost = outer_;
  for (KQ_Window* w = window_; w; w = w->parent) {
    // This scope was popped above, so RunsIn asks about the other handlers only.
    if (!w->closeAwaitsHandler || RunsIn(w)) continue;
    w->closeAwaitsHandler = false;
    if (!w->handle) {
      // The system took its handle meanwhile: no message would reach it.
      delete w;
      // The object is gone, so its parent link can no longer be followed.
      return;
    }
    PostMessageA(w->handle, WM_CLOSE, 0, 0);
  }
}

bool KQ_HandlerScope::RunsIn(const KQ_Window* tree) {
  for (const KQ_HandlerScope* s = innermost; s; s = s->outer_)
    if (IsInTree(s->window_, tree)) return true;
  return false;
}

bool KQ_HandlerScope::AnyRuns() { return innermost != nullptr; }

void KQ_HandlerScope::Forget(const KQ_Window* window) {
  for (KQ_HandlerScope* s = innermost; s; s = s->outer_)
    if (s->window_ == window) s->window_ = nullptr;
}
