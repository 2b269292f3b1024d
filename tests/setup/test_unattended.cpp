// The decisions of unattended runs as plain functions: which folders /DIR may name, and the exit
// code that a wizard's end and its worker's progress make together.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "archive/zipresult.h"
#include "setup/copyfailure.h"
#include "frame/oxlanapp.h"
#include "setup/productlock.h"
#include "setup/runoutcome.h"
#include "setup/switches.h"
#include "setup/unattended.h"
#include "tests/support/teststrings.h"

namespace {

TEST(InstallDirProblem, FullPathsOnly) {
  struct Case {
    std::string dir;
    bool accepted;
  } cases[] = {
      {"C:\\Program Files\\Notely", true},
      {"d:/tools/notely", true},
      {"C:\\", true},
      {"\\\\server\\share\\Notely", true},
      {"\\\\server\\share", true},
      {"", false},
      {"Notely", false},
      {"Programs\\Notely", false},
      {"\\Programs\\Notely", false},
      {"C:Notely", false},
      {"C:", false},
      {"\\\\server", false},
      {"\\\\server\\", false},
      {"\\\\\\share\\x", false},
      {"1:\\x", false},
      {"C:\\a|b", false},
      {"C:\\a?b", false},
      {"C:\\a*", false},
      {"C:\\a\"b", false},
      {"C:\\a<b>", false},
      {"C:\\a:b", false},
      {std::string("C:\\a\tb"), false},
      {"C:\\" + std::string(kMaxInstallDir - 3, 'x'), true},
      {"C:\\" + std::string(kMaxInstallDir - 2, 'x'), false},
  };
  for (const Case& c : cases) {
    const char* problem = UNATTENDED::InstallDirProblem(STRING(c.dir.c_str()));
    EXPECT_EQ(problem == nullptr, c.accepted) << "'" << c.dir << "': " << (problem ? problem : "");
  }
  EXPECT_NE(UNATTENDED::InstallDirProblem(STRING()), nullptr) << "a null folder";
}

// A file where one of the folders would have to be made, or a drive that does not exist.
TEST(InstallDirUsable, RefusesWhatCannotBeMade) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string base = std::string(cwd) + "\\unattended_dirs";
  CreateDirectoryA(base.c_str(), nullptr);
  std::string file = base + "\\a file";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  char drive = 0;
  for (char d = 'Q'; d <= 'Y' && !drive; d++) {
    std::string root = std::string(1, d) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) drive = d;
  }
  struct Case {
    std::string dir;
    bool usable;
  } cases[] = {
      {base, true},
      {base + "\\new\\deeper", true},
      {file, false},
      {file + "\\below", false},
      {"relative\\x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UNATTENDED::InstallDirUsable(STRING(c.dir.c_str())), c.usable) << c.dir;
  if (drive) {
    std::string missing = std::string(1, drive) + ":\\Notely";
    EXPECT_FALSE(UNATTENDED::InstallDirUsable(STRING(missing.c_str()))) << missing;
  }
  EXPECT_FALSE(GetFileAttributesA((base + "\\new").c_str()) != INVALID_FILE_ATTRIBUTES)
      << "checking makes no folder";
  DeleteFileA(file.c_str());
  RemoveDirectoryA(base.c_str());
}

TEST(RunOutcome, InstallExitCodes) {
  struct Case {
    int wizard;
    COPYOUTCOME copy;
    SETUPEXIT code;
    bool restart;
  } cases[] = {
      {1, COPYSTEP_DONE, SETUPEXIT_DONE, false},
      {1, COPYSTEP_DONE, SETUPEXIT_RESTARTNEEDED, true},
      // A run that did not complete never claims a restart would finish it.
      {0, COPYSTEP_DONE, SETUPEXIT_PARTIAL, true},
      {0, COPYSTEP_ROLLEDBACK, SETUPEXIT_CANCELLED, true},
      {1, COPYSTEP_FAILED, SETUPEXIT_COPYFAILED, true},
      {0, COPYSTEP_DAMAGED, SETUPEXIT_DAMAGED, false},
      {1, COPYSTEP_DAMAGED, SETUPEXIT_DAMAGED, false},
      {0, COPYSTEP_NOTSTARTED, SETUPEXIT_CANCELLED, false},
      {0, COPYSTEP_ROLLEDBACK, SETUPEXIT_CANCELLED, false},
      {0, COPYSTEP_STARTED, SETUPEXIT_PARTIAL, false},
      {0, COPYSTEP_DONE, SETUPEXIT_PARTIAL, false},
      {0, COPYSTEP_FAILED, SETUPEXIT_COPYFAILED, false},
      // Walked to the end after a failed copy, the failure still stands.
      {1, COPYSTEP_FAILED, SETUPEXIT_COPYFAILED, false},
      {1, COPYSTEP_STARTED, SETUPEXIT_PARTIAL, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RUNOUTCOME::InstallExitCode(c.wizard, c.copy, c.restart), c.code)
        << c.wizard << " " << c.copy << " " << c.restart;
}

// Damaged data is never taken for a file in the way: whatever the system said, a data error
// ends the copy; the system's code tells the other reasons apart.
TEST(RunOutcome, CopyFailuresAreToldApart) {
  struct Case {
    int zipResult;
    unsigned long systemError;
    COPYFAILURE failure;
  } cases[] = {
      {ZIP_BADDATA, 0, COPYFAILURE_DAMAGED},
      {ZIP_BADDATA, ERROR_SHARING_VIOLATION, COPYFAILURE_DAMAGED},
      {ZIP_BADARCHIVE, 0, COPYFAILURE_DAMAGED},
      {ZIP_UNSUPPORTED, 0, COPYFAILURE_DAMAGED},
      {ZIP_ENCRYPTED, 0, COPYFAILURE_DAMAGED},
      {ZIP_NOMATCH, 0, COPYFAILURE_DAMAGED},
      {ZIP_CREATEFAILED, ERROR_SHARING_VIOLATION, COPYFAILURE_INUSE},
      {ZIP_CREATEFAILED, ERROR_LOCK_VIOLATION, COPYFAILURE_INUSE},
      {ZIP_CREATEFAILED, ERROR_USER_MAPPED_FILE, COPYFAILURE_INUSE},
      {ZIP_WRITEFAILED, ERROR_DISK_FULL, COPYFAILURE_DISKFULL},
      {ZIP_WRITEFAILED, ERROR_HANDLE_DISK_FULL, COPYFAILURE_DISKFULL},
      {ZIP_CREATEFAILED, ERROR_ACCESS_DENIED, COPYFAILURE_DENIED},
      {ZIP_CREATEFAILED, ERROR_WRITE_PROTECT, COPYFAILURE_DENIED},
      {ZIP_CREATEFAILED, 0, COPYFAILURE_OTHER},
      {ZIP_NOMEMORY, 0, COPYFAILURE_OTHER},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyCopyFailure(c.zipResult, c.systemError), c.failure) << c.zipResult << " " << c.systemError;
}

TEST(RunOutcome, RemovalExitCodes) {
  struct Case {
    int wizard;
    REMOVALOUTCOME removal;
    SETUPEXIT code;
    bool restart;
  } cases[] = {
      {1, REMOVAL_DONE, SETUPEXIT_DONE, false},
      {1, REMOVAL_DONE, SETUPEXIT_RESTARTNEEDED, true},
      {1, REMOVAL_STARTED, SETUPEXIT_PARTIAL, true},
      {0, REMOVAL_NOTSTARTED, SETUPEXIT_CANCELLED, false},
      {1, REMOVAL_NOTSTARTED, SETUPEXIT_CANCELLED, false},
      {1, REMOVAL_STARTED, SETUPEXIT_PARTIAL, false},
      {0, REMOVAL_STARTED, SETUPEXIT_PARTIAL, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RUNOUTCOME::RemovalExitCode(c.wizard, c.removal, c.restart), c.code)
        << c.wizard << " " << c.removal << " " << c.restart;
}

void SetArgs(const std::vector<std::string>& args) {
  gArgs.DeleteAll();
  gArgs.Add(STRING("C:\\prog\\setup.exe"));
  for (const auto& a : args) gArgs.Add(STRING(a.c_str()));
}

// The silent switches of other setup programs' conventions mean "no window at all".
TEST(Switches, SilentAliases) {
  struct Case {
    std::vector<std::string> args;
    int level;
  } cases[] = {
      {{}, 0},          {{"/SILENT"}, 1}, {{"/VERYSILENT"}, 2}, {{"/S"}, 2},        {{"-q"}, 2},
      {{"/QUIET"}, 2},  {{"/SILENT", "/S"}, 2}, {{"/NORESTART"}, 0}, {{"/SX"}, 0}, {{"/S:1"}, 0},
  };
  for (const Case& c : cases) {
    SetArgs(c.args);
    EXPECT_EQ(UNATTENDED::SilentLevel(), c.level) << (c.args.empty() ? "" : c.args[0]);
  }
}

// Unknown switches are counted (and logged by name); values of known ones are not switches.
TEST(Switches, UnknownOnesAreFound) {
  struct Case {
    std::vector<std::string> args;
    int unknown;
  } cases[] = {
      {{"/VERYSILENT", "/NORESTART", "/DIR=C:\\x", "-remove", "K", "/LOGIT:x.log", "/LANG:GER"}, 0},
      {{"-DIR", "-odd folder", "/S", "/Q", "/QUIET", "/PURGE", "/FINAL", "/CRASHDUMP:2"}, 0},
      {{"/SP-", "/SUPPRESSMSGBOXES", "--silent", "/norestart", "/qn"}, 4},
      {{"/REMOVE", "Key", "/ALLUSERS=1"}, 1},
      // The switches of the payload check, the files-in-use policy and the removal's hand-off.
      {{"/VERIFY", "/CLOSEAPPLICATIONS", "/NOCLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS", "/HANDOFF:1,2,0"}, 0},
  };
  for (const Case& c : cases) {
    SetArgs(c.args);
    EXPECT_EQ(SWITCHES::LogUnknown(), c.unknown) << c.args[0];
  }
  EXPECT_EQ(Str(SWITCHES::NameOf("/DIR=C:\\x:y")), "DIR");
  EXPECT_EQ(Str(SWITCHES::NameOf("-remove")), "remove");
  EXPECT_TRUE(SWITCHES::NameOf("C:\\x").IsNull());
}

// One run of a product at a time: a lock held elsewhere refuses, a released one can be taken.
TEST(ProductLock, HeldElsewhereRefuses) {
  EXPECT_EQ(Str(PRODUCTLOCK::MutexName(STRING("Notely"), true)), "Global\\OXLAN_SETUP_NOTELY");
  EXPECT_EQ(Str(PRODUCTLOCK::MutexName(STRING("a\\b"), false)), "OXLAN_SETUP_A_B");
  HANDLE other = CreateMutexA(nullptr, FALSE, "Global\\OXLAN_SETUP_OXLOCKTEST");
  ASSERT_NE(other, nullptr);
  DWORD start = GetTickCount();
  EXPECT_FALSE(PRODUCTLOCK::Take(STRING("OxLockTest"), 300));
  EXPECT_GE(GetTickCount() - start, 250u) << "it waited for the holder to end";
  CloseHandle(other);
  EXPECT_TRUE(PRODUCTLOCK::Take(STRING("oxlocktest")));
  // Now this process holds it: another opener sees it existing.
  HANDLE again = CreateMutexA(nullptr, FALSE, "Global\\OXLAN_SETUP_OXLOCKTEST");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(again);
  PRODUCTLOCK::Release();
  again = CreateMutexA(nullptr, FALSE, "Global\\OXLAN_SETUP_OXLOCKTEST");
  EXPECT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS) << "released";
  CloseHandle(again);
  EXPECT_TRUE(PRODUCTLOCK::Take(STRING(""))) << "no key, nothing to guard";
}

}  // namespace
