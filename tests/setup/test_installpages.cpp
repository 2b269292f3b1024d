// The install pages (welcome, licence, directory, advertising, finish) in the wizard frame with
// the language libraries' templates, driven by the pilot: the install type preset from the
// uninstall record, going back re-applying it, the licence's language and files, the agreement
// holding Next back, the directory's trimming, the advertising file and the finish picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/pagepictures.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "tests/support/testfiles.h"
#include "tests/support/layoutfaults.h"
#include "tests/support/testfolders.h"
#include "tests/support/testtext.h"
#include "tests/tools/pilot/pilot_client.h"
#include "tests/watchdog.h"

namespace {

const char kCaption[] = "Pages test";
const char kIniKey[] = "OxLanPagesTest";

HMODULE English() { return LoadBeside("setupenglish.dll"); }
HMODULE German() { return LoadBeside("setupgerman.dll"); }

// What the hook saw after each step: the step, its code and the state of its page.
std::vector<std::string> gTrace;
SETUPDIALOGBOX* gFrame = nullptr;

std::string TextOf(HWND dialog, int id) { return ControlText(dialog, id).Safe(); }

// A control as "id" with "*" when checked and "-" when disabled.
std::string StateOf(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return std::to_string(id) + "?";
  std::string s = std::to_string(id);
  if (SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) s += "*";
  if (!IsWindowEnabled(c)) s += "-";
  return s;
}

std::string FontName(HWND control) {
  HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  LOGFONTA lf{};
  if (!font || !GetObjectA(font, sizeof lf, &lf)) return "none";
  return lf.lfFaceName;
}

// The page state that matters for each step, read when the step has ended.
std::string Snapshot(int step, HWND frame, HWND page) {
  std::string s = std::to_string(step) + ":";
  switch (step) {
    case STEPWELCOME:
      s += " " + StateOf(page, 401) + " " + StateOf(page, 402) + " " + StateOf(page, 403) +
           " type " + gInstallType.Safe();
      break;
    case STEPLICENSE:
      s += " " + StateOf(page, 301) + " next " + StateOf(frame, IDC_FRAME_NEXT);
      break;
    case STEPDIRECTORY:
      s += " " + StateOf(page, 201) + " " + StateOf(page, 101) + " [" + TextOf(page, 201) + "] " +
           gInstallDir.Safe();
      break;
    case STEPADV:
      // The teasers have the template's font back, the one the link button never lost.
      s += " [" + TextOf(frame, IDC_FRAME_HEADING) + "] fonts " + FontName(GetDlgItem(page, 650)) + "/" + FontName(GetDlgItem(page, 651)) +
           (SendDlgItemMessageA(page, 650, WM_GETFONT, 0, 0) ==
                    SendDlgItemMessageA(page, 101, WM_GETFONT, 0, 0)
                ? " restored"
                : " kept");
      break;
  }
  return s;
}

int WINAPI TraceHook(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR, INT_PTR p6) {
  if (reason == HOOKSTEPLEAVE)
    gTrace.push_back(Snapshot(value, reinterpret_cast<HWND>(p3), reinterpret_cast<HWND>(p4)) +
                     " = " + std::to_string((long long)p6));
  return 1;
}

int CloseStep(SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }

// The install table of these pages; `module` holds the templates (null: the language library).
std::vector<STEP> PagesTable(HMODULE module = nullptr) {
  std::vector<STEP> steps = {
      {STEPWELCOME, 2912, 2913, 2001, module, WelcomeStep, 0},
      {STEPLICENSE, 2904, 2905, 2003, module, LicenseStep, 0},
      {STEPDIRECTORY, 2902, 2903, 2002, module, DirectoryStep, 0},
      {STEPADV, 2914, 2915, 2006, module, AdvertiseStep, 0},
      {STEPFINISH, 2918, 2919, 2009, module, FinishStep, 0}};
  for (int i = 0; i < 3; i++) steps.push_back(STEP{0, 0, 0, 0, nullptr, nullptr, 0});
  steps.push_back(STEP{STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0});
  return steps;
}

// One step followed by a closing step.
std::vector<STEP> OneStep(const STEP& step) {
  return {step, STEP{STEPFINISH, 0, 0, 2009, nullptr, CloseStep, 0},
          STEP{STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
}

void SetConfig(const char* key, const char* value) { gSetupConfig.Get(key) = STRING(value); }

void WriteRecord(const char* path, const char* version) {
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, kIniKey, REGMODE_CREATE);
  ASSERT_TRUE(record.IsOpen());
  if (path) record.Write("UninstallPath", path);
  if (version) record.Write("DisplayVersion", version);
}

const char* const kFiles[] = {"LICENSE.TXT", "LIZENZ.TXT", "LICENSEFR.TXT", "advert.cfg"};

int gNation = 244;  // the United States
int TestNation() { return gNation; }

class InstallPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(English(), nullptr);
    ASSERT_NE(German(), nullptr);
    gResourceModule = English();
    gSetupConfig = HASH();
    SetConfig("AppName", "Notely");
    SetConfig("AppVersion", "5.60a");
    SetConfig("IniKey", kIniKey);
    gSetupTitle = "Notely 5.60a";
    gInstallType = "0";
    gInstallDir = "C:\\Program Files\\Notely";
    gTrace.clear();
    gNation = 244;
    SetNationQuery(TestNation);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey).c_str());
    for (const char* name : kFiles) DeleteFileA(name);
  }
  void TearDown() override {
    SetNationQuery(nullptr);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey).c_str());
    for (const char* name : kFiles) DeleteFileA(name);
    gResourceModule = English();
  }

  // The pages of PagesTable() under the pilot's `script`; the pilot's report goes to `report`.
  int RunPages(const std::string& script, std::string* report) {
    std::vector<STEP> steps = PagesTable();
    return RunWizard(steps, script, report);
  }

  // The pages of PagesTable() with no one at them and the finish step closing at once, for
  // configurations under which every other page passes on its own.
  int RunPassing() {
    gTrace.clear();
    std::vector<STEP> steps = PagesTable();
    steps[4].callback = CloseStep;
    SETUPDIALOGBOX frame(kCaption, "?", -1);
    frame.Hook = TraceHook;
    return frame.Run(steps.data(), STEPFINISH);
  }

  // Runs `steps` under the pilot's `script`; the pilot's report goes to `report`.
  int RunWizard(std::vector<STEP>& steps, const std::string& script, std::string* report) {
    SETUPDIALOGBOX frame(kCaption, "Stay in the setup?", -1);
    EXPECT_TRUE(frame.IsValid());
    frame.Hook = TraceHook;
    gFrame = &frame;
    WATCHDOG dog(120000);
    PILOTSESSION pilot(script);
    int result = frame.Run(steps.data(), STEPFINISH);
    EXPECT_EQ(pilot.Finish(report), 0) << *report;
    gFrame = nullptr;
    return result;
  }
};

