// What setup.exe's main function chooses, run as a user would: a verb, the removal or the
// installation; the AUTODIR option; the ADMIN verb with and without the hook library "SETUPHOOK".
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup/exitcodes.h"
#include "tests/setup/setupchild.h"

namespace {

// The log of one run, written by the frame's /LOGIT option.
// `answers` go before the end of the script (the boxes a driver shows).
std::string LoggedRun(const std::string& dir, const std::string& args, int exitCode,
                      const std::string& answers = "") {
  std::string log = dir + "\\verbs.log";
  DeleteFileA(log.c_str());
  ExpectRun(RunSetup(dir, "\"/LOGIT:" + log + "\" " + args, answers + "exit " + std::to_string(exitCode) + " 15"),
            exitCode, args);
  return ReadFile(log);
}

TEST(AppMain, VerbRemovalOrInstallation) {
  std::string dir = MakeFolder("drivers");
  struct Case {
    const char* args;
    bool install, uninstall;
  } cases[] = {
      {"", true, false},
      {"-ORDER", false, false},
      {"-REMOVE KIV6", false, true},
      {"/REMOVE:KIV6", false, true},
      {"-ORDER -REMOVE KIV6", false, false},
      {"/ORDER", true, false},  // a slash switch needs its colon
      {"/DELETEREG:KIV6|x -REMOVE KIV6", false, false},
  };
  for (const Case& c : cases) {
    // KIV6 has no uninstall record here: the removal says so and ends; the folder has no
    // setup.cfg, so the installation says that and ends with the could-not-start code.
    std::string answers = c.uninstall ? "answer ok \"KIV6 Uninstall\" 15; "
                          : c.install ? "answer ok \"OxLan Setup\" 15; "
                                      : "";
    // Both drivers could not start (exit code 1); ORDER and a verb end with 0.
    std::string log = LoggedRun(dir, c.args, c.install || c.uninstall ? 1 : 0, answers);
    EXPECT_EQ(log.find("SETUP::Install\r\n") != std::string::npos, c.install) << c.args;
    EXPECT_EQ(log.find("Uninstall own path= " + dir + "\\setup.exe\r\n") != std::string::npos,
              c.uninstall)
        << c.args;
  }
}

TEST(AppMain, AutodirMovesToTheProgramFolder) {
  // In a development tree (a Release folder beside main.cpp) the frame works in the parent.
  std::string dir = MakeFolder("autodir", nullptr, "Release");
  std::string parent = dir.substr(0, dir.rfind('\\'));
  WriteFile(parent + "\\main.cpp", "");
  WriteFile(dir + "\\a.txt", "in the program folder");
  ExpectRun(RunSetup(dir, "/COPYFILE:a.txt|b.txt", "exit 0 15"), 0, "without AUTODIR");
  ExpectRun(RunSetup(dir, "/COPYFILE:a.txt|b.txt -AUTODIR", "exit 1 15"), 1, "with AUTODIR");
  EXPECT_EQ(ReadFile(dir + "\\b.txt"), "in the program folder");
}

TEST(AppMain, AdminWithoutHookLibrary) {
  std::string dir = MakeFolder("admin_nohook");
  // The built-in stub answers 1, so the printer messages still appear.
  ExpectRun(RunSetup(dir, "/ADMIN:ADDPRINTER", BoxScript("OxLan Setup", "The printer has been added.", 0)),
            0, "ADDPRINTER");
  ExpectRun(RunSetup(dir, "-ADMIN removeprinter",
                     BoxScript("OxLan Setup", "The printer has been removed.", 0)),
            0, "REMOVEPRINTER");
  ExpectRun(RunSetup(dir, "/ADMIN:OTHERJOB", "exit 0 15"), 0, "other word");
}

TEST(AppMain, AdminThroughTheHookLibrary) {
  std::string dir = MakeFolder("admin_hook", "full");
  ExpectRun(RunSetup(dir, "/ADMIN:ADDPRINTER", BoxScript("OxLan Setup", "The printer has been added.", 0)),
            0, "hook says yes");
  SetEnvironmentVariableA("SETUPHOOK_RESULT", "0");
  ExpectRun(RunSetup(dir, "/ADMIN:ADDPRINTER", "exit 0 15"), 0, "hook says no");
  SetEnvironmentVariableA("SETUPHOOK_RESULT", nullptr);
  EXPECT_EQ(ReadFile(dir + "\\setuphook.log"),
            "SetupHook 256 ADDPRINTER\r\nSetupHook 256 ADDPRINTER\r\n");

  // A library without "NewSetupHook" still serves ADMIN.
  std::string nonew = MakeFolder("admin_nonew", "nonew");
  ExpectRun(RunSetup(nonew, "/ADMIN:REMOVEPRINTER",
                     BoxScript("OxLan Setup", "The printer has been removed.", 0)),
            0, "nonew");
  EXPECT_EQ(ReadFile(nonew + "\\setuphook.log"), "SetupHook 256 REMOVEPRINTER\r\n");
}

TEST(AppMain, HookLibraryWithoutSetupHook) {
  // The assertion is reported (answered "continue"); ADMIN then has no hook to ask.
  std::string dir = MakeFolder("admin_noaux", "noaux");
  ExpectRun(RunSetup(dir, "/ADMIN:ADDPRINTER", "wait \"OxLan Setup (1.00)*\" 15; answer yes; exit 0 15"),
            0, "noaux");
  std::string asserts = ReadFile(dir + "\\assert.log");
  EXPECT_NE(asserts.find("fpSetupHook"), std::string::npos) << asserts;
  EXPECT_NE(asserts.find("main line 75"), std::string::npos) << asserts;
  EXPECT_FALSE(Exists(dir + "\\setuphook.log")) << "nothing called the library";
}

}  // namespace
