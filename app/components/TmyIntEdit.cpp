#include "TmyIntEdit.h"

#include "EntryFieldLinks.h"
#include "vcl/Canvas.h"
#include "vcl/Registration.h"

TmyIntEdit::TmyIntEdit(TComponent* AOwner) : TqdIntEdit(AOwner) { SetDoubleBuffered(true); }

void TmyIntEdit::SetUpDownControl(TWinControl* Value) { upDownControl_.Set(this, Value); }

void TmyIntEdit::SetUnit(const AnsiString& Value) {
  if (Value == unit_) return;
  unit_ = Value;
  Invalidate();
}

void TmyIntEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TqdIntEdit::Notification(AComponent, Operation);
  upDownControl_.Forget(AComponent, Operation);
}

void TmyIntEdit::WndProc(TMessage& Message) {
  // A buffered paint comes back here with the buffer's DC, which gets the
  // unit; the edit leaves that DC clipped to its text area.
  HDC dc = Message.Msg == WM_PAINT ? reinterpret_cast<HDC>(Message.WParam) : nullptr;
  const int saved = dc ? SaveDC(dc) : 0;
  TqdIntEdit::WndProc(Message);
  // The edit repaints itself straight onto the screen when the focus goes,
  // over the whole field: only a paint of ours puts the unit back.
  if (Message.Msg == WM_KILLFOCUS) Invalidate();
  if (dc) {
    RestoreDC(dc, saved);
    DrawUnit(dc);
  }
  ForwardWheel(Message, upDownControl_.Get(), ExitControlSlot());
}

void TmyIntEdit::DrawUnit(HDC DC) {
  TCanvas canvas;
  canvas.SetHandle(DC);
  canvas.Font()->Assign(Font());
  const int width = UndefinedShows(Value()) ? 0 : canvas.TextWidth(unit_);
  const int margin = HIWORD(SendMessageA(Handle(), EM_GETMARGINS, 0, 0));
  if (margin != width) {
    // The edit's text must stop short of the unit first; the next paint
    // writes it.
    SendMessageA(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, width));
    Invalidate();
    return;
  }
  if (width == 0) return;
  canvas.Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  canvas.Brush()->SetColor(Color());
  canvas.TextOut(ClientWidth() - width, BorderStyle() == bsSingle ? 1 : 0, unit_);
}

void myIntEdit::Register() { RegisterComponents("QDComponents", {"TmyIntEdit"}); }