// The part of the pilot's report from the `n`-th listing of the wizard's controls on: `wait`
// lists them (0) and so does every `dump`.
std::string DumpNumber(const std::string& report, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; i++) {
    at = report.find("window \"Pages test\"", i ? at + 1 : 0);
    if (at == std::string::npos) return "";
  }
  size_t end = report.find("window \"Pages test\"", at + 1);
  return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The dump line of control `id` of a page, e.g. `[402] Button "&Repair ..." disabled` (the
// frame's separators 100 and 101 share ids with page controls).
std::string DumpLine(const std::string& dump, int id) {
  std::string tag = "[" + std::to_string(id) + "] ";
  for (size_t at = dump.find(tag); at != std::string::npos; at = dump.find(tag, at + 1)) {
    std::string line = dump.substr(at, dump.find('\n', at) - at);
    if (!Contains(line, "Hline3D")) return line;
  }
  return "(no control " + std::to_string(id) + ")";
}

TEST_F(InstallPagesTest, AnOlderVersionIsUpdatedAndGoingBackReappliesThePreset) {
  WriteRecord("C:\\Program Files\\Notely", "5.60");
  gInstallDir = "C:\\Program Files\\Notely";
  SetConfig("IdIcon", "1");
  SetConfig("WelcomeMsg", "Notely keeps your notes.\r\nSecond line");
  SetConfig("WelcomeWarning", "Please close Notely before you go on.");
  SetConfig("Advertise", "advert.cfg");
  SetConfig("FinishMsg", "Have fun with Notely.");
  // No Teaser1: the template's teaser with the product name.
  WriteFile("advert.cfg",
            "Product=Notely Pro\r\nTeaser2=Notes for teams\r\nDescription=Share notes.\r\n"
            "Url=http://www.example.invalid/\r\n");
  std::string report;
  int result = RunPages(
      "answer ok Notely; wait \"Pages test\"; "
      "expect 666 \"Welcome to the setup of Notely 5.60a\"; expect 667 \"Notely keeps your notes.\"; "
      "dump; click 401; click 149; "                          // the user asks for a new install
      "expect 666 \"Licence agreement\"; check 301; click 149; "
      "expect 666 \"Choose the install folder\"; dump; click 148; "  // the directory is free
      "expect 666 \"Licence agreement\"; click 148; answer ok Notely; "  // the warning again
      "expect 666 \"Welcome*\"; dump; click 149; "            // the update preset is back
      "expect 666 \"Licence agreement\"; check 301; click 149; "
      "expect 666 \"Choose the install folder\"; dump; click 149; "
      "expect 666 \"A tip from the makers of Notely\"; expect 667 \"Have a look at Notely Pro\"; "
      "expect 650 \"More software from the makers of Notely\"; expect 651 \"Notes for teams\"; "
      "expect 201 \"Share notes.\"; dump; click 149; "
      "expect 667 \"Notely has been installed on your computer.\"; expect 651 \"Have fun with Notely.\"; "
      "click 2",
      &report);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Contains(report, "Please close Notely before you go on.")) << report;
  std::string first = DumpNumber(report, 1), again = DumpNumber(report, 3);
  EXPECT_TRUE(Contains(DumpLine(first, 402), "disabled")) << first;
  EXPECT_TRUE(Contains(DumpLine(first, 403), "checked")) << first;
  EXPECT_FALSE(Contains(DumpLine(first, 403), "disabled")) << first;
  EXPECT_TRUE(Contains(DumpLine(again, 403), "checked")) << again;
  EXPECT_TRUE(Contains(DumpLine(DumpNumber(report, 2), 201), "C:\\Program Files\\Notely")) << report;
  EXPECT_FALSE(Contains(DumpLine(DumpNumber(report, 2), 201), "disabled")) << report;
  EXPECT_TRUE(Contains(DumpLine(DumpNumber(report, 4), 201), "disabled")) << report;
  EXPECT_TRUE(Contains(DumpLine(DumpNumber(report, 5), 101), "Button \"http://www.example.invalid/\""))
      << report;
  EXPECT_EQ(Join(gTrace),
            Join({"1: 401* 402- 403 type 0 = 149",
                  "2: 301* next 149 = 149",
                  "3: 201 101 [C:\\Program Files\\Notely] C:\\Program Files\\Notely = 148",
                  "2: 301 next 149- = 148",
                  "1: 401 402- 403* type 2 = 149",
                  "2: 301* next 149 = 149",
                  "3: 201- 101- [C:\\Program Files\\Notely] C:\\Program Files\\Notely = 149",
                  "6: [A tip from the makers of Notely] fonts MS Shell Dlg/MS Shell Dlg restored = 149",
                  "7: = 0"}));
  EXPECT_STREQ(gInstallType.Safe(), "2");
}

