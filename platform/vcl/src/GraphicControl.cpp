#include "vcl/GraphicControl.h"

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), canvas_(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    // A DC the canvas took for itself goes first; the paint DC is lent.
    canvas_->FreeHandle();
    canvas_->SetHandle(reinterpret_cast<HDC>(Message.WParam));
    try {
      canvas_->Font()->Assign(Font());
      Paint();
    } catch (...) {
      canvas_->SetHandle(nullptr);
      throw;
    }
    canvas_->SetHandle(nullptr);
    return;
  }
  TControl::WndProc(Message);
}
