// toolkit_child.exe: the program that the toolkit and frame tests start and drive with the pilot.
//   -MODE form     a form of toolkit controls; Next asks Yes/No, Yes ends with the state as exit code
//   -MODE assert   fails an assertion (info: -TOKEN value); exit code 5 when the program continues
//   -MODE crash    writes through a null pointer
//   -MODE hotkey   presses Ctrl+Shift+F9 in a toolkit window; exit code 7 afterwards
//   -MODE pages    Next replaces edit 1001 ("first page") by a new edit 1001 ("second page")
//                  after 250 ms, as a wizard changes pages; Cancel ends with exit code 0x100
// -NAME sets the application name (and with it the crash dump names). Frame options apply.
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "toolkit/msgbox.h"
#include "toolkit/wincontrols_win32.h"

namespace {
// Exit code bits of the form: which settings the user left when answering Yes.
enum {
  kPathSet = 1, kIconChecked = 2, kCustomChosen = 4, kBetaChosen = 8, kTwoChosen = 16, kFinished = 32
};

class FORM : public WINDOW {
 public:
  FORM()
      : WINDOW(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Toolkit form", 100, 100, 440, 330,
               nullptr, 0, 0, "OxLanToolkitForm") {}
  ~FORM() override {
    for (WINDOW* w : Owned) delete w;
  }

  int OnCreate() override {
    Own(new CONTROL(hWnd, 1001, "Edit", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10,
                    400, 22, "", 0));
    Own(new CONTROL(hWnd, 1002, "Button", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 40, 300, 20,
                    "Create a desktop icon", 0));
    Own(new CONTROL(hWnd, 1003, "Button", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10,
                    65, 150, 20, "Typical", 0));
    Own(new CONTROL(hWnd, 1004, "Button", WS_VISIBLE | BS_AUTORADIOBUTTON, 170, 65, 150, 20, "Custom", 0));
    CONTROL(hWnd, 1003).SetCheck(BST_CHECKED);
    // The list takes the place (and tab position) of a grey placeholder rectangle.
    CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 10, 95, 190, 80, hWnd,
                    (HMENU)1005, nullptr, nullptr);
    LISTBOX* list = new LISTBOX(hWnd, 1005, 0);
    Own(list);
    for (const char* item : {"Alpha", "Beta", "Gamma"}) list->AddString(item);
    Own(new CONTROL(hWnd, 1006, "ComboBox", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 220,
                    95, 190, 120, "", 0));
    DROPDOWNLIST combo(hWnd, 1006);
    for (const char* item : {"One", "Two", "Three"}) combo.AddString(item);
    combo.SetSelection(0, true);
    HLINE3D* line = new HLINE3D(hWnd, 1008);
    Own(line);
    line->Move(10, 190, 400, 2);
    line->Show(SW_SHOW);
    PROGRESSBAR* bar = new PROGRESSBAR(hWnd, 1007, 10, 200, 400, 18);
    Own(bar);
    bar->SetPos(40);
    Own(new CONTROL(hWnd, 149, "Button", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 230, 250, 90, 26,
                    "&Next >", 0));
    Own(new CONTROL(hWnd, IDCANCEL, "Button", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 330, 250, 90, 26,
                    "Cancel", 0));
    FocusFirstControl();
    return 1;
  }

  int OnButton(int id) override {
    if (id == IDCANCEL) {
      PostQuitMessage(0x100);
      return 1;
    }
    if (id != 149) return 0;
    if (!WINOXLAN::YesNoMsgBox(hWnd, nullptr, "Finish with\r\nthese settings?")) return 1;
    int code = kFinished;
    if (CONTROL(hWnd, 1001).GetText() == "C:\\Program Files\\Demo") code |= kPathSet;
    if (CONTROL(hWnd, 1002).GetCheck() == BST_CHECKED) code |= kIconChecked;
    if (CONTROL(hWnd, 1004).GetCheck() == BST_CHECKED) code |= kCustomChosen;
    if (LISTCONTROL(hWnd, 1005).GetItemText(-1) == "Beta") code |= kBetaChosen;
    if (LISTCONTROL(hWnd, 1006).GetItemText(-1) == "Two") code |= kTwoChosen;
    PostQuitMessage(code);
    return 1;
  }

  int OnClose() override {
    PostQuitMessage(0x200);
    return 1;
  }

 private:
  void Own(WINDOW* w) { Owned.push_back(w); }
  std::vector<WINDOW*> Owned;
};

// Two pages in turn: the control that a script waits on is replaced while it waits.
class PAGES : public WINDOW {
 public:
  PAGES()
      : WINDOW(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Toolkit pages", 100, 100, 440, 200,
               nullptr, 0, 0, "OxLanToolkitPages") {}

  int OnCreate() override {
    Page("first page");
    CreateWindowExA(0, "Button", "&Next >", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 230, 120, 90, 26, hWnd,
                    (HMENU)149, nullptr, nullptr);
    CreateWindowExA(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 330, 120, 90, 26, hWnd,
                    (HMENU)IDCANCEL, nullptr, nullptr);
    return 1;
  }
  int OnButton(int id) override {
    if (id == IDCANCEL) PostQuitMessage(0x100);
    if (id == 149) SetTimer(hWnd, 1, 250, nullptr);
    return 1;
  }
  int OnTimer(UINT_PTR id) override {
    KillTimer(hWnd, id);
    DestroyWindow(GetDlgItem(hWnd, 1001));
    Page("second page");
    return 1;
  }

 private:
  void Page(const char* text) {
    CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 400, 22, hWnd, (HMENU)1001,
                    nullptr, nullptr);
  }
};

template <class FORMTYPE>
int RunForm() {
  FORMTYPE form;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(form.Hwnd(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}

int PressCrashHotKey() {
  WINDOW window(WS_OVERLAPPEDWINDOW, "Hot key", 0, 0, 200, 100);
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  SendMessageA(window.Hwnd(), WM_KEYDOWN, VK_F9, 0);
  return 7;
}

int ChildMain(int argc, char** argv, char** /*envp*/) {
  STRING name = GetArgValue("NAME", 0);
  OXLANAPP::SetApplication(STRING(argv[0]), STRING("setup"), STRING("1.00"),
                           name.IsEmpty() ? "ToolkitChild" : name.Buffer);
  STRING mode = GetArgValue("MODE", 0);
  if (mode == "form") return RunForm<FORM>();
  if (mode == "pages") return RunForm<PAGES>();
  if (mode == "assert") {
    ASSERT_INFO(argc < 0, "token %s", GetArgValue("TOKEN", 0).Safe());
    return 5;
  }
  if (mode == "crash") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 6;
  }
  if (mode == "hotkey") return PressCrashHotKey();
  return 2;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return OXLANAPP::Start(instance, ChildMain);
}
