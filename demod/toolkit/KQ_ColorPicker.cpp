/*
 * Builds the colour dialog and keeps its three sliders, three number fields and preview in step.
 * The fields hold the leading values: a moved slider first writes its field, and UpdateFromFields
 * then sets all sliders and the preview from the fields. The caller's variable is read once at
 * construction and written only by OnOk.
 */
#include "KQ_ColorPicker.h"

#include <cstdint>

#include "KQ_Button.h"
#include "KQ_Label.h"

namespace {

// A field's value as a colour component: truncated toward zero, low 8 bits.
BYTE Component(double v) { return static_cast<BYTE>(static_cast<int32_t>(v) & 0xFF); }

}  // namespace

KQ_ColorPicker::KQ_ColorPicker(KQ_Window* p, COLORREF* colour, bool popup)
    : KQ_PopupWindow(p, 100, 100, 194, 337, popup), target(colour) {
  SetText("Color Picker");
  CenterOnScreen();
  RemoveStyle(0x701);
  const char* names[3] = {"Red", "Green", "Blue"};
  for (int i = 0; i < 3; ++i) {
    KQ_Slider* s = new KQ_Slider(this, 16 + 40 * i, 28, 14, 264, KQ_SLIDER_BOTTOM_TO_TOP);
    s->SetMinimum(0.0);
    s->SetMaximum(255.0);
    s->OnValueChanged.Set(&KQ_ColorPicker::OnSliderChanged, this);
    s->Show(SW_SHOW);
    sliders[i] = s;
    (new KQ_Label(this, 8 + 40 * i, 296, 30, 13, names[i], DT_CENTER | DT_VCENTER))->Show(SW_SHOW);
    KQ_NumEdit* f = new KQ_NumEdit(this, 8 + 40 * i, 312, 30, 18);
    f->SetMinimum(0);
    f->SetMaximum(255);
    f->SetAlignment(2);
    f->RemoveStyle(KQWS_ENGINEERING);
    f->OnValueChanged.Set(&KQ_ColorPicker::OnFieldChanged, this);
    f->Show(SW_SHOW);
    fields[i] = f;
  }
  preview = new KQ_Window(this, 136, 28, 50, 200, false, 0);
  preview->Show(SW_SHOW);
  auto* cancel = new KQ_Button(this, 136, 311, 50, 18, "Cancel");
  cancel->OnClick.Set(&KQ_ColorPicker::OnCancel, this);
  cancel->Show(SW_SHOW);
  auto* ok = new KQ_Button(this, 136, 289, 50, 18, "OK");
  ok->OnClick.Set(&KQ_ColorPicker::OnOk, this);
  ok->Show(SW_SHOW);
  if (target) {
    fields[0]->SetValue(GetRValue(*target));
    fields[1]->SetValue(GetGValue(*target));
    fields[2]->SetValue(GetBValue(*target));
  }
  // Also needed without a target, so that sliders and preview start from the fields' own values.
  UpdateFromFields();
}

KQ_ColorPicker::~KQ_ColorPicker() = default;

void KQ_ColorPicker::UpdateFromFields() {
  for (int i = 0; i < 3; ++i) sliders[i]->SetValue(fields[i]->value);
  // Field values 255, 128 and 0 give 0x000080FF, since a COLORREF keeps red in the lowest byte.
  preview->SetBackgroundColor(
      RGB(Component(fields[0]->value), Component(fields[1]->value), Component(fields[2]->value)));
}

void KQ_ColorPicker::OnSliderChanged(void* picker, KQ_Window* slider, double v) {
  auto* self = static_cast<KQ_ColorPicker*>(picker);
  for (int i = 0; i < 3; ++i)
    if (self->sliders[i] == slider) self->fields[i]->SetValue(v);
  self->UpdateFromFields();
}

void KQ_ColorPicker::OnFieldChanged(void* picker, KQ_Window*, double) {
  static_cast<KQ_ColorPicker*>(picker)->UpdateFromFields();
}

void KQ_ColorPicker::OnOk(void* picker, KQ_Window*) {
  auto* self = static_cast<KQ_ColorPicker*>(picker);
  // The result is the preview's background, so the preview must be current when OK is clicked.
  // Both buttons end with -1, so a caller can learn of a new colour only from its variable.
  if (self->target) *self->target = self->preview->backgroundColor;
  self->EndModal(-1);
}

void KQ_ColorPicker::OnCancel(void* picker, KQ_Window*) { static_cast<KQ_ColorPicker*>(picker)->EndModal(-1); }
