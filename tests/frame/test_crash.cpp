// Crash reports of a child program that faults: dump names by level, language and repetition,
// declined offers, a missing dump library, and the Ctrl+Shift+F9 test report.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/frame/test_crash_fixture.h"
#include "tests/support/testfolders.h"
#include "tests/support/testtext.h"

namespace {

TEST(CrashReport, TwoCrashesGiveTheSuffix) {
  const std::string base = "CRASHTWICE100";
  RemoveDumps(base);
  std::string first = "OxLan.CrashInfo." + base + "." + DumpUser() + ".TINY.dmp";
  std::string second = "OxLan.CrashInfo." + base + "." + DumpUser() + "1.TINY.dmp";
  for (const std::string& expected : {first, second}) {
    PILOTRUN run = PilotRun(CrashChild("-MODE crash -NAME CrashTwice /CRASHDUMP:5"),
                            "answer yes CrashTwice 30; exit 3221225477 90", 120000);
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_EQ(run.ChildExit, kAccessViolation);
    EXPECT_TRUE(Contains(run.Report, "Filename: " + expected)) << run.Report;
  }
  std::vector<std::string> dumps = Dumps(base);
  std::sort(dumps.begin(), dumps.end());
  EXPECT_EQ(dumps, (std::vector<std::string>{first + ".gz", second + ".gz"}));
  EXPECT_EQ(GunzipHead(Desktop() + second + ".gz", nullptr), "MDMP");
  RemoveDumps(base);
}

TEST(CrashReport, OffersNameTheKindInTheUsersLanguage) {
  const std::string base = "CRASHOFFER100";
  RemoveDumps(base);
  std::string hardLog = CrashHere("crash-hard.log");
  struct Case {
    std::string args;
    const char* kind;
    const char* text;
  } cases[] = {
      {"/CRASHDUMP", "OXLAN", "The program CRASHOFFER100 has encountered an error and will be terminated."},
      {"\"/LOGITHARD:" + hardLog + "\"", "OXLAN", "Do you now want to create and send the crash-information"},
      {"/CRASHDUMP:1", "MINI", "which you can then upload or email to OxLan."},
      {"/CRASHDUMP:3 -LANG GER", "MIDI", "Das Programm CRASHOFFER100 hat einen Fehler verursacht"},
  };
  for (const Case& c : cases) {
    PILOTRUN run = PilotRun(CrashChild("-MODE crash -NAME CrashOffer " + c.args),
                            "answer no CrashOffer 30; exit 3221225477 60", 90000);
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_EQ(run.ChildExit, kAccessViolation) << c.args;
    EXPECT_TRUE(Contains(run.Report, "OxLan.CrashInfo." + base + "." + DumpUser() + "." + c.kind + ".dmp"))
        << c.args << "\n" << run.Report;
    EXPECT_TRUE(Contains(run.Report, c.text)) << run.Report;
  }
  EXPECT_TRUE(Dumps(base).empty()) << "a declined offer writes nothing";
  remove(hardLog.c_str());
}

TEST(CrashReport, WithoutTheDumpLibraryThePlatformTakesOver) {
  // A copy of the child under its own name, for which Wine disables dbghelp.dll.
  std::string program = CrashHere("toolkit_nodbghelp.exe");
  ASSERT_TRUE(CopyFileA(PilotProgramPath("toolkit_child.exe").c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(PilotProgramPath("setupenglish.dll").c_str(), CrashHere("setupenglish.dll").c_str(), FALSE));
  const char* key = "Software\\Wine\\AppDefaults\\toolkit_nodbghelp.exe\\DllOverrides";
  HKEY h;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
  RegSetValueExA(h, "dbghelp", 0, REG_SZ, (const BYTE*)"", 1);
  RegCloseKey(h);
  std::string log = CrashHere("crash-nodbghelp.log");
  remove(log.c_str());

  PILOTRUN run = PilotRun(CrashChild("-MODE crash -NAME CrashNoLib /CRASHDUMP:5 \"/LOGIT:" + log + "\"",
                                     program.c_str()),
                          "exit 3221225477 60", 90000);
  EXPECT_EQ(run.PilotExit, 0) << "no offer may hold the program up\n" << run.Report;
  std::string text = ReadFile(log);
  EXPECT_TRUE(Contains(text, "OXLANAPP::WriteDumpToFileHandler failed to load dll or proc address (00000000/00000000)"))
      << text;
  EXPECT_TRUE(Contains(text, "OXLANAPP::WriteDumpToFileHandler finished"));
  EXPECT_FALSE(Contains(text, "WINOXLAN::YesNoMsgBox"));
  EXPECT_TRUE(Dumps("CRASHNOLIB100").empty());
  RegDeleteKeyA(HKEY_CURRENT_USER, key);
  remove(log.c_str());
}

// A "dbghelp.dll" planted beside the program is never loaded: the dump library comes from the
// system folder, and the dump is written as always.
TEST(CrashReport, DumpLibraryOnlyFromTheSystemFolder) {
  const std::string base = "CRASHPLANTED100";
  RemoveDumps(base);
  std::string folder = CrashHere("planted_crash");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string program = folder + "\\toolkit_planted.exe", planted = folder + "\\dbghelp.dll";
  ASSERT_TRUE(CopyFileA(PilotProgramPath("toolkit_child.exe").c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(PilotProgramPath("setupenglish.dll").c_str(), (folder + "\\setupenglish.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(PilotProgramPath("planted.dll").c_str(), planted.c_str(), FALSE));
  remove((planted + ".loaded").c_str());
  PILOTRUN run = PilotRun(CrashChild("-MODE crash -NAME CrashPlanted /CRASHDUMP:5", program.c_str()),
                          "answer yes CrashPlanted 30; exit 3221225477 90", 120000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_FALSE(Exists(planted + ".loaded")) << "the planted dbghelp.dll was loaded";
  std::string name = "OxLan.CrashInfo." + base + "." + DumpUser() + ".TINY.dmp.gz";
  EXPECT_EQ(Dumps(base), std::vector<std::string>{name});
  EXPECT_EQ(GunzipHead(Desktop() + name, nullptr), "MDMP");
  RemoveDumps(base);
}

TEST(CrashReport, HotKeyWritesATestReportAndTheProgramGoesOn) {
  const std::string base = "CRASHKEY100";
  RemoveDumps(base);
  PILOTRUN run = PilotRun(CrashChild("-MODE hotkey -NAME CrashKey"), "answer yes CrashKey 30; exit 7 90", 120000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, 7u) << "the test report does not end the program";
  std::string name = "OxLan.CrashInfo." + base + "." + DumpUser() + ".TINY.dmp.gz";
  EXPECT_EQ(Dumps(base), std::vector<std::string>{name});
  EXPECT_EQ(GunzipHead(Desktop() + name, nullptr), "MDMP");
  RemoveDumps(base);
}

}  // namespace
