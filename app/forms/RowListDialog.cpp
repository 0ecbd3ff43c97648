/*
 * Builds the header labels, list box and buttons on a form, and paints rows through an off-screen
 * bitmap.
 */
#include "RowListDialog.h"

#include "MakeControl.h"
#include "TmyLabel.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Font.h"

TqdSpeedButton* RowListButton(TForm* Form, const char* Name, int Left, int Top, const char* Text, TNotifyEvent Click) {
  auto* b = MakeControl<TqdSpeedButton>(Form, Form, Name, Left, Top, 80, 26);
  b->SetCaption(Text);
  b->SetAnchors(akRight | akBottom);
  b->OnClick = Click;
  return b;
}

// ColumnX and LastRight are both offsets from Left, and Headers needs room for Count pointers.
// With Left 8, ColumnX {0, 50} and LastRight 120, the labels start at 8 and 58 and are 50 and 70
// pixels wide.
void MakeColumnHeaders(TForm* Form, const int* ColumnX, const char* const* Texts, int Count, int Left, int LastRight,
                       TmyLabel** Headers) {
  for (int c = 0; c < Count; ++c) {
    AnsiString name("Label");
    name += std::to_string(c + 1);
    const int right = c + 1 < Count ? ColumnX[c + 1] : LastRight;
    auto* h = MakeControl<TmyLabel>(Form, Form, name, Left + ColumnX[c], 4, right - ColumnX[c], 14);
    h->SetAutoSize(false);
    h->SetAlignment(taCenter);
    h->SetCaption(Texts[c]);
    h->Font()->SetColor(clSilver);
    Headers[c] = h;
  }
}

TqdListBox* MakeRowList(TForm* Form, int Left, int Top, int Width, int Height, int RowHeight, TDrawItemEvent Draw) {
  auto* l = MakeControl<TqdListBox>(Form, Form, "qdListBox1", Left, Top, Width, Height);
  l->SetAnchors(akLeft | akTop | akRight | akBottom);
  l->SetStyle(lbOwnerDrawFixed);
  l->SetItemHeight(RowHeight);
  l->OnDrawItem = Draw;
  return l;
}

// The bitmap has its origin at 0, 0, so Draw must use coordinates relative to the row, not Rect's
// place in the list.
void DrawRowAside(TqdListBox* List, TRect Rect, const std::function<void(TCanvas* Canvas)>& Draw) {
  TBitmap row;
  row.SetSize(Rect.Width(), Rect.Height());
  Draw(row.Canvas());
  List->Canvas()->Draw(Rect.left, Rect.top, &row);
}
