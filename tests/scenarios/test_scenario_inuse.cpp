// Files in use: the demo product's custom payload carries a program that keeps its own .exe and
// a library open while it runs. Silent installations and removals with it running, in each close
// mode, through a stand-in of the Restart Manager that reports it; one run against Wine's own
// Restart Manager, which reports nobody, keeps the retry of a file that cannot be written.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

struct INUSE {
  SCENARIO& S;
  std::string Log;  // one line per start of the holder

  explicit INUSE(SCENARIO& s) : S(s), Log(s.Dist + "\\holder.log") {
    // The test build of setup.exe, which takes the stand-in named in its environment.
    CopyFileA(PilotProgramPath("setup_rmtest.exe").c_str(), (S.Dist + "\\setup.exe").c_str(), FALSE);
    UseStandIn(true);
    SetEnvironmentVariableA("OXLAN_HOLDER_LOG", Log.c_str());
    Payload(1);
  }
  ~INUSE() {
    EndHolders();
    SetEnvironmentVariableA("OXLAN_TEST_RSTRTMGR", nullptr);
    SetEnvironmentVariableA("OXLAN_HOLDER_LOG", nullptr);
  }
  static void UseStandIn(bool standIn) {
    SetEnvironmentVariableA("OXLAN_TEST_RSTRTMGR",
                            standIn ? PilotProgramPath("rmstandin.dll").c_str() : nullptr);
  }
  // The custom payload with version 1 or 2 of the holder and its library.
  void Payload(int version) {
    std::string name = "holder" + std::to_string(version) + ".fil";
    CopyFileA(PilotProgramPath(name.c_str()).c_str(), (S.Dist + "\\custom.fil").c_str(), FALSE);
  }
  // The holder's files as version `version` of the payload has them.
  std::string Built(int version, const char* file) const {
    return ReadFile(PilotProgramPath("holder-payloads") + "\\" + std::to_string(version) + "\\" + file);
  }
  // Whether `path` holds version `version` of the holder's `file` (compared, not printed).
  bool Holds(const std::string& path, int version, const char* file) const {
    return ReadFile(path) == Built(version, file);
  }
  bool Installed(const char* file, int version) const {
    return Holds(S.InstallDir + "\\" + file, version, file);
  }
  std::vector<DWORD> Starts() const {
    std::vector<DWORD> pids;
    std::string text = ReadFile(Log);
    for (size_t at = 0; (at = text.find("started ", at)) != std::string::npos; at += 8)
      pids.push_back((DWORD)strtoul(text.c_str() + at + 8, nullptr, 10));
    return pids;
  }
  static bool Running(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
  }
  // Starts the installed holder and waits until it holds its files.
  DWORD StartHolder(bool stubborn) {
    size_t before = Starts().size();
    std::string line = "\"" + S.InstallDir + "\\holder.exe\"" + (stubborn ? " /stubborn" : "");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 200 && Starts().size() == before; i++) Sleep(50);
    EXPECT_EQ(Starts().size(), before + 1) << "the holder did not start";
    return pi.dwProcessId;
  }
  void EndHolders() const {
    for (DWORD pid : Starts()) {
      HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
      if (!process) continue;
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }
};

// The pairs of PendingFileRenameOperations: "\??\from", then "!\??\to" (replacing) or "" (delete).
std::string PendingRenames() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  DWORD size = 0;
  std::string data;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    data.resize(size);
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, (BYTE*)&data[0], &size);
    data.resize(size);
  }
  RegCloseKey(key);
  return data;
}

std::string RenamePair(const std::string& from, const std::string& to) {
  return std::string("\\??\\") + from + '\0' + "!\\??\\" + to + '\0';
}

std::string Silent(const SCENARIO& s, const std::string& args) {
  return s.Command("/VERYSILENT " + args);
}

