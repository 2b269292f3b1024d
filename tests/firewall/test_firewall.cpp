// FIREWALL against the stand-in firewall (bin/fwstandin.dll), registered in this prefix under the
// platform's class ids for the run of this program; it keeps the list in "fwlist.txt".
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "firewall/firewall.h"
#include "frame/oxlan.h"
#include "tests/net/netlog.h"
#include "tests/support/firewallstandin.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testtext.h"

namespace {

// The stand-in in place of the platform's firewall objects for the run of this program.
testing::Environment* const gStandIn =
    testing::AddGlobalTestEnvironment(new FIREWALLSTANDIN(BinDir() + "fwstandin.dll"));

const char* const kKiv = "C:\\Program Files\\KIV\\kiv.exe";
const char* const kTool = "C:\\Program Files\\KIV\\tool.exe";

class Firewall : public testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_LIST", (CurrentDir() + "\\fwlist.txt").c_str());
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_CALLS", (CurrentDir() + "\\fwcalls.txt").c_str());
    remove("fwlist.txt");
    remove("fwcalls.txt");
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_FAIL", nullptr);
    failures = gAssertFailures;
  }
  void TearDown() override { SetEnvironmentVariableA("OXLAN_FWSTANDIN_FAIL", nullptr); }

  // The list as "1|path|name" lines (0 for a disabled entry), in UTF-8.
  static std::string List() {
    std::string text = ReadFile("fwlist.txt"), out;
    for (char c : text) out += c == '\t' ? '|' : c;
    return out;
  }
  static void Seed(const std::string& lines) {
    std::string text;
    for (char c : lines) text += c == '|' ? '\t' : c;
    WriteFile("fwlist.txt", text);
  }
  static std::string Calls() { return ReadFile("fwcalls.txt"); }
  static bool Called(const char* name) { return Calls().find(std::string(name) + "\n") != std::string::npos; }
  static void ForgetCalls() { remove("fwcalls.txt"); }
  int NewAssertions() const { return gAssertFailures - failures; }

  int failures = 0;
};

TEST_F(Firewall, AddingTwiceAddsOnce) {
  nettest::LOGCAPTURE log("fw_addtwice.log", 0);
  FIREWALL fw;
  ASSERT_TRUE(fw.boolUpAndRunning);
  EXPECT_TRUE(fw.AddApplication(kKiv, "KIV 6"));
  EXPECT_EQ(List(), std::string("1|") + kKiv + "|KIV 6\n");
  // Only the image path and the name are set on a new record.
  EXPECT_FALSE(Contains(Calls(), "unexpected:")) << Calls();
  EXPECT_TRUE(Called("put_ProcessImageFileName") && Called("put_Name") && Called("Add")) << Calls();

  ForgetCalls();
  EXPECT_TRUE(fw.AddApplication(kKiv, "Other name"));
  EXPECT_FALSE(Called("Add"));
  EXPECT_FALSE(Called("NetFwAuthorizedApplication"));
  EXPECT_EQ(List(), std::string("1|") + kKiv + "|KIV 6\n");
  std::string text = log.Text();
  EXPECT_TRUE(Contains(text, "FIREWALL::AddApplication() Application C:\\Program Files\\KIV\\kiv.exe is now added to the firewall"));
  EXPECT_TRUE(Contains(text, "FIREWALL::AddApplication() Application is already added\r\n"));
  EXPECT_TRUE(Contains(text, "FIREWALL::IsAppEnabled() Application is enabled\r\n"));
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Firewall, DisabledEntryIsAddedAgain) {
  Seed(std::string("0|") + kKiv + "|Old name\n");
  nettest::LOGCAPTURE log("fw_readd.log", 0);
  FIREWALL fw;
  EXPECT_TRUE(fw.AddApplication(kKiv, "KIV 6"));
  EXPECT_TRUE(Called("Add"));
  EXPECT_EQ(List(), std::string("1|") + kKiv + "|KIV 6\n");
  EXPECT_TRUE(Contains(log.Text(), "FIREWALL::IsAppEnabled() Application is disabled\r\n"));
}

TEST_F(Firewall, IsAppEnabledTellsTheThreeStates) {
  Seed(std::string("1|") + kKiv + "|KIV\n0|" + kTool + "|Tool\n");
  FIREWALL fw;
  struct Case {
    const char* path;
    bool enabled;
    const char* line;
  } cases[] = {
      {kKiv, true, "Application is enabled"},
      {kTool, false, "Application is disabled"},
      {"C:\\elsewhere.exe", false, "Application is not in exception list"},
  };
  for (const Case& c : cases) {
    nettest::LOGCAPTURE log("fw_enabled.log", 0);
    bool enabled = !c.enabled;
    EXPECT_EQ(fw.IsAppEnabled(c.path, &enabled), S_OK) << c.path;
    EXPECT_EQ(enabled, c.enabled) << c.path;
    std::string text = log.Text();
    EXPECT_TRUE(Contains(text, c.line)) << c.path;
    EXPECT_TRUE(Contains(text, std::string("FIREWALL::~IsAppEnabled(), isenabled=") + (c.enabled ? "1" : "0")));
  }
}

