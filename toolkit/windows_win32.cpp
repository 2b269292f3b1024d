// WINDOW: construction, the message dispatcher, the toolkit window class and procedure, the
// message pumps and the geometry helpers.
#include "toolkit/windows_win32.h"

#include <shellapi.h>
#include <commctrl.h>

#include <cstdio>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "toolkit/wincontrols_win32.h"

namespace {
// Counter of generated class names ("AppWindow0", "AppWindow1", ...).
LONG gWindowClassCounter = -1;
// The window whose dispatcher has handled the WM_DESTROY on hand on this thread; DESTROYSCOPE
// runs OnDestroy itself when an override did not let the dispatcher see it.
thread_local WINDOW* gDestroyDispatched = nullptr;

KEYEVENT TranslateKey(UINT message, WPARAM wParam, LPARAM lParam) {
  KEYEVENT event;
  event.Message = message;
  event.Key = (UINT)wParam;
  event.ScanCode = (UINT)((lParam >> 16) & 0xFF);
  event.Modifiers = ((GetKeyState(VK_SHIFT) & 0x8000) ? KEYEVENT_SHIFT : 0) |
                    ((GetKeyState(VK_CONTROL) & 0x8000) ? KEYEVENT_CTRL : 0) |
                    ((GetKeyState(VK_MENU) & 0x8000) ? KEYEVENT_ALT : 0);
  return event;
}
}  // namespace

WINDOW::WINDOW() { Id = 0; }

WINDOW::WINDOW(HWND handle) {
  hWnd = handle;
  if (!handle) {
    Id = -1;
    return;
  }
  Id = (int)GetWindowLongA(handle, GWL_ID);
  if (Id == 0 && !(GetWindowLongA(handle, GWL_STYLE) & WS_CHILD)) {
    // Only windows of this process can answer: the pointer means nothing to another one.
    DWORD pid = 0;
    GetWindowThreadProcessId(handle, &pid);
    if (pid == GetCurrentProcessId()) {
      int queried = 0;
      SendMessageA(handle, WMU_QUERYID, (WPARAM)&queried, 0);
      Id = queried;
    }
  }
}

WINDOW::WINDOW(DWORD style, const char* title, int x, int y, int width, int height, HWND parent,
               int id, int menuId, const char* className, HCURSOR cursor) {
  hWnd = nullptr;
  MsgHook = nullptr;
  Id = id;
  char generated[64];
  if (!className) {
    snprintf(generated, sizeof generated, "AppWindow%ld", InterlockedIncrement(&gWindowClassCounter));
    className = generated;
  }
  RegisterWindowClass(className, ToolkitWndProc, CS_OWNDC, id, nullptr, cursor);
  HMENU menu;
  if (style & WS_CHILD)
    menu = (HMENU)(INT_PTR)id;
  else
    menu = menuId ? LoadMenuA(ResourceInstance(), MAKEINTRESOURCEA(menuId)) : nullptr;
  HWND created = CreateWindowExA(0, className, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x,
                                 y, width, height, parent, menu, ClassInstance(), this);
  hWnd = created;
  AutoDestroy = true;
}

WINDOW::WINDOW(const WINDOW& other) : BASEWINDOW() {
  hWnd = other.hWnd;
  Id = other.Id;
  MsgHook = other.MsgHook;
  AutoDestroy = false;
}

WINDOW& WINDOW::operator=(const WINDOW& other) {
  if (this != &other) {
    hWnd = other.hWnd;
    Id = other.Id;
    MsgHook = other.MsgHook;
    AutoDestroy = false;
  }
  return *this;
}

WINDOW::~WINDOW() {
  if (AutoDestroy && hWnd) {
    Logit("WINDOW::~WINDOW auto-destroying %s %d\n", GetText().Safe(), Id);
    Destroy();
  }
  // A window that outlives its object must not reach it any more.
  if (hWnd && IsWindow(hWnd) && (WINDOW*)GetWindowLongPtrA(hWnd, GWLP_USERDATA) == this)
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
  hWnd = nullptr;
}

BOOL WINDOW::Destroy() {
  if (!hWnd) return 0;
  BOOL rc = DestroyWindow(hWnd);
  hWnd = nullptr;
  return rc;
}

int WINDOW::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(&ps);
  if (!dc) return 1;
  RECT rc = GetClientRect();
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(&ps);
  return 1;
}

