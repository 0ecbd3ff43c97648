#pragma once
// Small controls for the tests: a windowed host that paints its colour, a
// windowless box that logs what reaches it, and an EDIT wrapper.
#include <gtest/gtest.h>

#include <vector>

#include "vcl/CustomControl.h"
#include "vcl/GraphicControl.h"

namespace vcltest {

class THost : public TCustomControl {
 public:
  explicit THost(TComponent* owner) : TCustomControl(owner) { SetControlStyle(ControlStyle() | csAcceptsControls); }
  std::vector<UINT> Received;
  void WndProc(TMessage& m) override {
    if (m.Msg >= CM_BASE && m.Msg < CM_BASE + 0x100) Received.push_back(m.Msg);
    TCustomControl::WndProc(m);
  }
  bool Got(UINT msg) const {
    for (UINT r : Received)
      if (r == msg) return true;
    return false;
  }
};

struct MouseEventRecord {
  char kind;  // 'D' down, 'M' move, 'U' up, 'C' click, 'E' enter, 'L' leave
  int x, y;
};

class TBox : public TGraphicControl {
 public:
  explicit TBox(TComponent* owner) : TGraphicControl(owner) {}
  std::vector<MouseEventRecord> Events;
  std::vector<UINT> Received;
  TColor Marker = clLime;
  int Paints = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg >= CM_BASE && m.Msg < CM_BASE + 0x100) Received.push_back(m.Msg);
    if (m.Msg == CM_MOUSEENTER) Events.push_back({'E', 0, 0});
    if (m.Msg == CM_MOUSELEAVE) Events.push_back({'L', 0, 0});
    TGraphicControl::WndProc(m);
  }
  bool Got(UINT msg) const {
    for (UINT r : Received)
      if (r == msg) return true;
    return false;
  }

 protected:
  void Paint() override {
    ++Paints;
    // Far beyond the control: the parent's clipping keeps it inside.
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect(-100, -100, 500, 500));
    Canvas()->SetPixel(0, 0, Marker);
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    Events.push_back({'D', x, y});
    TGraphicControl::MouseDown(b, s, x, y);
  }
  void MouseMove(TShiftState s, int x, int y) override {
    Events.push_back({'M', x, y});
    TGraphicControl::MouseMove(s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    Events.push_back({'U', x, y});
    TGraphicControl::MouseUp(b, s, x, y);
  }
  void Click() override {
    Events.push_back({'C', 0, 0});
    TGraphicControl::Click();
  }
};

class TTestEdit : public TWinControl {
 public:
  explicit TTestEdit(TComponent* owner) : TWinControl(owner) {
    SetBorderStyle(bsSingle);
    SetTabStop(true);
    SetParentColor(false);
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TWinControl::CreateParams(p);
    p.SubclassOf = "EDIT";
    p.Style |= ES_AUTOHSCROLL;
  }
};

// A visible white host window for the controls of a test.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new THost(nullptr);
    host->SetBounds(0, 0, 200, 150);
    host->SetColor(clWhite);
    ShowWindow(host->Handle(), SW_SHOWNOACTIVATE);
  }
  void TearDown() override { delete host; }

  // A control owned by the host, placed on `parent` at the given bounds.
  template <class T>
  T* Place(TWinControl* parent, int left, int top, int width, int height) {
    auto* control = new T(host);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }

  THost* host = nullptr;
};

}  // namespace vcltest
