// WINDOW: the dispatcher's routing of messages to handlers, creation and ownership, the message
// pumps and the geometry helpers, on real windows of this process.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "toolkit/wincontrols_win32.h"

namespace {

// Records every handler call as text; each handler returns Results[name] (1 when not given).
class RECORDER : public WINDOW {
 public:
  std::vector<std::string> Calls;
  std::map<std::string, int> Results;

  explicit RECORDER(int id = 0, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr)
      : WINDOW(style, "Recorder", 20, 20, 300, 200, parent, id, 0, "OxLanTestRecorder") {}
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& call : Calls) n += call == name;
    return n;
  }

  int Rec(const std::string& name, const std::string& detail = "") {
    Calls.push_back(detail.empty() ? name : name + " " + detail);
    auto it = Results.find(name);
    return it == Results.end() ? 1 : it->second;
  }
  static std::string N(long long v) { return std::to_string(v); }

  int OnCreate() override { return Rec("OnCreate"); }
  int OnActivate() override { return Rec("OnActivate"); }
  int OnDeactivate() override { return Rec("OnDeactivate"); }
  int OnMenu(int id) override { return Rec("OnMenu", N(id)); }
  int OnButton(int id) override { return Rec("OnButton", N(id)); }
  int OnControl(int code, CONTROL& control, INT_PTR data) override {
    return Rec("OnControl", N(code) + " " + N(control.Id) + " " + N(data));
  }
  int OnScroll(int code, CONTROL& /*control*/, int position) override {
    return Rec("OnScroll", N(code) + " " + N(position));
  }
  int OnKey(const KEYEVENT& e) override { return Rec("OnKey", N(e.Message) + " " + N(e.Key)); }
  int OnTimer(UINT_PTR id) override { return Rec("OnTimer", N((long long)id)); }
  int OnMove() override { return Rec("OnMove"); }
  int OnSize() override { return Rec("OnSize"); }
  int OnSizing(RECT* /*rect*/, int edges) override { return Rec("OnSizing", N(edges)); }
  int OnShow() override { return Rec("OnShow"); }
  int OnHide() override { return Rec("OnHide"); }
  int OnSetFocus() override { return Rec("OnSetFocus"); }
  int OnKillFocus() override { return Rec("OnKillFocus"); }
  int OnMinimize() override { return Rec("OnMinimize"); }
  int OnRestore() override { return Rec("OnRestore"); }
  int OnMouse(UINT message, int x, int y, int extra) override {
    return Rec("OnMouse", N(message) + " " + N(x) + " " + N(y) + " " + N(extra));
  }
  int OnDropFiles(int count, STRINGARRAY& names) override {
    std::string list;
    for (int i = 0; i < names.Count(); i++) list += std::string(" ") + names.GetItem(i)->Safe();
    return Rec("OnDropFiles", N(count) + list);
  }
  int OnClose() override { return Rec("OnClose"); }
  int OnDestroy() override { return Rec("OnDestroy"); }
  int OnUserMessage(UINT message, WPARAM, LPARAM) override { return Rec("OnUserMessage", N(message)); }
  int OnHelp() override { return Rec("OnHelp"); }
};

// Its own WndProc bypasses the dispatcher entirely.
class BYPASS : public RECORDER {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcA(hWnd, message, wParam, lParam);
  }
};

void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND Child(HWND parent, const char* cls, int id, DWORD style = 0) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, parent,
                         (HMENU)(INT_PTR)id, nullptr, nullptr);
}

DWORD WINAPI SignalLater(void* event) {
  Sleep(150);
  SetEvent((HANDLE)event);
  return 0;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc = {sizeof icc, 0x7FF};
    InitCommonControlsEx(&icc);
    Drain();
  }
};

