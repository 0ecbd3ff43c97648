#pragma once
// The base of every visual control: bounds, parent, visibility, colour,
// font, text, mouse handling and the message method WndProc.
#include <windows.h>

#include "vcl/Colors.h"
#include "vcl/Component.h"
#include "vcl/ControlTypes.h"
#include "vcl/Font.h"
#include "vcl/Messages.h"

class TWinControl;
class TPopupMenu;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientSize(int AWidth, int AHeight);
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);

  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and on a parent that shows.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont* Font() { return font_; }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);

  // Caption and Text are the same text (through WM_GETTEXT / WM_SETTEXT, so
  // a window keeps it while it exists).
  AnsiString Text();
  void SetText(const AnsiString& Value);
  AnsiString Caption() { return Text(); }
  void SetCaption(const AnsiString& Value) { SetText(Value); }

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value) { anchors_ = Value; }
  TSizeConstraints& Constraints() { return constraints_; }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& Value) { hint_ = Value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }

  // Shown by a right click (or the menu key) unless OnContextPopup handles it.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);

  bool MouseCapture();
  void SetMouseCapture(bool Value);

  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();

  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  // The message method: handles what the class library handles, then hands
  // the rest to DefaultHandler. Components override it and call it for what
  // they do not handle themselves.
  virtual void WndProc(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TContextPopupEvent OnContextPopup;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Resize();
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);

  // Called after the bounds fields changed (windowless controls); windowed
  // controls learn their bounds from their window.
  virtual void BoundsChanged();
  void StoreBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void ApplyConstraints(int& AWidth, int& AHeight) const;
  void RequestAlign();
  // The text kept while there is no window (and for windowless controls).
  AnsiString& TextField() { return text_; }

 private:
  friend class TWinControl;
  void HandleMouseMessage(TMessage& Message);
  bool ContextMenu(TMessage& Message);
  void FontChanged(TObject* Sender);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = true;
  TFont* font_;
  bool parentFont_ = true;
  bool settingParentFont_ = false;
  AnsiString text_;
  TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  TSizeConstraints constraints_;
  AnsiString hint_;
  bool showHint_ = false;
  bool clicked_ = false;
  TPopupMenu* popupMenu_ = nullptr;
};
