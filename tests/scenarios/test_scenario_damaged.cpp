// Damaged distribution folders: each is reported by one box before any page, changes nothing
// and ends with the could-not-start code; an archive that lists but fails while copying ends
// with the failed-copy code and leaves nothing. A copy that a crash left unfinished is undone
// by the next start of the same product.
#include <gtest/gtest.h>

#include "setup/exitcodes.h"
#include "tests/scenarios/scenario.h"

namespace {

std::string RunFolderOf(const std::string& product) {
  return ShellFolder(CSIDL_COMMON_APPDATA) + "\\OxLan Setup\\" + product;
}

// The demo's setup.fil with its end record's directory offset moved past the end of the file.
std::string DirectoryPastTheEnd(std::string zip) {
  size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 20 > zip.size()) return zip;
  unsigned offset = (unsigned)zip.size() + 1000;
  for (int i = 0; i < 4; i++) zip[end + 16 + i] = (char)(offset >> (8 * i));
  return zip;
}

TEST(Damaged, PayloadOrConfigurationIsReportedOnceBeforeAnyPage) {
  SCENARIO probe("ScDamaged");
  const std::string zip = ReadText(probe.Dist + "\\setup.fil");
  ASSERT_GT(zip.size(), 100u);
  probe.Forget();
  struct Case {
    const char* tag;
    const char* file;      // the file replaced (or removed: null contents)
    const char* contents;  // null: the file is removed
    std::string data;
    int textId;            // the box's text
  } cases[] = {
      {"ScDmgMissing", "setup.fil", nullptr, "", 3440},
      {"ScDmgEmpty", "setup.fil", "", "", 3441},
      {"ScDmgText", "setup.fil", "x", "This is not an archive.\r\n", 3441},
      {"ScDmgCut", "setup.fil", "x", zip.substr(0, zip.size() / 2), 3442},
      {"ScDmgPastEnd", "setup.fil", "x", DirectoryPastTheEnd(zip), 3442},
      {"ScDmgNoEntries", "setup.fil", "x", std::string("PK\x05\x06", 4) + std::string(18, '\0'), 3441},
      {"ScDmgCustom", "custom.fil", "x", "MZ not a zip either", 3441},
      {"ScDmgComments", "setup.cfg", "x", "// only comments\r\n// and nothing else\r\n", 2979},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    std::string path = s.Dist + "\\" + c.file;
    if (!c.contents) DeleteFileA(path.c_str());
    else WriteText(path, c.data);
    std::string text = Replaced(s.Text(c.textId), "$FILE", c.file);
    std::string script = "wait \"" + s.Text(2900) + "\" 30; expect 65535 " + BoxPattern(text) +
                         "; answer ok; exit 1 30";
    PILOTRUN run = s.Run(script);
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_TRUE(run.ChildEnded);
    EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_NOSTART);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
    EXPECT_FALSE(DirExists(s.InstallDir));
    EXPECT_FALSE(DirExists(RunFolderOf(c.tag)));
    s.Forget();
  }
}

// An entry with a CRC error: the retry question, No, and Cancel end the setup without
// "Setup complete", without record values and without the files copied before it.
TEST(Damaged, ArchiveThatFailsWhileCopyingEndsAsAFailedCopy) {
  SCENARIO s("ScDmgCrc");
  ASSERT_TRUE(CopyFileA(PilotProgramPath("..\\tests\\setup\\corrupt.zip").c_str(),
                        (s.Dist + "\\setup.fil").c_str(), FALSE));
  std::string retry = Replaced(Replaced(s.Text(2988), "$FILE", "bad.txt"), "$PROGRAM", "Notely");
  std::string script = s.Welcome() + s.License() + s.Directory() + s.Heading(2906) + "wait \"" +
                       s.Text(2900) + "\" 60; expect 65535 " + BoxPattern(retry) + "; answer no; " +
                       s.Heading(2906) + "click 2; answer no * 20; exit 4 30";
  PILOTRUN run = s.Run(script);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_COPYFAILED);
  EXPECT_EQ(RegEntries(HKEY_LOCAL_MACHINE, s.UninstallKey()), 0);
  EXPECT_FALSE(DirExists(s.InstallDir));
  EXPECT_FALSE(DirExists(RunFolderOf(s.Tag)));
  s.Forget();
}

// The journal of a copy that never ended (written as the copy step writes it): the next start
// puts the kept file back and removes the new one before the first page, and logs it; the
// unfinished run of another product stays.
TEST(Damaged, UnfinishedCopyIsUndoneAtTheNextStart) {
  SCENARIO s("ScRecover");
  const std::string other = RunFolderOf("ScRecoverOther"), mine = RunFolderOf(s.Tag);
  DeleteTree(other);
  DeleteTree(mine);
  CreateDirectoryA(s.InstallDir.c_str(), nullptr);
  WriteText(s.InstallDir + "\\readme.txt", "new readme\r\n");
  WriteText(s.InstallDir + "\\leftover.txt", "new file\r\n");
  CreateDirectoryA((ShellFolder(CSIDL_COMMON_APPDATA) + "\\OxLan Setup").c_str(), nullptr);
  for (const std::string& folder : {mine, other}) {
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\kept").c_str(), nullptr);
    WriteText(folder + "\\kept\\1", "old readme\r\n");
  }
  WriteText(mine + "\\journal", "OxLan setup journal 1\r\nproduct " + s.Tag + "\r\ninstalldir " +
                                    s.InstallDir + "\r\nkept 1 " + s.InstallDir + "\\readme.txt\r\nnew " +
                                    s.InstallDir + "\\leftover.txt\r\n");
  WriteText(other + "\\journal", "OxLan setup journal 1\r\nproduct ScRecoverOther\r\ninstalldir C:\\Other\r\n");

  PILOTRUN run = s.Run(s.Cancel(2912) + "exit");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(ReadText(s.InstallDir + "\\readme.txt"), "old readme\r\n");
  EXPECT_FALSE(FileExists(s.InstallDir + "\\leftover.txt"));
  EXPECT_FALSE(DirExists(mine));
  EXPECT_TRUE(FileExists(other + "\\journal"));
  std::string log = ReadText(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("unfinished copy of ScRecover into"), std::string::npos) << log;
  EXPECT_NE(log.find("put back " + s.InstallDir + "\\readme.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("ScRecoverOther into C:\\Other: another product, left alone"), std::string::npos);
  DeleteTree(other);
  s.Forget();
}

}  // namespace
