#pragma once
// Pieces of the dialogs that show a record list as owner-drawn rows under
// column headers, with their buttons along the bottom right.
#include <functional>

#include "vcl/Closure.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"

class TCanvas;
class TmyLabel;
class TqdListBox;
class TqdSpeedButton;

TqdSpeedButton* RowListButton(TForm* Form, const char* Name, int Left, int Top, const char* Text, TNotifyEvent Click);
// Labels "Label1".. centred over the columns at ColumnX (relative to Left);
// the last one runs to LastRight.
void MakeColumnHeaders(TForm* Form, const int* ColumnX, const char* const* Texts, int Count, int Left, int LastRight,
                       TmyLabel** Headers);
// The owner-drawn list box "qdListBox1" with rows RowHeight pixels high.
TqdListBox* MakeRowList(TForm* Form, int Left, int Top, int Width, int Height, int RowHeight, TDrawItemEvent Draw);
// Draws a row aside and copies it whole, so a row never flickers.
void DrawRowAside(TqdListBox* List, TRect Rect, const std::function<void(TCanvas* Canvas)>& Draw);
