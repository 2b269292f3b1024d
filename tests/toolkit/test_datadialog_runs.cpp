// Modal runs of dialogs and data dialogs, driven by the pilot as a user would drive them, with
// screen shots in the build folder; the folder browser and the program-start action; the modal
// loop's own rules (Ctrl+Tab, foreign and quit messages, a window destroyed during its run).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/stringarray.h"
#include "tests/support/testtext.h"
#include "tests/toolkit/test_datadialog_fixture.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {
// Ends a run that a failed script would leave waiting, so that the test fails instead of hanging.
class WATCHDOG {
 public:
  WATCHDOG(HWND dialog, DWORD ms) : Dialog(dialog), Ms(ms), Stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    Thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~WATCHDOG() {
    SetEvent(Stop);
    WaitForSingleObject(Thread, INFINITE);
    CloseHandle(Thread);
    CloseHandle(Stop);
  }
  bool Fired = false;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    WATCHDOG* w = static_cast<WATCHDOG*>(self);
    if (WaitForSingleObject(w->Stop, w->Ms) == WAIT_TIMEOUT) {
      w->Fired = true;
      PostMessageA(w->Dialog, WMU_ENDMODAL, (WPARAM)-99, 0);
    }
    return 0;
  }
  HWND Dialog;
  DWORD Ms;
  HANDLE Stop, Thread;
};

struct PILOTED {
  int Result = 0;
  int PilotExit = -1;
  std::string Report;
};

// Runs `dialog` modally while the pilot plays `script` against this process.
PILOTED RunWithPilot(DIALOG& dialog, const std::string& script) {
  PILOTED run;
  PILOTSESSION pilot(script);
  WATCHDOG dog(dialog.Hwnd(), 40000);
  run.Result = dialog.Execute(false);
  run.PilotExit = pilot.Finish(&run.Report);
  return run;
}

// DLG_DATA with an entry, two radio items on one variable, a list in a placeholder, a push
// action and a rule that disables OK while the entry is empty.
struct BOUNDDIALOG {
  STRING Folder{"C:\\Program Files\\Demo"};
  STRING Choice{"1"};
  STRING Index{"abc"};
  STRINGARRAY Choices;
  DATADIALOGBOX Box{DLG_DATA, nullptr};

  BOUNDDIALOG() {
    for (const char* c : {"Alpha", "Beta", "Gamma"}) Choices.Add(STRING(c));
    Box.AddItem(new DATAENTRY(IDC_FOLDER, &Folder, 200));
    Box.AddItem(new DATARADIO(IDC_TYPICAL, &Choice, 0));
    Box.AddItem(new DATARADIO(IDC_CUSTOM, &Choice, 1));
    Box.AddItem(new DATALIST(IDC_LISTRECT, &Index, &Choices));
    Box.AddDisableItem(nullptr, IDOK, nullptr, IDC_FOLDER, DDC_NOTSET, "");
  }
};

class RunsTest : public DataDialogTest {};

