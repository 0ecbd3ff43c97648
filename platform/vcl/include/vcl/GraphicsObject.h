#pragma once
// Base of the drawing attribute objects (font, pen, brush): each keeps a GDI
// handle made on first use and dropped when an attribute changes.
#include <windows.h>

#include "vcl/Closure.h"
#include "vcl/Component.h"

class TGraphicsObject : public TPersistent {
 public:
  ~TGraphicsObject() override;

  TNotifyEvent OnChange;

  // Told before the handle is dropped, so a canvas that has it selected can
  // let go of it first. Set by the owning canvas only.
  TClosure<void()> OnHandleReleasing;

 protected:
  void Changed();
  HGDIOBJ CachedHandle() const { return handle_; }
  void SetCachedHandle(HGDIOBJ Handle) { handle_ = Handle; }
  void ReleaseHandle();

 private:
  HGDIOBJ handle_ = nullptr;
};
