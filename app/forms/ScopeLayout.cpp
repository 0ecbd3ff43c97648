// The main window's three layouts: the scope hidden (the window as tall as
// the control panel), shown below the control panel, or the compact strip
// over the control panel. The width never changes; the height follows the
// layout, animated by ScrollTimer, and in the shown layout the user drags it
// by the plot's bottom bevel or the window's bottom edge.
#include <algorithm>
#include <cstdlib>

#include "K7unit1.h"
#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Screen.h"

namespace {

constexpr int kStripHeight = 52;
// Below the shown layout's plot, and below the bevel drag's.
constexpr int kShownPlotMin = 220;
constexpr int kBevelDragPlotMin = 100;
// The bottom edge's grip, and how much taller than the control panel the
// window must be for it.
constexpr int kEdgeGrip = 5;
constexpr int kEdgeDragMargin = 20;
// A plug-in's disable flag for the scope panel.
constexpr int kScopePanelBit = 2;

void FocusKnob(TqdKnob* Knob) {
  if (Knob->Enabled() && Knob->CanFocus()) Knob->SetFocus();
}

}  // namespace

int TK7form::FrameHeight() { return Height() - ClientHeight(); }

void TK7form::FixWidth() { Constraints().MinWidth = Constraints().MaxWidth = Width(); }

void TK7form::SetHiddenHeight() { Constraints().MinHeight = Constraints().MaxHeight = Height(); }

void TK7form::SetShownMinHeight() {
  Constraints().MinHeight = FrameHeight() + qdPanel1->Height() + qdPanel18->Height() + kShownPlotMin;
  Constraints().MaxHeight = 0;
}

// The scope panel follows the power and the plug-ins' flag once a layout
// shows it.
static void EnableScopePanel(TK7form& W) {
  W.qdPanel16->SetEnabled(W.K7->GetPower() != 0 && !((W.QLX->Disabled() >> kScopePanelBit) & 1));
}

// The scope's height in the shown layout: never below what the window's
// minimum leaves it.
static int ShownScopeHeight(TK7form& W) { return std::max(W.ScopeHeight, W.qdPanel18->Height() + kShownPlotMin); }

void TK7form::qdSpeedButton24Click(TObject*) {
  Sweep.StopRunning();
  ScrollTimer->SetEnabled(false);
  qdPanel16->SetEnabled(false);
  if (qdSpeedButton24->Down()) {
    qdPanel21->SetHeight(0);
    qdPanel1->BringToFront();
    qdPanel17->BringToFront();
    qdSpeedButton24->SetKind(qdbkUpArrow);
    Constraints().MaxHeight = 0;
    qdSpeedButton60->SetEnabled(false);
    qdPanel16->SetHeight(ShownScopeHeight(*this));
    qdPanel16->SetAlign(alBottom);
  } else {
    qdPanel16->SetAlign(alBottom);
    qdSpeedButton24->SetKind(qdbkDownArrow);
    // The animation passes below the shown layout's minimum; the hidden
    // layout's height is fixed once it is reached.
    Constraints().MinHeight = 0;
  }
  FixWidth();
  ScrollTimer->OnTimer = TNotifyEvent(this, &TK7form::SSTimer1);
  ScrollTimer->SetEnabled(true);
}

void TK7form::SSTimer1(TObject*) {
  const bool showing = qdSpeedButton24->Down();
  const int target = qdPanel1->Height() + (showing ? qdPanel16->Height() : 0);
  const int now = ClientHeight();
  if (now != target) {
    const int step = scope::ScrollStep(std::abs(target - now));
    SetClientHeight(now + (target > now ? step : -step));
    if (ClientHeight() != target) return;
  }
  ScrollTimer->SetEnabled(false);
  if (showing) {
    qdPanel16->SetAlign(alClient);
    EnableScopePanel(*this);
    SetShownMinHeight();
  } else {
    SetHiddenHeight();
    qdSpeedButton60->SetEnabled(true);
    FocusKnob(qdKnob1);
  }
}

