// The hook interface: the call helpers' null test and argument order, the built-in KIV hooks'
// log line, and the choice of the main hook for installs and for removals.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "hooks/kivsetuphooks.h"
#include "hooks/setuphook.h"
#include "setup/main.h"
#include "tests/support/testfiles.h"

namespace {

struct CALL {
  int reason, value;
  INT_PTR p3, p4, p5, p6;
};
std::vector<CALL> gCalls;
std::vector<std::string> gAuxCalls;

int WINAPI RecordingHook(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6) {
  gCalls.push_back({reason, value, p3, p4, p5, p6});
  return 7;
}

int WINAPI RecordingAux(int code, const char* text) {
  gAuxCalls.push_back(std::to_string(code) + " " + (text ? text : "<null>"));
  return 5;
}

// Every test starts with the dummy main hook and no recorded calls, and leaves the pointers as
// it found them.
class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMain = fpNewSetupHook;
    savedAux = fpSetupHook;
    fpNewSetupHook = SETUP::NewSetupHookDummy;
    gCalls.clear();
    gAuxCalls.clear();
  }
  void TearDown() override {
    fpNewSetupHook = savedMain;
    fpSetupHook = savedAux;
  }
  NEWSETUPHOOKPROC savedMain = nullptr;
  SETUPHOOKPROC savedAux = nullptr;
};

TEST_F(HookTest, CallHelpersPassEverySlotAndSkipANullHook) {
  EXPECT_EQ(SETUP::CallNewSetupHook(nullptr, HOOKINIT, 9, 1, 2, 3, 4), 0);

  // A real pointer in the last slot: on 64-bit it does not fit 32 bits and must arrive whole.
  INT_PTR table = reinterpret_cast<INT_PTR>(&gCalls);
  EXPECT_EQ(SETUP::CallNewSetupHook(RecordingHook, HOOKSTEPLEAVE, 3, 11, 12, 13, table), 7);
  EXPECT_EQ(SETUP::CallNewSetupHook(RecordingHook, HOOKUNINSTALLDONE, 0), 7);
  ASSERT_EQ(gCalls.size(), 2u);
  const CALL& c = gCalls[0];
  EXPECT_EQ(c.reason, 6);
  EXPECT_EQ(c.value, 3);
  EXPECT_EQ(c.p3, 11);
  EXPECT_EQ(c.p4, 12);
  EXPECT_EQ(c.p5, 13);
  EXPECT_EQ(c.p6, table);
  const CALL& d = gCalls[1];
  EXPECT_EQ(d.reason, 4);
  EXPECT_EQ(d.p3 | d.p4 | d.p5 | d.p6, 0) << "unused slots are 0";

  fpSetupHook = nullptr;
  EXPECT_EQ(SETUP::CallSetupHook(SETUPHOOK_START, nullptr), 0);
  fpSetupHook = RecordingAux;
  EXPECT_EQ(SETUP::CallSetupHook(SETUPHOOK_INSTALLED, "C:\\Apps\\Tool"), 5);
  EXPECT_EQ(SETUP::CallSetupHook(SETUPHOOK_REMOVED, nullptr), 5);
  EXPECT_EQ(gAuxCalls, (std::vector<std::string>{"2 C:\\Apps\\Tool", "4 <null>"}));
}

