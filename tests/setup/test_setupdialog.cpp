// The wizard frame SETUPDIALOGBOX with test pages from setuppages.dll and the frame template of
// the language library: navigation through a step table (Back, Next, passing steps, Cancel with
// its question, Close on the last step) driven by the pilot, the button rules, Enter on an entry
// and on a button, the hook around every step, the layout and the header's colours and fonts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/setupdialog.h"
#include "tests/tools/pilot/pilot_client.h"
#include "tests/tools/setuppages/setuppages.h"
#include "toolkit/datadialogitems.h"
#include "tests/support/assertwatch.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testtext.h"
#include "tests/watchdog.h"

namespace {

const char kCaption[] = "Wizard test";
const char kQuestion[] = "Do you want to stay in the wizard?";

HMODULE Pages() {
  static HMODULE pages = LoadBeside("setuppages.dll");
  return pages;
}

// A fault in the wizard must fail the test program, not end it the way a finished one ends.
LONG WINAPI FailOnFault(EXCEPTION_POINTERS* info) {
  fprintf(stderr, "test_setupdialog: fault %08lx at %p\n",
          (unsigned long)info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 4);
  return EXCEPTION_EXECUTE_HANDLER;
}
const LPTOP_LEVEL_EXCEPTION_FILTER kPreviousFilter = SetUnhandledExceptionFilter(FailOnFault);

// What the steps and the hook saw, in order.
std::vector<std::string> gTrace;
// What each visit of a scripted step does, consumed front to back.
std::vector<std::string> gActions;

void Trace(const std::string& line) { gTrace.push_back(line); }

// "B" and "N" for a visible Back and Next, then Cancel's caption and the default button, which
// must also have the focus.
bool Shown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string Buttons(SETUPDIALOGBOX* frame) {
  HWND f = frame->Hwnd();
  std::string s;
  // The frame itself is shown only by RunPage, so the buttons' own style tells.
  s += Shown(GetDlgItem(f, IDC_FRAME_BACK)) ? "B" : "-";
  s += Shown(GetDlgItem(f, IDC_FRAME_NEXT)) ? "N" : "-";
  char cancel[64] = "";
  GetDlgItemTextA(f, IDCANCEL, cancel, sizeof cancel);
  int def = LOWORD(SendMessageA(f, DM_GETDEFID, 0, 0));
  s += std::string(" ") + cancel + " " + std::to_string(def);
  LONG style = GetWindowLongA(GetDlgItem(f, def), GWL_STYLE);
  if ((style & 0x0F) != BS_DEFPUSHBUTTON) s += " (not drawn as default)";
  if (GetFocus() != GetDlgItem(f, def)) s += " (no focus)";
  return s;
}

// Records the hook's reasons 5 and 6, checking the window and callback slots on the way.
int WINAPI TraceHook(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6) {
  HWND frame = reinterpret_cast<HWND>(p3), page = reinterpret_cast<HWND>(p4);
  std::string line = std::to_string(reason) + ":" + std::to_string(value) + "=" +
                     std::to_string((long long)p6);
  if (!IsWindow(frame) || !IsWindow(page) || GetParent(page) != frame) line += " (windows?)";
  if (!p5) line += " (no callback)";
  Trace(line);
  return 1;
}

int PageStep(SETUPDIALOGBOX* frame, DATADIALOG*) {
  Trace(Buttons(frame));
  return frame->RunPage();
}

int PassStep(SETUPDIALOGBOX*, DATADIALOG*) { return STEPPASS; }
int NextStep(SETUPDIALOGBOX*, DATADIALOG*) { return STEPNEXT; }
int CloseStep(SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }

// Takes the next action; an exhausted list closes.
std::string NextAction() {
  if (gActions.empty()) return "close";
  std::string a = gActions.front();
  gActions.erase(gActions.begin());
  return a;
}

STRING gEntry, gPushed;

int RecordPush(INT_PTR, int value, HWND, STRING& text) {
  gPushed = text;
  Trace("pushed " + std::to_string(value));
  return 1;
}

// Acts on its page by queued keys and commands, as a user at the keyboard would.
int KeyStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  std::string action = NextAction();
  Trace(action);
  HWND f = frame->Hwnd(), p = page->Hwnd();
  HWND entry = GetDlgItem(p, IDC_PAGE_ENTRY), button = GetDlgItem(p, IDC_PAGE_BUTTON);
  if (action == "enter-in-entry") {
    page->AddItem(new DATAENTRY(IDC_PAGE_ENTRY, &gEntry, 100));
    PostMessageA(entry, WM_CHAR, 'x', 0);
    PostMessageA(entry, WM_KEYDOWN, VK_RETURN, 0x1C0001);
  } else if (action == "command-1") {
    PostMessageA(f, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (action == "command-1-next-disabled") {
    // Nothing happens; Back then ends the page.
    EnableWindow(GetDlgItem(f, IDC_FRAME_NEXT), FALSE);
    PostMessageA(f, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PostMessageA(GetDlgItem(f, IDC_FRAME_BACK), BM_CLICK, 0, 0);
  } else if (action == "enter-on-back") {
    PostMessageA(f, WMU_FOCUSCONTROL, IDC_FRAME_BACK, 0);
    PostMessageA(GetDlgItem(f, IDC_FRAME_BACK), WM_KEYDOWN, VK_RETURN, 0x1C0001);
  } else if (action == "enter-on-page-button") {
    page->AddItem(new DATAPUSH(IDC_PAGE_BUTTON, &gPushed, RecordPush, 0, 7));
    PostMessageA(entry, WM_KEYDOWN, VK_TAB, 0x0F0001);
    PostMessageA(button, WM_KEYDOWN, VK_RETURN, 0x1C0001);
    PostMessageA(GetDlgItem(f, IDC_FRAME_NEXT), BM_CLICK, 0, 0);
  } else if (action == "next") {
    PostMessageA(GetDlgItem(f, IDC_FRAME_NEXT), BM_CLICK, 0, 0);
  } else if (action == "close") {
    PostMessageA(GetDlgItem(f, IDCANCEL), BM_CLICK, 0, 0);
  }
  int code = frame->RunPage();
  Trace("focus " + std::to_string(GetDlgCtrlID(GetFocus())));
  EnableWindow(GetDlgItem(f, IDC_FRAME_NEXT), TRUE);
  return code;
}

// A table of `steps` followed by free slots and the closing slot.
std::vector<STEP> Table(std::vector<STEP> steps) {
  for (int i = 0; i < 3; i++) steps.push_back(STEP{0, 0, 0, 0, nullptr, nullptr, 0});
  steps.push_back(STEP{STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0});
  return steps;
}

STEP Page(int id, int dialog, STEPCALLBACK callback, int title = IDS_SETUP_CAPTION) {
  return STEP{id, title, IDS_DEFAULT_TITLE, dialog, Pages(), callback, 0};
}

class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static HMODULE english = LoadBeside("setupenglish.dll");
    ASSERT_NE(english, nullptr) << "setupenglish.dll";
    ASSERT_NE(Pages(), nullptr) << "setuppages.dll";
    gResourceModule = english;
    gTrace.clear();
    gActions.clear();
  }
};

TEST_F(SetupDialogTest, BackNextAndPassingStepsDrivenByThePilot) {
  // Step 3 passes: forwards after Next, backwards after Back. Headings 3300..3303 tell the
  // pages apart for the pilot.
  std::vector<STEP> steps = Table({Page(1, PAGE_ENTRY, PageStep, 3300),
                                   Page(2, PAGE_TEXT, PageStep, 3301), Page(3, PAGE_TEXT, PassStep),
                                   Page(4, PAGE_HOOKA, PageStep, 3302),
                                   Page(5, PAGE_HOOKB, PageStep, 3303)});
  SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
  ASSERT_TRUE(frame.IsValid());
  frame.Hook = TraceHook;
  WATCHDOG dog(90000);
  PILOTSESSION pilot(
      "wait \"Wizard test\"; expect 666 \"The printer has been added.\"; click 149; "
      "expect 666 \"The printer has been removed.\"; shot setupdialog-middle; click 149; "
      "expect 666 \"The registry value could not*\"; click 148; "
      "expect 666 \"The printer has been removed.\"; click 149; "
      "expect 666 \"The registry value could not*\"; click 149; "
      "expect 666 \"The registry value has been*\"; expect 1104 \"Second page*\"; dump; "
      "shot setupdialog-last; click 2");
  int result = frame.Run(steps.data(), 5);
  std::string report;
  EXPECT_EQ(pilot.Finish(&report), 0) << report;
  EXPECT_EQ(result, 1) << "Close on the last step";
  EXPECT_EQ(Join(gTrace), Join({"5:1=0", "-N Cancel 149", "6:1=149",
                                "5:2=0", "BN Cancel 149", "6:2=149",
                                "5:3=0", "6:3=-1",
                                "5:4=0", "BN Cancel 149", "6:4=148",
                                "5:3=0", "6:3=-1",
                                "5:2=0", "BN Cancel 149", "6:2=149",
                                "5:3=0", "6:3=-1",
                                "5:4=0", "BN Cancel 149", "6:4=149",
                                "5:5=0", "-- Close 2", "6:5=0"}));
  // Only Cancel, reading "Close", on the last page (the pilot's last look at the window).
  std::string last = report.substr(report.rfind("window \"Wizard test\""));
  EXPECT_TRUE(Contains(last, "[2] Button \"Close\"")) << last;
  EXPECT_FALSE(Contains(last, "[148]")) << last;
  EXPECT_FALSE(Contains(last, "[149]")) << last;
  EXPECT_EQ(frame.pSubDlg, nullptr);
}

TEST_F(SetupDialogTest, CancelAsksAndYesStaysInTheWizard) {
  std::vector<STEP> steps = Table({Page(1, PAGE_ENTRY, PageStep, 3300),
                                   Page(2, PAGE_TEXT, PageStep, 3301)});
  SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
  frame.Hook = TraceHook;
  WATCHDOG dog(90000);
  PILOTSESSION pilot(
      "wait \"Wizard test\"; expect 666 \"The printer has been added.\"; click 2; "
      "answer yes \"Wizard test\"; expect 666 \"The printer has been added.\"; "
      "click 2; answer no \"Wizard test\"");
  int result = frame.Run(steps.data(), 2);
  std::string report;
  EXPECT_EQ(pilot.Finish(&report), 0) << report;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Join(gTrace), Join({"5:1=0", "-N Cancel 149", "6:1=0", "5:1=0", "-N Cancel 149",
                                "6:1=0"}));
  EXPECT_TRUE(Contains(report, "owned by \"Wizard test\": \"Do you want to stay in the wizard?\""))
      << report;
}

