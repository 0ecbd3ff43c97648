#pragma once
// The "Exclusions" dialog: the frequency ranges a scan leaves out, listed
// by from frequency, and the switch that lets the scanner use them.
#include "ListRecords.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"
#include "vcl/List.h"

class TCanvas;
class TmyLabel;
class TqdListBox;
class TqdPanel;
class TqdSpeedButton;

class TExclusionsForm : public TForm {
 public:
  explicit TExclusionsForm(TComponent* AOwner);
  ~TExclusionsForm() override;

  // The main window's list, edited in place; sets the row count.
  void BindExclusions(TList* List);
  // Orders the list by from frequency and repaints.
  void SortExclusions();
  // Draws row Index into Canvas at 0, 0, Width x Height.
  void DrawExclusionRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected);

  TqdPanel* qdPanel1;
  TmyLabel* Label1;  // From
  TmyLabel* Label2;  // To
  TqdListBox* qdListBox1;
  TqdSpeedButton* qdSpeedButton1;  // Add
  TqdSpeedButton* qdSpeedButton2;  // Remove
  TqdSpeedButton* qdSpeedButton3;  // Edit
  TqdSpeedButton* qdSpeedButton4;  // Close
  TqdSpeedButton* qdSpeedButton6;  // Enable excluding while scanning

  void AddClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void CloseClick(TObject* Sender);

 private:
  void ListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void PanelResize(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  // Runs the exclusion dialog on the two values; true on OK.
  bool RunExclusionDialog(int64_t& From, int64_t& To);
  TExclusionRecord* Entry(int Index) const;
  void UpdateList();

  TList* list_ = nullptr;
};

extern TExclusionsForm* ExclusionsForm;
