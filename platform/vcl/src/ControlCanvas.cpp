/*
 * Lends a control's canvas a DC when it draws outside painting and sees that it is given back.
 * CreateHandle takes the DC and enters the canvas in a list kept for each thread. When the
 * outermost MessageDispatch ends, the canvases in that list give their DCs back, except locked
 * ones; FreeHandle and the destructor do so at once.
 */
#include "vcl/ControlCanvas.h"

#include <algorithm>
#include <vector>

#include "ControlCanvasList.h"
#include "vcl/WinControl.h"

namespace vcl::detail {

namespace {
thread_local std::vector<TControlCanvas*> canvasesWithDC;
thread_local int dispatchDepth = 0;
}  // namespace

MessageDispatch::MessageDispatch() { ++dispatchDepth; }

MessageDispatch::~MessageDispatch() {
  if (--dispatchDepth == 0) FreeDeviceContexts();
}

void AddCanvasWithDC(TControlCanvas* Canvas) { canvasesWithDC.push_back(Canvas); }

void RemoveCanvasWithDC(TControlCanvas* Canvas) {
  canvasesWithDC.erase(std::remove(canvasesWithDC.begin(), canvasesWithDC.end(), Canvas), canvasesWithDC.end());
}

void FreeDeviceContexts() {
  // Goes through a copy, because FreeHandle takes the canvas out of the list.
  for (TControlCanvas* c : std::vector<TControlCanvas*>(canvasesWithDC))
    if (!c->Locked()) c->FreeHandle();
}

}  // namespace vcl::detail

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::CreateHandle() {
  if (!control_) return;
  auto* win = dynamic_cast<TWinControl*>(control_);
  TWinControl* host = win ? win : control_->Parent();
  // Returning without a DC makes TCanvas::Require throw.
  if (!host || (!win && !host->HandleAllocated())) return;
  HWND wnd = host->Handle();
  HDC dc = GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  if (!dc) return;
  if (!win) {
    // On the parent's DC the origin moves to the control's corner and drawing is clipped to its
    // size. The origin comes first, since the clip rectangle is given relative to it.
    SetViewportOrgEx(dc, control_->Left(), control_->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
  }
  dcWindow_ = wnd;
  SetHandle(dc);
  vcl::detail::AddCanvasWithDC(this);
}

void TControlCanvas::FreeHandle() {
  // Set only for a DC taken by CreateHandle, so one handed in through SetHandle for painting is
  // not released here.
  if (!dcWindow_) return;
  HDC dc = RawHandle();
  // Deselects pen, brush and font while the DC is still ours to use.
  SetHandle(nullptr);
  ReleaseDC(dcWindow_, dc);
  dcWindow_ = nullptr;
  vcl::detail::RemoveCanvasWithDC(this);
}
