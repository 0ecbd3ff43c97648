#pragma once
// Unit qdCustomPanel: a panel with a bevel in shades of its colour (an
// etched rounded frame, a sunken or a raised gradient) that keeps aligned
// children inside the bevel.
#include "vcl/CustomControl.h"

enum TBevelStyle { bsRound, bsGradientInner, bsGradientOuter };

class TqdCustomPanel : public TCustomControl {
 public:
  explicit TqdCustomPanel(TComponent* AOwner);

  TBevelStyle BevelStyle() const { return bevelStyle_; }
  void SetBevelStyle(TBevelStyle Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  // The luminance change (0..360) of the strongest bevel line.
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value);
  // True: the shades come from the parent's colour instead of the panel's.
  bool ParentShadow() const { return parentShadow_; }
  void SetParentShadow(bool Value);
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int Value);

  // The bevel width in use: BevelWidth, at most half the smaller client side.
  int AdjustBevel();

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  // The colour the bevel shades are taken from.
  TColor ShadeBase();
  // The client rectangle inside the bevel, narrowed by Indent on the left
  // and right.
  TRect ContentRect(int Indent);

 private:
  void PaintRound(const TRect& R, int n, TColor base);
  void PaintGradient(const TRect& R, int n, TColor base);

  TBevelStyle bevelStyle_ = bsRound;
  int bevelWidth_ = 5;
  int shadowOffset_ = 50;
  bool parentShadow_ = false;
  int penWidth_ = 1;
};

namespace qdCustomPanel {
void Register();
}
