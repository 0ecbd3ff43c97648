#pragma once
// The root of every plug-in window. A window either owns a Win32 handle (a
// child, a top-level window or an owned popup) or is windowless: then it is
// painted into the back buffer of its host (the nearest window above it with a
// handle) and gets its mouse input routed by that host.
//
// Fields are public on purpose: derived controls, the engine and the views
// read and write the style, state, client rectangle, needs-redraw byte, font
// and children lock directly. Keep the order of the virtual operations: the
// derived classes of the plug-in are written against it.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "KQDynamicPixMap.h"
#include "KQ_Brush.h"
#include "KQ_Callback.h"
#include "KQ_Font.h"
#include "KQ_Object.h"
#include "KQ_Pen.h"
#include "ovk751rt.h"

// Style bits of KQ_Window; bits from 0x80 up belong to derived classes.
constexpr uint64_t KQWS_QUITONDESTROY = 0x01;
constexpr uint64_t KQWS_CAPTIONDRAG = 0x02;
constexpr uint64_t KQWS_RESIZABLE = 0x04;
constexpr uint64_t KQWS_TOPMOST = 0x08;
constexpr uint64_t KQWS_WINDOWLESS = 0x10;
constexpr uint64_t KQWS_OWNFOCUS = 0x20;
constexpr uint64_t KQWS_RESIZEBUFFER = 0x40;

// State bits; bits from 0x1000 up belong to derived classes (a view takes
// them as redraw requests in its AddState), so the toolkit never uses them.
constexpr uint32_t KQSTATE_PEN = 0x001;
constexpr uint32_t KQSTATE_BRUSH = 0x002;
constexpr uint32_t KQSTATE_FONT = 0x004;
constexpr uint32_t KQSTATE_CAPTURE = 0x008;
constexpr uint32_t KQSTATE_SHOWN = 0x010;
constexpr uint32_t KQSTATE_CLOSING = 0x020;
constexpr uint32_t KQSTATE_MINIMIZED = 0x040;
constexpr uint32_t KQSTATE_MAXIMIZED = 0x080;
constexpr uint32_t KQSTATE_PAINTING = 0x100;
constexpr uint32_t KQSTATE_TOPLEVEL = 0x200;
constexpr uint32_t KQSTATE_CHILDDIRTY = 0x400;
constexpr uint32_t KQSTATE_CREATING = 0x800;

// Mouse events given to OnMouse.
enum : int {
  KQ_MOUSE_MOVE = 0,
  KQ_MOUSE_LDOWN = 1,
  KQ_MOUSE_LUP = 2,
  KQ_MOUSE_LDBLCLK = 3,
  KQ_MOUSE_MDOWN = 4,
  KQ_MOUSE_MUP = 5,
  KQ_MOUSE_MDBLCLK = 6,
  KQ_MOUSE_RDOWN = 7,
  KQ_MOUSE_RUP = 8,
  KQ_MOUSE_RDBLCLK = 9,
};

// Key kinds given to OnKey.
enum : int { KQ_KEY_CHAR = 0, KQ_KEY_DOWN = 1, KQ_KEY_UP = 2 };

extern const char KQ_WindowClassName[];  // "KQ_Window_K751Demod"

class KQ_Window;
extern KQ_Window* WindowList;       // every window, newest first
extern bool WindowClassRegistered;  // cleared again with the last window

// A right-button handler: a member function of any toolkit object, called as
// (object->*member)(window, x, y).
struct KQ_MemberCallback {
  using Member = void (KQ_Object::*)(KQ_Window* window, int x, int y);
  Member member = nullptr;
  KQ_Object* object = nullptr;

  template <typename T>
  void Set(T* target, void (T::*m)(KQ_Window*, int, int)) {
    member = static_cast<Member>(m);
    object = target;
  }
  explicit operator bool() const { return member != nullptr && object != nullptr; }
};