TEST_F(Windows, CreationIsAnnouncedOnceTheLoopRuns) {
  RECORDER w(4711);
  ASSERT_TRUE(w.IsValid());
  EXPECT_TRUE(w.AutoDestroy);
  EXPECT_TRUE(w.Calls.empty()) << "OnCreate must wait for the message loop";
  Drain();
  EXPECT_EQ(w.Calls, std::vector<std::string>{"OnCreate"});
  EXPECT_EQ(w.GetText(), "Recorder");
  EXPECT_EQ(w.GetClassName(), "OxLanTestRecorder");
}

TEST_F(Windows, DispatcherRoutesMessagesToHandlers) {
  RECORDER w;
  Drain();
  HWND button = Child(w.Hwnd(), "Button", 300, BS_PUSHBUTTON);
  HWND help = Child(w.Hwnd(), "Button", IDHELP, BS_DEFPUSHBUTTON);
  HWND check = Child(w.Hwnd(), "Button", 301, BS_AUTOCHECKBOX);
  HWND edit = Child(w.Hwnd(), "Edit", 302);
  HWND list = Child(w.Hwnd(), WC_LISTVIEWA, 303);
  HWND tab = Child(w.Hwnd(), WC_TABCONTROLA, 304);
  HWND updown = Child(w.Hwnd(), UPDOWN_CLASSA, 305);
  HWND scroll = Child(w.Hwnd(), "ScrollBar", 306, SBS_HORZ);
  SetScrollRange(scroll, SB_CTL, 10, 50, FALSE);

  NMHDR dbl = {list, 303, (UINT)NM_DBLCLK};
  NMLISTVIEW column = {};
  column.hdr = {list, 303, (UINT)LVN_COLUMNCLICK};
  column.iItem = -1;
  column.iSubItem = 2;
  NMHDR changing = {tab, 304, (UINT)TCN_SELCHANGING};
  NMHDR other = {list, 303, (UINT)LVN_BEGINDRAG};
  NMUPDOWN delta = {};
  delta.hdr = {updown, 305, (UINT)UDN_DELTAPOS};
  delta.iPos = 5;
  delta.iDelta = 2;
  POINT origin = {0, 0};
  ClientToScreen(w.Hwnd(), &origin);
  LPARAM atOrigin = MAKELPARAM(origin.x, origin.y);

  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::map<std::string, int> results;
    V expect;
    LRESULT result;
  } cases[] = {
      {"restored size", WM_SIZE, SIZE_RESTORED, 0, {}, {"OnRestore", "OnSize"}, 1},
      {"restore result ignored", WM_SIZE, SIZE_RESTORED, 0, {{"OnRestore", 7}, {"OnSize", 0}},
       {"OnRestore", "OnSize"}, 0},
      {"maximized", WM_SIZE, SIZE_MAXIMIZED, 0, {}, {"OnSize"}, 1},
      {"minimized", WM_SIZE, SIZE_MINIMIZED, 0, {}, {"OnMinimize"}, 1},
      {"move", WM_MOVE, 0, 0, {}, {"OnMove"}, 1},
      {"wheel up", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), atOrigin, {}, {"OnMouse 522 0 0 1"}, 1},
      {"wheel down two", WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-240), atOrigin, {}, {"OnMouse 522 0 0 -2"}, 1},
      {"partial wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 60), atOrigin, {}, {"OnMouse 522 0 0 0"}, 1},
      {"mouse move signed", WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(-5, 7), {}, {"OnMouse 512 -5 7 4"}, 1},
      {"right button", WM_RBUTTONUP, 0, MAKELPARAM(3, 4), {}, {"OnMouse 517 3 4 0"}, 1},
      {"sizing top left", WM_SIZING, WMSZ_TOPLEFT, 0, {}, {"OnSizing 5"}, 1},
      {"sizing bottom right", WM_SIZING, WMSZ_BOTTOMRIGHT, 0, {}, {"OnSizing 10"}, 1},
      {"sizing top", WM_SIZING, WMSZ_TOP, 0, {}, {"OnSizing 4"}, 1},
      {"scroll bottom without range", WM_HSCROLL, SB_BOTTOM, 0, {}, {"OnScroll 4 100"}, 1},
      {"scroll top without range", WM_VSCROLL, SB_TOP, 0, {}, {"OnScroll 4 0"}, 1},
      {"scroll bottom of a bar", WM_HSCROLL, SB_BOTTOM, (LPARAM)scroll, {}, {"OnScroll 4 50"}, 1},
      {"scroll thumb", WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), (LPARAM)scroll, {}, {"OnScroll 5 33"}, 1},
      {"end scroll", WM_HSCROLL, SB_ENDSCROLL, (LPARAM)scroll, {}, {}, 0},
      {"user message", 0x450, 0, 0, {}, {"OnUserMessage 1104"}, 1},
      {"last user message", 0x500, 0, 0, {}, {"OnUserMessage 1280"}, 1},
      {"WM_USER is not one", WM_USER, 0, 0, {}, {}, 0},
      {"activate", WM_ACTIVATE, WA_ACTIVE, 0, {}, {"OnActivate"}, 1},
      {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0, {{"OnDeactivate", 0}}, {"OnDeactivate"}, 0},
      {"show", WM_SHOWWINDOW, 1, 0, {}, {"OnShow"}, 1},
      {"hide", WM_SHOWWINDOW, 0, 0, {}, {"OnHide"}, 1},
      {"timer", WM_TIMER, 77, 0, {}, {"OnTimer 77"}, 1},
      {"close", WM_CLOSE, 0, 0, {}, {"OnClose"}, 1},
      {"help", WM_HELP, 0, 0, {}, {"OnHelp"}, 1},
      {"erase background", WM_ERASEBKGND, 0, 0, {}, {}, 1},
      {"query end session", WM_QUERYENDSESSION, 0, 0, {}, {}, 1},
      {"key", WM_KEYDOWN, 'A', 0, {}, {"OnKey 256 65"}, 1},
      {"system char", WM_SYSCHAR, 'x', 0, {}, {"OnKey 262 120"}, 1},
      {"menu", WM_COMMAND, MAKEWPARAM(40001, 0), 0, {}, {"OnMenu 40001"}, 1},
      {"accelerator", WM_COMMAND, MAKEWPARAM(40002, 1), 0, {}, {"OnMenu 40002"}, 1},
      {"push button", WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), (LPARAM)button, {}, {"OnButton 300"}, 1},
      {"unhandled push button", WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), (LPARAM)button,
       {{"OnButton", 0}}, {"OnButton 300", "OnControl 0 300 0"}, 1},
      {"help button", WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), (LPARAM)help, {}, {"OnHelp"}, 1},
      {"check box click", WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), (LPARAM)check, {}, {"OnControl 0 301 0"}, 1},
      {"edit change", WM_COMMAND, MAKEWPARAM(302, EN_CHANGE), (LPARAM)edit, {}, {"OnControl 768 302 0"}, 1},
      {"edit kill focus", WM_COMMAND, MAKEWPARAM(302, EN_KILLFOCUS), (LPARAM)edit, {}, {"OnControl 512 302 0"}, 1},
      {"edit set focus", WM_COMMAND, MAKEWPARAM(302, EN_SETFOCUS), (LPARAM)edit, {}, {}, 0},
      {"list view double click", WM_NOTIFY, 303, (LPARAM)&dbl, {}, {"OnControl -3 303 0"}, 1},
      {"list view column", WM_NOTIFY, 303, (LPARAM)&column, {}, {"OnControl -108 303 2"}, 1},
      {"list view other code", WM_NOTIFY, 303, (LPARAM)&other, {}, {}, 0},
      {"tab changing", WM_NOTIFY, 304, (LPARAM)&changing, {}, {}, 1},
      {"up-down delta", WM_NOTIFY, 305, (LPARAM)&delta, {}, {"OnControl -722 305 7"}, 1},
      {"null notify", WM_NOTIFY, 0, 0, {}, {}, 0},
  };
  for (Case& c : cases) {
    w.Calls.clear();
    w.Results = c.results;
    LRESULT r = SendMessageA(w.Hwnd(), c.message, c.wParam, c.lParam);
    EXPECT_EQ(w.Calls, c.expect) << c.what;
    EXPECT_EQ(r, c.result) << c.what;
  }
}