// Context help would come from a help file; this program configures none.
int WINDOW::OnHelp() { return 0; }

int WINDOW::OnEndSession() {
  PostMessageA(hWnd, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT WINDOW::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  int r = 0;
  // The id is answered whatever a handler makes of the message (it lies in the user range).
  if (message == WMU_QUERYID && wParam) *reinterpret_cast<int*>(wParam) = Id;
  if (message >= 0x401 && message <= 0x500) {
    r = OnUserMessage(message, wParam, lParam);
    // Unhandled private messages still reach the toolkit's own handling below.
    if (r) return r;
  }
  switch (message) {
    case WM_CREATE:
      if (lParam) {
        PostMessageA(hWnd, WMU_CREATED, 0, 0);
        return DefWindowProcA(hWnd, message, wParam, lParam);
      }
      r = OnCreate();
      break;
    case WM_DESTROY:
      gDestroyDispatched = this;
      r = OnDestroy();
      MsgHook = nullptr;
      break;
    case WM_MOVE: r = OnMove(); break;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        r = OnMinimize();
      } else {
        if (wParam == SIZE_RESTORED) OnRestore();
        r = OnSize();
      }
      break;
    case WM_ACTIVATE: r = LOWORD(wParam) ? OnActivate() : OnDeactivate(); break;
    case WM_SETFOCUS: r = OnSetFocus(); break;
    case WM_KILLFOCUS: r = OnKillFocus(); break;
    case WM_PAINT: r = OnPaint(); break;
    case WM_CLOSE: r = OnClose(); break;
    case WM_SHOWWINDOW: r = wParam ? OnShow() : OnHide(); break;
    case WM_HELP: r = OnHelp(); break;
    case WM_NCPAINT: r = OnNcPaint(); break;
    case WM_TIMER: r = OnTimer(wParam); break;
    case WM_QUERYENDSESSION:
    case WM_ERASEBKGND:
      return 1;
    case WM_ENDSESSION:
      if (wParam) r = OnEndSession();
      break;
    case WM_NOTIFY: {
      const NMHDR* pnm = reinterpret_cast<const NMHDR*>(lParam);
      if (!pnm) break;
      CONTROL control(pnm->hwndFrom, -1);
      int code = (int)pnm->code;
      STRING cls = control.GetClassName();
      if (STRING::Compare(cls.Safe(), "SysListView32") == 0) {
        if (code == (int)NM_DBLCLK || code == (int)NM_RETURN || code == (int)NM_RCLICK ||
            code == (int)LVN_ITEMCHANGED) {
          r = OnControl(code, control, 0);
        } else if (code == (int)LVN_COLUMNCLICK) {
          const NMLISTVIEW* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
          ASSERT_TEXT(lv->iItem == -1, "pnm->iItem==-1");
          r = OnControl(code, control, lv->iSubItem);
        }
      } else if (STRING::Compare(cls.Safe(), "SysTabControl32") == 0) {
        if (code == (int)TCN_SELCHANGE) r = OnControl(code, control, 0);
        else if (code == (int)TCN_SELCHANGING) return 1;
      } else if (STRING::Compare(cls.Safe(), "SysTreeView32") == 0) {
        if (code == (int)TVN_SELCHANGEDA) r = OnControl(code, control, 0);
      } else if (code == (int)UDN_DELTAPOS) {
        const NMUPDOWN* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        r = OnControl(code, control, ud->iPos + ud->iDelta);
      } else if (code == -520) {  // tool-tip text request
        r = OnControl(code, control, (INT_PTR)lParam);
      }
      break;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      r = OnKey(TranslateKey(message, wParam, lParam));
      break;
    case WM_COMMAND: {
      int code = HIWORD(wParam);
      int id = LOWORD(wParam);
      if ((code == 0 || code == 1) && !lParam) {
        r = OnMenu(id);
        break;
      }
      CONTROL control((HWND)lParam, -1);
      if (code == 0) {
        if (control.IsPushButton()) {
          r = (id == IDHELP || id == 0xFFFC) ? OnHelp() : OnButton(id);
          if (!r) r = OnControl(0, control, 0);
        } else {
          r = OnControl(0, control, 0);
        }
      } else if (code == 1 || code == 2 || code == 4 || code == 5 || code == 0x200 || code == 0x300) {
        r = OnControl(code, control, 0);
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      CONTROL control((HWND)lParam, -1);
      int low = 0, high = 100;
      if (!GetScrollRange(control.Hwnd(), SB_CTL, &low, &high)) {
        low = 0;
        high = 100;
      }
      int code = LOWORD(wParam);
      int position = HIWORD(wParam);
      if (code == SB_TOP) {
        code = SB_THUMBPOSITION;
        position = low;
      } else if (code == SB_BOTTOM) {
        code = SB_THUMBPOSITION;
        position = high;
      }
      if (code != SB_ENDSCROLL) r = OnScroll(code, control, position);
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      r = OnMouse(message, (short)LOWORD(lParam), (short)HIWORD(lParam), (int)wParam);
      break;
    case WM_MOUSEWHEEL: {
      POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      ScreenToClient(hWnd, &pt);
      r = OnMouse(WM_MOUSEWHEEL, pt.x, pt.y, (short)HIWORD(wParam) / WHEEL_DELTA);
      break;
    }
    case WM_SIZING: {
      static const int kEdges[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
      r = OnSizing(reinterpret_cast<RECT*>(lParam), wParam <= 8 ? kEdges[wParam] : 0);
      break;
    }
    case WM_DROPFILES: {
      HDROP drop = (HDROP)wParam;
      int count = (int)DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
      STRINGARRAY names(count > 0 ? count : 1);
      for (int i = 0; i < count; i++) {
        char name[260];
        name[0] = 0;
        DragQueryFileA(drop, (UINT)i, name, sizeof name);
        names.Add(STRING(name, 1252));
      }
      r = OnDropFiles(count, names);
      DragFinish(drop);
      break;
    }
    case WMU_CREATED:
      WndProc(WM_CREATE, 0, 0);
      break;
    default:
      break;
  }
  if (r) return r;
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

DESTROYSCOPE::DESTROYSCOPE(BASEWINDOW* object, HWND hwnd, UINT message)
    : object(object), hwnd(hwnd), message(message) {
  if (message != WM_DESTROY) return;
  outer = gDestroyDispatched;
  gDestroyDispatched = nullptr;
}

DESTROYSCOPE::~DESTROYSCOPE() {
  if (message == WM_DESTROY) {
    WINDOW* window = dynamic_cast<WINDOW*>(object);
    bool dispatched = window && gDestroyDispatched == window;
    gDestroyDispatched = outer;
    if (window && !dispatched) {
      window->OnDestroy();
      window->MsgHook = nullptr;
    }
  } else if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (object->hWnd == hwnd) object->hWnd = nullptr;
  }
}

LRESULT CALLBACK WINDOW::ToolkitWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE && lParam) {
    WINDOW* created = static_cast<WINDOW*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)created);
    if (created) created->hWnd = hwnd;
  }
  BASEWINDOW* object = reinterpret_cast<BASEWINDOW*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!object) return DefWindowProcA(hwnd, message, wParam, lParam);
  DESTROYSCOPE scope(object, hwnd, message);
  LRESULT hooked = 0;
  if (object->MsgHook) hooked = object->MsgHook(hwnd, message, wParam, lParam);
  OXLANAPP::HotKey(message, wParam, lParam);
  return object->WndProc(message, wParam, lParam) | hooked;
}