TEST_F(SetupDialogTest, EnterActsAsNextInAnEntryAndPressesAFocusedButton) {
  std::vector<STEP> steps =
      Table({Page(1, PAGE_ENTRY, KeyStep), Page(2, PAGE_ENTRY, KeyStep), Page(3, PAGE_TEXT, KeyStep),
             Page(4, PAGE_TEXT, KeyStep)});
  gActions = {"enter-in-entry", "command-1", "command-1-next-disabled", "enter-on-page-button",
              "enter-on-back", "command-1", "next", "close"};
  gEntry = "C:\\Tool";
  gPushed = "untouched";
  SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
  WATCHDOG dog(60000);
  int result = frame.Run(steps.data(), 4);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Join(gTrace), Join({"enter-in-entry", "focus 1101",           // step 1: Next
                                "command-1", "focus 1101",                // step 2: Next
                                "command-1-next-disabled", "focus 148",   // step 3: Back
                                "enter-on-page-button", "pushed 7", "focus 149",  // step 2
                                "enter-on-back", "focus 148",             // step 3: Back
                                "command-1", "focus 1101",                // step 2: Next
                                "next", "focus 149",                      // step 3: Next
                                "close", "focus 2"}));                    // step 4 closes
  // Put selected the whole text, which the typed character replaced; Get read it back.
  EXPECT_STREQ(gEntry.Safe(), "x");
}