class KQ_Window : public KQ_Object {
 public:
  // popup is only meaningful with a parent: the window gets its own
  // top-level handle and is owned in the parent's popup list.
  KQ_Window(KQ_Window* parent, int x, int y, int width, int height, bool popup, uint64_t style);
  ~KQ_Window() override;

  // --- virtual operations, in their fixed order ---
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual int SetX(int value);
  virtual int SetY(int value);
  virtual int SetWidth(int value);
  virtual int SetHeight(int value);
  virtual void MoveResize(int newX, int newY, int newWidth, int newHeight);
  virtual void SetStyle(uint64_t newStyle);
  virtual void SetState(uint32_t newState);
  virtual void ClearState(uint32_t mask);
  virtual void AddState(uint32_t mask);
  virtual void Enable(bool enable);
  virtual int Show(int command);
  virtual void SetText(const char* text);
  virtual int SetBorderSize(int pixels);
  virtual void Paint();
  virtual void PaintFrame();
  virtual void OnMouse(int event, unsigned keys, int mx, int my);
  virtual int OnKey(int kind, unsigned key);
  virtual COLORREF SetTextColor(COLORREF color);
  virtual int SetFocused(int flag);
  virtual void OnTimer();

  // --- tree, style and state ---
  void AddStyle(uint64_t mask);
  void RemoveStyle(uint64_t mask);
  void Close();
  int SetFrameStyle(int kind);
  COLORREF SetFrameColor(COLORREF color);
  COLORREF SetBackgroundColor(COLORREF color);
  int SetBkMode(int mode);            // stored
  int SetBkModeOnDC(int mode) const;  // only the drawing DC
  bool IsEnabledInTree() const;
  bool IsVisibleInTree() const;
  void GetScreenPosition(int& sx, int& sy) const;
  KQ_Window* TopWindow();
  void FocusNextTabStop();
  static void SetCursorShape(HCURSOR cursor);
  void AppendChild(KQ_Window* child);
  void InsertPopup(KQ_Window* popup);
  void RemovePopup(KQ_Window* popup);
  void RemoveChild(KQ_Window* child);

  // --- dispatch ---
  void RouteMouse(int event, unsigned keys, int mx, int my);
  LRESULT HitTest(WPARAM wParam, LPARAM lParam);
  void ClampSizing(WPARAM edge, RECT* proposed);

  // --- timers and the message loop ---
  void StartTimer(UINT milliseconds);
  int StopTimer();
  WPARAM RunMessageLoop();

