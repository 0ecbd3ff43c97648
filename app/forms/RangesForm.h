#pragma once
// The "Scan ranges" dialog: the ranges a range scan visits, each switchable
// by its check box, and the auto-store settings. It owns the range list
// from its construction until SaveRanges at shutdown.
#include "ListFileNames.h"
#include "ListRecords.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TCanvas;
class TmyIntEdit;
class TmyLabel;
class TqdListBox;
class TqdPanel;
class TqdSpeedButton;

class TRangesForm : public TForm {
 public:
  // Loads the ranges named by Names.
  TRangesForm(TComponent* AOwner, const TListFileNames& Names);
  ~TRangesForm() override;

  // Writes the ranges and frees them; nothing the second time.
  void SaveRanges(const TListFileNames& Names);
  // The ranges, nullptr once saved. The scanner reads them from here.
  TList* Ranges() const { return ranges_; }
  // The texts of a row's cells, by column (0 Lower .. 4 Description).
  AnsiString CellText(int Index, int Column) const;
  // Draws row Index into Canvas at 0, 0, Width x Height.
  void DrawRangeRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected);

  TmyLabel* Headers[6];  // Lower, Upper, Step, Mode, Squelch, Description
  TqdListBox* qdListBox1;
  TqdSpeedButton* qdSpeedButton1;  // New
  TqdSpeedButton* qdSpeedButton2;  // Delete
  TqdSpeedButton* qdSpeedButton3;  // Edit
  TqdSpeedButton* qdSpeedButton4;  // Close
  TqdSpeedButton* qdSpeedButton5;  // Auto store
  TqdPanel* qdPanel1;              // the auto-store fields, enabled with Auto store
  TmyIntEdit* myIntEdit1;          // write from
  TmyIntEdit* myIntEdit2;          // to
  TmyIntEdit* myIntEdit3;          // group number

  void NewClick(TObject* Sender);
  void DeleteClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void CloseClick(TObject* Sender);
  void AutoStoreClick(TObject* Sender);
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ListClick(TObject* Sender);

 private:
  void ListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  TRangeRecord* Entry(int Index) const;
  void UpdateList();

  TList* ranges_ = nullptr;
  int pressX_ = 0;  // where the last press in the list was
};

extern TRangesForm* RangesForm;