void TK7form::qdSpeedButton60Click(TObject*) {
  Sweep.StopRunning();
  ScrollTimer->SetEnabled(false);
  qdPanel16->SetEnabled(false);
  if (qdSpeedButton60->Down()) {
    qdPanel21->SetHeight(kStripHeight);
    qdSpeedButton60->SetKind(qdbkDownArrow);
    qdSpeedButton24->SetEnabled(false);
    qdPanel16->SetAlign(alNone);
    qdPanel16->SetBounds(0, ClientHeight(), ClientWidth(), qdPanel1->Height());
    qdPanel16->BringToFront();
  } else {
    qdSpeedButton60->SetKind(qdbkUpArrow);
  }
  FixWidth();
  ScrollTimer->OnTimer = TNotifyEvent(this, &TK7form::SSTimer2);
  ScrollTimer->SetEnabled(true);
}

void TK7form::SSTimer2(TObject*) {
  const bool showing = qdSpeedButton60->Down();
  const int target = showing ? 0 : ClientHeight();
  const int top = qdPanel16->Top();
  if (top != target) {
    const int step = scope::ScrollStep(std::abs(target - top));
    qdPanel16->SetTop(top + (target > top ? step : -step));
    if (qdPanel16->Top() != target) return;
  }
  ScrollTimer->SetEnabled(false);
  if (showing) {
    EnableScopePanel(*this);
  } else {
    qdSpeedButton24->SetEnabled(true);
    FocusKnob(qdKnob1);
  }
}

void TK7form::qdSpeedButton44Click(TObject*) {
  for (TqdSpeedButton* arrow : {qdSpeedButton24, qdSpeedButton60}) {
    if (!arrow->Down()) continue;
    arrow->SetDown(false);
    arrow->OnClick(arrow);
    return;
  }
}

void TK7form::KeepScopeArrows() {
  qdSpeedButton24->SetEnabled(!qdSpeedButton60->Down());
  qdSpeedButton60->SetEnabled(!qdSpeedButton24->Down());
}

void TK7form::ApplyScopeLayout(int Visible) {
  ScrollTimer->SetEnabled(false);
  qdSpeedButton24->SetDown(Visible == 1);
  qdSpeedButton60->SetDown(Visible == 2);
  qdSpeedButton24->SetKind(Visible == 1 ? qdbkUpArrow : qdbkDownArrow);
  qdSpeedButton60->SetKind(Visible == 2 ? qdbkDownArrow : qdbkUpArrow);
  qdSpeedButton24->SetEnabled(Visible != 2);
  qdSpeedButton60->SetEnabled(Visible != 1);
  qdPanel21->SetHeight(Visible == 2 ? kStripHeight : 0);
  Constraints().MinHeight = Constraints().MaxHeight = 0;
  qdPanel16->SetEnabled(false);
  if (Visible == 1) {
    qdPanel1->BringToFront();
    const int height = ShownScopeHeight(*this);
    qdPanel16->SetHeight(height);
    qdPanel16->SetAlign(alBottom);
    SetClientHeight(qdPanel1->Height() + height);
    qdPanel16->SetAlign(alClient);
    EnableScopePanel(*this);
    SetShownMinHeight();
  } else {
    SetClientHeight(qdPanel1->Height());
    if (Visible == 2) {
      qdPanel16->SetAlign(alNone);
      qdPanel16->SetBounds(0, 0, ClientWidth(), qdPanel1->Height());
      qdPanel16->BringToFront();
      EnableScopePanel(*this);
    } else {
      qdPanel16->SetAlign(alBottom);
    }
    SetHiddenHeight();
  }
  FixWidth();
}

// ---- the plot panel and the drags -------------------------------------------------------------