  // --- painting ---
  void Invalidate(bool coalesce);
  void InvalidateTree(bool coalesce);
  void RedrawNow();
  void PaintBuffered(HDC target);
  void Draw3DFrame(int kind, int n, COLORREF color, RECT* rect);
  int DrawImage(const KQ_Image* image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
  void DrawLine(int x1, int y1, int x2, int y2);
  void MoveTo(int px, int py);
  void LineTo(int px, int py);
  void DrawPolygon(const POINT* points, int count);
  void DrawRoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  void DrawEllipse(int left, int top, int right, int bottom);
  void DrawArc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  void FloodFill(int px, int py, COLORREF color, UINT fillType);
  void TextOut(int px, int py, const char* text);
  void TextOutEx(int px, int py, UINT options, const RECT* rect, const char* text, const INT* spacing);
  void DrawText(const char* text, RECT* rect, UINT format);
  void DrawTextInRect(const RECT* rect, const char* text, int alignment);
  int TextWidth(const char* text);
  int TextHeight(const char* text);
  void SetBkColor(COLORREF color);
  void FillRect(const RECT* rect, COLORREF color);

  // --- fields, in their documented order ---
  KQ_Window* listNext = nullptr;
  KQ_Window* listPrevious = nullptr;
  KQ_Window* parent = nullptr;
  HWND handle = nullptr;
  HDC drawDC = nullptr;
  KQ_Window* nextSibling = nullptr;
  KQ_Window* firstChild = nullptr;
  KQ_Window* firstPopup = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t restoreX = 0, restoreY = 0, restoreWidth = 0, restoreHeight = 0;
  int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
  RECT client{};
  uint64_t style = 0;
  KQThreadExclusion styleLock;
  uint32_t state = KQSTATE_CREATING;
  KQThreadExclusion stateLock;
  int32_t enabled = 1;
  HBITMAP backBuffer = nullptr;
  std::atomic<uint8_t> needsRedraw{0};
  int32_t group = 0;
  KQString name;
  COLORREF backgroundColor = 0x404040;
  int32_t bkMode = 0;
  COLORREF frameColor = 0x404040;
  int32_t frameKind = 0;
  int32_t borderSize = 0;
  KQ_Pen pen;
  KQ_Brush brush;
  KQ_Font font;
  KQ_Window* host = nullptr;
  KQ_Callback<int(KQ_Window*, int)> OnChar;
  KQ_Callback<void(KQ_Window*)> OnClick;
  KQ_Callback<void(KQ_Window*)> OnDoubleClick;
  KQ_Callback<void(KQ_Window*)> OnFocusChanged;
  KQ_Callback<int(KQ_Window*, int)> OnKeyDown;
  KQ_Callback<int(KQ_Window*, int)> OnKeyUp;
  KQ_MemberCallback OnRightButton;
  KQ_Window* capturedChild = nullptr;
  KQThreadExclusion childrenLock;
  COLORREF textColor = 0xFFFFFFFF;
  int32_t focused = 0;
  int32_t tabIndex = 0;
  UINT_PTR timerId = 0;
  // Set when the destructor starts: a second WM_CLOSE that arrives while the
  // destructor pumps messages must not delete the window again.
  bool destroying = false;
  // Set when a close arrived while a member further down the tree was being
  // destroyed or was running modally: the close is posted again once that
  // member is gone.
  bool closeDeferred = false;
  // While a modal run of this window waits (KQ_PopupWindow::RunModal): its
  // result. A close that reaches the window or one of its owners meanwhile
  // ends the run with -1 instead of deleting the window under its own loop.
  int32_t* modalWait = nullptr;
  // The memory DC that holds a kept back buffer (KQWS_RESIZEBUFFER) between
  // paints, and the bitmap it came with: selecting a display bitmap into a
  // fresh DC costs the display driver's round trips on every paint.
  HDC bufferDC = nullptr;
  HGDIOBJ bufferDCBitmap = nullptr;
  // Set when a close arrived while a handler of this window, or of one below
  // it, was on the stack (KQ_HandlerScope): the close is posted again when
  // the last of those handlers returns.
  bool closeAwaitsHandler = false;

  // The window procedure of the toolkit's class.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Sets and clears state bits under the state lock without the side effects
  // of SetState: the bookkeeping that mirrors what the system already did.
  void ChangeStateBits(uint32_t set, uint32_t clear);
  bool HasHandle() const { return handle != nullptr; }

 private:
  void CreateHandle(bool popup);
  void SelectObjectsFor(uint32_t changed, uint32_t newState);
  void ApplyCapture(uint32_t changed, uint32_t newState);
  void CloseMembers(KQ_Window* head, bool popups);
  bool MemberBeingDestroyed() const;
  bool EndModalRuns();
  void ReleaseModalMembers();
  void ResumeDeferredCloses();
  void Unlink();
  void DeliverMouse(int event, unsigned keys, int mx, int my);
  void PaintChildren(bool full);
  void PaintFailed(const char* text);
  bool SelectBackBuffer(HDC target);
  void DropBackBuffer();
  SIZE TextExtent(const char* text);
  // Stores a look setting; a change asks for a repaint.
  template <typename T>
  T SetLook(T& field, T value) {
    if (value != field) {
      field = value;
      Invalidate(true);
    }
    return value;
  }
};

// Deletes a window at once or posts it WM_CLOSE: the one place that knows a
// window without a handle (windowless, or whose creation failed) never gets
// a message.
void KQ_CloseWindow(KQ_Window* window);
