// Messages a form and its controls get from outside their own thread: a
// notification whose structure the window cannot trust, and the release
// message, which only the form itself may ask for.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "vcl/Application.h"
#include "vcl/CustomControl.h"
#include "vcl/Form.h"

namespace {

// A windowed control that counts the notifications reflected to it.
class TNotified : public TCustomControl {
 public:
  explicit TNotified(TComponent* owner) : TCustomControl(owner) {}
  int Reflected = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == CN_NOTIFY || m.Msg == CN_DRAWITEM || m.Msg == CN_MEASUREITEM) ++Reflected;
    TCustomControl::WndProc(m);
  }
};

// A shown form with one such control.
struct Window {
  Window() {
    form = NewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 120);
    control = new TNotified(form);
    control->SetParent(form);
    control->SetBounds(10, 10, 50, 30);
    form->OnDestroy = [this](TObject*) { destroyed = true; };
    form->Show();
  }
  ~Window() {
    if (!destroyed) form->Free();
  }
  TForm* form;
  TNotified* control;
  bool destroyed = false;
};

// The three notifications, each with a structure that names the control.
struct Notifications {
  explicit Notifications(TWinControl* c) {
    header.hwndFrom = c->Handle();
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(c->Handle()));
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(c->Handle()));
    draw.hwndItem = c->Handle();
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(c->Handle()));
  }
  LPARAM For(UINT msg) {
    if (msg == WM_NOTIFY) return reinterpret_cast<LPARAM>(&header);
    if (msg == WM_DRAWITEM) return reinterpret_cast<LPARAM>(&draw);
    return reinterpret_cast<LPARAM>(&measure);
  }
  NMHDR header{};
  DRAWITEMSTRUCT draw{};
  MEASUREITEMSTRUCT measure{};
};

TEST(ForeignMessages, ANotificationIsReflectedOnlyWhenItsOwnThreadSendsItWithAStructure) {
  enum How { SentHere, SentWithout, SentFromAnotherThread, PostedHere };
  const struct {
    How how;
    const char* what;
    int reflected;
  } hows[] = {
      {SentHere, "sent by the window's thread", 1},
      {SentWithout, "sent without a structure", 0},
      {SentFromAnotherThread, "sent by another thread", 0},
      {PostedHere, "posted", 0},
  };
  Window w;
  Notifications n(w.control);
  for (UINT msg : {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM}) {
    for (const auto& h : hows) {
      SCOPED_TRACE(std::to_string(msg) + " " + h.what);
      w.control->Reflected = 0;
      const HWND form = w.form->Handle();
      switch (h.how) {
        case SentHere: SendMessageA(form, msg, 0, n.For(msg)); break;
        case SentWithout: SendMessageA(form, msg, 0, 0); break;
        case SentFromAnotherThread: {
          std::atomic<bool> done{false};
          std::thread other([&] {
            SendMessageA(form, msg, 0, n.For(msg));
            done = true;
          });
          EXPECT_TRUE(ovktest::PumpUntil([&] { return done.load(); }));
          other.join();
          break;
        }
        case PostedHere:
          // The system may refuse to post a message that carries a pointer.
          if (PostMessageA(form, msg, 0, n.For(msg))) Application->ProcessMessages();
          break;
      }
      EXPECT_EQ(w.control->Reflected, h.reflected);
    }
  }
}

TEST(ForeignMessages, OnlyTheFormsOwnReleaseFreesIt) {
  Window w;
  PostMessageA(w.form->Handle(), CM_RELEASE, 0, 0);
  SendMessageA(w.form->Handle(), CM_RELEASE, 0, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(w.destroyed);
  EXPECT_TRUE(IsWindow(w.form->Handle()));
  w.form->Release();
  Application->ProcessMessages();
  EXPECT_TRUE(w.destroyed);
}

// Another program posts and sends to the windows it names: notifications
// with no structure or a pointer into nowhere, and the release message.
OVK_CHILD(foreign_poster) {
  std::istringstream in(arg);
  uintptr_t form = 0, control = 0;
  in >> form >> control;
  for (uintptr_t target : {form, control}) {
    const HWND h = reinterpret_cast<HWND>(target);
    for (UINT msg : {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM})
      for (LPARAM lParam : {LPARAM(0), LPARAM(0x10), LPARAM(-1)}) {
        PostMessageA(h, msg, 0, lParam);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(h, msg, 0, lParam, SMTO_NORMAL, 5000, &result) && GetLastError() == ERROR_TIMEOUT)
          return 2;
      }
  }
  PostMessageA(reinterpret_cast<HWND>(form), CM_RELEASE, 0, 0);
  return 0;
}

TEST(ForeignMessages, AnotherProgramsMessagesNeitherCrashNorFreeTheForm) {
  Window w;
  std::ostringstream arg;
  arg << reinterpret_cast<uintptr_t>(w.form->Handle()) << ' ' << reinterpret_cast<uintptr_t>(w.control->Handle());
  int result = -1;
  std::atomic<bool> finished{false};
  std::thread child([&] {
    result = ovktest::RunChild("foreign_poster", arg.str());
    finished = true;
  });
  EXPECT_TRUE(ovktest::PumpUntil([&] { return finished.load(); }, 40000));
  child.join();
  EXPECT_EQ(result, 0);
  // What the other program posted is handled here too.
  Application->ProcessMessages();
  EXPECT_EQ(w.control->Reflected, 0);
  EXPECT_FALSE(w.destroyed);
}

}  // namespace
