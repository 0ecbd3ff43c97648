#pragma once
// The "Auto-stepping" dialog: the auto-step table as rows, with New, Edit
// and Delete working on the main window's list in place.
#include "ListRecords.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TCanvas;
class TmyLabel;
class TqdListBox;
class TqdSpeedButton;

class TAutostepForm : public TForm {
 public:
  explicit TAutostepForm(TComponent* AOwner);
  ~TAutostepForm() override;

  // Binds the list, sets the row count and runs the dialog.
  int ShowAutostepTable(TList* List);

  enum TColumn { colLower, colUpper, colStep, colMode, colSquelch, colDescription };
  AnsiString CellText(int Index, TColumn Column) const;
  // Text, shortened until it fits Width: its last 3 characters become "..".
  static AnsiString FitText(TCanvas* Canvas, AnsiString Text, int Width);
  // Draws row Index into Canvas at 0, 0, Width x Height.
  void DrawStepRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected);

  TqdListBox* qdListBox1;
  TmyLabel* Headers[6];            // Lower .. Description, by column
  TqdSpeedButton* qdSpeedButton1;  // Close
  TqdSpeedButton* qdSpeedButton2;  // New
  TqdSpeedButton* qdSpeedButton3;  // Delete
  TqdSpeedButton* qdSpeedButton4;  // Edit

  void qdSpeedButton1Click(TObject* Sender);
  void qdSpeedButton2Click(TObject* Sender);
  void qdSpeedButton3Click(TObject* Sender);
  void qdSpeedButton4Click(TObject* Sender);

 private:
  void qdListBox1DrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  const TAutoStepRecord* Entry(int Index) const;
  void Refresh();

  TList* list_ = nullptr;
};

extern TAutostepForm* AutostepForm;
