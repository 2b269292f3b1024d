// The step table that hooks extend: two pages go in front of the advertising step, tables
// without that step or without room stay unchanged, and the test hook library, built apart,
// inserts its pages through the same function.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "hooks/setuphook.h"
#include "hooks/steptable.h"
#include "tests/support/assertwatch.h"
#include "tests/support/testfiles.h"
#include "tests/tools/setuppages/setuppages.h"

namespace {

int Welcome(SETUPDIALOGBOX*, DATADIALOG*) { return STEPNEXT; }
int Finish(SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }
int PageA(SETUPDIALOGBOX*, DATADIALOG*) { return STEPNEXT; }
int PageB(SETUPDIALOGBOX*, DATADIALOG*) { return STEPBACK; }

const int kInstallSlots = 15;

// The install table: seven steps (heading 2900 + id, template 2000 + id), seven free slots and
// the closing slot.
std::vector<STEP> InstallTable() {
  std::vector<STEP> steps(kInstallSlots);
  memset(steps.data(), 0, steps.size() * sizeof(STEP));
  for (int id = STEPWELCOME; id <= STEPFINISH; id++) {
    STEP& s = steps[id - 1];
    s.idstep = id;
    s.idtitle = 2900 + id;
    s.idsubtitle = 2950 + id;
    s.iddialog = 2000 + id;
    s.callback = id == STEPFINISH ? Finish : Welcome;
  }
  steps[kInstallSlots - 1].idstep = STEPCLOSING;
  return steps;
}

std::vector<int> Ids(const std::vector<STEP>& steps) {
  std::vector<int> ids;
  for (const STEP& s : steps) ids.push_back(s.idstep);
  return ids;
}

bool SameBytes(const std::vector<STEP>& a, const std::vector<STEP>& b) {
  return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(STEP)) == 0;
}

// Data and user data set, so that the insertion visibly does not copy them.
const STEP kA = {15, 2920, 2921, 2010, reinterpret_cast<void*>(0x1000), PageA, 77};
const STEP kB = {16, 2922, 2923, 2011, reinterpret_cast<void*>(0x2000), PageB, 88};

TEST(StepTable, TwoPagesGoInFrontOfTheAdvertisingStep) {
  std::vector<STEP> steps = InstallTable();
  ASSERTWATCH watch;
  ASSERT_TRUE(SETUP::InsertSteps(steps.data(), kA, kB, "kivtest", 246, 270));
  EXPECT_EQ(watch.Count(), 0) << watch.Last();
  EXPECT_EQ(Ids(steps), (std::vector<int>{1, 2, 3, 4, 5, 15, 16, 6, 7, 0, 0, 0, 0, 0, 9}));

  for (int i : {5, 6}) {
    const STEP& added = steps[i];
    const STEP& from = i == 5 ? kA : kB;
    EXPECT_EQ(added.idtitle, from.idtitle);
    EXPECT_EQ(added.idsubtitle, from.idsubtitle);
    EXPECT_EQ(added.iddialog, from.iddialog);
    EXPECT_EQ(added.callback, from.callback);
    EXPECT_EQ(added.pagedata, nullptr);
    EXPECT_EQ(added.userdata, 0);
  }
  // The moved steps keep all their fields.
  EXPECT_EQ(steps[7].idtitle, 2906);
  EXPECT_EQ(steps[7].iddialog, 2006);
  EXPECT_EQ(steps[8].idsubtitle, 2957);
  EXPECT_EQ(steps[8].callback, Finish);
  EXPECT_EQ(steps[4].iddialog, 2005) << "the steps in front stay";
}

TEST(StepTable, ThreeInsertionsFitAndAFourthIsRefused) {
  std::vector<STEP> steps = InstallTable();
  for (int round = 0; round < 3; round++) {
    STEP a = kA, b = kB;
    a.idstep = 20 + 2 * round;
    b.idstep = 21 + 2 * round;
    EXPECT_TRUE(SETUP::InsertSteps(steps.data(), a, b, "kivtest", 246, 270)) << round;
  }
  EXPECT_EQ(Ids(steps), (std::vector<int>{1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 25, 6, 7, 0, 9}));

  std::vector<STEP> before = steps;
  ASSERTWATCH watch;
  EXPECT_FALSE(SETUP::InsertSteps(steps.data(), kA, kB, "kivtest", 246, 270));
  EXPECT_TRUE(SameBytes(steps, before)) << "the closing slot and the last free one stay";
  EXPECT_EQ(watch.Count(), 1);
  EXPECT_EQ(watch.Last(), "steps[idend+2].idstep==0");
}