TEST_F(SetupDialogTest, TheTestHookLibrarySeesEveryStepAndItsInsertedPages) {
  HMODULE library = LoadLibraryA((BinDir() + "..\\hooklib\\full\\setuphook.dll").c_str());
  ASSERT_NE(library, nullptr);
  auto hook = reinterpret_cast<NEWSETUPHOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, "NewSetupHook")));
  ASSERT_NE(hook, nullptr);

  // The install table: seven steps, seven free slots, the closing slot. Step 3 passes, step 2
  // carries user data, the finish step closes.
  std::vector<STEP> steps(15, STEP{0, 0, 0, 0, nullptr, nullptr, 0});
  for (int id = STEPWELCOME; id <= STEPFINISH; id++)
    steps[id - 1] = Page(id, PAGE_TEXT, id == 3 ? PassStep : id == STEPFINISH ? CloseStep : NextStep);
  steps[1].userdata = 4242;
  steps[14].idstep = STEPCLOSING;

  std::string record = "setupdialog_hook.log";
  DeleteFileA(record.c_str());
  SetEnvironmentVariableA("SETUPHOOK_LOG", record.c_str());
  SetEnvironmentVariableA("SETUPHOOK_PAGES", "1");
  SETUP::CallNewSetupHook(hook, HOOKSTEPS, 0, 0, 0, 0, reinterpret_cast<INT_PTR>(steps.data()));
  SetEnvironmentVariableA("SETUPHOOK_PAGES", nullptr);
  ASSERT_EQ(steps[5].idstep, HOOKSTEP_A);
  ASSERT_EQ(steps[6].idstep, HOOKSTEP_B);
  // The library's pages come from the test's page library.
  steps[5].pagedata = steps[6].pagedata = Pages();

  SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
  frame.Hook = hook;
  WATCHDOG dog(60000);
  EXPECT_EQ(frame.Run(steps.data(), STEPFINISH), 1);
  SetEnvironmentVariableA("SETUPHOOK_LOG", nullptr);
  std::string got = ReadFile(record);
  size_t first = got.find("\r\n");
  ASSERT_NE(first, std::string::npos) << got;
  EXPECT_EQ(got.substr(0, 17), "NewSetupHook 0 0 ") << got;
  EXPECT_EQ(got.substr(first + 2),
            "NewSetupHook 5 1 0\r\nNewSetupHook 6 1 149\r\n"
            "NewSetupHook 5 2 4242\r\nNewSetupHook 6 2 149\r\n"
            "NewSetupHook 5 3 0\r\nNewSetupHook 6 3 -1\r\n"
            "NewSetupHook 5 4 0\r\nNewSetupHook 6 4 149\r\n"
            "NewSetupHook 5 5 0\r\nNewSetupHook 6 5 149\r\n"
            "NewSetupHook 5 21 0\r\nPage A\r\nNewSetupHook 6 21 149\r\n"
            "NewSetupHook 5 22 0\r\nPage B\r\nNewSetupHook 6 22 149\r\n"
            "NewSetupHook 5 6 0\r\nNewSetupHook 6 6 149\r\n"
            "NewSetupHook 5 7 0\r\nNewSetupHook 6 7 0\r\n");
  FreeLibrary(library);
}

