// CONTROL and the typed controls: cheap views of a dialog's child controls (or controls the
// program creates and owns), with the few operations the setup needs; HLINE3D draws a separator.
#pragma once

#include "toolkit/windows_win32.h"

class CONTROL : public WINDOW {
 public:
  // Attaches to the child `id` of `window`, or to `window` itself when id is -1. Never owns.
  CONTROL(HWND window, int id);
  // Creates and owns a new child control at the given rectangle.
  CONTROL(HWND parent, int id, const char* className, DWORD style, int x, int y, int width,
          int height, const char* text, DWORD exStyle = 0);
  // Creates and owns a new child control in place of the control `placeholderId`, which is
  // destroyed; the new control takes the placeholder's rectangle and tab position.
  CONTROL(HWND parent, int id, const char* className, DWORD style, int placeholderId,
          const char* text, DWORD exStyle = 0);
  ~CONTROL() override = default;

  // Class `name` (case ignored) and, unless styleA is -1, a style low nibble of a, b or c.
  bool IsClass(const char* name, int styleA, int styleB, int styleC) const;
  bool IsPushButton() const { return IsClass("Button", 0, 8, 1); }
  bool IsDropdownList() const;
  bool IsDropdownCombo() const;
  int GetCheck() const { return (int)SendMessageA(hWnd, BM_GETCHECK, 0, 0); }
  // Sets the state and tells the parent, as a user's click would.
  void SetCheck(int state);

 private:
  void Create(HWND parent, int id, const char* className, DWORD style, const RECT& rect,
              const char* text, DWORD exStyle);
};

class CHECKBOX : public CONTROL {
 public:
  CHECKBOX(HWND window, int id) : CONTROL(window, id) {}
  ~CHECKBOX() override = default;
};

class RADIOBUTTON : public CONTROL {
 public:
  RADIOBUTTON(HWND window, int id) : CONTROL(window, id) {}
  ~RADIOBUTTON() override = default;
};

class ENTRYFIELD : public CONTROL {
 public:
  ENTRYFIELD(HWND window, int id) : CONTROL(window, id) {}
  ~ENTRYFIELD() override = default;
  void LimitText(int n) { SendMessageA(hWnd, EM_LIMITTEXT, (WPARAM)n, 0); }
  void SelectText(int start, int end) { SendMessageA(hWnd, EM_SETSEL, (WPARAM)start, (LPARAM)end); }
};

class SCROLLBAR : public CONTROL {
 public:
  SCROLLBAR(HWND window, int id) : CONTROL(window, id) {}
  ~SCROLLBAR() override = default;
};

class PROGRESSBAR : public CONTROL {
 public:
  PROGRESSBAR(HWND window, int id) : CONTROL(window, id) {}
  // Creates a visible progress bar with the range 0..100.
  PROGRESSBAR(HWND parent, int id, int x, int y, int width, int height);
  // The same in place of the placeholder control `placeholderId` of a page, which it replaces.
  PROGRESSBAR(HWND parent, int id, int placeholderId);
  ~PROGRESSBAR() override = default;
  // A percentage 0..100.
  void SetPos(int position) { SendMessageA(hWnd, 0x402, (WPARAM)position, 0); }
};

// A list box or a combo box; each operation sends the message of the control's kind.
class LISTCONTROL : public CONTROL {
 public:
  bool IsListBox;

  LISTCONTROL(HWND window, int id);
  ~LISTCONTROL() override = default;
  void ResetContent();
  int AddString(const char* text);
  // The n-th selected index (only n 0 for single selection); -1 when there is none.
  int GetSelection(int n) const;
  // Selects or deselects `index` and tells the parent about the selection change.
  void SetSelection(int index, bool select);
  // The text of entry `index`, or of the selection for -1; empty when there is none.
  STRING GetItemText(int index) const;

 protected:
  LISTCONTROL(HWND parent, int id, const char* className, DWORD style, int placeholderId,
              const char* text, DWORD exStyle);

 private:
  bool IsMultiSelection() const;
};

class LISTBOX : public LISTCONTROL {
 public:
  LISTBOX(HWND window, int id) : LISTCONTROL(window, id) {}
  // Replaces the placeholder control with a new list box of the same id.
  LISTBOX(HWND parent, int placeholderId, DWORD extraStyle);
  ~LISTBOX() override = default;
};

class DROPDOWNLIST : public LISTCONTROL {
 public:
  DROPDOWNLIST(HWND window, int id);
  ~DROPDOWNLIST() override = default;
};

class DROPDOWNCOMBO : public LISTCONTROL {
 public:
  DROPDOWNCOMBO(HWND window, int id);
  ~DROPDOWNCOMBO() override = default;
};

// An etched horizontal line, two pixels high; the owner positions it.
class HLINE3D : public WINDOW {
 public:
  HLINE3D(HWND parent, int id);
  ~HLINE3D() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
