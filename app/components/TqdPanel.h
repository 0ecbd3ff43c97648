#pragma once
// Unit qdPanel: the bevelled panel with a caption, whose Enabled is passed
// on to its children.
#include "TqdCustomPanel.h"

class TqdPanel : public TqdCustomPanel {
 public:
  explicit TqdPanel(TComponent* AOwner);

  // Cuts a caption that does not fit with an ellipsis.
  bool Abbreviate() const { return abbreviate_; }
  void SetAbbreviate(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  int Indent() const { return indent_; }
  void SetIndent(int Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);

  // Enabled is passed on to every child whose Tag is 0 or more; a child
  // with a negative Tag keeps its own.
  bool Enable4All = true;
  void SetEnabled(bool Value) override;

  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool abbreviate_ = false;
  TAlignment alignment_ = taCenter;
  int indent_ = 0;
  TTextLayout layout_ = tlCenter;
};

namespace qdPanel {
void Register();
}