TEST_F(InstallPagesTest, TheSameVersionIsRepairedWithoutTheLicence) {
  // Versions compare as text without regard to case; a missing advertising file skips its page.
  WriteRecord("C:\\Program Files\\Notely", "5.60A");
  SetConfig("Advertise", "missing.cfg");
  std::string report;
  int result = RunPages(
      "wait \"Pages test\"; expect 666 \"Welcome*\"; dump; click 149; "
      "expect 666 \"Choose the install folder\"; click 148; "
      "expect 666 \"Welcome*\"; click 149; expect 666 \"Choose the install folder\"; click 149; "
      "expect 666 \"Setup complete\"; click 2",
      &report);
  EXPECT_EQ(result, 1);
  std::string dump = DumpNumber(report, 1);
  EXPECT_TRUE(Contains(DumpLine(dump, 402), "checked")) << dump;
  EXPECT_TRUE(Contains(DumpLine(dump, 403), "disabled")) << dump;
  EXPECT_EQ(Join(gTrace),
            Join({"1: 401 402* 403- type 1 = 149", "2: 301 next 149 = -1",
                  "3: 201- 101- [C:\\Program Files\\Notely] C:\\Program Files\\Notely = 148",
                  "2: 301 next 149 = -1", "1: 401 402* 403- type 1 = 149", "2: 301 next 149 = -1",
                  "3: 201- 101- [C:\\Program Files\\Notely] C:\\Program Files\\Notely = 149",
                  "6: [A tip from the makers of $PROG] fonts MS Shell Dlg/MS Shell Dlg restored = 149", "7: = 0"}));
}