HINSTANCE WINDOW::ResourceInstance() {
  return gResourceModule ? (HINSTANCE)gResourceModule : GetModuleHandleA(nullptr);
}

HINSTANCE WINDOW::ClassInstance() { return GetModuleHandleA(nullptr); }

ATOM WINDOW::RegisterWindowClass(const char* className, WNDPROC proc, UINT style, int iconId,
                                 HINSTANCE instance, HCURSOR cursor) {
  HINSTANCE module = instance ? instance : ClassInstance();
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 4;
  wc.hInstance = module;
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  HICON icon = iconId > 0 ? LoadIconA(ResourceInstance(), MAKEINTRESOURCEA(iconId)) : nullptr;
  if (!icon) icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
  if (!icon) icon = LoadIconA(ResourceInstance(), MAKEINTRESOURCEA(1));
  if (!icon) icon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
  wc.hIcon = icon;
  wc.lpszClassName = className;
  return RegisterClassA(&wc);
}

STRING WINDOW::GetText() const {
  int length = GetWindowTextLengthA(hWnd);
  if (length < 0) length = 0;
  STRING text;
  text.Make(length);
  if (!ASSERT_TEXT(text.Buffer, "txt")) return STRING("");
  int n = GetWindowTextA(hWnd, text.Buffer, length + 1);
  text.Truncate(n > 0 ? n : 0);
  return text;
}