TEST_F(RunsTest, TheUserAcceptsCancelsClosesOrPressesAnUnboundButton) {
  struct {
    const char* What;
    const char* Script;
    int Result;
    const char* Folder;
    const char* Choice;
    const char* Index;
  } cases[] = {
      {"OK reads every control back",
       "wait \"Data dialog test\"; settext 202 \"C:\\Target\"; click 204; select 206 Gamma; "
       "shot datadialog-accepted; click 1",
       IDOK, "C:\\Target", "0", "2"},
      {"Cancel leaves every variable as it was",
       "wait \"Data dialog test\"; settext 202 \"C:\\Changed\"; click 204; select 206 Beta; "
       "shot datadialog-cancelled; click 2",
       0, "C:\\Program Files\\Demo", "1", "abc"},
      {"a push button without an item ends the run with its id",
       "wait \"Data dialog test\"; settext 202 \"C:\\Extra\"; click 112", IDC_EXTRA, "C:\\Extra",
       "1", "0"},
      {"closing the window ends with 0 and keeps what was entered",
       "wait \"Data dialog test\"; settext 202 \"C:\\Closed\"; close", 0, "C:\\Closed", "1", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    BOUNDDIALOG d;
    PILOTED run = RunWithPilot(d.Box, c.Script);
    EXPECT_EQ(0, run.PilotExit) << run.Report;
    EXPECT_EQ(c.Result, run.Result);
    EXPECT_STREQ(c.Folder, d.Folder.Safe());
    EXPECT_STREQ(c.Choice, d.Choice.Safe());
    EXPECT_STREQ(c.Index, d.Index.Safe());
    // Put showed the variables: the second radio button was checked when the pilot looked.
    EXPECT_TRUE(Contains(run.Report, "[205] Button \"&Custom\" checked")) << run.Report;
    EXPECT_FALSE(IsWindowVisible(d.Box.Hwnd())) << "the run hides the dialog again";
  }
}

TEST_F(RunsTest, TheDisableRuleFollowsWhatTheUserTypes) {
  BOUNDDIALOG d;
  PILOTED run = RunWithPilot(d.Box,
                             "wait \"Data dialog test\"; settext 202 \"\"; dump; shot datadialog-rule-empty; "
                             "settext 202 \"D:\\Data\"; dump; click 1");
  EXPECT_EQ(0, run.PilotExit) << run.Report;
  EXPECT_EQ(IDOK, run.Result);
  const std::string ok = "[1] Button \"OK\"";
  size_t empty = run.Report.find(ok + " disabled");
  ASSERT_NE(std::string::npos, empty) << run.Report;
  // The dump after the new text shows OK enabled again (no state behind its text).
  size_t again = run.Report.find(ok, empty + ok.size());
  ASSERT_NE(std::string::npos, again) << run.Report;
  EXPECT_NE(' ', run.Report[again + ok.size()]) << run.Report.substr(again, 40);
  EXPECT_STREQ("D:\\Data", d.Folder.Safe());
}

TEST_F(RunsTest, TheFolderBrowserIsCancelledThenAcceptedAtADriveRoot) {
  BOUNDDIALOG d;
  STRING title("Choose the folder|not part of the title");
  d.Box.AddItem(new DATAPUSH(IDC_BROWSE, &title, DATADIALOG::BrowseForFolderCallback, 0, IDC_FOLDER));
  // Run is disabled while the entry holds the bare drive.
  d.Box.AddDisableItem(nullptr, IDC_RUN, nullptr, IDC_FOLDER, DDC_EQUAL, "C:");
  PILOTED run = RunWithPilot(
      d.Box,
      "wait \"Data dialog test\"; settext 202 \"C:\\windows\"; click 110; "
      "wait \"Browse for Folder\"; shot datadialog-browse; click 2; waitgone; "
      "wait \"Data dialog test\"; expect 202 \"C:\\windows\"; "
      "settext 202 \"C:\\\"; click 110; wait \"Browse for Folder\"; click 1; waitgone; "
      "wait \"Data dialog test\"; expect 202 \"C:\"; shot datadialog-browsed; click 1");
  EXPECT_EQ(0, run.PilotExit) << run.Report;
  EXPECT_EQ(IDOK, run.Result);
  EXPECT_STREQ("C:", d.Folder.Safe());
  EXPECT_FALSE(Enabled(d.Box.Hwnd(), IDC_RUN)) << "setting the chosen folder notifies the rules";
  EXPECT_TRUE(Contains(run.Report, "Choose the folder")) << run.Report;
  EXPECT_FALSE(Contains(run.Report, "not part of the title")) << run.Report;
}

TEST_F(RunsTest, TheRunProgramActionOpensWithTheShell) {
  std::string probe = PilotProgramPath("startprobe.exe");
  remove("startprobe.out");
  STRING program(probe.c_str());
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATAPUSH(IDC_RUN, &program, DATADIALOG::RunProgramCallback, 0, 0));
  box.Put();
  EXPECT_EQ(1, box.PressItem(IDC_RUN));
  std::string written;
  for (int i = 0; i < 100 && written.empty(); i++) {
    Sleep(100);
    std::ifstream in("startprobe.out");
    std::stringstream text;
    text << in.rdbuf();
    written = text.str();
  }
  ASSERT_FALSE(written.empty()) << "the program did not run";
  // It ran in the current directory.
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_TRUE(Contains(written, std::string(cwd) + "\n")) << written;
  remove("startprobe.out");
  STRING missing("C:\\no-such-folder\\no-such-program.exe");
  EXPECT_EQ(0, DATADIALOG::RunProgramCallback(0, 0, box.Hwnd(), missing));
}

