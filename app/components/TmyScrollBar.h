#pragma once
// Unit myScrollBar: a scroll bar over a 64-bit range (frequencies in Hz),
// built from a bevelled track panel, two arrow buttons and a thumb button.
// Length is the visible span; the thumb covers Position .. Position + Length
// of Min .. Max.
#include <cstdint>

#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/WinControl.h"

enum TScrollBarKind { sbHorizontal, sbVertical };

class TmyScrollBar : public TWinControl {
 public:
  explicit TmyScrollBar(TComponent* AOwner);
  ~TmyScrollBar() override;

  int64_t Min() const { return min_; }
  void SetMin(int64_t Value);
  int64_t Max() const { return max_; }
  void SetMax(int64_t Value);
  int64_t Position() const { return position_; }
  // The Position setter: ignored while the user drags the thumb.
  void SetPosX(int64_t Value);
  int64_t Length() const { return length_; }
  void SetLength(int64_t Value);
  int Bevel() const { return bevel_; }
  void SetBevel(int Value);
  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind Value);

  TColor Color() const { return back_->Color(); }
  void SetColor(TColor Value);
  TColor BackColor() const { return track_->Color(); }
  void SetBackColor(TColor Value) { track_->SetColor(Value); }
  TColor ColorArrow() { return back_->Font()->Color(); }
  void SetColorArrow(TColor Value);
  TColor ColorDisabled() const { return back_->ColorDisabled(); }
  void SetColorDisabled(TColor Value);
  TColor ColorDisabledArrow() const { return back_->FontColorDisabled(); }
  void SetColorDisabledArrow(TColor Value);
  int ShadowOffset() const { return back_->ShadowOffset(); }
  void SetShadowOffset(int Value);

  TNotifyEvent OnPositionChange;

  // Moves to Value, kept inside Min .. Max - Length.
  void SetPos(int64_t Value);
  void SetDelta(int64_t Delta);
  // False (and nothing changes) when Max < Min; else everything visible.
  bool SetRange(int64_t AMin, int64_t AMax);
  // Lays the parts out.
  void StandUp();
  // Lays the thumb out and reports the position.
  void SetPosition();

  bool Dragging() const { return dragging_; }
  TqdPanel* Track() const { return track_; }
  TqdSpeedButton* BackArrow() const { return back_; }
  TqdSpeedButton* ForwardArrow() const { return forward_; }
  TqdSpeedButton* Thumb() const { return thumb_; }

 protected:
  // A new size, with or without a window, lays the parts out.
  void Resize() override;

 private:
  class TTrack;

  int AxisLength() const { return kind_ == sbHorizontal ? Width() : Height(); }
  int ArrowSize() const { return kind_ == sbHorizontal ? back_->Width() : back_->Height(); }
  int Along(int X, int Y) const { return kind_ == sbHorizontal ? X : Y; }
  void ArrowStep(int Dir);
  void TrackDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ThumbDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ThumbMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ThumbUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  TqdPanel* track_;
  TqdSpeedButton* back_;
  TqdSpeedButton* forward_;
  TqdSpeedButton* thumb_;
  int64_t min_ = 0;
  int64_t max_ = 100;
  int64_t position_ = 0;
  int64_t length_ = 20;
  int bevel_ = 3;
  TScrollBarKind kind_ = sbHorizontal;
  bool dragging_ = false;
  TPoint grip_;
};

// A * Num / Den for A >= 0, Num >= 0, Den > 0, truncated, without the
// overflow of the plain product.
int64_t ScaleInt64(int64_t A, int64_t Num, int64_t Den);

namespace myScrollBar {
void Register();
}