BOOL WINDOW::SetText(const char* text) { return SetWindowTextA(hWnd, text ? text : ""); }

BOOL WINDOW::Enable(bool enable) { return EnableWindow(hWnd, enable ? TRUE : FALSE); }

BOOL WINDOW::Invalidate(const RECT* rect, bool erase) {
  return InvalidateRect(hWnd, rect, erase ? TRUE : FALSE);
}

bool WINDOW::IsMinimized() const {
  WINDOWPLACEMENT wp;
  wp.length = sizeof wp;
  return GetWindowPlacement(hWnd, &wp) && wp.showCmd == SW_SHOWMINIMIZED;
}

bool WINDOW::IsMaximized() const {
  WINDOWPLACEMENT wp;
  wp.length = sizeof wp;
  return GetWindowPlacement(hWnd, &wp) && wp.showCmd == SW_SHOWMAXIMIZED;
}

void WINDOW::AddStyle(DWORD bits) {
  SetWindowLongA(hWnd, GWL_STYLE, (LONG)((DWORD)GetWindowLongA(hWnd, GWL_STYLE) | bits));
}

void WINDOW::RemoveStyle(DWORD bits) {
  SetWindowLongA(hWnd, GWL_STYLE, (LONG)((DWORD)GetWindowLongA(hWnd, GWL_STYLE) & ~bits));
}

void WINDOW::AddExStyle(DWORD bits) {
  SetWindowLongA(hWnd, GWL_EXSTYLE, (LONG)((DWORD)GetWindowLongA(hWnd, GWL_EXSTYLE) | bits));
}

RECT WINDOW::GetClientRect() const {
  RECT rc = {0, 0, 0, 0};
  if (!ASSERT_TEXT(hWnd != HWND_DESKTOP, "this->hWnd!=HWND_DESKTOP")) return rc;
  ::GetClientRect(hWnd, &rc);
  return rc;
}

