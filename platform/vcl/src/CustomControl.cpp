#include "vcl/CustomControl.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl() {
  // The window goes before the canvas: its last messages may still paint.
  Destroying();
  DestroyHandle();
  delete canvas_;
}

void TCustomControl::PaintWindow(HDC DC) {
  canvas_->FreeHandle();
  canvas_->SetHandle(DC);
  try {
    canvas_->Font()->Assign(Font());
    canvas_->Brush()->SetColor(Color());
    Paint();
  } catch (...) {
    canvas_->SetHandle(nullptr);
    throw;
  }
  canvas_->SetHandle(nullptr);
}
