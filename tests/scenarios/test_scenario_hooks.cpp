// The calls of a product's hook library around a whole installation: the auxiliary hook's
// start and end codes and the main hook's reasons before the first and after the last step,
// for a completed and for a cancelled wizard.
#include <gtest/gtest.h>

#include <regex>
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

// The unattended keys with a program group of type 3 and no desktop icon.
std::vector<CONFIGLINE> GroupThreeKeys() {
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"InstallProgramGroup", "3"});
  keys.push_back({"InstallDesktopIcon", nullptr});
  return keys;
}

TEST(Hooks, CallsAroundTheWizard) {
  struct Case {
    const char* tag;
    bool cancel;
  } cases[] = {{"ScHooksDone", false}, {"ScHooksCancel", true}};
  for (const Case& c : cases) {
    // The cancelled run stops on the welcome page, the completed one shows only the finish page.
    std::vector<CONFIGLINE> keys = GroupThreeKeys();
    keys.push_back({"InstallSkipInstallType", c.cancel ? "0" : "1"});
    SCENARIO s(c.tag, keys);
    ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\full\\") + "setuphook.dll").c_str(),
                          (s.Dist + "\\setuphook.dll").c_str(), FALSE));
    std::string log = s.Dist + "\\setuphook.log";
    SetEnvironmentVariableA("SETUPHOOK_LOG", log.c_str());
    std::string script = c.cancel ? s.Cancel(2912) + "exit 2 60" : s.Finish() + "exit 0 60";
    ExpectCompleted(s.Run(script), c.tag, c.cancel ? 2 : 0);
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
    std::vector<std::string> calls = DriverCalls(ReadFile(log));
    EXPECT_EQ(calls, expected) << c.tag << ":\n" << ReadFile(log);
    s.Forget();
  }
}

// The run's silence is in the configuration table before the hook library's first look at it.
TEST(Hooks, ReadSetupSilent) {
  struct Case {
    const char* tag;
    const char* args;
    const char* value;
  } cases[] = {{"ScHookLoud", "", "0"}, {"ScHookSilent", "/SILENT", "1"}, {"ScHookQuiet", "/VERYSILENT", "2"}};
  for (const Case& c : cases) {
    SCENARIO s(c.tag, UnattendedKeys());
    ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\full\\") + "setuphook.dll").c_str(),
                          (s.Dist + "\\setuphook.dll").c_str(), FALSE));
    std::string log = s.Dist + "\\setuphook.log";
    SetEnvironmentVariableA("SETUPHOOK_LOG", log.c_str());
    SetEnvironmentVariableA("SETUPHOOK_KEY", "SetupSilent");
    if (*c.args)
      EXPECT_EQ(RunWatched(s.Command(c.args)).Exit, 0u) << c.tag;
    else
      ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), c.tag);
    SetEnvironmentVariableA("SETUPHOOK_KEY", nullptr);
    SetEnvironmentVariableA("SETUPHOOK_LOG", nullptr);
    std::string record = ReadFile(log);
    EXPECT_NE(record.find("NewSetupHook 1 9"), std::string::npos) << record;
    EXPECT_NE(record.find(std::string("Config SetupSilent=") + c.value + "\r\n"), std::string::npos)
        << c.tag << ":\n" << record;
    s.Forget();
  }
}

// The C example of docs/hooks.md, built as a maker builds it: setup.exe loads it and, after a
// completed installation, it has written its file into the install folder.
TEST(Hooks, ExampleHookOfTheDocs) {
  SCENARIO s("ScHooksExample", GroupThreeKeys());
  ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\example\\") + "setuphook.dll").c_str(),
                        (s.Dist + "\\setuphook.dll").c_str(), FALSE));
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), s.Tag);
  EXPECT_EQ(ReadFile(s.InstallDir + "\\examplehook.txt"), "Installed by setup.exe, wizard result 1.\r\n");
  s.Forget();
}

#if defined(__i386__)
// A product's own hook library in plain C with six 32-bit standard-call arguments (built by
// tests/tools/hookabi): every slot arrives where the library expects it, a handle as a window,
// a text as a text, unused slots as 0; its main hook's answer 0 changes nothing, and the
// callee-cleaned calls leave the program's stack sound to the end of a whole installation.
TEST(Hooks, AForeignLibrarySeesEverySlotOfEveryReason) {
  SCENARIO s("ScHooksAbi", UnattendedKeys());
  ASSERT_TRUE(CopyFileA((PilotProgramPath("..\\hooklib\\abi\\") + "setuphook.dll").c_str(),
                        (s.Dist + "\\setuphook.dll").c_str(), FALSE));
  std::string log = s.Dist + "\\setuphook.log";
  SetEnvironmentVariableA("SETUPHOOK_LOG", log.c_str());
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "installation");
  SetEnvironmentVariableA("SETUPHOOK_LOG", nullptr);
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);

  std::string dir = std::regex_replace(s.InstallDir, std::regex(R"([\\^$.|?*+()\[\]{}])"), "\\$&");
  const std::string hex = "[0-9a-f]+", nonzero = "[1-9a-f][0-9a-f]*";
  const std::string wizard = "w:#32770", bar = "w:msctls_progress32";
  // Every reason of an installation in order; a step (5, 6) stands for all of its calls.
  std::vector<std::string> expected = {
      "A 1 <NULL>",
      "N 0 0 0 0 0 " + nonzero,                          // the step table
      "N 1 9 0 0 0 " + nonzero,                          // gLocale English, the configuration
      "N 5 1 " + wizard + " " + wizard + " " + nonzero + " " + hex,
      "N 6 1 " + wizard + " " + wizard + " " + nonzero + " " + hex,
      "N 7 0 " + wizard + " " + bar + " 0 0",            // a new installation
      "A 8 " + dir,
      "N 8 0 " + wizard + " " + bar + " 0 0",
      "N 9 0 0 0 0 " + nonzero,                          // the program group's STRING
      "N 10 0 0 0 0 t:ScHooksAbi",                       // the IniKey
      "A 2 " + dir,
      "N 2 1 0 0 0 0",
      "N 13 1 0 0 0 0",
  };
  std::vector<std::string> calls;
  std::istringstream in(ReadFile(log));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // One enter and one leave of the welcome step stand for every step.
    bool step = line.rfind("N 5 ", 0) == 0 || line.rfind("N 6 ", 0) == 0;
    if (step && line.rfind("N 5 1 ", 0) != 0 && line.rfind("N 6 1 ", 0) != 0) continue;
    calls.push_back(line);
  }
  ASSERT_EQ(calls.size(), expected.size()) << ReadFile(log);
  for (size_t i = 0; i < calls.size(); i++)
    EXPECT_TRUE(std::regex_match(calls[i], std::regex(expected[i])))
        << calls[i] << "\n  expected: " << expected[i];
  s.Forget();
}
#endif

}  // namespace