// A drop of `names` as the shell hands it over (the receiver frees it with DragFinish).
HDROP MakeDrop(const std::vector<std::string>& names) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& n : names) size += n.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* at = reinterpret_cast<char*>(drop + 1);
  for (const std::string& n : names) {
    memcpy(at, n.c_str(), n.size() + 1);
    at += n.size() + 1;
  }
  GlobalUnlock(memory);
  return (HDROP)memory;
}

TEST_F(Windows, DroppedFilesArriveAsNames) {
  RECORDER w;
  Drain();
  w.Calls.clear();
  SendMessageA(w.Hwnd(), WM_DROPFILES, (WPARAM)MakeDrop({"C:\\a.txt", "D:\\dir\\b \xE4.doc"}), 0);
  EXPECT_EQ(w.Calls, std::vector<std::string>{"OnDropFiles 2 C:\\a.txt D:\\dir\\b \xE4.doc"});
}

TEST_F(Windows, HookRunsFirstAndItsResultIsCombined) {
  static std::vector<std::string>* calls = nullptr;
  RECORDER w;
  Drain();
  w.Calls.clear();
  calls = &w.Calls;
  w.MsgHook = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == 0x460) calls->push_back("hook");
    return message == 0x460 ? 0x10 : 0;
  };
  w.Results["OnUserMessage"] = 0x01;
  EXPECT_EQ(SendMessageA(w.Hwnd(), 0x460, 0, 0), 0x11);
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"hook", "OnUserMessage 1120"}));
  w.Destroy();
  EXPECT_EQ(w.MsgHook, nullptr) << "destroying the window clears the hook";
  EXPECT_EQ(w.Calls.back(), "OnDestroy");
}

