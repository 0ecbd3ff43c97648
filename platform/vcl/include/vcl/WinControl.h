#pragma once
// A control with a window of its own: window creation, children, painting
// of windowless children, keyboard, focus and the routing of messages that
// concern children.
//
// Life cycle
// - The window is made on first use of Handle() (the parent's first) and
//   lives until DestroyHandle, RecreateWnd, removal from the parent or the
//   destructor.
// - csDestroying is set by Free() before anything is torn down, or else at
//   the start of ~TWinControl (for this control and what it owns). While it
//   is set no OnEnter, OnExit or OnResize fires: those handlers are often
//   methods of a derived form that is already gone.
// - Free() is the way to destroy a control whose handlers or overrides
//   belong to a derived class: it marks the control destroying and destroys
//   the window while the whole object still exists, then deletes it. A plain
//   delete runs the derived destructors first, so the window's last
//   messages meet only the base class.
// - A subclass that overrides DestroyWnd, or paints from members of its
//   own, calls Destroying() and DestroyHandle() at the start of its own
//   destructor: by ~TWinControl its overrides are gone.
//
// Controls that re-create their window (RecreateWnd; style properties such
// as BorderStyle, Ctl3D or a list box's Sorted do it)
// - Focus, place among the siblings, text, bounds, children and timers
//   started with StartTimer survive; so do an edit's selection and a list
//   box's items, selection and top row.
// - Any other state that lives only in the window is gone: keep it in a
//   field, save it in a DestroyWnd override (before calling the inherited
//   one) and send it again in a CreateWnd override (after the inherited
//   one), as a list box without strings sends its LB_SETCOUNT again.
// - WM_PAINT arrives with WParam 0 when the system asks for a paint, and
//   with a DC when the control paints into a buffer (DoubleBuffered) or for
//   PaintTo: a double-buffered control sees both for one paint, so a
//   WndProc override that counts or draws on WM_PAINT looks at WParam.
#include <windows.h>

#include <map>
#include <vector>

#include "vcl/Brush.h"
#include "vcl/Control.h"

// The window procedure of every control window.
LRESULT CALLBACK ControlWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The control that holds the mouse capture (a windowless control when its
// parent holds it for it), and changing it.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window, created on first use (with the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  // Destroys the window and makes it again; text, bounds, state and
  // children survive.
  void RecreateWnd();
  // Without a parent control, the window becomes a child of this window.
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND Value);

  // A WM_TIMER timer of the window (wParam Id) that outlives re-creation of
  // the window, unlike one set on Handle() directly.
  void StartTimer(UINT_PTR Id, UINT Interval);
  void StopTimer(UINT_PTR Id);
  // The interval of a timer started with StartTimer; 0 when it is stopped.
  UINT TimerInterval(UINT_PTR Id) const;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The topmost visible child at P (client coordinates), windowless ones
  // only unless AllowWinControls. Windowed children stack in list order, the
  // first on top (their windows' z-order, which is also the tab order);
  // windowless ones paint in list order, the last on top.
  TControl* ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls = false) const;
  // Sends the message to every child control.
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  void Realign();

  TBrush* Brush() { return brush_; }
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool Value);

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();

  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  bool Showing() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;

  // Paints the control and its children into DC with its top-left corner
  // at (X, Y).
  void PaintTo(HDC DC, int X, int Y);

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The control of one of our windows, or nullptr.
  static TWinControl* FindControl(HWND Wnd);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  // Free's step: destroys the window while the whole object exists.
  void BeforeDestruction() override;
  void CreateHandle();
  void DestroyHandle();

  // Key = 0 stops the default processing of the key.
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // True when the wheel message was handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void DoEnter();
  virtual void DoExit();

  virtual void AdjustClientRect(TRect& Rect);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // Paints the window's own content into DC (the default procedure's WM_PAINT).
  virtual void PaintWindow(HDC DC);
  // Whether the control paints itself (then WM_PAINT always runs PaintWindow).
  virtual bool HasCustomPaint() const { return false; }
  void PaintControls(HDC DC);
  void PaintHandler(TMessage& Message);
  void BoundsChanged() override;
  void Loaded() override;

 private:
  friend class TControl;
  friend LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend TControl* GetCaptureControl();
  friend void SetCaptureControl(TControl*);
  void AttachHandle(HWND Wnd);
  // Puts the window among its siblings' windows by the list order.
  void PlaceInZOrder();
  // Called when a control that already has a window gets its parent.
  void AdoptedByParent();
  void MoveToFront(TControl* Control);
  void DetachHandle();
  void UpdateBoundsFromWindow();
  void AnchorChildren();
  // Mouse messages, capture, hover and cursor (WinControlMouse.cpp).
  bool HandleMouse(TMessage& Message);
  bool RouteMouseToChild(TMessage& Message);
  void UpdateHoverControl(TControl* Control);
  void ChildGone(TControl* Control);
  // WM_PAINT and WM_ERASEBKGND (WinControlPaint.cpp).
  bool HandlePaint(TMessage& Message);
  void PaintBuffered();
  void EraseBackground(HDC DC);
  bool ReflectToChild(TMessage& Message);
  bool DialogChar(TMessage& Message);
  bool HandleKey(TMessage& Message);
  void HandleCursor(TMessage& Message);

  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  WNDPROC defWndProc_ = DefWindowProcA;
  std::vector<TControl*> controls_;
  TBrush* brush_;
  UINT ctlId_;
  bool doubleBuffered_ = false;
  bool ctl3D_ = true;
  TBorderStyle borderStyle_ = bsNone;
  bool tabStop_ = false;
  TControl* captureChild_ = nullptr;
  TControl* hoverChild_ = nullptr;
  bool mouseInWindow_ = false;
  SIZE lastClientSize_{-1, -1};
  bool destroyingHandle_ = false;
  bool aligning_ = false;
  std::map<UINT_PTR, UINT> timers_;
};
