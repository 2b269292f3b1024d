// CONTROL, the typed controls, LISTCONTROL and HLINE3D.
#include "toolkit/wincontrols_win32.h"

#include <commctrl.h>

#include "frame/oxlan.h"

CONTROL::CONTROL(HWND window, int id) : WINDOW(id == -1 ? window : GetDlgItem(window, id)) {}

CONTROL::CONTROL(HWND parent, int id, const char* className, DWORD style, int x, int y, int width,
                 int height, const char* text, DWORD exStyle) {
  RECT rect = {x, y, x + width, y + height};
  Create(parent, id, className, style, rect, text, exStyle);
}

CONTROL::CONTROL(HWND parent, int id, const char* className, DWORD style, int placeholderId,
                 const char* text, DWORD exStyle) {
  CONTROL placeholder(parent, placeholderId);
  // Without a placeholder the control gets no area (a null handle's rectangle is the work area).
  RECT rect = {0, 0, 0, 0};
  if (placeholder.Hwnd()) rect = placeholder.GetRect();
  Create(parent, id, className, style, rect, text, exStyle);
  if (placeholder.Hwnd()) {
    // Directly behind the placeholder in the z-order is the placeholder's place in the tab order.
    SetZOrder(+1, placeholder.Hwnd());
    DestroyWindow(placeholder.Hwnd());
  }
  ASSERT_TEXT(CONTROL(parent, id).Hwnd() == hWnd, "CONTROL(hwndparent, id).Hwnd()==this->hWnd");
}

void CONTROL::Create(HWND parent, int id, const char* className, DWORD style, const RECT& rect,
                     const char* text, DWORD exStyle) {
  Logit("CONTROL::CONTROL %08x, %d, %s, %s, %x, %x\n", (unsigned)(UINT_PTR)parent, id,
        className ? className : "<NULL>", text ? text : "<NULL>", (unsigned)style, (unsigned)exStyle);
  Logit("CONTROL::CONTROL %d\n", IsWindow(parent) ? 1 : 0);
  hWnd = CreateWindowExA(exStyle, className, text, style | WS_CHILD, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, parent,
                         (HMENU)(INT_PTR)id, ClassInstance(), nullptr);
  ASSERT_TEXT(hWnd, "this->hWnd");
  Id = id;
  AutoDestroy = true;
  HFONT font = (HFONT)SendMessageA(parent, WM_GETFONT, 0, 0);
  if (font && hWnd) SendMessageA(hWnd, WM_SETFONT, (WPARAM)font, FALSE);
}

bool CONTROL::IsClass(const char* name, int styleA, int styleB, int styleC) const {
  char cls[64];
  if (!::GetClassNameA(hWnd, cls, sizeof cls)) return false;
  if (STRING::Compare(cls, name) != 0) return false;
  if (styleA == -1) return true;
  int nibble = (int)(GetWindowLongA(hWnd, GWL_STYLE) & 0xF);
  return nibble == styleA || nibble == styleB || nibble == styleC;
}

bool CONTROL::IsDropdownList() const {
  return IsClass("ComboBox", -1, -1, -1) && (GetWindowLongA(hWnd, GWL_STYLE) & 7) == CBS_DROPDOWNLIST;
}

bool CONTROL::IsDropdownCombo() const {
  return IsClass("ComboBox", -1, -1, -1) && (GetWindowLongA(hWnd, GWL_STYLE) & 7) == CBS_DROPDOWN;
}

void CONTROL::SetCheck(int state) {
  SendMessageA(hWnd, BM_SETCHECK, (WPARAM)state, 0);
  SendMessageA(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(Id, 0), (LPARAM)hWnd);
}

PROGRESSBAR::PROGRESSBAR(HWND parent, int id, int x, int y, int width, int height)
    : CONTROL(parent, id, "msctls_progress32", WS_CHILD | WS_VISIBLE, x, y, width, height, "", 0) {
  SendMessageA(hWnd, 0x401, 0, (LPARAM)(100 << 16));
}

PROGRESSBAR::PROGRESSBAR(HWND parent, int id, int placeholderId)
    : CONTROL(parent, id, "msctls_progress32", WS_CHILD | WS_VISIBLE, placeholderId, "", 0) {
  SendMessageA(hWnd, 0x401, 0, (LPARAM)(100 << 16));
}

