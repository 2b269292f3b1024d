// The licence page's print button on the virtual PostScript printer (set up by print_setup,
// which makes it write "printout.ps" in the print tests' folder): the printed text is the
// licence the page shows, read back with ps2pdf and pdftotext.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "frame/oxlanapp.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "tests/support/testfiles.h"
#include "tests/support/testpaths.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {

const char kPrintout[] = "..\\print\\printout.ps";

// The printout as plain text, or "" with `error` set.
std::string PrintedText(std::string* error) {
  const char* done = "licenseprint.done";
  DeleteFileA(done);
  std::string command = "/bin/sh -c \"ps2pdf '" + UnixPath(kPrintout) + "' '" +
                        UnixPath("licenseprint.pdf") + "' && pdftotext '" +
                        UnixPath("licenseprint.pdf") + "' '" + UnixPath("licenseprint.txt") +
                        "'; echo $? > '" + UnixPath(done) + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    *error = "cannot start /bin/sh";
    return "";
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // Wine gives no handle to wait on for a Linux program: the shell leaves a marker.
  for (int waited = 0; ReadFile(done).empty(); waited += 100) {
    if (waited > 60000) {
      *error = "ps2pdf and pdftotext did not finish";
      return "";
    }
    Sleep(100);
  }
  if (ReadFile(done) != "0\n") *error = "ps2pdf or pdftotext failed";
  return ReadFile("licenseprint.txt");
}

SETUPDIALOGBOX* gFrame = nullptr;

// Presses the page's print button once the page is up.
void CALLBACK PressPrint(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (gFrame && gFrame->pSubDlg)
    PostMessageA(GetDlgItem(gFrame->pSubDlg->Hwnd(), IDC_LICENSE_PRINT), BM_CLICK, 0, 0);
}

int WINAPI PrintHook(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {
  if (reason == HOOKSTEPENTER && value == STEPLICENSE) SetTimer(nullptr, 0, 300, PressPrint);
  return 1;
}

int CloseStep(SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }

TEST(LicensePrint, ThePrintButtonPrintsTheLicenceOfThePage) {
  char dir[MAX_PATH + 1];
  GetModuleFileNameA(nullptr, dir, MAX_PATH);
  std::string bin(dir);
  bin = bin.substr(0, bin.find_last_of("\\/") + 1);
  gResourceModule = LoadLibraryA((bin + "setupenglish.dll").c_str());
  ASSERT_NE(gResourceModule, nullptr);
  gSetupConfig.Get("AppName") = STRING("Notely");
  gSetupConfig.Get("AppVersion") = STRING("5.60a");
  gInstallType = "0";
  FILE* f = fopen("LICENSE.TXT", "wb");
  ASSERT_NE(f, nullptr);
  fputs("Printed terms of $PROGRAM\nSecond line of the terms\n", f);
  fclose(f);
  DeleteFileA(kPrintout);

  STEP steps[] = {{STEPLICENSE, 2904, 2905, 2003, nullptr, LicenseStep, 0},
                  {STEPFINISH, 0, 0, 2009, nullptr, CloseStep, 0},
                  {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
  SETUPDIALOGBOX frame("Print test", "?", -1);
  frame.Hook = PrintHook;
  gFrame = &frame;
  PILOTSESSION pilot("wait Print 20; click 1; wait \"Print test\"; check 301; click 149");
  EXPECT_EQ(frame.Run(steps, STEPFINISH), 1);
  gFrame = nullptr;
  std::string report;
  EXPECT_EQ(pilot.Finish(&report), 0) << report;
  DeleteFileA("LICENSE.TXT");

  std::string error, text = PrintedText(&error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_NE(text.find("Printed terms of Notely 5.60a\nSecond line of the terms"), std::string::npos)
      << text;
}

}  // namespace
