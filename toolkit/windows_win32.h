// BASEWINDOW and WINDOW: the toolkit's object around a Win32 window handle, with a dispatcher
// that turns messages into virtual handlers, and the message pumps used while the program waits.
#pragma once

#include <windows.h>

#include "core/stringarray.h"
#include "core/strings.h"

// Private messages of toolkit windows.
#define WMU_ENDMODAL 0x4F1  // ends a modal loop; wParam is the result
#define WMU_QUERYID 0x4F3   // wParam points to an int that receives the window's Id
#define WMU_CREATED 0x501   // posted during creation; its arrival calls OnCreate

class CONTROL;
class WINDOW;

// Runs before the window's own handling; its result is ORed into the message result.
typedef LRESULT (*WINMSGHOOK)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// One keyboard message as handed to OnKey: the raw message data and the modifier keys held.
struct KEYEVENT {
  UINT Message;
  UINT Key;        // virtual-key code, or the character for WM_CHAR / WM_SYSCHAR
  UINT ScanCode;
  UINT Modifiers;  // KEYEVENT_SHIFT | KEYEVENT_CTRL | KEYEVENT_ALT
};
#define KEYEVENT_SHIFT 1
#define KEYEVENT_CTRL 2
#define KEYEVENT_ALT 4

// The root of everything that receives messages through the toolkit's window procedures.
class BASEWINDOW {
 public:
  HWND hWnd = nullptr;
  int Id = -1;
  WINMSGHOOK MsgHook = nullptr;

  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~BASEWINDOW() = default;
};

// The destroy scheme of both toolkit procedures (windows and dialogs), held around the handling
// of one message: OnDestroy runs once per WM_DESTROY even where an override keeps the message
// from the dispatcher, also when an OnDestroy destroys another toolkit window, and at
// WM_NCDESTROY the object lets go of the handle (a window destroyed with its parent included).
class DESTROYSCOPE {
 public:
  DESTROYSCOPE(BASEWINDOW* object, HWND hwnd, UINT message);
  ~DESTROYSCOPE();
  DESTROYSCOPE(const DESTROYSCOPE&) = delete;
  DESTROYSCOPE& operator=(const DESTROYSCOPE&) = delete;

 private:
  BASEWINDOW* object;
  HWND hwnd;
  UINT message;
  WINDOW* outer = nullptr;  // the destruction this one is nested in, if any
};

class WINDOW : public BASEWINDOW {
 public:
  bool AutoDestroy = false;

  // An empty object: no handle, Id 0.
  WINDOW();
  // A non-owning view of an existing window (the handle may be null).
  explicit WINDOW(HWND handle);
  // Creates a window of the toolkit's own class and owns it.
  WINDOW(DWORD style, const char* title, int x, int y, int width, int height, HWND parent = nullptr,
         int id = 0, int menuId = 0, const char* className = nullptr, HCURSOR cursor = nullptr);
  // Copies are views: they never own the handle.
  WINDOW(const WINDOW& other);
  WINDOW& operator=(const WINDOW& other);

  // The 30 virtual operations, in their fixed order.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  ~WINDOW() override;
  virtual BOOL Destroy();
  virtual int OnCreate() { return 0; }
  virtual int OnActivate() { return 0; }
  virtual int OnDeactivate() { return 0; }
  virtual int OnMenu(int /*id*/) { return 0; }
  virtual int OnButton(int /*id*/) { return 0; }
  virtual int OnControl(int /*code*/, CONTROL& /*control*/, INT_PTR /*data*/) { return 0; }
  virtual int OnScroll(int /*code*/, CONTROL& /*control*/, int /*position*/) { return 0; }
  virtual int OnKey(const KEYEVENT& /*event*/) { return 0; }
  virtual int OnTimer(UINT_PTR /*id*/) { return 0; }
  virtual int OnMove() { return 0; }
  virtual int OnSize() { return 0; }
  virtual int OnSizing(RECT* /*rect*/, int /*edges*/) { return 0; }
  virtual int OnShow() { return 0; }
  virtual int OnHide() { return 0; }
  virtual int OnSetFocus() { return 0; }
  virtual int OnKillFocus() { return 0; }
  virtual int OnMinimize() { return 0; }
  virtual int OnRestore() { return 0; }
  virtual int OnMouse(UINT /*message*/, int /*x*/, int /*y*/, int /*extra*/) { return 0; }
  virtual int OnDropFiles(int /*count*/, STRINGARRAY& /*names*/) { return 0; }
  virtual int OnNcPaint() { return 0; }
  virtual int OnClose() { return 0; }
  virtual int OnDestroy() { return 0; }
  virtual int OnUserMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
  virtual int OnPaint();
  virtual int OnHelp();
  virtual int OnEndSession();

  bool IsValid() const { return hWnd && IsWindow(hWnd); }
  HWND Hwnd() const { return hWnd; }
  STRING GetText() const;
  BOOL SetText(const char* text);
  BOOL Enable(bool enable);
  bool IsEnabled() const { return IsWindowEnabled(hWnd) != FALSE; }
  HWND SetFocus() { return ::SetFocus(hWnd); }
  BOOL Invalidate(const RECT* rect = nullptr, bool erase = true);
  bool IsMinimized() const;
  bool IsMaximized() const;
  bool IsChildStyle() const { return (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) != 0; }
  void AddStyle(DWORD bits);
  void RemoveStyle(DWORD bits);
  void AddExStyle(DWORD bits);
  RECT GetClientRect() const;
  // Screen coordinates, or the parent's client coordinates for a child; the work area without handle.
  RECT GetRect() const;
  SIZE GetSize() const;
  BOOL Move(int x, int y, int width = -1, int height = -1);
  BOOL SetRect(const RECT& rect);
  BOOL Show(int command);
  BOOL SetForeground(bool attach);
  // +1 with `after` places the window directly behind it; otherwise -1 bottom, else top.
  BOOL SetZOrder(int topbottom, HWND after = nullptr);
  WINDOW GetParentWindow() const;
  HWND GetTopLevel() const;
  WINDOW GetOwnerWindow() const;
  STRING GetClassName() const;
  HDC BeginPaint(PAINTSTRUCT* ps) { return ::BeginPaint(hWnd, ps); }
  BOOL EndPaint(PAINTSTRUCT* ps) { return ::EndPaint(hWnd, ps); }
  // Centres over `reference` (the desktop when it is not visible), kept inside the desktop.
  void CenterOver(HWND reference);
  static RECT GetDesktopRect();
  // Focuses the first child a user could tab to; returns its id, 0 when there is none.
  int FocusFirstControl();
  // Shows the window modally around `modalLoop` (the caller's message loop) and returns its result.
  int RunModalWindow(bool keepVisibility, int (*modalLoop)(WINDOW* self));

  // Dispatches up to `n` queued messages; returns the part of `n` not used.
  static int WinProcessMessages(int n);
  // Waits for `handle` while dispatching messages; true when it was signalled.
  static bool WinWaitForSingleObject(HANDLE handle, DWORD timeout);
  static ATOM RegisterWindowClass(const char* className, WNDPROC proc, UINT style, int iconId,
                                  HINSTANCE instance = nullptr, HCURSOR cursor = nullptr);
  // The window procedure of every toolkit window class.
  static LRESULT CALLBACK ToolkitWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The module that templates, menus, icons and texts come from: the language library, loaded
  // as resources only, so no window or class may belong to it.
  static HINSTANCE ResourceInstance();
  // The module that toolkit classes and windows belong to: the program itself.
  static HINSTANCE ClassInstance();
};