// A step that checks the page's place and style and the header's fonts, then closes.
int InspectStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  HWND f = frame->Hwnd(), p = page->Hwnd();
  RECT area = CONTROL(f, IDC_FRAME_PAGEAREA).GetRect(), placed = page->GetRect();
  bool sameRect = EqualRect(&area, &placed) != FALSE;
  Trace(std::string("page ") + (sameRect ? "in 914" : "elsewhere") +
        ((GetWindowLongA(p, GWL_STYLE) & WS_BORDER) ? " border" : "") +
        ((GetWindowLongA(p, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) ? " controlparent" : "") +
        ((GetWindowLongA(p, GWL_STYLE) & WS_VISIBLE) ? " visible" : "") +
        ((GetWindowLongA(GetDlgItem(f, 914), GWL_STYLE) & WS_VISIBLE) ? " 914" : ""));
  char heading[128] = "";
  GetDlgItemTextA(f, IDC_FRAME_HEADING, heading, sizeof heading);
  Trace(heading);
  Trace(std::to_string((long long)(INT_PTR)SendDlgItemMessageA(f, IDC_FRAME_HEADING, WM_GETFONT, 0, 0)));
  return STEPNEXT;
}

std::string FontOf(HWND control) {
  HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  LOGFONTA lf{};
  if (!font || !GetObjectA(font, sizeof lf, &lf)) return "none";
  HDC dc = GetDC(control);
  int points = MulDiv(-lf.lfHeight, 72, GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(control, dc);
  return std::string(lf.lfFaceName) + " " + std::to_string(points) +
         (lf.lfWeight >= FW_BOLD ? " bold" : "");
}

TEST_F(SetupDialogTest, PagesFillTheAreaUnderAHeaderWithItsFonts) {
  std::vector<STEP> steps = Table({Page(1, PAGE_ENTRY, InspectStep, 3300),
                                   Page(2, PAGE_TEXT, InspectStep, 3301), Page(3, PAGE_TEXT, CloseStep)});
  std::string templateFont;
  {
    SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
    templateFont = FontOf(GetDlgItem(frame.Hwnd(), IDC_FRAME_SUBHEADING));
    EXPECT_EQ(frame.Run(steps.data(), 3), 1);
    EXPECT_EQ(FontOf(GetDlgItem(frame.Hwnd(), IDC_FRAME_HEADING)), "Arial 9 bold");
    EXPECT_EQ(FontOf(GetDlgItem(frame.Hwnd(), IDC_FRAME_SUBHEADING)), templateFont)
        << "-1 keeps the template's font";
  }
  ASSERT_EQ(gTrace.size(), 6u);
  // The page with a border in its template has none in the frame.
  EXPECT_EQ(gTrace[0], "page in 914 controlparent visible");
  EXPECT_EQ(gTrace[1], "The printer has been added.");
  EXPECT_EQ(gTrace[3], "page in 914 controlparent visible");
  EXPECT_EQ(gTrace[4], "The printer has been removed.");
  EXPECT_EQ(gTrace[2], gTrace[5]) << "one heading font for every page";

  SETUPDIALOGBOX sized(kCaption, kQuestion, 12);
  gTrace.clear();
  EXPECT_EQ(sized.Run(steps.data(), 3), 1);
  EXPECT_EQ(FontOf(GetDlgItem(sized.Hwnd(), IDC_FRAME_SUBHEADING)), "Arial 12 bold");
}

TEST_F(SetupDialogTest, LayoutSeparatorsAndTheWhiteHeader) {
  SETUPDIALOGBOX* frame = new SETUPDIALOGBOX(kCaption, kQuestion, -1);
  HWND f = frame->Hwnd();
  ASSERT_TRUE(IsWindow(f));
  char caption[64] = "";
  GetWindowTextA(f, caption, sizeof caption);
  EXPECT_STREQ(caption, kCaption);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(f, IDC_FRAME_PLACEHOLDER)));

  RECT header = CONTROL(f, IDC_FRAME_HEADER).GetRect(), area = CONTROL(f, IDC_FRAME_PAGEAREA).GetRect();
  RECT back = CONTROL(f, IDC_FRAME_BACK).GetRect();
  RECT top = CONTROL(f, 100).GetRect(), bottom = CONTROL(f, 101).GetRect();
  RECT wantTop = {0, header.bottom - 1, header.right, header.bottom + 1};
  int y = area.bottom + (back.top - area.bottom) / 4;
  RECT wantBottom = {0, y, header.right, y + 2};
  EXPECT_TRUE(EqualRect(&top, &wantTop)) << top.left << "," << top.top << "," << top.right << "," << top.bottom;
  EXPECT_TRUE(EqualRect(&bottom, &wantBottom)) << bottom.top << " " << y;
  EXPECT_TRUE((GetWindowLongA(GetDlgItem(f, 100), GWL_STYLE) & WS_VISIBLE) != 0);
  EXPECT_TRUE((GetWindowLongA(GetDlgItem(f, 101), GWL_STYLE) & WS_VISIBLE) != 0);

  // The first separator covers the header area's last row, so it must lie above it.
  int order = 0, separatorAt = -1, headerAt = -1;
  for (HWND c = GetWindow(f, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), order++) {
    if (GetDlgCtrlID(c) == 100) separatorAt = order;
    if (GetDlgCtrlID(c) == IDC_FRAME_HEADER) headerAt = order;
  }
  EXPECT_LT(separatorAt, headerAt) << "the topmost child comes first";

  // The sub-heading sits one pixel below its place in the template.
  RECT sub = {20, 19, 20 + 252, 19 + 18};
  MapDialogRect(f, &sub);
  EXPECT_EQ(CONTROL(f, IDC_FRAME_SUBHEADING).GetRect().top, sub.top + 1);

  // One white brush for the three header controls; other statics keep the default colours.
  HDC dc = GetDC(f);
  HBRUSH brushes[3];
  int ids[3] = {IDC_FRAME_HEADING, IDC_FRAME_SUBHEADING, IDC_FRAME_ICON};
  for (int i = 0; i < 3; i++)
    brushes[i] = (HBRUSH)SendMessageA(f, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)GetDlgItem(f, ids[i]));
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObjectA(brushes[0], sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(brushes[1], brushes[0]);
  EXPECT_EQ(brushes[2], brushes[0]);
  HBRUSH other = (HBRUSH)SendMessageA(f, WM_CTLCOLORSTATIC, (WPARAM)dc,
                                      (LPARAM)GetDlgItem(f, IDC_FRAME_PLACEHOLDER));
  EXPECT_NE(other, brushes[0]);
  ReleaseDC(f, dc);

  delete frame;
  EXPECT_FALSE(IsWindow(f));
  EXPECT_EQ(GetObjectType(brushes[0]), 0u) << "the brush goes with the window";
}

