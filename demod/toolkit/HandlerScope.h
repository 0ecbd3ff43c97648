#pragma once
// The handlers of toolkit windows that are on the calling thread's stack.
//
// A handler may run a nested message loop (a box, a host that pumps inside
// a call), and that loop may dispatch a close of the very window whose
// handler waits below it. Deleting the window then would free the object,
// and with the last window perhaps the library, under the running code. The
// window procedure marks every message's handler with a scope; a close that
// finds a handler of the window, or of one below it, on the stack waits, and
// comes again once the outermost such handler has returned.
//
// Threads: each thread sees only its own handlers; windows are made, used
// and deleted on one thread.
class KQ_Window;

class KQ_HandlerScope {
 public:
  explicit KQ_HandlerScope(KQ_Window* window);
  // Posts the close that waited for this handler, when no other handler of
  // that window's tree is left on the stack.
  ~KQ_HandlerScope();
  KQ_HandlerScope(const KQ_HandlerScope&) = delete;
  KQ_HandlerScope& operator=(const KQ_HandlerScope&) = delete;

  // True while a handler of tree, or of a window below it (child or owned
  // popup), is on the calling thread's stack.
  static bool RunsIn(const KQ_Window* tree);
  // True while any toolkit handler is on the calling thread's stack.
  static bool AnyRuns();
  // A window being deleted: its scopes on the stack no longer refer to it.
  static void Forget(const KQ_Window* window);

 private:
  KQ_Window* window_;  // null once the window was deleted under its handler
  KQ_HandlerScope* outer_;
};