TEST_F(InstallPagesTest, ANewInstallAsksForAgreementAndTrimsTheDirectory) {
  // A record without UninstallPath is no earlier installation. InstallSkipLicense does not skip
  // a licence that nobody agreed to.
  WriteRecord(nullptr, "5.00");
  SetConfig("InstallSkipLicense", "1");
  SetConfig("InstallDirectory", "D:\\Tools\\Notely");
  WriteFile("LICENSE.TXT", "Terms of $PROGRAM\nLine two\r\nLine three\r\r\n");
  std::string report;
  int result = RunPages(
      "wait \"Pages test\"; expect 666 \"Welcome*\"; dump; click 149; "
      "expect 666 \"Licence agreement\"; expect 201 \"Terms of Notely 5.60a*\"; dump; "
      "check 301; dump; uncheck 301; dump; check 301; click 149; "
      "expect 201 \"D:\\Tools\\Notely\"; settext 201 \"C:\\\"; click 149; "
      "expect 666 \"Setup complete\"; click 2",
      &report);
  EXPECT_EQ(result, 1);
  std::string welcome = DumpNumber(report, 1);
  EXPECT_TRUE(Contains(DumpLine(welcome, 401), "checked")) << welcome;
  EXPECT_TRUE(Contains(DumpLine(welcome, 402), "disabled")) << welcome;
  EXPECT_TRUE(Contains(DumpLine(welcome, 403), "disabled")) << welcome;
  EXPECT_TRUE(Contains(DumpLine(DumpNumber(report, 2), 149), "disabled")) << report;
  EXPECT_FALSE(Contains(DumpLine(DumpNumber(report, 3), 149), "disabled")) << report;
  EXPECT_TRUE(Contains(DumpLine(DumpNumber(report, 4), 149), "disabled")) << report;
  EXPECT_EQ(Join(gTrace),
            Join({"1: 401* 402- 403- type 0 = 149", "2: 301* next 149 = 149",
                  "3: 201 101 [C:\\Notely] C:\\Notely = 149", "6: [A tip from the makers of $PROG] fonts MS Shell Dlg/MS Shell Dlg restored = 149", "7: = 0"}));
}

// A skip key that the configuration lacks is read with its default "0", which stays in the
// table for the hooks that read it later.
TEST_F(InstallPagesTest, MissingSkipKeysAreStoredAsZero) {
  SetConfig("Advertise", "advert.cfg");
  WriteFile("advert.cfg", "Product=Notely Pro\r\n");
  std::string report;
  int result = RunPages(
      "wait \"Pages test\"; expect 666 \"Welcome*\"; click 149; "
      "expect 666 \"Licence agreement\"; check 301; click 149; "
      "expect 666 \"Choose the install folder\"; click 149; "
      "expect 666 \"A tip from the makers of Notely\"; click 149; "
      "expect 666 \"Setup complete\"; click 2",
      &report);
  EXPECT_EQ(result, 1);
  for (const char* key : {"InstallSkipInstallType", "InstallSkipLicense", "InstallSkipInstallDir",
                          "InstallSkipAdvertise"})
    EXPECT_STREQ(gSetupConfig.Get(key).Safe(), "0") << key;
}

