// OSYS::StartProgram and OSYS::ShellOpen against the stand-in program startprobe.exe, which
// records its command line, window mode, title and directory in "startprobe.out".
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "tests/support/testfolders.h"
#include "tests/support/teststrings.h"

namespace {

std::string ProbeIn(const std::string& dir) { return dir + "\\startprobe.exe"; }

std::string Probe() { return BinDir() + "startprobe.exe"; }

// A fresh folder under the test's folder; with a space in its name when asked.
std::string WorkDir(const char* name) {
  std::string dir = Str(OSYS::GetCurrentDir()) + "\\" + name;
  OSYS::DeleteTree(dir.c_str(), "*.*", true);
  OSYS::MakePath(dir.c_str());
  return dir;
}

struct Record {
  bool present = false;
  std::string commandLine, title, directory;
  int show = -2;
  long long reply = -2;
};

Record ReadRecord(const std::string& dir) {
  Record r;
  std::ifstream in(dir + "\\startprobe.out");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (lines.size() < 5) return r;
  r.present = true;
  r.commandLine = lines[0];
  r.show = std::stoi(lines[1]);
  r.title = lines[2];
  r.directory = lines[3];
  r.reply = std::stoll(lines[4]);
  return r;
}

Record RunProbe(const std::string& program, const char* arguments, int flags, const std::string& dir,
           int* exitCode = nullptr, const char* title = nullptr) {
  DeleteFileA((dir + "\\startprobe.out").c_str());
  int code = 0;
  EXPECT_TRUE(OSYS::StartProgram(program.c_str(), arguments, dir.c_str(), title, flags | SP_SYNC,
                                 nullptr, &code))
      << program;
  if (exitCode) *exitCode = code;
  return ReadRecord(dir);
}

// The program's path is always quoted, with or without arguments: unquoted, a path with
// blanks could start another program ("C:\Program.exe" for "C:\Program Files\x.exe").
TEST(StartProgram, QuotingOfTheCommandLine) {
  std::string dir = WorkDir("sp quoting");
  std::string spaced = ProbeIn(dir);
  ASSERT_TRUE(CopyFileA(Probe().c_str(), spaced.c_str(), FALSE));
  struct Case {
    std::string program;
    const char* arguments;
    std::string expect;
  } cases[] = {
      {Probe(), "-a b", "\"" + Probe() + "\" -a b"},
      {spaced, "-a", "\"" + spaced + "\" -a"},
      {"\"" + spaced + "\"", "-a", "\"" + spaced + "\" -a"},
      {Probe(), nullptr, "\"" + Probe() + "\""},
      {Probe(), "", "\"" + Probe() + "\""},
      {spaced, nullptr, "\"" + spaced + "\""},
      {"\"" + spaced + "\"", nullptr, "\"" + spaced + "\""},
  };
  for (const Case& c : cases) {
    Record r = RunProbe(c.program, c.arguments, 0, dir);
    EXPECT_TRUE(r.present) << c.program;
    EXPECT_EQ(r.commandLine, c.expect) << c.program << " / " << (c.arguments ? c.arguments : "null");
  }
}

TEST(StartProgram, WindowModeFromFlagsAndMarkers) {
  std::string dir = WorkDir("sp modes");
  struct Case {
    std::string prefix;
    int flags, show;
  } cases[] = {
      {"", 0, -1},
      {"", SP_HIDE, SW_HIDE},
      {"", SP_MINIMIZE, SW_SHOWMINIMIZED},
      {"", SP_MAXIMIZE, SW_SHOWMAXIMIZED},
      {"", SP_HIDE | SP_MINIMIZE | SP_MAXIMIZE, SW_HIDE},
      {"", SP_MINIMIZE | SP_MAXIMIZE, SW_SHOWMINIMIZED},
      {"#", SP_MAXIMIZE, SW_HIDE},
      {"#", 0, SW_HIDE},
      {"*", SP_HIDE, SW_SHOWMINIMIZED},
      {"*", 0, SW_SHOWMINIMIZED},
  };
  for (const Case& c : cases) {
    Record r = RunProbe(c.prefix + Probe(), "x", c.flags, dir);
    EXPECT_EQ(r.show, c.show) << c.prefix << " flags " << c.flags;
    // The marker is not part of the program name that is started.
    EXPECT_EQ(r.commandLine, "\"" + Probe() + "\" x") << c.prefix;
  }
}

TEST(StartProgram, ExitCodeOnlyWhenWaiting) {
  std::string dir = WorkDir("sp exit");
  int code = 0;
  RunProbe(Probe(), "exit=3", 0, dir, &code);
  EXPECT_EQ(code, 3);

  PROCESS_INFORMATION pi;
  code = 0;
  ASSERT_TRUE(OSYS::StartProgram(Probe().c_str(), "exit=3", dir.c_str(), nullptr, 0, &pi, &code));
  EXPECT_EQ(code, SP_NOEXITCODE);
  EXPECT_EQ(code, -8);
  // The caller owns the handles and can still collect the code itself.
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD real = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &real));
  EXPECT_EQ(real, 3u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(StartProgram, WorkingDirectoryAndTitle) {
  std::string dir = WorkDir("sp cwd");
  Record r = RunProbe(Probe(), "x", 0, dir, nullptr, "Probe title");
  ASSERT_TRUE(r.present);
  EXPECT_EQ(STRING::Compare(r.directory.c_str(), dir.c_str()), 0) << r.directory;
  EXPECT_EQ(r.title, "Probe title");

  // Without a working directory the child starts in ours.
  std::string here = Str(OSYS::GetCurrentDir());
  DeleteFileA("startprobe.out");
  ASSERT_TRUE(OSYS::StartProgram(Probe().c_str(), nullptr, nullptr, nullptr, SP_SYNC, nullptr,
                                 nullptr));
  r = ReadRecord(here);
  ASSERT_TRUE(r.present);
  EXPECT_EQ(STRING::Compare(r.directory.c_str(), here.c_str()), 0);
  DeleteFileA("startprobe.out");
}

TEST(StartProgram, FailuresStartNothing) {
  std::string dir = WorkDir("sp fail");
  PROCESS_INFORMATION pi;
  memset(&pi, 0x55, sizeof pi);
  int code = 0;
  EXPECT_FALSE(OSYS::StartProgram((dir + "\\missing.exe").c_str(), "a", dir.c_str(), nullptr,
                                  SP_SYNC, &pi, &code));
  EXPECT_EQ(code, -8);
  EXPECT_EQ(pi.hProcess, nullptr);
  EXPECT_EQ(pi.hThread, nullptr);

  // A command line or folder longer than its buffer is refused, not cut and started.
  std::string longArgs(1100, 'x');
  EXPECT_FALSE(OSYS::StartProgram(Probe().c_str(), longArgs.c_str(), dir.c_str(), nullptr,
                                  SP_SYNC, nullptr, &code));
  std::string longDir = dir + "\\" + std::string(1030, 'd');
  EXPECT_FALSE(OSYS::StartProgram(Probe().c_str(), "x", longDir.c_str(), nullptr, SP_SYNC,
                                  nullptr, &code));
  EXPECT_FALSE(ReadRecord(dir).present);
  EXPECT_FALSE(OSYS::StartProgram(nullptr, nullptr, nullptr, nullptr, SP_SYNC, nullptr, &code));
}

LRESULT CALLBACK AnswerWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 1) return 42;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(StartProgram, PumpingKeepsTheCallersWindowsAnswering) {
  std::string dir = WorkDir("sp pump");
  WNDCLASSA wc = {};
  wc.lpfnWndProc = AnswerWindow;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OxLanStartProbeTarget";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  char args[64];
  snprintf(args, sizeof args, "send=%llx", (unsigned long long)(UINT_PTR)hwnd);

  int code = -1;
  Record r = RunProbe(Probe(), args, SP_PUMPMESSAGES, dir, &code);
  EXPECT_EQ(r.reply, 42);
  EXPECT_EQ(code, 0);

  // Without pumping the waiting thread cannot answer, and the child's send times out.
  r = RunProbe(Probe(), args, 0, dir, &code);
  EXPECT_EQ(r.reply, -1);
  EXPECT_EQ(code, 1);
  DestroyWindow(hwnd);
}

TEST(ShellOpen, StartsAProgramInTheCurrentDirectory) {
  std::string here = Str(OSYS::GetCurrentDir());
  DeleteFileA("startprobe.out");
  EXPECT_TRUE(OSYS::ShellOpen(Probe().c_str(), nullptr));
  Record r;
  for (int i = 0; i < 200 && !(r = ReadRecord(here)).present; i++) Sleep(50);
  ASSERT_TRUE(r.present);
  EXPECT_EQ(STRING::Compare(r.directory.c_str(), here.c_str()), 0);
  DeleteFileA("startprobe.out");

  EXPECT_FALSE(OSYS::ShellOpen((here + "\\no such file.xyz").c_str(), nullptr));
}

}  // namespace