TEST(InUse, InstallationOverARunningProgram) {
  struct Case {
    const char* tag;
    const char* args;
    const char* restartApplications;
    bool stubborn;
    DWORD exit;
    bool closed;  // the holder was closed and the new files are in place
  } cases[] = {
      {"ScInUseClose", "", nullptr, false, 0, true},
      {"ScInUseKeep", "/NOCLOSEAPPLICATIONS", nullptr, false, 3010, false},
      {"ScInUseRestart", "/CLOSEAPPLICATIONS", "1", false, 0, true},
      // A program that does not close when asked is ended only by force.
      {"ScInUseStubborn", "", nullptr, true, 3010, false},
      {"ScInUseForce", "/FORCECLOSEAPPLICATIONS", nullptr, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::vector<CONFIGLINE> keys = UnattendedKeys();
    if (c.restartApplications) keys.push_back({"RestartApplications", c.restartApplications});
    SCENARIO s(c.tag, keys);
    INUSE inuse(s);
    WATCHEDRUN first = RunWatched(Silent(s, ""));
    ASSERT_TRUE(first.Ended);
    ASSERT_EQ(first.Exit, 0u);
    ASSERT_TRUE(inuse.Installed("holder.exe", 1));
    DWORD holder = inuse.StartHolder(c.stubborn);

    inuse.Payload(2);
    WATCHEDRUN update = RunWatched(Silent(s, c.args));
    ASSERT_TRUE(update.Ended);
    EXPECT_EQ(update.Exit, c.exit);
    std::string log = ReadFile(s.Dist + "\\setup.log");
    EXPECT_NE(log.find("holder.exe"), std::string::npos) << "the program is named in the log";
    EXPECT_EQ(INUSE::Running(holder), !c.closed);
    std::string beside[] = {s.InstallDir + "\\holder.exe.1.new", s.InstallDir + "\\holderlib.dll.1.new"};
    const char* files[] = {"holder.exe", "holderlib.dll"};
    std::string pending = PendingRenames();
    for (int i = 0; i < 2; i++) {
      if (c.closed) {
        EXPECT_TRUE(inuse.Installed(files[i], 2)) << files[i];
        EXPECT_FALSE(FileExists(beside[i])) << beside[i];
      } else {
        // The old file stays until the restart, the new one waits beside it.
        EXPECT_TRUE(inuse.Installed(files[i], 1)) << files[i];
        EXPECT_TRUE(inuse.Holds(beside[i], 2, files[i])) << beside[i];
        EXPECT_NE(pending.find(RenamePair(beside[i], s.InstallDir + "\\" + files[i])), std::string::npos)
            << files[i] << " is not replaced at the restart";
        EXPECT_NE(log.find("waits for the next restart: " + s.InstallDir + "\\" + files[i]), std::string::npos);
      }
    }
    EXPECT_FALSE(DirExists(s.InstallDir + "\\~setup-restart.tmp")) << "the staging folder is left";
    if (c.restartApplications) {
      // Started again after the copy. The setup does not wait for the program, which notes its
      // start a moment later; left unseen, it would outlive the test and hold the runner's output.
      for (int i = 0; i < 200 && inuse.Starts().size() < 2; i++) Sleep(50);
      std::vector<DWORD> starts = inuse.Starts();
      ASSERT_EQ(starts.size(), 2u);
      EXPECT_TRUE(INUSE::Running(starts[1]));
    }
    inuse.EndHolders();
    s.Forget();
  }
}

TEST(InUse, RemovalOfARunningProgram) {
  struct Case {
    const char* tag;
    const char* args;
    bool closed;
  } cases[] = {
      {"ScInUseRemoveClose", "", true},
      {"ScInUseRemoveKeep", "/NOCLOSEAPPLICATIONS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag, UnattendedKeys());
    INUSE inuse(s);
    WATCHEDRUN first = RunWatched(Silent(s, ""));
    ASSERT_TRUE(first.Ended);
    ASSERT_EQ(first.Exit, 0u);
    DWORD holder = inuse.StartHolder(false);

    WATCHEDRUN removal = RunWatched(Silent(s, std::string("-remove ") + c.tag + " " + c.args));
    ASSERT_TRUE(removal.Ended);
    EXPECT_EQ(INUSE::Running(holder), !c.closed);
    if (c.closed) {
      EXPECT_EQ(removal.Exit, 0u);
      EXPECT_FALSE(FileExists(s.InstallDir + "\\holder.exe"));
      EXPECT_FALSE(FileExists(s.InstallDir + "\\holderlib.dll"));
    } else {
      // Left running, its files go at the restart, and the run says a restart is needed.
      EXPECT_EQ(removal.Exit, 3010u);
      EXPECT_TRUE(FileExists(s.InstallDir + "\\holder.exe")) << "a running program's file went";
      std::string pending = PendingRenames();
      for (const char* file : {"holder.exe", "holderlib.dll"})
        EXPECT_NE(pending.find("\\??\\" + s.InstallDir + "\\" + file + '\0'), std::string::npos)
            << file << " is not deleted at the restart";
    }
    inuse.EndHolders();
    s.Forget();
  }
}

// Wine's Restart Manager names nobody: the copy keeps its retry, then fails and rolls back.
TEST(InUse, WithoutAListTheRetryStays) {
  SCENARIO s("ScInUseNoList", UnattendedKeys());
  INUSE inuse(s);
  ASSERT_EQ(RunWatched(Silent(s, "")).Exit, 0u);
  DWORD holder = inuse.StartHolder(false);
  INUSE::UseStandIn(false);
  inuse.Payload(2);
  WATCHEDRUN update = RunWatched(Silent(s, ""));
  ASSERT_TRUE(update.Ended);
  EXPECT_EQ(update.Exit, 4u);
  EXPECT_TRUE(INUSE::Running(holder));
  EXPECT_TRUE(inuse.Installed("holder.exe", 1));
  EXPECT_FALSE(FileExists(s.InstallDir + "\\holder.exe.1.new"));
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("RESTARTMANAGER::List 0 programs"), std::string::npos);
  inuse.EndHolders();
  s.Forget();
}

}  // namespace

namespace {

// The question in an interactive run lists the program; "do not close" leaves it running and
// the finish page offers the restart (later preset), "close" closes it and needs none.
TEST(InUse, InteractiveQuestion) {
  struct Case {
    const char* tag;
    int choice;  // 401 close, 402 do not close
    DWORD exit;
  } cases[] = {
      {"ScInUseAskKeep", 402, 3010},
      {"ScInUseAskClose", 401, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag, UnattendedKeys());
    INUSE inuse(s);
    ASSERT_EQ(RunWatched(Silent(s, "")).Exit, 0u);
    DWORD holder = inuse.StartHolder(false);
    inuse.Payload(2);
    std::string script = "wait \"Programs in use\" 60; select 301 \"holder.exe\"; check " +
                         std::to_string(c.choice) + "; click 1; " + s.Heading(2918);
    if (c.exit == 3010)
      script += "expect 3502 " + Prefix(s.Text(3502)) + "; expect 3504 " + Prefix(s.Text(3504)) + "; ";
    script += "click 2; ";
    PILOTRUN run = s.Run(script);
    ExpectCompleted(run, c.tag, c.exit);
    EXPECT_EQ(INUSE::Running(holder), c.exit != 0);
    EXPECT_TRUE(inuse.Installed("holder.exe", c.exit ? 1 : 2));
    inuse.EndHolders();
    s.Forget();
  }
}

}  // namespace
