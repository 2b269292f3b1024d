// Unattended runs as an administrator's script makes them: /SILENT and /VERYSILENT installations,
// repairs and updates of the demo product, /DIR, a copy that cannot write an entry, silent
// removals with and without /PURGE, and the exit codes that tell the script what happened.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

std::string ProgramFiles() {
  std::string dir;
  RegText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", &dir);
  return dir;
}

bool LogHas(const SCENARIO& s, const std::string& text, const char* log = "setup.log") {
  return ReadFile(s.Dist + "\\" + log).find(text) != std::string::npos;
}

// Ended in time with `exitCode`; with `invisible` no window of it (or of its copy) was seen.
void ExpectWatched(const WATCHEDRUN& run, DWORD exitCode, bool invisible, const std::string& what) {
  ASSERT_TRUE(run.Ended) << what << ": still running";
  EXPECT_EQ(run.Exit, exitCode) << what;
  if (invisible) {
    EXPECT_EQ(run.Visible, "") << what << ": a window became visible";
  }
}

TEST(Silent, NewInstallationRepairAndUpdate) {
  // No skip key at all: every page takes its presets on its own.
  SCENARIO s("ScSilentNew");
  WATCHEDRUN run = RunWatched(s.Command("/SILENT"));
  ExpectWatched(run, 0, false, "new installation");
  // Only the copy page was on the screen.
  EXPECT_NE(run.Visible.find(Replaced(s.Text(2900), "OxLan", "Notely")), std::string::npos)
      << run.Visible;
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_TRUE(LogHas(s, "licence is accepted on the user's behalf"));
  EXPECT_FALSE(CloseFolderWindow(s.Tag, 1000)) << "nothing is opened at the end";

  // A repair puts back a lost file and keeps the user's settings; the quieter switch wins when
  // both are given.
  DeleteFileA((s.InstallDir + "\\readme.txt").c_str());
  WriteFile(s.InstallDir + "\\notely.ini", "[Notely]\r\nFontSize=14\r\n");
  ExpectWatched(RunWatched(s.Command("/SILENT /VERYSILENT")), 0, true, "repair");
  EXPECT_TRUE(LogHas(s, "SETUP::WelcomeStep")) << "the run was logged";
  EXPECT_TRUE(FileExists(s.InstallDir + "\\readme.txt"));
  EXPECT_EQ(ReadFile(s.InstallDir + "\\notely.ini"), "[Notely]\r\nFontSize=14\r\n");

  s.Configure({{"AppVersion", "1.3"}});
  ExpectWatched(RunWatched(s.Command("-VERYSILENT")), 0, true, "update");
  ExpectInstalled(s, s.InstallDir, "1.3", true, true);
  s.Forget();
}

// /DIR in both forms, with blanks in the folder, wins over InstallPath and over the folder of
// an earlier installation; without a silent switch it is what the directory page shows.
TEST(Silent, DirFromTheCommandLine) {
  struct Case {
    const char* tag;
    bool dashForm, earlier, silent;
  } cases[] = {
      {"ScDirColon", false, false, true},
      {"ScDirDash", true, true, true},
      {"ScDirShown", false, true, false},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag, {{"InstallDirectory", "C:\\Elsewhere"}});
    std::string dir = ProgramFiles() + "\\" + c.tag + " folder\\with blanks";
    std::string earlier = s.Dist + "\\earlier";
    if (c.earlier) {
      CreateDirectoryA(earlier.c_str(), nullptr);
      HKEY key;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, s.UninstallKey().c_str(), 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegSetValueExA(key, "UninstallPath", 0, REG_SZ, (const BYTE*)earlier.c_str(),
                     (DWORD)earlier.size() + 1);
      RegCloseKey(key);
    }
    std::string args = c.dashForm ? "-DIR \"" + dir + "\"" : "\"/DIR:" + dir + "\"";
    if (c.silent) {
      ExpectWatched(RunWatched(s.Command(args + " /VERYSILENT")), 0, true, c.tag);
      ExpectInstalled(s, dir, "1.2", true, true);
      EXPECT_FALSE(DirExists(s.InstallDir)) << c.tag;
    } else {
      std::string script = s.Welcome() + s.License() + s.Heading(2902) + "expect 201 \"" + dir +
                           "\"; click 2; answer no * 20; exit 2 30";
      ExpectCompleted(s.Run(script, args), c.tag, 2);
    }
    EXPECT_FALSE(DirExists(earlier + "\\docs")) << c.tag;
    s.Forget();
    RemoveTree(ProgramFiles() + "\\" + c.tag + " folder");
  }
}

// An entry that cannot be written (a folder stands where the file goes) is retried a few times
// and then fails the copy: exit code 4, no record, no program group, no file type.
TEST(Silent, CopyThatCannotWriteAnEntry) {
  SCENARIO s("ScSilentBlocked");
  CreateDirectoryA(s.InstallDir.c_str(), nullptr);
  CreateDirectoryA((s.InstallDir + "\\readme.txt").c_str(), nullptr);
  ExpectWatched(RunWatched(s.Command("/VERYSILENT")), 4, true, "blocked entry");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "no record, no key";
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, s.Extension));
  EXPECT_FALSE(DirExists(s.GroupDir));
  EXPECT_TRUE(DirExists(s.InstallDir + "\\readme.txt")) << "the folder in the way stays";
  // Three retries, then the copy is given up.
  std::string log = ReadFile(s.Dist + "\\setup.log");
  size_t yes = 0;
  for (size_t at = log.find("answer Yes"); at != std::string::npos; at = log.find("answer Yes", at + 1))
    yes++;
  EXPECT_EQ(yes, 3u);
  EXPECT_NE(log.find("answer No"), std::string::npos);
  s.Forget();
}

