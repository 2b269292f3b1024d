// The calls of a product's hook library around a whole installation: the auxiliary hook's
// start and end codes and the main hook's reasons before the first and after the last step,
// for a completed and for a cancelled wizard.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/scenarios/scenario.h"

namespace {

// The recorded calls, with the wizard's steps (reasons 5 and 6 and everything between them)
// as one "steps" line and the main hook's pointer slots left out.
std::vector<std::string> DriverCalls(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  int first = -1, last = -1;
  for (int i = 0; i < (int)lines.size(); i++) {
    bool step = lines[i].rfind("NewSetupHook 5 ", 0) == 0 || lines[i].rfind("NewSetupHook 6 ", 0) == 0;
    if (step && first < 0) first = i;
    if (step) last = i;
  }
  std::vector<std::string> calls;
  for (int i = 0; i < (int)lines.size(); i++) {
    if (i == first) calls.push_back("steps");
    if (first >= 0 && i >= first && i <= last) continue;
    std::string line = lines[i];
    if (line.rfind("NewSetupHook ", 0) == 0) {
      size_t third = line.find(' ', line.find(' ', 13) + 1);
      line = line.substr(0, third);
    }
    calls.push_back(line);
  }
  return calls;
}

TEST(Hooks, CallsAroundTheWizard) {
  struct Case {
    const char* tag;
    bool cancel;
  } cases[] = {{"ScHooksDone", false}, {"ScHooksCancel", true}};
  for (const Case& c : cases) {
    // The cancelled run stops on the welcome page, the completed one shows only the finish page.
    SCENARIO s(c.tag, {{"InstallSkipInstallType", c.cancel ? "0" : "1"},
                       {"InstallLicenseAgree", "1"},
                       {"InstallSkipLicense", "1"},
                       {"InstallSkipInstallDir", "1"},
                       {"InstallSkipCopyComplete", "1"},
                       {"InstallProgramGroup", "3"},
                       {"InstallSkipStartMenu", "1"},
                       {"InstallSkipAdvertise", "1"},
                       {"NoFinalPopup", "1"}});
    ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\full\\") + "setuphook.dll").c_str(),
                          (s.Dist + "\\setuphook.dll").c_str(), FALSE));
    std::string log = s.Dist + "\\setuphook.log";
    SetEnvironmentVariableA("SETUPHOOK_LOG", log.c_str());
    std::string script = (c.cancel ? s.Cancel(2912) : s.Finish()) + "exit 0 60";
    ExpectCompleted(s.Run(script), c.tag);
    SetEnvironmentVariableA("SETUPHOOK_LOG", nullptr);

    std::vector<std::string> expected = {"SetupHook 1 <NULL>", "NewSetupHook 0 0",
                                         "NewSetupHook 1 9", "steps"};
    if (c.cancel) {
      expected.push_back("NewSetupHook 2 0");
    } else {
      expected.push_back("SetupHook 2 " + s.InstallDir);
      expected.push_back("NewSetupHook 2 1");
      expected.push_back("NewSetupHook 13 1");
    }
    std::vector<std::string> calls = DriverCalls(ReadText(log));
    EXPECT_EQ(calls, expected) << c.tag << ":\n" << ReadText(log);
    s.Forget();
  }
}

// The C example of docs/hooks.md, built as a maker builds it: setup.exe loads it and, after a
// completed installation, it has written its file into the install folder.
TEST(Hooks, ExampleHookOfTheDocs) {
  SCENARIO s("ScHooksExample", {{"InstallSkipInstallType", "1"},
                                {"InstallLicenseAgree", "1"},
                                {"InstallSkipLicense", "1"},
                                {"InstallSkipInstallDir", "1"},
                                {"InstallSkipCopyComplete", "1"},
                                {"InstallProgramGroup", "3"},
                                {"InstallSkipStartMenu", "1"},
                                {"InstallSkipAdvertise", "1"},
                                {"NoFinalPopup", "1"}});
  ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\example\\") + "setuphook.dll").c_str(),
                        (s.Dist + "\\setuphook.dll").c_str(), FALSE));
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), s.Tag);
  EXPECT_EQ(ReadText(s.InstallDir + "\\examplehook.txt"), "Installed by setup.exe, wizard result 1.\r\n");
  s.Forget();
}

}  // namespace