TEST_F(HookTest, BuiltInHooksLogEveryCallAndReturnOne) {
  DeleteFileA("kivhooks.log");
  LogitOption("/LOGIT:kivhooks.log");
  const NEWSETUPHOOKPROC hooks[] = {SETUP::NewSetupHookKIV4, SETUP::NewSetupHookKIV5,
                                    SETUP::NewSetupHookKIV6, SETUP::NewSetupHookDummy};
  int reason = 0;
  for (NEWSETUPHOOKPROC hook : hooks) EXPECT_EQ(hook(reason++, 3, 1, 2, 3, 0x12abcdef), 1);
  LogitOption("/LOGITCLOSE");
  std::string log = ReadFile("kivhooks.log");
  for (const char* line :
       {"SETUP::NewSetupHookKIV 0 3 12abcdef\r\n", "SETUP::NewSetupHookKIV 1 3 12abcdef\r\n",
        "SETUP::NewSetupHookKIV 2 3 12abcdef\r\n", "SETUP::NewSetupHookDummy 3 3 12abcdef\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(HookTest, InstallChoiceByNameAndVersion) {
  const NEWSETUPHOOKPROC dummy = SETUP::NewSetupHookDummy, kiv4 = SETUP::NewSetupHookKIV4,
                         kiv5 = SETUP::NewSetupHookKIV5, kiv6 = SETUP::NewSetupHookKIV6;
  struct Case {
    const char* name;
    const char* version;  // null: AppVersion missing
    NEWSETUPHOOKPROC chosen;
  } cases[] = {
      {"kiv", "4.79", kiv4},  {"KIV", "4.8", kiv5},  {"Kiv", "5.59", kiv5},
      {"KIV", "5.6", kiv6},   {"kIv", "6.01", kiv6}, {"KIV", nullptr, kiv4},
      {"KIV", "4.80", kiv5},  {"KIV", "5.60", kiv6}, {"KIV", "4", kiv4},
      {"KIV", "12", kiv6},    {"KIVA", "6.01", dummy}, {"OxLan", "6.01", dummy},
      {"", "6.01", dummy},    {nullptr, "6.01", dummy},
  };
  for (const Case& c : cases) {
    fpNewSetupHook = dummy;
    STRING name = c.name ? STRING(c.name) : STRING();
    STRING version = c.version ? STRING(c.version) : STRING();
    EXPECT_EQ(SETUP::ChooseInstallHook(name, version), c.chosen) << c.name << " " << c.version;
    EXPECT_EQ(fpNewSetupHook, c.chosen) << c.name << " " << c.version;
  }
}

TEST_F(HookTest, InstallChoiceNeverReplacesALibrarysHook) {
  // A library's "NewSetupHook", or a library without one (null): both stay.
  for (NEWSETUPHOOKPROC library : {(NEWSETUPHOOKPROC)RecordingHook, (NEWSETUPHOOKPROC)nullptr}) {
    fpNewSetupHook = library;
    EXPECT_EQ(SETUP::ChooseInstallHook("KIV", "6.01"), library);
    EXPECT_EQ(fpNewSetupHook, library);
  }
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(HookTest, UninstallChoiceReplacesWhateverWasSet) {
  const NEWSETUPHOOKPROC kiv5 = SETUP::NewSetupHookKIV5, kiv6 = SETUP::NewSetupHookKIV6;
  struct Case {
    const char* key;
    NEWSETUPHOOKPROC chosen;  // null: the hook that was set stays
  } cases[] = {
      {"kiv6", kiv6}, {"KIV6", kiv6}, {"Kiv5", kiv5}, {"KIV5", kiv5},
      {"KIV4", nullptr}, {"KIV", nullptr}, {"KIV6 ", nullptr}, {"OxLanTool", nullptr},
  };
  const NEWSETUPHOOKPROC before[] = {SETUP::NewSetupHookDummy, RecordingHook, nullptr};
  for (const Case& c : cases) {
    for (NEWSETUPHOOKPROC set : before) {
      fpNewSetupHook = set;
      NEWSETUPHOOKPROC expected = c.chosen ? c.chosen : set;
      EXPECT_EQ(SETUP::ChooseUninstallHook(c.key), expected) << c.key;
      EXPECT_EQ(fpNewSetupHook, expected) << c.key;
    }
  }
  fpNewSetupHook = RecordingHook;
  EXPECT_EQ(SETUP::ChooseUninstallHook(STRING()), RecordingHook) << "no key";
}

}  // namespace
