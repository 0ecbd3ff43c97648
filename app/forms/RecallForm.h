#pragma once
// The "Recall frequency" dialog: the memory list as rows that recall,
// edit and delete channels. It stays open beside the main window.
#include "ListRecords.h"
#include "MemoryList.h"
#include "vcl/Closure.h"
#include "vcl/CustomListBox.h"
#include "vcl/Form.h"

class TCanvas;
class TmyLabel;
class TqdListBox;
class TqdSpeedButton;

using TRecallEvent = TClosure<void(int Index)>;

class TRecallForm : public TForm {
 public:
  explicit TRecallForm(TComponent* AOwner);
  ~TRecallForm() override;

  // Binds the list (and its hotkey table and file), sets the row count when
  // it changed, repaints and sets the caption.
  void UpdateRecallList(TList* List, THotkeyInUse* Hotkeys, const AnsiString& FileName);
  // The same list again, after it changed.
  void UpdateRecallList();
  // Selects the row of a recalled channel.
  void SelectRow(int Index);
  // Shows the priority column, for the link to a master.
  void ShowPriority();

  // The texts of a row's cells, by column (0 No. .. 7 Comments).
  enum TColumn { colNumber, colFrequency, colMode, colGroups, colCallsign, colSquelch, colPriority, colComments };
  AnsiString CellText(int Index, TColumn Column) const;
  // The hint of a row: "Groups: " and the set groups, empty without groups.
  AnsiString GroupHint(int Index) const;
  // Draws row Index into Canvas at 0, 0, Width x Height.
  void DrawRecallRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected);

  // A row was clicked: tune to the channel.
  TRecallEvent OnRecall;

  TqdListBox* qdListBox1;
  TmyLabel* Headers[8];            // No. .. Comments, by column
  TqdSpeedButton* qdSpeedButton1;  // Close
  TqdSpeedButton* qdSpeedButton2;  // Edit
  TqdSpeedButton* qdSpeedButton3;  // Delete
  TqdSpeedButton* qdSpeedButton4;  // Scan (hidden)

  void CloseClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void DeleteClick(TObject* Sender);
  void ListClick(TObject* Sender);
  void ListDblClick(TObject* Sender);
  void ListMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

 private:
  void ListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  const TMemoryRecord* Entry(int Index) const;
  // The right end of the last cell inside the list box.
  int LastCellRight(int Width) const;

  TList* list_ = nullptr;
  THotkeyInUse* hotkeys_ = nullptr;
  AnsiString fileName_;
  bool priorityShown_ = false;
  int hintRow_ = -1;
};

extern TRecallForm* RecallForm;