TEST_F(Windows, OnDestroyRunsEvenWhenWndProcBypassesTheDispatcher) {
  BYPASS w;
  Drain();
  w.Calls.clear();
  w.Destroy();
  EXPECT_EQ(w.Calls, std::vector<std::string>{"OnDestroy"});
  EXPECT_FALSE(w.IsValid());
}

// Its OnDestroy destroys another toolkit window, as a frame destroys its page.
class DESTROYER : public RECORDER {
 public:
  WINDOW* Other = nullptr;
  int OnDestroy() override {
    if (Other) Other->Destroy();
    return Rec("OnDestroy");
  }
};

TEST_F(Windows, OnDestroyOnceAndNoHandleOfADestroyedWindow) {
  RECORDER other;
  DESTROYER first;
  first.Other = &other;
  Drain();
  first.Destroy();
  EXPECT_EQ(first.Count("OnDestroy"), 1) << "destroying another window inside OnDestroy";
  EXPECT_EQ(other.Count("OnDestroy"), 1);
  EXPECT_EQ(other.Hwnd(), nullptr);

  // A child destroyed together with its parent lets go of its handle.
  RECORDER parent;
  RECORDER child(7, WS_CHILD | WS_VISIBLE, parent.Hwnd());
  ASSERT_NE(child.Hwnd(), nullptr);
  Drain();
  parent.Destroy();
  EXPECT_EQ(child.Count("OnDestroy"), 1);
  EXPECT_EQ(child.Hwnd(), nullptr) << "the child keeps the handle of a destroyed window";
}