RECT WINDOW::GetRect() const {
  RECT rc = {0, 0, 0, 0};
  if (!hWnd) {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
  }
  GetWindowRect(hWnd, &rc);
  HWND parent = GetParent(hWnd);
  if (parent && parent != GetWindow(hWnd, GW_OWNER)) {
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    rc = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  return rc;
}

SIZE WINDOW::GetSize() const {
  RECT rc = GetRect();
  SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
  return size;
}

BOOL WINDOW::Move(int x, int y, int width, int height) {
  if (width == -1 || height == -1) {
    SIZE size = GetSize();
    if (width == -1) width = size.cx;
    if (height == -1) height = size.cy;
  }
  return MoveWindow(hWnd, x, y, width, height, TRUE);
}

BOOL WINDOW::SetRect(const RECT& rect) {
  return Move(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

BOOL WINDOW::Show(int command) {
  if (command && IsMinimized())
    command = SW_RESTORE;
  else if (command && IsMaximized())
    command = SW_SHOWMAXIMIZED;
  return ShowWindow(hWnd, command);
}

BOOL WINDOW::SetForeground(bool attach) {
  BOOL rc = SetForegroundWindow(hWnd);
  if (!attach) return rc;
  DWORD self = GetCurrentThreadId();
  DWORD other = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  bool attached = other && other != self && AttachThreadInput(self, other, TRUE);
  rc = SetForegroundWindow(hWnd);
  if (attached) AttachThreadInput(self, other, FALSE);
  return rc;
}

BOOL WINDOW::SetZOrder(int topbottom, HWND after) {
  const UINT flags = SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE;
  if (after) {
    ASSERT_TEXT(topbottom == +1, "topbottom==+1");
    return SetWindowPos(hWnd, after, 0, 0, 0, 0, flags);
  }
  return SetWindowPos(hWnd, topbottom == -1 ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0, flags);
}

WINDOW WINDOW::GetParentWindow() const { return WINDOW(GetParent(hWnd)); }

HWND WINDOW::GetTopLevel() const {
  HWND h = hWnd;
  while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(h);
    if (!parent) break;
    h = parent;
  }
  return h;
}

WINDOW WINDOW::GetOwnerWindow() const {
  if (IsChildStyle()) return WINDOW(GetTopLevel());
  return WINDOW(GetWindow(hWnd, GW_OWNER));
}

STRING WINDOW::GetClassName() const {
  char name[128];
  int n = ::GetClassNameA(hWnd, name, sizeof name);
  return n > 0 ? STRING(name) : STRING("");
}

RECT WINDOW::GetDesktopRect() {
  int monitors = GetSystemMetrics(SM_CMONITORS);
  Logit("WINDOW::GetDesktopRect detected %d monitors\n", monitors);
  RECT rc;
  if (monitors <= 1) {
    rc = WINDOW((HWND) nullptr).GetRect();
  } else {
    rc.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rc.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rc.right = rc.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rc.bottom = rc.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  }
  Logit("WINDOW::GetDesktopRect return (%d %d %d %d)\n", (int)rc.left, (int)rc.top, (int)rc.right,
        (int)rc.bottom);
  return rc;
}

void WINDOW::CenterOver(HWND reference) {
  if (reference && !IsWindowVisible(reference)) reference = nullptr;
  bool is_child = reference && IsChild(hWnd, reference);
  ASSERT(!is_child);
  RECT ref = WINDOW(reference).GetRect();
  SIZE size = GetSize();
  int left = ref.left + ((ref.right - ref.left) - size.cx) / 2;
  int top = ref.top + ((ref.bottom - ref.top) - size.cy) / 2;
  RECT desk = GetDesktopRect();
  int deskWidth = desk.right - desk.left, deskHeight = desk.bottom - desk.top;
  if (deskWidth < left + size.cx) left = deskWidth - size.cx;
  if (left < 0) left = 0;
  if (deskHeight < top + size.cy) top = deskHeight - size.cy;
  if (top < 0) top = 0;
  Move(left, top, size.cx, size.cy);
}

int WINDOW::FocusFirstControl() {
  for (HWND child = FindWindowExA(hWnd, nullptr, nullptr, nullptr); child;
       child = FindWindowExA(hWnd, child, nullptr, nullptr)) {
    DWORD style = (DWORD)GetWindowLongA(child, GWL_STYLE);
    CONTROL control(child, -1);
    if (!IsWindowEnabled(child) || control.IsClass("STATIC", -1, -1, -1)) continue;
    // Of a group of radio buttons only the checked one takes the focus; a checked button needs
    // no tab stop of its own.
    bool checked = control.IsClass("Button", -1, -1, -1) &&
                   SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    bool tabStop = (style & WS_TABSTOP) && !control.IsClass("Button", BS_AUTORADIOBUTTON, -1, -1);
    if (!checked && !tabStop) continue;
    ::SetFocus(child);
    return (int)GetWindowLongA(child, GWL_ID);
  }
  return 0;
}

int WINDOW::RunModalWindow(bool keepVisibility, int (*modalLoop)(WINDOW* self)) {
  WINDOW owner = GetOwnerWindow();
  WINDOW parent = GetParentWindow();
  bool disabled = false;
  if (owner.IsValid() && (!IsChildStyle() || owner.Hwnd() != parent.Hwnd())) {
    EnableWindow(owner.Hwnd(), FALSE);
    disabled = true;
  }
  if (!keepVisibility) {
    Show(1);
    SetForeground(false);
  }
  int result = modalLoop ? modalLoop(this) : 0;
  if (disabled) EnableWindow(owner.Hwnd(), TRUE);
  if (!keepVisibility) Show(0);
  return result;
}

int WINDOW::WinProcessMessages(int n) {
  int dispatched = 0;
  MSG msg;
  while (dispatched < n && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    Logit("WINDOW::WinProcessMessages dispatch msg= %04x\n", msg.message);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    dispatched++;
  }
  Logit("WINDOW::WinProcessMessages done after n=%d messages\n", dispatched);
  return n - dispatched;
}

bool WINDOW::WinWaitForSingleObject(HANDLE handle, DWORD timeout) {
  DWORD rc;
  for (;;) {
    rc = MsgWaitForMultipleObjects(1, &handle, FALSE, timeout, 0xFF);
    if (rc != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    for (int i = 0; i < 10 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
      Logit("WINDOW::WinWaitForSingleObject dispatch msg= %04x\n", msg.message);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  Logit("WINDOW::WinWaitForSingleObject finished\n");
  ASSERT_TEXT(rc == WAIT_OBJECT_0 || rc == WAIT_TIMEOUT, "rc", "rc= %lu", (unsigned long)rc);
  return rc == WAIT_OBJECT_0;
}
