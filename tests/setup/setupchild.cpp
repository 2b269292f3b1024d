#include "tests/setup/setupchild.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>


std::string MakeFolder(const std::string& name, const char* hookVariant, const std::string& sub) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string dir = std::string(cwd) + "\\verbs_" + name;
  RemoveTree(dir);
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string program = sub.empty() ? dir : dir + "\\" + sub;
  CreateDirectoryA(program.c_str(), nullptr);
  EXPECT_TRUE(CopyFileA(PilotProgramPath("setup.exe").c_str(), (program + "\\setup.exe").c_str(), FALSE));
  for (const char* lib : {"setupenglish.dll", "setupgerman.dll"})
    EXPECT_TRUE(CopyFileA(PilotProgramPath(lib).c_str(), (dir + "\\" + lib).c_str(), FALSE)) << lib;
  if (hookVariant) {
    std::string hook = PilotProgramPath("..\\hooklib\\") + hookVariant + "\\setuphook.dll";
    EXPECT_TRUE(CopyFileA(hook.c_str(), (program + "\\setuphook.dll").c_str(), FALSE)) << hook;
  }
  return program;
}

PILOTRUN RunSetup(const std::string& dir, const std::string& args, const std::string& script) {
  SetEnvironmentVariableA("SETUPHOOK_LOG", (dir + "\\setuphook.log").c_str());
  return PilotRun("\"" + dir + "\\setup.exe\" " + args, script, 40000);
}

std::string BoxScript(const char* caption, const char* text, int exitCode) {
  std::string script;
  if (text)
    script = std::string("wait \"") + caption + "\" 15; expect 65535 \"" + text + "\"; answer ok; ";
  return script + "exit " + std::to_string(exitCode) + " 15";
}

void ExpectRun(const PILOTRUN& run, int exitCode, const std::string& what) {
  EXPECT_TRUE(run.Started) << what;
  EXPECT_EQ(run.PilotExit, 0) << what << "\n" << run.Report;
  EXPECT_TRUE(run.ChildEnded) << what;
  EXPECT_EQ(run.ChildExit, (DWORD)exitCode) << what;
}