TEST_F(SetupDialogTest, TablesThatBreakTheRulesAreReported) {
  SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
  {
    // The last step answers Next: the empty slot behind it ends the run as cancelled.
    std::vector<STEP> steps = Table({Page(1, PAGE_TEXT, NextStep)});
    ASSERTWATCH watch;
    EXPECT_EQ(frame.Run(steps.data(), 1), 0);
    EXPECT_EQ(watch.Last(), "steps[step].idstep!=0");
  }
  {
    // Back on the first step is reported and shows it again; a pass then goes forwards.
    gActions = {"back", "pass"};
    auto scripted = [](SETUPDIALOGBOX*, DATADIALOG*) {
      std::string a = NextAction();
      Trace(a);
      return a == "back" ? STEPBACK : STEPPASS;
    };
    std::vector<STEP> steps = Table({Page(1, PAGE_TEXT, scripted), Page(2, PAGE_TEXT, CloseStep)});
    ASSERTWATCH watch;
    EXPECT_EQ(frame.Run(steps.data(), 2), 1);
    EXPECT_EQ(watch.Count(), 1);
    EXPECT_EQ(watch.Last(), "FALSE");
    EXPECT_EQ(Join(gTrace), "back\npass\n");
  }
  {
    // A page whose template is missing: reported, and the step still runs with an empty page.
    std::vector<STEP> steps = Table({Page(1, 29999, CloseStep)});
    ASSERTWATCH watch;
    EXPECT_EQ(frame.Run(steps.data(), 1), 1);
    EXPECT_EQ(watch.Last(), "this->pSubDlg");
  }
  EXPECT_EQ(frame.pSubDlg, nullptr);
}