TEST_F(Windows, ViewsOfHandlesAndTheirIds) {
  WINDOW none((HWND) nullptr);
  EXPECT_EQ(none.Id, -1);
  EXPECT_FALSE(none.IsValid());
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT r = none.GetRect();
  EXPECT_TRUE(EqualRect(&r, &work)) << "a window without handle measures the work area";

  RECORDER toolkit(4711);
  EXPECT_EQ(WINDOW(toolkit.Hwnd()).Id, 4711) << "asked through WMU_QUERYID";
  HWND foreign = CreateWindowExA(0, "Static", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  EXPECT_EQ(WINDOW(foreign).Id, 0);
  HWND child = Child(toolkit.Hwnd(), "Edit", 55);
  EXPECT_EQ(WINDOW(child).Id, 55);
  DestroyWindow(foreign);
}

TEST_F(Windows, CopiesNeverOwnTheHandle) {
  RECORDER original;
  {
    WINDOW copy(original);
    EXPECT_FALSE(copy.AutoDestroy);
    WINDOW assigned;
    assigned = original;
    EXPECT_FALSE(assigned.AutoDestroy);
    EXPECT_EQ(assigned.Hwnd(), original.Hwnd());
  }
  EXPECT_TRUE(original.IsValid()) << "the copies' end leaves the window alive";
  HWND h = original.Hwnd();
  {
    RECORDER scoped;
    h = scoped.Hwnd();
    EXPECT_TRUE(IsWindow(h));
  }
  EXPECT_FALSE(IsWindow(h)) << "an owner destroys its window";
}

TEST_F(Windows, WinProcessMessagesUsesPartOfTheBudget) {
  RECORDER w;
  Drain();
  w.Calls.clear();
  PostMessageA(w.Hwnd(), 0x470, 0, 0);
  PostMessageA(w.Hwnd(), 0x471, 0, 0);
  EXPECT_EQ(WINDOW::WinProcessMessages(5), 3);
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"OnUserMessage 1136", "OnUserMessage 1137"}));
  for (int i = 0; i < 4; i++) PostMessageA(w.Hwnd(), 0x472, 0, 0);
  EXPECT_EQ(WINDOW::WinProcessMessages(3), 0) << "the budget limits the dispatching";
  EXPECT_EQ(WINDOW::WinProcessMessages(3), 2);
}

TEST_F(Windows, WinWaitForSingleObject) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int failures = gAssertFailures;
  EXPECT_FALSE(WINDOW::WinWaitForSingleObject(event, 0));
  EXPECT_EQ(gAssertFailures, failures) << "a time-out is no failure";

  // Messages arriving during the wait are dispatched; the signal ends it.
  RECORDER w;
  Drain();
  w.Calls.clear();
  PostMessageA(w.Hwnd(), 0x480, 0, 0);
  HANDLE thread = CreateThread(nullptr, 0, SignalLater, event, 0, nullptr);
  EXPECT_TRUE(WINDOW::WinWaitForSingleObject(event, 5000));
  EXPECT_EQ(w.Calls, std::vector<std::string>{"OnUserMessage 1152"});
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(event);

  EXPECT_FALSE(WINDOW::WinWaitForSingleObject(nullptr, 0));
  EXPECT_EQ(gAssertFailures, failures + 1);
  EXPECT_STREQ(gLastAssertion, "rc");
}

TEST_F(Windows, CenterOverKeepsTheWindowOnTheDesktop) {
  RECT desk = WINDOW::GetDesktopRect();
  int dw = desk.right - desk.left, dh = desk.bottom - desk.top;
  RECORDER reference(0, WS_POPUP | WS_VISIBLE);
  reference.Move(100, 80, 400, 300);
  RECORDER w(0, WS_POPUP);
  w.Move(0, 0, 200, 100);
  w.CenterOver(reference.Hwnd());
  RECT r = w.GetRect();
  EXPECT_EQ(r.left, 100 + (400 - 200) / 2);
  EXPECT_EQ(r.top, 80 + (300 - 100) / 2);

  reference.Move(dw - 100, dh - 50, 100, 50);
  w.CenterOver(reference.Hwnd());
  r = w.GetRect();
  EXPECT_EQ(r.left, dw - 200) << "clamped at the right edge";
  EXPECT_EQ(r.top, dh - 100) << "clamped at the bottom";

  w.Move(0, 0, dw + 300, dh + 200);
  w.CenterOver(reference.Hwnd());
  r = w.GetRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);

  reference.Show(SW_HIDE);
  w.Move(0, 0, 200, 100);
  w.CenterOver(reference.Hwnd());
  r = w.GetRect();
  RECT work = WINDOW((HWND) nullptr).GetRect();
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 200) / 2) << "hidden reference: the desktop";
}