TEST_F(RunsTest, APageInsideAFrameWorksLikeAWizardStep) {
  STRING directory("");
  DATADIALOGBOX frame(DLG_FRAME, nullptr);
  ASSERT_TRUE(frame.IsValid());
  DATADIALOG* page = new DATADIALOG(DLG_PAGE, frame.Hwnd());
  ASSERT_TRUE(page->IsValid());
  CONTROL area(frame.Hwnd(), IDC_PAGEAREA);
  page->RemoveStyle(WS_BORDER);
  page->SetRect(area.GetRect());
  page->AddExStyle(WS_EX_CONTROLPARENT);
  page->Show(SW_SHOWNORMAL);
  page->AddItem(new DATAENTRY(IDC_PAGEENTRY, &directory, 100));
  page->AddDisableItem(nullptr, IDC_PAGEBUTTON, nullptr, IDC_PAGEENTRY, DDC_NOTSET, "");
  page->Put();
  EXPECT_FALSE(Enabled(page->Hwnd(), IDC_PAGEBUTTON));
  PILOTED run = RunWithPilot(frame,
                             "wait \"Frame test\"; settext 1001 \"C:\\Target\"; check 1003; "
                             "expect 1001 \"C:\\Target\"; shot datadialog-page; click 149");
  page->Get();
  EXPECT_EQ(0, run.PilotExit) << run.Report;
  EXPECT_EQ(IDC_NEXT, run.Result);
  EXPECT_STREQ("C:\\Target", directory.Safe());
  EXPECT_TRUE(Enabled(page->Hwnd(), IDC_PAGEBUTTON));
  EXPECT_EQ(DLG_PAGE, GetDlgCtrlID(page->Hwnd()));
  delete page;
}