TEST(StepTable, TablesWithoutTheAdvertisingStepStayUnchanged) {
  // The removal table: three steps, three free slots, the closing slot.
  std::vector<STEP> steps(7);
  memset(steps.data(), 0, steps.size() * sizeof(STEP));
  steps[0].idstep = 11;
  steps[1].idstep = 12;
  steps[2].idstep = STEPFINISH;
  steps[6].idstep = STEPCLOSING;
  std::vector<STEP> before = steps;
  ASSERTWATCH watch;
  EXPECT_FALSE(SETUP::InsertSteps(steps.data(), kA, kB, "kivtest", 187, 211));
  EXPECT_TRUE(SameBytes(steps, before));
  EXPECT_EQ(watch.Last(), "steps[idadv].idstep==STEPADV");
  EXPECT_NE(ASSERTWATCH::LastReport().find("kivtest line 211"), std::string::npos)
      << ASSERTWATCH::LastReport();

  // A full table without any free slot: the walk ends at the closing slot.
  std::vector<STEP> full(3);
  memset(full.data(), 0, full.size() * sizeof(STEP));
  full[0].idstep = STEPADV;
  full[1].idstep = STEPFINISH;
  full[2].idstep = STEPCLOSING;
  before = full;
  EXPECT_FALSE(SETUP::InsertSteps(full.data(), kA, kB, "kivtest", 187, 211));
  EXPECT_TRUE(SameBytes(full, before));
}

TEST(StepTable, AFinishStepOutOfPlaceIsReported) {
  // The advertising step last: the pages still go in front of it, and the check of STEPFINISH
  // behind the moved steps reports where the caller is.
  std::vector<STEP> steps(7);
  memset(steps.data(), 0, steps.size() * sizeof(STEP));
  steps[0].idstep = STEPWELCOME;
  steps[1].idstep = STEPADV;
  steps[6].idstep = STEPCLOSING;
  ASSERTWATCH watch;
  EXPECT_TRUE(SETUP::InsertSteps(steps.data(), kA, kB, "kivtest", 246, 270));
  EXPECT_EQ(Ids(steps), (std::vector<int>{1, 15, 16, 6, 0, 0, 9}));
  EXPECT_EQ(watch.Count(), 1);
  EXPECT_EQ(watch.Last(), "steps[idend+1].idstep==STEPFINISH");
  EXPECT_NE(ASSERTWATCH::LastReport().find("kivtest line 246"), std::string::npos)
      << ASSERTWATCH::LastReport();
}

// The hook library beside the programs, in the variant with both exports.
std::string HookLibraryPath() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  return dir.substr(0, dir.find_last_of("\\/") + 1) + "..\\hooklib\\full\\setuphook.dll";
}

TEST(StepTable, TheTestHookLibraryInsertsItsPagesAtReasonZero) {
  HMODULE library = LoadLibraryA(HookLibraryPath().c_str());
  ASSERT_NE(library, nullptr) << HookLibraryPath();
  auto hook = reinterpret_cast<NEWSETUPHOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, "NewSetupHook")));
  ASSERT_NE(hook, nullptr);
  DeleteFileA("steptable_hook.log");
  SetEnvironmentVariableA("SETUPHOOK_LOG", "steptable_hook.log");

  // Without SETUPHOOK_PAGES the library leaves the table alone.
  std::vector<STEP> steps = InstallTable(), before = steps;
  SetEnvironmentVariableA("SETUPHOOK_PAGES", nullptr);
  EXPECT_EQ(hook(HOOKSTEPS, 0, 0, 0, 0, reinterpret_cast<INT_PTR>(steps.data())), 1);
  EXPECT_TRUE(SameBytes(steps, before));

  SetEnvironmentVariableA("SETUPHOOK_PAGES", "1");
  EXPECT_EQ(hook(HOOKSTEPS, 0, 0, 0, 0, reinterpret_cast<INT_PTR>(steps.data())), 1);
  SetEnvironmentVariableA("SETUPHOOK_PAGES", nullptr);
  EXPECT_EQ(Ids(steps), (std::vector<int>{1, 2, 3, 4, 5, HOOKSTEP_A, HOOKSTEP_B, 6, 7, 0, 0, 0,
                                          0, 0, 9}));
  EXPECT_EQ(steps[5].iddialog, PAGE_HOOKA);
  EXPECT_EQ(steps[6].iddialog, PAGE_HOOKB);
  ASSERT_NE(steps[5].callback, nullptr);
  ASSERT_NE(steps[6].callback, nullptr);
  EXPECT_EQ(steps[5].callback(nullptr, nullptr), STEPNEXT);
  SetEnvironmentVariableA("SETUPHOOK_LOG", nullptr);

  std::string record = ReadFile("steptable_hook.log");
  EXPECT_EQ(record.rfind("NewSetupHook 0 0 ", 0), 0u) << record;
  EXPECT_NE(record.find("Page A\r\n"), std::string::npos) << record;
  FreeLibrary(library);
}

}  // namespace