TEST_F(SetupDialogTest, DestroyingTheFrameWithAPageIsReported) {
  SETUPDIALOGBOX* frame = new SETUPDIALOGBOX(kCaption, kQuestion, -1);
  frame->pSubDlg = new DATADIALOG(PAGE_TEXT, frame->Hwnd(), Pages());
  ASSERTWATCH watch;
  delete frame;
  EXPECT_EQ(watch.Last(), "!this->pSubDlg");
}

TEST(SetupDialogResources, BothLanguagesHaveTheFrameAndTheCloseText) {
  struct Case {
    const char* library;
    const char* close;
  } cases[] = {{"setupenglish.dll", "Close"}, {"setupgerman.dll", "Schlie\xDF" "en"}};
  HMODULE saved = gResourceModule;
  for (const Case& c : cases) {
    HMODULE library = LoadBeside(c.library);
    ASSERT_NE(library, nullptr) << c.library;
    gResourceModule = library;
    EXPECT_STREQ(OSYS::GetStringFromResource(IDS_WIZARD_CLOSE).Safe(), c.close) << c.library;
    {
      ASSERTWATCH watch;
      SETUPDIALOGBOX frame(kCaption, kQuestion, -1);
      ASSERT_TRUE(frame.IsValid()) << c.library;
      for (int id : {IDC_FRAME_HEADING, IDC_FRAME_SUBHEADING, IDC_FRAME_ICON, IDC_FRAME_HEADER,
                     IDC_FRAME_PAGEAREA, IDC_FRAME_PLACEHOLDER, IDC_FRAME_BACK, IDC_FRAME_NEXT,
                     IDCANCEL})
        EXPECT_NE(GetDlgItem(frame.Hwnd(), id), nullptr) << c.library << " control " << id;
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame.Hwnd(), IDC_FRAME_PAGEAREA))) << c.library;
      EXPECT_EQ(watch.Count(), 0) << watch.Last();
    }
    gResourceModule = saved;
    FreeLibrary(library);
  }
}