TEST_F(InstallPagesTest, AnAgreementGivenInTheConfigurationEnablesNext) {
  SetConfig("InstallLicenseAgree", "1");
  std::vector<STEP> steps = OneStep({STEPLICENSE, 2904, 2905, 2003, nullptr, LicenseStep, 0});
  std::string report;
  // Next must be clickable at once: the pilot waits only a second for it.
  EXPECT_EQ(RunWizard(steps, "wait \"Pages test\"; timeout 1; click 149", &report), 1);
  EXPECT_EQ(Join(gTrace), Join({"2: 301* next 149 = 149", "7: = 0"}));
}

TEST_F(InstallPagesTest, ConfigurationKeysPassThePages) {
  SetConfig("InstallSkipInstallType", "1");
  SetConfig("InstallType", "3");
  SetConfig("InstallSkipLicense", "1");
  SetConfig("InstallLicenseAgree", "1");
  SetConfig("InstallSkipAdvertise", "1");
  SetConfig("Advertise", "advert.cfg");
  WriteFile("advert.cfg", "Product=Notely Pro\r\n");
  struct Case {
    const char* activeSync;
    const char* directory;
    const char* trace;  // of the directory step
  } cases[] = {
      // The folder of the application manager, whatever the type and the configured folder.
      {"1", "E:\\", "3: 201 101 [] C:\\Program Files\\ActiveSync\\Notely = 149"},
      // An update keeps the earlier folder; it is trimmed all the same.
      {"0", "E:\\", "3: 201- 101- [C:\\Old\\Notely] C:\\Old\\Notely = 149"},
  };
  for (const Case& c : cases) {
    SetConfig("ActiveSyncInstall", c.activeSync);
    SetConfig("InstallSkipInstallDir", "1");
    SetConfig("InstallDirectory", c.directory);
    gCEAppMgrPath = "C:\\Program Files\\ActiveSync\\CEAppMgr.exe";
    gInstallDir = "C:\\Old\\Notely\\";
    gInstallType = "0";
    EXPECT_EQ(RunPassing(), 1);
    EXPECT_EQ(Join(gTrace),
              Join({"1: 401 402- 403- type 2 = 149", "2: 301* next 149 = 149", c.trace,
                    "6: [A tip from the makers of Notely] fonts MS Shell Dlg/MS Shell Dlg restored = 149",
                    "7: = 0"}))
        << c.activeSync;
  }
  // A new installation takes the configured folder, trimmed.
  SetConfig("ActiveSyncInstall", "0");
  SetConfig("InstallType", "1");
  EXPECT_EQ(RunPassing(), 1);
  ASSERT_EQ(gTrace.size(), 5u);
  EXPECT_EQ(gTrace[2], "3: 201 101 [E:\\Notely] E:\\Notely = 149");
}

// What the finish page showed, read by a timer while it was up.
std::string gFinishSeen;

std::string PixelAt(HBITMAP bitmap, int x, int y) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 130;
  info.bmiHeader.biHeight = -110;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(130 * 110);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, 110, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != 110) return "rows " + std::to_string(rows);
  DWORD p = pixels[y * 130 + x];
  char text[16];
  snprintf(text, sizeof text, "%06lx", (unsigned long)(p & 0xFFFFFF));
  return text;
}

