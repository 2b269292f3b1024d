// The language library beside the program: choice by -LANG, fallback to English, and the end
// of the process with exit code 99 when no library loads. Runs setup.exe as a child process.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/testfiles.h"
#include "tests/support/testpaths.h"

namespace {

const std::string kBin = WinPath(OXLAN_BIN_DIR);

// A folder holding a copy of setup.exe and the named language libraries only.
std::string MakeFolder(const std::string& name, std::initializer_list<const char*> libraries) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string dir = std::string(cwd) + "\\lang_" + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  for (const char* f : {"setupenglish.dll", "setupgerman.dll", "lang.log"})
    DeleteFileA((dir + "\\" + f).c_str());
  EXPECT_TRUE(CopyFileA((kBin + "\\setup.exe").c_str(), (dir + "\\setup.exe").c_str(), FALSE));
  for (const char* lib : libraries)
    EXPECT_TRUE(CopyFileA((kBin + "\\" + lib).c_str(), (dir + "\\" + lib).c_str(), FALSE)) << lib;
  return dir;
}

struct ChildRun {
  DWORD exitCode = 0;
  std::string boxText;  // the text of the message box that was answered, if any
};

// Starts setup.exe in `dir`, answers one "OxLan Application" box with OK, waits at most 30 s.
ChildRun RunSetup(const std::string& dir, const std::string& args) {
  ChildRun run;
  std::string cmd = "\"" + dir + "\\setup.exe\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  EXPECT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  if (!pi.hProcess) return run;
  std::atomic<bool> done{false};
  std::thread answer([&] {
    while (!done) {
      HWND box = FindWindowA("#32770", "OxLan Application");
      if (box) {
        char text[1024] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        run.boxText = text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  });
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  done = true;
  answer.join();
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return run;
}

// -ORDER makes setup.exe end after choosing its language, without a driver and its boxes.
TEST(LanguageLibrary, ChosenByLangArgument) {
  std::string dir = MakeFolder("german", {"setupenglish.dll", "setupgerman.dll"});
  ChildRun run = RunSetup(dir, "/LOGIT:lang.log -LANG GER -ORDER");
  EXPECT_EQ(run.exitCode, 0u);
  std::string log = ReadFile(dir + "\\lang.log");
  EXPECT_NE(log.find("OXLANAPP gLocale= 7\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("setupgerman.dll, handle="), std::string::npos) << log;
}

TEST(LanguageLibrary, MissingLanguageFallsBackToEnglish) {
  std::string dir = MakeFolder("hungarian", {"setupenglish.dll"});
  ChildRun run = RunSetup(dir, "/LOGIT:lang.log /LANG:HUNGARIAN -ORDER");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.boxText, "");
  std::string log = ReadFile(dir + "\\lang.log");
  EXPECT_NE(log.find("OXLANAPP gLocale= 14\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("setupenglish.dll, handle="), std::string::npos) << log;
  EXPECT_NE(log.find(", gLocale= 9\r\n"), std::string::npos) << log;
}

TEST(LanguageLibrary, NoLibraryEndsWithExitCode99) {
  std::string dir = MakeFolder("none", {});
  ChildRun run = RunSetup(dir, "-LANG GER");
  EXPECT_EQ(run.exitCode, 99u);
  EXPECT_EQ(run.boxText, "DLL not found:\r" + dir + "\\setupenglish.dll");
}

}  // namespace