// The texts of the header and of every static of a page, joined with " | ".
std::string PageTexts(HWND frame, HWND page) {
  auto text = [](HWND c) {
    char buf[512] = "";
    GetWindowTextA(c, buf, sizeof buf);
    return std::string(buf);
  };
  std::string all = text(GetDlgItem(frame, IDC_FRAME_HEADING)) + " | " + text(GetDlgItem(frame, IDC_FRAME_SUBHEADING));
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && !text(c).empty()) all += " | " + text(c);
  }
  return all;
}

int WINAPI PageTextsHook(int reason, int value, INT_PTR frame, INT_PTR page, INT_PTR, INT_PTR) {
  if (reason == HOOKSTEPLEAVE)
    Trace(std::to_string(value) + ": " + PageTexts(reinterpret_cast<HWND>(frame), reinterpret_cast<HWND>(page)));
  return 1;
}

// The removal's pages in both languages name the product wherever their texts say "$PROGRAM";
// a name with an ampersand is shown as written.
TEST(SetupDialogProduct, TheRemovalPagesNameTheProduct) {
  for (const char* name : {"setupenglish.dll", "setupgerman.dll"}) {
    HMODULE library = LoadBeside(name);
    ASSERT_TRUE(library) << name;
    gResourceModule = library;
    STEP steps[] = {{11, IDS_FEEDBACK_HEADING, IDS_FEEDBACK_SUBHEADING, IDD_FEEDBACKPAGE, nullptr, NextStep, 0},
                    {12, IDS_MODE_HEADING, IDS_MODE_SUBHEADING, IDD_MODEPAGE, nullptr, NextStep, 0},
                    {STEPFINISH, IDS_REMOVING_HEADING, IDS_REMOVING_SUBHEADING, IDD_REMOVINGPAGE, nullptr, CloseStep, 0},
                    {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
    gTrace.clear();
    {
      SETUPDIALOGBOX frame("Tally & Co Uninstall", "?", -1);
      frame.ProductName = "Tally & Co";
      frame.Hook = PageTextsHook;
      WATCHDOG dog(30000);
      EXPECT_EQ(frame.Run(steps, STEPFINISH), 1) << name;
    }
    ASSERT_EQ(gTrace.size(), 3u) << name;
    for (const std::string& page : gTrace) {
      EXPECT_EQ(page.find("$PROGRAM"), std::string::npos) << name << " " << page;
      EXPECT_NE(page.find("Tally & Co"), std::string::npos) << name << " " << page;
    }
    // The closing texts that the removal puts up at its end name it too.
    for (int id : {IDS_REMOVED_HEADING, IDS_REMOVED_ALL})
      EXPECT_NE(OSYS::GetStringFromResource(id).Pos("$PROGRAM"), -1) << name << " " << id;
  }
}

// Without a product name the frame leaves the texts as the pages have them.
TEST(SetupDialogProduct, NoNameLeavesTheTexts) {
  gResourceModule = LoadBeside("setupenglish.dll");
  STEP steps[] = {{STEPFINISH, IDS_REMOVING_HEADING, IDS_REMOVING_SUBHEADING, IDD_REMOVINGPAGE, nullptr, CloseStep, 0},
                  {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
  gTrace.clear();
  SETUPDIALOGBOX frame("Uninstall", "?", -1);
  frame.Hook = PageTextsHook;
  EXPECT_EQ(frame.Run(steps, STEPFINISH), 1);
  ASSERT_EQ(gTrace.size(), 1u);
  EXPECT_NE(gTrace[0].find("Removing $PROGRAM"), std::string::npos) << gTrace[0];
}

}  // namespace
