// The language library beside the program: choice by -LANG, fallback to English, and the end
// of the process with exit code 99 when no library loads. Runs setup.exe as a child process.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpaths.h"
#include "toolkit/datadialogs.h"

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

// A language library with start-up code (the English texts and templates beside code that
// leaves "<its path>.loaded"), planted as setupenglish.dll: setup.exe takes its texts and runs
// none of its code. Loaded as code, the same file leaves its marker, so the check can fail.
TEST(LanguageLibrary, PlantedLibraryRunsNoCode) {
  std::string dir = MakeFolder("planted", {});
  std::string planted = dir + "\\setupenglish.dll", marker = planted + ".loaded";
  ASSERT_TRUE(CopyFileA((kBin + "\\plantedlanguage.dll").c_str(), planted.c_str(), FALSE));
  DeleteFileA(marker.c_str());
  ChildRun run = RunSetup(dir, "/LOGIT:lang.log -ORDER");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.boxText, "");
  EXPECT_FALSE(Exists(marker)) << "the library's start-up code ran";
  std::string log = ReadFile(dir + "\\lang.log");
  EXPECT_NE(log.find("LoadResourceLibrary " + planted + " handle="), std::string::npos) << log;

  // In this process: texts and a dialog template from the library loaded as resources only.
  HMODULE module = OXLANAPP::LoadResourceLibrary(STRING(planted.c_str()));
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(Exists(marker));
  EXPECT_STREQ(OSYS::GetStringFromResource(IDS_SETUP_CAPTION, (INT_PTR)module).Safe(), "OxLan Setup");
  HMODULE before = gResourceModule;
  gResourceModule = module;
  {
    DIALOG frame(IDD_SETUPFRAME, nullptr);
    ASSERT_NE(frame.hWnd, nullptr);
    EXPECT_NE(GetDlgItem(frame.hWnd, IDC_FRAME_NEXT), nullptr);
    EXPECT_EQ((HINSTANCE)GetWindowLongPtrA(frame.hWnd, GWLP_HINSTANCE), GetModuleHandleA(nullptr));
  }
  gResourceModule = before;
  FreeLibrary(module);

  EXPECT_EQ(LoadLibraryA(planted.c_str()), nullptr);  // its start-up code refuses to stay
  EXPECT_TRUE(Exists(marker)) << "the planted library has no start-up code to show";
  DeleteFileA(marker.c_str());
}

// Where the library search cannot be limited, the libraries that the system loads later by
// name are loaded first from the system folder, each by its full path.
TEST(LibrarySearch, LateLibrariesComeFromTheSystemFolder) {
  const char* const* names = nullptr;
  int loaded = OXLANAPP::PreloadSystemLibraries(&names);
  ASSERT_NE(names, nullptr);
  EXPECT_GT(loaded, 0);
  int present = 0;
  for (const char* const* name = names; *name; name++) {
    std::string system = OXLANAPP::SystemLibraryPath(*name).Safe();
    if (GetFileAttributesA(system.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    present++;
    HMODULE module = GetModuleHandleA(*name);
    ASSERT_NE(module, nullptr) << *name;
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, sizeof path);
    EXPECT_EQ(lstrcmpiA(path, system.c_str()), 0) << *name << " from " << path;
  }
  EXPECT_EQ(loaded, present);
}

}  // namespace
