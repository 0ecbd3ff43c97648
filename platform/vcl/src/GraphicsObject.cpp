/*
 * Owns a GDI handle, deleting it on destruction and on change, before OnChange runs.
 */
#include "vcl/GraphicsObject.h"

TGraphicsObject::~TGraphicsObject() { ReleaseHandle(); }

void TGraphicsObject::ReleaseHandle() {
  if (!handle_) return;
  OnHandleReleasing();
  DeleteObject(handle_);
  handle_ = nullptr;
}

void TGraphicsObject::Changed() {
  ReleaseHandle();
  OnChange(this);
}
