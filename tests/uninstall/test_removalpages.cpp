// The removal wizard's pages in both languages, driven in-process by the pilot at the screen's DPI:
// every page laid out without faults and photographed as removal-<language>-<page>.png (at other
// DPIs removal-<dpi>dpi-<language>-<page>.png, run by dpishots.sh). The last page is shown without
// its worker, so nothing is removed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "frame/oxlanapp.h"
#include "resources/strings.h"
#include "setup/pagepictures.h"
#include "setup/setupdialog.h"
#include "tests/support/layoutfaults.h"
#include "tests/support/testfolders.h"
#include "tests/tools/pilot/pilot_client.h"
#include "tests/watchdog.h"
#include "uninstall/uninstallsteps.h"

namespace {

const char kCaption[] = "Notely Uninstall";
std::vector<std::string> gFaults;

int WINAPI LayoutHook(int reason, int value, INT_PTR, INT_PTR page, INT_PTR, INT_PTR) {
  if (reason == HOOKSTEPLEAVE)
    gFaults.push_back(std::to_string(value) + ": " + LayoutFaults(reinterpret_cast<HWND>(page)));
  return 1;
}

// The removing page as the user first sees it, without the worker that would remove files.
int ShowOnly(SETUPDIALOGBOX* frame, DATADIALOG*) { return frame->RunPage(); }

TEST(RemovalPages, EveryPageLooksRightInBothLanguages) {
  int dpi = PAGEPICTURES::ScreenDpi();
  std::string prefix = dpi == 96 ? "removal-" : "removal-" + std::to_string(dpi) + "dpi-";
  for (const char* language : {"en", "de"}) {
    gResourceModule = LoadBeside(std::string(language) == "en" ? "setupenglish.dll" : "setupgerman.dll");
    ASSERT_TRUE(gResourceModule) << language;
    STEP steps[UNINSTALL_STEPS];
    UNINSTALL::BuildSteps(steps, true);
    ASSERT_EQ(steps[2].idstep, STEPFINISH);
    steps[2].callback = ShowOnly;
    gFaults.clear();
    SETUPDIALOGBOX frame(kCaption, "?", -1);
    frame.ProductName = "Notely";
    frame.Hook = LayoutHook;
    std::string l = prefix + language;
    WATCHDOG dog(90000);
    PILOTSESSION pilot("wait \"" + std::string(kCaption) + "\"; expect 667 \"*Notely*\"; shot " + l +
                       "-feedback; click 149; expect 667 \"*Notely*\"; shot " + l + "-mode; click 149; expect 666 \"*Notely*\"; shot " + l +
                       "-removing; click 2");
    frame.Run(steps, STEPFINISH);
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << report;
    EXPECT_EQ(gFaults, (std::vector<std::string>{"11: ", "12: ", "7: "})) << language << " at " << dpi << " DPI";
  }
}

}  // namespace