// Tab arrives at the focused control while this thread sees Ctrl down or up; the state is set
// for this thread only, so tests running beside this one on the display are not disturbed.
void HoldCtrl(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

void PressTab(bool withCtrl) {
  HoldCtrl(withCtrl);
  PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
}

// Counts its creation and destruction notices and watches its keys and timers.
class PROBEDIALOG : public DIALOG {
 public:
  PROBEDIALOG(int templateId, int focusId = 0) : DIALOG(templateId, nullptr), FocusId(focusId) {}
  ~PROBEDIALOG() override { Destroy(); }
  int OnCreate() override {
    Created++;
    if (FocusId) ::SetFocus(GetDlgItem(hWnd, FocusId));
    if (InjectTab) PressTab(InjectTab == 2);
    return 0;
  }
  int OnDestroy() override {
    Destroyed++;
    return 0;
  }
  int OnKey(const KEYEVENT& event) override {
    if (event.Message == WM_KEYDOWN && event.Key == VK_TAB) TabsSeen++;
    return 0;
  }
  int OnTimer(UINT_PTR) override {
    KillTimer(hWnd, 1);
    HoldCtrl(false);
    FocusAtTimer = GetDlgCtrlID(GetFocus());
    EndModal(77);
    return 1;
  }
  int OnUserMessage(UINT message, WPARAM, LPARAM) override {
    if (message != 0x402) return 0;
    DestroyWindow(hWnd);
    return 1;
  }
  int FocusId;
  int InjectTab = 0;  // 1 presses Tab, 2 Ctrl+Tab once the dialog runs
  int Created = 0, Destroyed = 0, TabsSeen = 0, FocusAtTimer = -1;
};

TEST_F(RunsTest, OnCreateRunsOnceTheDialogExists) {
  PROBEDIALOG top(DLG_DATA);
  EXPECT_EQ(0, top.Created);
  Pump();
  EXPECT_EQ(1, top.Created);
  // A top-level dialog answers for its id; its id slot (the menu) stays untouched.
  EXPECT_EQ(DLG_DATA, WINDOW(top.Hwnd()).Id);
  EXPECT_EQ(nullptr, GetMenu(top.Hwnd()));
  DIALOG child(DLG_SUB, top.Hwnd());
  EXPECT_EQ(DLG_SUB, GetDlgCtrlID(child.Hwnd()));
}

TEST_F(RunsTest, AMarkerChildLeavesTheFocusWhereOnCreatePutsIt) {
  PROBEDIALOG marked(DLG_FOCUS, IDC_FOCUS3);
  PROBEDIALOG plain(DLG_DATA);
  EXPECT_EQ(0, marked.DlgProc(WM_INITDIALOG, 0, 1)) << "the system must not set the focus";
  EXPECT_EQ(1, plain.DlgProc(WM_INITDIALOG, 0, 1));
  SetTimer(marked.Hwnd(), 1, 300, nullptr);
  EXPECT_EQ(77, marked.Execute(false));
  EXPECT_EQ(IDC_FOCUS3, marked.FocusAtTimer);
}

TEST_F(RunsTest, CtrlTabGoesToTheDialogWhileTabMovesTheFocus) {
  struct {
    bool Ctrl;
    int Focus;
    int TabsSeen;
  } cases[] = {{false, IDC_FOCUS2, 0}, {true, IDC_FOCUS1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ctrl ? "Ctrl+Tab" : "Tab");
    PROBEDIALOG dialog(DLG_FOCUS, IDC_FOCUS1);
    dialog.InjectTab = c.Ctrl ? 2 : 1;
    SetTimer(dialog.Hwnd(), 1, 700, nullptr);
    WATCHDOG dog(dialog.Hwnd(), 20000);
    EXPECT_EQ(77, dialog.Execute(false));
    EXPECT_EQ(c.Focus, dialog.FocusAtTimer);
    EXPECT_EQ(c.TabsSeen, dialog.TabsSeen);
  }
}

TEST_F(RunsTest, OnlyTheDialogsOwnEndMessageEndsTheLoop) {
  DIALOG other(DLG_EMPTY, nullptr);
  DIALOG dialog(DLG_EMPTY, nullptr);
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 3, 0);
  PostMessageA(other.Hwnd(), WMU_ENDMODAL, 5, 0);
  PostMessageA(dialog.Hwnd(), WMU_ENDMODAL, 9, 0);
  WATCHDOG dog(dialog.Hwnd(), 20000);
  EXPECT_EQ(9, dialog.Execute(false));
  EXPECT_FALSE(dog.Fired);
}

TEST_F(RunsTest, ARunEndsWhenItsWindowGoesOrNeverExisted) {
  PROBEDIALOG dialog(DLG_EMPTY);
  PostMessageA(dialog.Hwnd(), 0x402, 0, 0);
  EXPECT_EQ(0, dialog.Execute(false));
  EXPECT_EQ(nullptr, dialog.Hwnd());
  EXPECT_EQ(1, dialog.Destroyed);

  ASSERTWATCH watch;
  DIALOG missing(999, nullptr);
  EXPECT_EQ("this->hWnd", watch.Last());
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(0, missing.Execute(false));
}

TEST_F(RunsTest, OnDestroyRunsOnceWhetherOrNotTheHookTakesTheMessage) {
  for (bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hook takes WM_DESTROY" : "no hook");
    PROBEDIALOG dialog(DLG_EMPTY);
    if (hooked)
      dialog.MsgHook = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_DESTROY; };
    dialog.Destroy();
    EXPECT_EQ(1, dialog.Destroyed);
    EXPECT_EQ(nullptr, dialog.MsgHook);
  }
}
}  // namespace