void TK7form::qdPanel2Resize(TObject*) {
  const int b = qdPanel2->BevelWidth();
  myFreqGraph1->SetBounds(b, b, qdPanel2->Width() - 2 * b, qdPanel2->Height() - 2 * b);
  // Only the shown layout's panel, not the way there, is the scope's height.
  if (qdSpeedButton24->Down() && qdPanel16->Align() == alClient) ScopeHeight = qdPanel16->Height();
}

void TK7form::qdPanel2MouseDown(TObject*, TMouseButton Button, TShiftState, int, int Y) {
  if (Button != mbLeft || Y < qdPanel2->Height() - qdPanel2->BevelWidth()) return;
  BevelDrag = true;
  DragStartY = Y;
  DragStartHeight = Height();
  qdPanel2->SetMouseCapture(true);
}

void TK7form::qdPanel2MouseMove(TObject*, TShiftState, int, int Y) {
  const bool onBevel = Y >= qdPanel2->Height() - qdPanel2->BevelWidth();
  qdPanel2->SetCursor(onBevel || BevelDrag ? crSizeNS : crDefault);
  if (!BevelDrag) return;
  const int height = DragStartHeight + Y - DragStartY;
  if (height - FrameHeight() > qdPanel1->Height() + qdPanel21->Height() + qdPanel18->Height() + kBevelDragPlotMin)
    SetHeight(height);
}

void TK7form::qdPanel2MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (!BevelDrag) return;
  BevelDrag = false;
  qdPanel2->SetMouseCapture(false);
}

namespace {

// The message's point on the screen: non-client messages carry it so,
// client ones relative to their window.
POINT ScreenPoint(const MSG& Msg, bool NonClient) {
  POINT p{static_cast<short>(LOWORD(Msg.lParam)), static_cast<short>(HIWORD(Msg.lParam))};
  if (!NonClient) ClientToScreen(Msg.hwnd, &p);
  return p;
}

}  // namespace

void TK7form::ScopeEdgeMessage(MSG& Msg, bool& Handled) {
  switch (Msg.message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCMOUSEMOVE: {
      if (Msg.hwnd != Handle()) return;
      const POINT p = ScreenPoint(Msg, true);
      RECT r;
      GetWindowRect(Handle(), &r);
      const bool onEdge = p.x >= r.left && p.x < r.right && p.y >= r.bottom - kEdgeGrip && p.y < r.bottom &&
                          ClientHeight() > qdPanel1->Height() + kEdgeDragMargin;
      if (Msg.message == WM_NCMOUSEMOVE) {
        ::SetCursor(onEdge ? sizeCursor_ : arrowCursor_);
        return;
      }
      if (!onEdge) return;
      EdgeDrag = true;
      DragStartY = p.y;
      DragStartHeight = Height();
      SetCapture(Handle());
      Screen->SetCursor(crSizeNS);
      Handled = true;
      return;
    }
    case WM_MOUSEMOVE:
      if (!EdgeDrag) return;
      SetHeight(scope::EdgeDragHeight(DragStartHeight, ScreenPoint(Msg, false).y - DragStartY));
      Handled = true;
      return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (!EdgeDrag) return;
      EdgeDrag = false;
      ReleaseCapture();
      Screen->SetCursor(crDefault);
      Handled = true;
      return;
    default: return;
  }
}

void TK7form::qdPanel1MouseMove(TObject* Sender, TShiftState, int X, int Y) {
  Screen->SetCursor(crDefault);
  if (!EdgeDrag) return;
  const TPoint p = static_cast<TControl*>(Sender)->ClientToScreen(TPoint(X, Y));
  SetHeight(scope::EdgeDragHeight(DragStartHeight, p.y - DragStartY));
}

void TK7form::qdKnob1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { ControlPress = true; }

void TK7form::qdKnob1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  ControlPress = false;
  if (!EdgeDrag) return;
  EdgeDrag = false;
  ReleaseCapture();
}
