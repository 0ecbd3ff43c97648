#pragma once
// The entry fields of the program's small dialogs: silver captions, and
// lime-on-black fields one row (22 pixels) high.
#include <cstdint>

#include <algorithm>

#include "MakeControl.h"
#include "TK7Facilities.h"
#include "TmyFrequencyEdit.h"
#include "TmyLabel.h"
#include "vcl/Font.h"
#include "vcl/Form.h"

inline TmyLabel* DialogLabel(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int L, int T, int W,
                             const char* Text) {
  auto* l = MakeControl<TmyLabel>(Owner, Parent, Name, L, T, W, 14);
  l->SetAutoSize(false);
  l->SetCaption(Text);
  l->Font()->SetColor(clSilver);
  return l;
}
inline TmyLabel* DialogLabel(TComponent* Owner, const AnsiString& Name, int L, int T, int W, const char* Text) {
  return DialogLabel(Owner, static_cast<TWinControl*>(Owner), Name, L, T, W, Text);
}

template <class T>
T* DialogField(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int L, int Top, int W) {
  T* e = MakeControl<T>(Owner, Parent, Name, L, Top, W, 22);
  e->SetColor(clBlack);
  e->Font()->SetColor(clLime);
  return e;
}

// A frequency in MHz with 1 Hz resolution, from 1 Hz to Max.
inline TmyFrequencyEdit* DialogFrequencyField(TForm* Form, const AnsiString& Name, int L, int T, int64_t Max) {
  auto* e = DialogField<TmyFrequencyEdit>(Form, Form, Name, L, T, 150);
  e->SetShowUnit(fuMHz);
  e->SetFixedPoint(fp1Hz);
  e->SetMin(1);
  e->SetMax(Max);
  return e;
}

// The receiver's modes as the dialogs offer them: none without facilities,
// and never more than the table holds.
inline int FacilityModeCount(const TK7Facilities* F) {
  return F ? std::clamp(F->ModesCount, 0, TK7Facilities::MaxModes) : 0;
}
inline int FacilityModeAt(const TK7Facilities* F, int Index) { return F ? F->GetModes(Index) : 0; }