void CALLBACK ProbeFinish(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND page = gFrame && gFrame->pSubDlg ? gFrame->pSubDlg->Hwnd() : nullptr;
  HWND still = GetDlgItem(page, 2070);
  HBITMAP picture = (HBITMAP)SendMessageA(still, STM_GETIMAGE, IMAGE_BITMAP, 0);
  BITMAP info{};
  GetObjectA(picture, sizeof info, &info);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  char faceText[16];
  snprintf(faceText, sizeof faceText, "%02x%02x%02x", GetRValue(face), GetGValue(face), GetBValue(face));
  std::string corner = PixelAt(picture, 0, 0);
  gFinishSeen = std::string((GetWindowLongA(still, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP ? "bitmap" : "other") +
                " " + std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) +
                (corner == faceText ? " corner=face" : " corner=" + corner) + " case=" + PixelAt(picture, 64, 10) +
                " icon=" + (SendDlgItemMessageA(gFrame->Hwnd(), IDC_FRAME_ICON, STM_GETICON, 0, 0) ? "yes" : "no") +
                " [" + TextOf(gFrame->Hwnd(), IDC_FRAME_SUBHEADING) + "] [" + TextOf(page, 651) + "]";
  PostMessageA(GetDlgItem(gFrame->Hwnd(), IDCANCEL), BM_CLICK, 0, 0);
}

int WINAPI FinishProbeHook(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {
  if (reason == HOOKSTEPENTER && value == STEPFINISH) SetTimer(nullptr, 0, 300, ProbeFinish);
  return 1;
}

TEST_F(InstallPagesTest, TheFinishPageShowsThePictureAndTheMessage) {
  // The built-in picture as the program carries it (a maker's picture: test_pagepictures).
  HBITMAP builtIn = (HBITMAP)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(2070), IMAGE_BITMAP, 0, 0, 0);
  ASSERT_TRUE(builtIn);
  std::string corner = PixelAt(builtIn, 0, 0), middle = PixelAt(builtIn, 64, 10);
  DeleteObject(builtIn);
  SetConfig("IdIcon", "1");
  SetConfig("InstallSkipInstallType", "1");
  SetConfig("FinishMsg", "Have fun with Notely.");
  std::vector<STEP> steps = PagesTable();
  steps.erase(steps.begin() + 1, steps.begin() + 4);  // welcome, then finish
  SETUPDIALOGBOX frame(kCaption, "?", -1);
  frame.Hook = FinishProbeHook;
  gFrame = &frame;
  gFinishSeen.clear();
  WATCHDOG dog(30000);
  EXPECT_EQ(frame.Run(steps.data(), STEPFINISH), 1);
  gFrame = nullptr;
  EXPECT_EQ(gFinishSeen,
            "bitmap 130x110 corner=" + corner + " case=" + middle + " icon=yes "
            "[Notely has been installed on your computer.] [Have fun with Notely.]");
}

int WINAPI LayoutHook(int reason, int value, INT_PTR frame, INT_PTR page, INT_PTR, INT_PTR) {
  if (reason != HOOKSTEPLEAVE) return 1;
  std::string faults = LayoutFaults(reinterpret_cast<HWND>(page));
  // The header's texts must fit too: the heading on one line, the sub-heading on two.
  HWND f = reinterpret_cast<HWND>(frame);
  for (int id : {IDC_FRAME_HEADING, IDC_FRAME_SUBHEADING}) {
    HWND c = GetDlgItem(f, id);
    RECT r, need;
    GetClientRect(c, &r);
    need = {0, 0, r.right, 0};
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(c, WM_GETFONT, 0, 0));
    DrawTextA(dc, TextOf(f, id).c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    if (need.bottom > r.bottom || need.right > r.right) faults += "[" + std::to_string(id) + "] clipped; ";
  }
  RECT pageArea;
  GetClientRect(reinterpret_cast<HWND>(page), &pageArea);
  if (!faults.empty()) faults += "page " + std::to_string(pageArea.right) + "x" + std::to_string(pageArea.bottom);
  gTrace.push_back(std::to_string(value) + ": " + faults);
  return 1;
}

TEST_F(InstallPagesTest, EveryPageLooksRightInBothLanguages) {
  // Screen shots of every page land in the test's folder as pages-<language>-<step>.png, on a
  // screen of another DPI (test_installpages_dpi) as pages-<dpi>dpi-<language>-<step>.png.
  int dpi = PAGEPICTURES::ScreenDpi();
  std::string prefix = dpi == 96 ? "pages-" : "pages-" + std::to_string(dpi) + "dpi-";
  SetConfig("WelcomeMsg", "Notely keeps your notes in order.");
  SetConfig("Advertise", "advert.cfg");
  SetConfig("FinishMsg", "Notely is ready. You find it in the start menu.");
  SetConfig("IdIcon", "1");
  SetConfig("StartmenuName", "Notely");
  WriteFile("advert.cfg",
            "Product=Notely Pro\r\nTeaser2=Notes for the whole team\r\n"
            "Description=Notely Pro shares notes between colleagues, keeps a history of every change "
            "and works on all computers of your office.\r\n"
            "Description.ger=Notely Pro teilt Notizen mit Kollegen, merkt sich jede \xC4nderung und "
            "l\xE4uft auf allen Computern Ihres B\xFCros.\r\nUrl=http://www.example.invalid/notely\r\n");
  for (const char* language : {"en", "de"}) {
    std::string l = prefix + language;
    gResourceModule = std::string(language) == "en" ? English() : German();
    gInstallDir = "C:\\Program Files\\Notely";
    gInstallType = "0";
    gTrace.clear();
    // The program group page too, left without a group: it makes nothing.
    std::vector<STEP> steps = PagesTable();
    steps.insert(steps.begin() + 3, STEP{STEPGROUP, 2916, 2917, 2005, nullptr, GroupStep, 0});
    SETUPDIALOGBOX frame(kCaption, "?", -1);
    frame.Hook = LayoutHook;
    WATCHDOG dog(90000);
    PILOTSESSION pilot("wait \"Pages test\"; shot " + l + "-welcome; click 149; check 301; shot " + l +
                       "-licence; click 149; shot " + l + "-directory; click 149; check 403; shot " + l +
                       "-group; click 149; shot " + l + "-advertise; click 149; shot " + l + "-finish; click 2");
    EXPECT_EQ(frame.Run(steps.data(), STEPFINISH), 1) << language;
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << report;
    EXPECT_EQ(Join(gTrace), Join({"1: ", "2: ", "3: ", "5: ", "6: ", "7: "})) << language << " at " << dpi << " DPI";
  }
}

// Records the licence page's text and code when its step ends.
int WINAPI LicenseTextHook(int reason, int value, INT_PTR, INT_PTR page, INT_PTR, INT_PTR code) {
  if (reason == HOOKSTEPLEAVE && value == STEPLICENSE)
    gTrace.push_back(TextOf(reinterpret_cast<HWND>(page), 201) + "|" + std::to_string((int)code));
  return 1;
}

// The licence text that the page shows for a language library, a nation and the files present.
TEST_F(InstallPagesTest, TheLicenceFollowsTheLanguageStringTheNationAndTheFiles) {
  struct Case {
    const char* library;  // whose string 2984 counts: english 9, german 49, program 12
    int nation;
    std::vector<const char*> files;
    const char* shown;  // start of the text on the page
  } cases[] = {
      {"english", 244, {}, "LICENCE AGREEMENT FOR Notely 5.60a\r\n"},
      {"english", 244, {"LICENSE.TXT", "LIZENZ.TXT"}, "LICENSE.TXT for Notely 5.60a\r\n"},
      {"german", 244, {"LICENSE.TXT", "LIZENZ.TXT"}, "LIZENZ.TXT for Notely 5.60a\r\n"},
      {"german", 244, {"LICENSE.TXT"}, "LIZENZVERTRAG F\xDCR Notely 5.60a\r\n"},
      {"english", 14, {"LICENSE.TXT", "LIZENZ.TXT"}, "LIZENZ.TXT for"},   // Austria
      {"english", 223, {"LICENSE.TXT"}, "LIZENZVERTRAG"},                  // Switzerland
      {"english", 94, {"LIZENZ.TXT"}, "LIZENZ.TXT for"},                   // Germany
      {"program", 14, {"LICENSEFR.TXT", "LIZENZ.TXT"}, "LIZENZ.TXT for"},  // Austria over 12
      {"program", 244, {"LICENSEFR.TXT", "LICENSE.TXT"}, "LICENSEFR.TXT for"},
      {"program", 244, {"LICENSE.TXT"}, "LICENCE AGREEMENT FOR"},
  };
  // Agreed and skipped: the step passes on without showing its page.
  SetConfig("InstallSkipLicense", "1");
  SetConfig("InstallLicenseAgree", "1");
  WATCHDOG dog(60000);
  for (const Case& c : cases) {
    // The frame comes from the English library in every case.
    gResourceModule = English();
    SETUPDIALOGBOX frame(kCaption, "?", -1);
    frame.Hook = LicenseTextHook;
    std::string library = c.library;
    gResourceModule = library == "english" ? English()
                      : library == "german" ? German()
                                            : GetModuleHandleA(nullptr);
    gNation = c.nation;
    for (const char* name : kFiles) DeleteFileA(name);
    for (const char* name : c.files) WriteFile(name, std::string(name) + " for $PROGRAM\n");
    gTrace.clear();
    std::vector<STEP> steps = OneStep({STEPLICENSE, 2904, 2905, 2003, English(), LicenseStep, 0});
    steps[1].pagedata = English();
    EXPECT_EQ(frame.Run(steps.data(), STEPFINISH), 1);
    ASSERT_EQ(gTrace.size(), 1u) << c.library << " " << c.nation;
    std::string text = gTrace[0];
    EXPECT_EQ(text.substr(0, strlen(c.shown)), c.shown) << c.library << " " << c.nation;
    EXPECT_EQ(text.substr(text.size() - 4), "|149") << c.library << " " << c.nation;
  }
}

TEST(InstallPageRules, LicenceLanguageAndTextPreparation) {
  struct Language {
    int code, nation, language;
    const char* file;
  } languages[] = {{9, 244, 9, "LICENSE.TXT"},    {49, 244, 49, "LIZENZ.TXT"},
                   {12, 244, 12, "LICENSEFR.TXT"}, {12, 14, 49, "LIZENZ.TXT"},
                   {7, 223, 49, "LIZENZ.TXT"},     {0, 94, 49, "LIZENZ.TXT"},
                   {49, 0, 49, "LIZENZ.TXT"},      {0, 0, 0, "LICENSE.TXT"}};
  for (const Language& l : languages) {
    EXPECT_EQ(LicenseLanguage(l.code, l.nation), l.language) << l.code << " " << l.nation;
    EXPECT_STREQ(LicenseFileName(LicenseLanguage(l.code, l.nation)), l.file) << l.code;
  }
  struct Text {
    const char* in;
    const char* out;
  } texts[] = {{"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
               {"$PROGRAM and $PROGRAM\r\n", "Notely 5.60a and Notely 5.60a\r\n"},
               {"lone\rcr", "lone\rcr"},
               {"", ""}};
  for (const Text& t : texts)
    EXPECT_STREQ(PrepareLicenseText(STRING(t.in), STRING("Notely 5.60a")).Safe(), t.out) << t.in;
  // Both built-in agreements name the program.
  for (int language : {9, 49})
    EXPECT_NE(STRING(BuiltInLicense(language)).Pos("$PROGRAM"), -1) << language;
  EXPECT_STRNE(BuiltInLicense(9), BuiltInLicense(49));
}

TEST(InstallPageRules, PresetsAndTheDirectory) {
  struct Preset {
    const char* installed;
    const char* app;
    const char* type;  // null: no preset
  } presets[] = {{"5.60", "5.60a", "2"}, {"5.60A", "5.60a", "1"}, {"5.70", "5.60a", nullptr},
                 {"10.0", "9.0", "2"},   {"", "1.0", "2"}};
  for (const Preset& p : presets) {
    STRING got = PresetInstallType(STRING(p.installed), STRING(p.app));
    if (p.type) {
      EXPECT_STREQ(got.Safe(), p.type) << p.installed << " " << p.app;
    } else {
      EXPECT_TRUE(got.IsNull()) << p.installed << " " << got.Safe();
    }
  }
  struct Directory {
    const char* in;
    const char* out;
  } directories[] = {{"C:\\", "C:\\Notely"},         {"C:", "C:\\Notely"},
                     {"D:\\Apps\\", "D:\\Apps"},     {"C:\\Tools", "C:\\Tools"},
                     {"D:\\a\\", "D:\\a\\Notely"}, {"D:\\ab\\", "D:\\ab"}, {"", "\\Notely"}};
  for (const Directory& d : directories)
    EXPECT_STREQ(FinalInstallDir(STRING(d.in), STRING("Notely")).Safe(), d.out) << d.in;
  EXPECT_STREQ(FolderOf(STRING("C:\\Program Files\\CE\\CEAppMgr.exe")).Safe(),
               "C:\\Program Files\\CE");
  EXPECT_STREQ(FirstLineOf(STRING("One\rTwo")).Safe(), "One");
  EXPECT_STREQ(FirstLineOf(STRING("One\nTwo\r")).Safe(), "One");
  EXPECT_STREQ(FirstLineOf(STRING()).Safe(), "");
}

}  // namespace