TEST_F(Firewall, RemovingLeavesAbsentAndDisabledEntries) {
  const std::string kivOn = std::string("1|") + kKiv + "|KIV\n";
  const std::string kivOff = std::string("0|") + kKiv + "|KIV\n";
  const std::string toolOn = std::string("1|") + kTool + "|Tool\n";
  struct Case {
    std::string seed, after;
    bool removeCalled;
  } cases[] = {
      {"", "", false},
      {toolOn, toolOn, false},
      {kivOff + toolOn, kivOff + toolOn, false},
      {kivOn + toolOn, toolOn, true},
  };
  for (const Case& c : cases) {
    Seed(c.seed);
    ForgetCalls();
    nettest::LOGCAPTURE log("fw_remove.log", 0);
    FIREWALL fw;
    EXPECT_TRUE(fw.RemoveApplication(kKiv)) << c.seed;
    EXPECT_EQ(List(), c.after) << c.seed;
    EXPECT_EQ(Called("Remove"), c.removeCalled) << c.seed;
    if (c.removeCalled) {
      EXPECT_TRUE(Contains(log.Text(), "FIREWALL::~RemoveApplication()"));
    }
  }
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Firewall, PathsAndNamesArriveInUtf16FromCodePage1252) {
  // 0xFC u-umlaut, 0xE4 a-umlaut, 0x80 the euro sign (U+20AC, not U+0080) in code page 1252.
  const char* path = "C:\\Programme\\M\xfcller \x80\\b\xe4r.exe";
  FIREWALL fw;
  EXPECT_TRUE(fw.AddApplication(path, "Z\xe4hler \x80"));
  EXPECT_EQ(List(), "1|C:\\Programme\\M\xc3\xbcller \xe2\x82\xac\\b\xc3\xa4r.exe|Z\xc3\xa4hler \xe2\x82\xac\n");
  // The lookup converts the same way, so the entry is found again.
  bool enabled = false;
  EXPECT_EQ(fw.IsAppEnabled(path, &enabled), S_OK);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(fw.RemoveApplication(path));
  EXPECT_EQ(List(), "");
}

