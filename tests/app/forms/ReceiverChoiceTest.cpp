// The main window's answer when the receiver component asks which receiver
// to open: by the serial of the command line, or by the user.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Dialogs.h"
#include "MainWindowParts.h"
#include "StartupChild.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/SeamFakes.h"

namespace {

RADIO_INFO Receiver(const char* Serial) {
  RADIO_INFO r;
  std::memset(&r, 0, sizeof r);
  r.size = sizeof r;
  std::snprintf(r.serial, sizeof r.serial, "%s", Serial);
  std::snprintf(r.model, sizeof r.model, "%s", "K7USBv2");
  return r;
}

TEST(ReceiverChoice, SerialCountAndAnswerDecide) {
  const RADIO_INFO two[] = {Receiver("11111111"), Receiver("22222222")};
  const RADIO_INFO one[] = {Receiver("11111111")};
  // Pick: the row the user selects in the choice dialog (-1: "Exit").
  // Box: the answer to "No receiver is found" (0: no box expected).
  const struct {
    const char* Serial;
    const RADIO_INFO* Records;
    int Count, Pick, Box;
    int Chosen;
    bool Failed;
  } cases[] = {
      {"", one, 1, 0, 0, 0, false},             // one receiver: no dialog
      {"", two, 2, 1, 0, 1, false},             // the user's pick
      {"", two, 2, -1, 0, -1, true},            // the user leaves
      {"", nullptr, 0, 0, IDOK, -1, false},     // none: the demo receiver
      {"", nullptr, 0, 0, IDCANCEL, -1, true},  // none, and the user declines
      {"DeMo", two, 2, 0, 0, -1, false},        // the demo receiver in any case
      {"22222222", two, 2, 0, 0, 1, false},     // the receiver with that serial
      {"2222222", two, 2, 0, 0, -1, true},      // no such serial: none is opened
      {"11111111", nullptr, 0, 0, 0, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "serial '" << c.Serial << "', " << c.Count << " receivers");
    auto window = formtest::NewMainWindow(nullptr);
    TK7formParts& form = *window;
    form.ReceiverSerialArg = c.Serial;
    vcltest::ModalResponder choose("TOpenForm", [&](TCustomForm& f) {
      auto& open = static_cast<TOpenForm&>(f);
      if (c.Pick >= 0) open.qdListBox1->SetItemIndex(c.Pick);
      TqdSpeedButton* button = c.Pick >= 0 ? open.qdSpeedButton1 : open.qdSpeedButton3;  // Select, Exit
      button->OnClick(button);
      return mrNone;
    });
    vcltest::MessageBoxResponder boxes;
    if (c.Box) boxes.Answer(c.Box);
    int chosen = c.Count > 0 ? 0 : -1;  // as the component presets it
    form.K7->OnChooseReceiver(nullptr, const_cast<RADIO_INFO*>(c.Records), c.Count, chosen);
    EXPECT_EQ(chosen, c.Chosen);
    EXPECT_EQ(form.OpenFailed, c.Failed);
    EXPECT_EQ(choose.Runs(), c.Serial[0] == 0 && c.Count > 1 ? 1 : 0) << "the choice dialog";
    EXPECT_EQ(boxes.Count(), c.Box ? 1u : 0u);
  }
}

// Enter and a double click choose the selected row, Esc leaves; keys and
// clicks go the way the user's do, through the message loop.
TEST(ReceiverChoice, KeysAndDoubleClickEndTheDialog) {
  const RADIO_INFO three[] = {Receiver("11111111"), Receiver("22222222"), Receiver("33333333")};
  enum Action { kEnter, kEscape, kDoubleClick };
  const struct {
    Action Act;
    int Row;  // selected before the action; -1: none
    int Result;
  } cases[] = {
      {kEnter, 1, 1},
      {kEscape, 1, -1},
      {kDoubleClick, 2, 2},
      {kEnter, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "action " << c.Act << ", row " << c.Row);
    TOpenForm open(nullptr);
    bool ended = false;
    vcltest::ModalResponder choose("TOpenForm", [&](TCustomForm& f) {
      auto& o = static_cast<TOpenForm&>(f);
      o.qdListBox1->SetItemIndex(c.Row);
      HWND list = o.qdListBox1->Handle();
      SetFocus(list);
      if (c.Act == kDoubleClick) {
        const LPARAM at = MAKELPARAM(5, c.Row * 13 + 6);
        PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
        PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
      } else {
        PostMessageA(list, WM_KEYDOWN, c.Act == kEnter ? VK_RETURN : VK_ESCAPE, 1);
      }
      Application->ProcessMessages();
      ended = o.ModalResult() != mrNone;
      // A dialog still open is left by the user's frame close.
      return mrCancel;
    });
    EXPECT_EQ(open.SelectReceiver(three, 3), c.Result);
    EXPECT_EQ(ended, c.Row >= 0);
  }
}

}  // namespace