LISTCONTROL::LISTCONTROL(HWND window, int id) : CONTROL(window, id) {
  IsListBox = IsClass("ListBox", -1, -1, -1);
}

LISTCONTROL::LISTCONTROL(HWND parent, int id, const char* className, DWORD style, int placeholderId,
                         const char* text, DWORD exStyle)
    : CONTROL(parent, id, className, style, placeholderId, text, exStyle) {
  IsListBox = IsClass("ListBox", -1, -1, -1);
}

bool LISTCONTROL::IsMultiSelection() const {
  return IsListBox && (GetWindowLongA(hWnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

void LISTCONTROL::ResetContent() {
  SendMessageA(hWnd, IsListBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
}

int LISTCONTROL::AddString(const char* text) {
  return (int)SendMessageA(hWnd, IsListBox ? LB_ADDSTRING : CB_ADDSTRING, 0,
                           (LPARAM)(text ? text : ""));
}

int LISTCONTROL::GetSelection(int n) const {
  if (IsMultiSelection()) {
    int items[256];
    int count = (int)SendMessageA(hWnd, LB_GETSELITEMS, 256, (LPARAM)items);
    if (count < 0 || n < 0 || count < n + 1) return -1;
    return items[n];
  }
  if (n != 0) return -1;
  int index = (int)SendMessageA(hWnd, IsListBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
  return index < 0 ? -1 : index;
}

void LISTCONTROL::SetSelection(int index, bool select) {
  if (!IsListBox)
    SendMessageA(hWnd, CB_SETCURSEL, (WPARAM)(select ? index : -1), 0);
  else if (IsMultiSelection())
    SendMessageA(hWnd, LB_SETSEL, (WPARAM)select, (LPARAM)index);
  else
    SendMessageA(hWnd, LB_SETCURSEL, (WPARAM)(select ? index : -1), 0);
  SendMessageA(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(Id, 1), (LPARAM)hWnd);
}

STRING LISTCONTROL::GetItemText(int index) const {
  if (index == -1) index = GetSelection(0);
  if (index == -1) return STRING("");
  int length = (int)SendMessageA(hWnd, IsListBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, (WPARAM)index, 0);
  if (length < 0) return STRING("");
  STRING text;
  text.Make(length);
  if (!text.Buffer) return STRING("");
  int n = (int)SendMessageA(hWnd, IsListBox ? LB_GETTEXT : CB_GETLBTEXT, (WPARAM)index,
                            (LPARAM)text.Buffer);
  text.Truncate(n < 0 ? 0 : n > length ? length : n);
  return text;
}

LISTBOX::LISTBOX(HWND parent, int placeholderId, DWORD extraStyle)
    : LISTCONTROL(parent, placeholderId, "ListBox",
                  extraStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,
                  placeholderId, "LISTBOX", WS_EX_CLIENTEDGE) {}

DROPDOWNLIST::DROPDOWNLIST(HWND window, int id) : LISTCONTROL(window, id) {
  ASSERT_TEXT(IsDropdownList() || !IsValid(), "this->IsDropdownList() || !this->IsValid()");
}

DROPDOWNCOMBO::DROPDOWNCOMBO(HWND window, int id) : LISTCONTROL(window, id) {
  ASSERT_TEXT(IsDropdownCombo() || !IsValid(), "this->IsDropdownCombo() || !this->IsValid()");
}

HLINE3D::HLINE3D(HWND parent, int id)
    : WINDOW(WS_CHILD, nullptr, 0, 0, 100, 2, parent, id, 0, "OxLanWinClassHline3D", nullptr) {}

LRESULT HLINE3D::WndProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message != WM_PAINT) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(&ps);
  if (!dc) return 0;
  int width = GetSize().cx;
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, shadow);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, width, 0);
  SelectObject(dc, highlight);
  MoveToEx(dc, 0, 1, nullptr);
  LineTo(dc, width, 1);
  SelectObject(dc, old);
  DeleteObject(shadow);
  DeleteObject(highlight);
  EndPaint(&ps);
  return 1;
}