TEST_F(Firewall, FailingCallsGiveFalseAndTheirHresult) {
  const std::string kivOn = std::string("1|") + kKiv + "|KIV\n";
  struct Case {
    const char* fail;
    std::string seed;
    bool add;  // else remove
    std::vector<std::string> lines;
  } cases[] = {
      {"Add=0x80070005", "", true, {"FIREWALL::AddApplication() Add failed: 0x80070005"}},
      {"put_Name=0x80004005", "", true, {"FIREWALL::AddApplication() put_Name failed: 0x80004005"}},
      {"put_ProcessImageFileName=0x80070057", "", true,
       {"FIREWALL::AddApplication() put_ProcessImageFileName failed: 0x80070057"}},
      {"NetFwAuthorizedApplication=0x80040154", "", true,
       {"FIREWALL::AddApplication() CoCreateInstance failed: 0x80040154"}},
      {"get_AuthorizedApplications=0x80070005", "", true,
       {"FIREWALL::IsAppEnabled() get_AuthorizedApplications failed: 0x80070005",
        "FIREWALL::AddApplication() failed: 0x80070005"}},
      {"get_Enabled=0x8000ffff", kivOn, true,
       {"FIREWALL::IsAppEnabled() get_Enabled failed: 0x8000ffff", "FIREWALL::AddApplication() failed: 0x8000ffff"}},
      {"Remove=0x80070005", kivOn, false, {"FIREWALL::RemoveApplication() Remove failed: 0x80070005"}},
      {"get_Enabled=0x8000ffff", kivOn, false, {"FIREWALL::RemoveApplication() failed: 0x8000ffff"}},
  };
  for (const Case& c : cases) {
    Seed(c.seed);
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_FAIL", c.fail);
    nettest::LOGCAPTURE log("fw_fail.log", 0);
    FIREWALL fw;
    ASSERT_TRUE(fw.boolUpAndRunning) << c.fail;
    EXPECT_FALSE(c.add ? fw.AddApplication(kKiv, "KIV") : fw.RemoveApplication(kKiv)) << c.fail;
    EXPECT_EQ(List(), c.seed) << c.fail;
    std::string text = log.Text();
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(text, line + "\r\n")) << c.fail << ": " << line;
  }
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Firewall, ConstructorFailuresLeaveItDown) {
  struct Case {
    const char* fail;
    const char* line;
  } cases[] = {
      {"NetFwMgr=0x80040154", "FIREWALL::Constructor() CoCreateInstance failed: 0x80040154"},
      {"get_LocalPolicy=0x80070005", "FIREWALL::Constructor() get_LocalPolicy failed: 0x80070005"},
      {"get_CurrentProfile=0x80004005", "FIREWALL::Constructor() get_CurrentProfile failed: 0x80004005"},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_FAIL", c.fail);
    ForgetCalls();
    nettest::LOGCAPTURE log("fw_down.log", 0);
    int before = gAssertFailures;
    FIREWALL fw;
    EXPECT_FALSE(fw.boolUpAndRunning) << c.fail;
    EXPECT_EQ(fw.Profile, nullptr) << c.fail;
    EXPECT_FALSE(fw.AddApplication(kKiv, "KIV")) << c.fail;
    EXPECT_STREQ(gLastAssertion, "this->boolUpAndRunning");
    EXPECT_FALSE(fw.RemoveApplication(kKiv)) << c.fail;
    bool enabled = true;
    EXPECT_EQ(fw.IsAppEnabled(kKiv, &enabled), 1) << c.fail;
    EXPECT_TRUE(enabled) << "left untouched";
    EXPECT_EQ(gAssertFailures - before, 3) << c.fail;
    EXPECT_FALSE(Called("get_AuthorizedApplications")) << c.fail;
    EXPECT_EQ(List(), "");
    std::string text = log.Text();
    EXPECT_TRUE(Contains(text, std::string(c.line) + "\r\n")) << c.fail;
    EXPECT_TRUE(Contains(text, "FIREWALL::~Constructor()\r\n"));
  }
}

TEST_F(Firewall, MissingTextsFailAsOutOfMemory) {
  nettest::LOGCAPTURE log("fw_null.log", 0);
  FIREWALL fw;
  bool enabled = true;
  EXPECT_EQ(fw.IsAppEnabled(nullptr, &enabled), E_OUTOFMEMORY);
  EXPECT_STREQ(gLastAssertion, "appname");
  EXPECT_FALSE(fw.AddApplication(kKiv, nullptr));
  EXPECT_STREQ(gLastAssertion, "friendlyname");
  EXPECT_EQ(List(), "");
  std::string text = log.Text();
  EXPECT_TRUE(Contains(text, "FIREWALL::IsAppEnabled() appname=<NULL>"));
  EXPECT_TRUE(Contains(text, "FIREWALL::IsAppEnabled() SysAllocString failed: 0x8007000e\r\n"));
  EXPECT_TRUE(Contains(text, "FIREWALL::AddApplication() SysAllocString failed: 0x8007000e\r\n"));
  EXPECT_EQ(NewAssertions(), 2);
}

// The reported Windows version holds from a process's start, so these run in a child process.
TEST_F(Firewall, NeedsWindowsXp) {
  struct Case {
    const char* version;
    DWORD exitCode;
    bool aborted;
  } cases[] = {
      {"win2k", 0, true},
      {"winxp", 1, false},
  };
  const char* appKey = "Software\\Wine\\AppDefaults\\fwclient.exe";
  for (const Case& c : cases) {
    remove("fwlist.txt");
    ForgetCalls();
    remove("fw_child.log");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, appKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    LONG rc = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.version),
                             (DWORD)strlen(c.version) + 1);
    RegCloseKey(key);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    std::string line = "\"" + BinDir() + "fwclient.exe\" fw_child.log add \"" + kKiv + "\" KIV";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    RegDeleteKeyA(HKEY_CURRENT_USER, appKey);
    EXPECT_EQ(code, c.exitCode) << c.version;
    std::string text = ReadFile("fw_child.log");
    EXPECT_EQ(Contains(text, "FIREWALL::Constructor() WinOS < WinXP detected, constructor aborted\r\n"), c.aborted)
        << c.version;
    EXPECT_EQ(Contains(text, "Condition: this->boolUpAndRunning"), c.aborted) << c.version;
    // Before XP the firewall is not even asked.
    EXPECT_EQ(Calls().empty(), c.aborted) << c.version << ": " << Calls();
    EXPECT_EQ(List().empty(), c.aborted) << c.version;
  }
}

}  // namespace