// A silent removal through the record's own command: no question, no page to answer; the data
// stay unless /PURGE, and nothing else; the first instance ends with the exit code of its copy
// in TEMP.
TEST(SilentRemoval, KeepsTheDataUnlessPurged) {
  struct Case {
    const char* tag;
    const char* args;
    bool purge;
  } cases[] = {{"ScRmKeep", "/VERYSILENT", false}, {"ScRmPurge", "/SILENT /PURGE", true}};
  for (const Case& c : cases) {
    SCENARIO s(c.tag);
    ExpectWatched(RunWatched(s.Command("/VERYSILENT")), 0, true, "installation");
    WriteFile(s.InstallDir + "\\my own.note", "the user's data");
    std::string command;
    ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
    command += std::string(" ") + c.args + " \"/LOGIT:" + s.Dist + "\\remove.log\"";
    ExpectWatched(RunWatched(command), 0, !c.purge, c.tag);
    WaitForRemovalEnd("Notely");
    ExpectRemoved(s);
    if (c.purge)
      ExpectLeftOnly(s, {});
    else
      ExpectLeftOnly(s, {"my own.note", "notely.ini"});
    // The log of both instances: the copy's run and the exit code the first one took from it.
    EXPECT_TRUE(LogHas(s, "SETUP::RemovalThread", "remove.log")) << c.tag;
    EXPECT_TRUE(LogHas(s, "reported exit code 0", "remove.log")) << c.tag;
    s.Forget();
  }
}

// An interactive removal cancelled in the copy on its first page: the first instance, which
// the software list started, ends with the copy's code.
TEST(SilentRemoval, FirstInstanceEndsWithTheCopysExitCode) {
  SCENARIO s("ScRmCopyCode", UnattendedKeys());
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "installation");
  std::string command;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  std::string title = Replaced(s.Text(2901), "OxLan", "Notely");
  PILOTRUN run = PilotRun(command, "anyprocess; answer yes \"" + title + "\" 30; wait \"" + title +
                                       "\" 30; click 2; answer no * 20", 120000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ASSERT_TRUE(run.ChildEnded);
  EXPECT_EQ(run.ChildExit, 2u) << "cancelled before anything was removed";
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
  s.Forget();
}

// Every way an unattended run cannot start, and a silent run that refuses its presets.
TEST(ExitCodes, CouldNotStartOrRefused) {
  std::string longDir = "C:\\" + std::string(200, 'x');
  struct Case {
    const char* tag;
    std::vector<CONFIGLINE> changes;
    bool withConfig;
    std::string args;
    DWORD exitCode;
  } cases[] = {
      {"ScExNoCfg", {}, false, "/VERYSILENT", 1},
      {"ScExNoKey", {{"IniKey", nullptr}}, true, "/VERYSILENT", 1},
      {"ScExDirEmpty", {}, true, "/DIR: /VERYSILENT", 1},
      {"ScExDirLast", {}, true, "/VERYSILENT -DIR", 1},
      {"ScExDirRelative", {}, true, "/DIR:Programs\\Notely /VERYSILENT", 1},
      {"ScExDirLong", {}, true, "/DIR:" + longDir + " /VERYSILENT", 1},
      {"ScExDirFile", {}, true, "", 2},  // args below: a file stands in the folder's way
      {"ScExRmNoKey", {}, true, "/VERYSILENT -remove", 1},
      {"ScExRmUnknown", {}, true, "/VERYSILENT -remove ScExRmUnknownKey", 1},
  };
  for (Case& c : cases) {
    SCENARIO s(c.tag, c.changes, c.withConfig);
    if (std::string(c.tag) == "ScExDirFile") {
      WriteFile(s.Dist + "\\blocker", "a file");
      c.args = "\"/DIR:" + s.Dist + "\\blocker\\Notely\" /VERYSILENT";
    }
    ExpectWatched(RunWatched(s.Command(c.args)), c.exitCode, true, c.tag);
    EXPECT_FALSE(DirExists(s.InstallDir)) << c.tag;
    // Neither the product's nor the unknown key gets an (empty) uninstall key.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << c.tag;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ScExRmUnknownKey"))
        << c.tag;
    s.Forget();
  }
  RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                    "ScExRmUnknownKey");
}

// A second removal of a product whose removal is running does not start: 1618, retry later.
TEST(ExitCodes, AnotherRemovalRunning) {
  SCENARIO s("ScExBusy");
  ExpectWatched(RunWatched(s.Command("/VERYSILENT")), 0, true, "installation");
  HANDLE running = CreateMutexA(nullptr, FALSE, "OxLan_Uninstall_Notely");
  std::string command;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  ExpectWatched(RunWatched(command + " /VERYSILENT"), 1618, true, "second removal");
  CloseHandle(running);
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  s.Forget();
}

// A removal whose confirmation is declined has changed nothing.
TEST(ExitCodes, RemovalDeclined) {
  SCENARIO s("ScExDecline");
  ExpectWatched(RunWatched(s.Command("/VERYSILENT")), 0, true, "installation");
  std::string command;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  std::string title = Replaced(s.Text(2901), "OxLan", "Notely");
  PILOTRUN run = PilotRun(command, "answer no \"" + title + "\" 30; exit 2 30", 60000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  s.Forget();
}

// Without a language library an unattended run ends with 99 and shows no box.
TEST(ExitCodes, NoLanguageLibrary) {
  SCENARIO s("ScExNoLanguage");
  for (const char* name : {"setupenglish.dll", "setupgerman.dll"})
    ASSERT_TRUE(DeleteFileA((s.Dist + "\\" + name).c_str()));
  ExpectWatched(RunWatched(s.Command("/VERYSILENT")), 99, true, "no language library");
  EXPECT_FALSE(DirExists(s.InstallDir));
  s.Forget();
}

}  // namespace