TEST_F(Windows, GeometryAndStyleHelpers) {
  RECORDER parent(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  CONTROL child(parent.Hwnd(), 700, "Static", WS_VISIBLE, 10, 20, 30, 40, "child");
  RECT r = child.GetRect();
  EXPECT_EQ(r.left, 10) << "a child measures in its parent's client coordinates";
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(child.GetSize().cx, 30);
  child.Move(15, 25);
  EXPECT_EQ(child.GetRect().left, 15);
  EXPECT_EQ(child.GetSize().cy, 40) << "-1 keeps the size";
  EXPECT_EQ(child.GetTopLevel(), parent.Hwnd());
  EXPECT_EQ(child.GetOwnerWindow().Hwnd(), parent.Hwnd());
  EXPECT_TRUE(child.IsChildStyle());
  child.AddStyle(WS_DISABLED);
  EXPECT_FALSE(child.IsEnabled());
  child.RemoveStyle(WS_DISABLED);
  EXPECT_TRUE(child.IsEnabled());

  ShowWindow(parent.Hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(parent.IsMinimized());
  parent.Show(SW_SHOWNORMAL);
  EXPECT_FALSE(parent.IsMinimized()) << "showing a minimised window restores it";

  int failures = gAssertFailures;
  WINDOW empty;
  RECT client = empty.GetClientRect();
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(gAssertFailures, failures + 1);
  EXPECT_STREQ(gLastAssertion, "this->hWnd!=HWND_DESKTOP");
  child.SetZOrder(-1, parent.Hwnd());
  EXPECT_STREQ(gLastAssertion, "topbottom==+1");
}

TEST_F(Windows, FocusFirstControlSkipsWhatATabWouldSkip) {
  RECORDER w(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  w.SetForeground(false);
  Child(w.Hwnd(), "Static", 801, WS_TABSTOP);
  Child(w.Hwnd(), "Edit", 802, WS_TABSTOP | WS_DISABLED);
  Child(w.Hwnd(), "Edit", 803);
  HWND first = Child(w.Hwnd(), "Button", 804, WS_TABSTOP | BS_AUTORADIOBUTTON);
  HWND second = Child(w.Hwnd(), "Button", 805, BS_AUTORADIOBUTTON);
  SendMessageA(second, BM_SETCHECK, BST_CHECKED, 0);
  // Checking gave the button a tab stop; without one, being checked is enough.
  SetWindowLongA(second, GWL_STYLE, GetWindowLongA(second, GWL_STYLE) & ~WS_TABSTOP);
  EXPECT_EQ(w.FocusFirstControl(), 805) << "of the radio buttons only the checked one";
  EXPECT_EQ(GetFocus(), second);
  SendMessageA(second, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(first, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(w.FocusFirstControl(), 804);
  RECORDER bare;
  EXPECT_EQ(bare.FocusFirstControl(), 0);
}

TEST_F(Windows, RunModalWindowDisablesTheOwnerWhileItRuns) {
  RECORDER owner(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  WINDOW popup(WS_POPUP | WS_CAPTION, "Modal", 50, 50, 200, 100, owner.Hwnd(), 0, 0, "OxLanTestModal");
  static HWND ownerHandle;
  ownerHandle = owner.Hwnd();
  int result = popup.RunModalWindow(false, [](WINDOW* self) {
    EXPECT_FALSE(IsWindowEnabled(ownerHandle));
    EXPECT_TRUE(IsWindowVisible(self->Hwnd()));
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(popup.Hwnd())) << "hidden again afterwards";
  result = popup.RunModalWindow(true, [](WINDOW* self) { return IsWindowVisible(self->Hwnd()) ? 1 : 2; });
  EXPECT_EQ(result, 2) << "keeping the visibility does not show it";
}

}  // namespace
