// Damaged distribution folders: each is reported by one box before any page, changes nothing
// and ends with the could-not-start code (unreadable lines of setup.cfg: one question); an
// archive that lists but fails while copying ends with the failed-copy code and leaves nothing.
// A copy that a crash left unfinished is undone by the next start of the same product.
#include <gtest/gtest.h>

#include <vector>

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
  const std::string zip = ReadFile(probe.Dist + "\\setup.fil");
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
    else WriteFile(path, c.data);
    std::string text = Replaced(s.Text(c.textId), "$FILE", c.file);
    std::string script = "wait \"" + s.Text(2900) + "\" 30; expect 65535 " + BoxPattern(text) +
                         "; answer ok; exit 1 30";
    PILOTRUN run = s.Run(script);
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_TRUE(run.ChildEnded);
    EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_NOSTART);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
    EXPECT_FALSE(DirExists(s.InstallDir));
    EXPECT_FALSE(DirExists(RunFolderOf(c.tag)));
    s.Forget();
  }
}

// Lines of setup.cfg that the loader cannot read: one question naming the count and the first
// line; No ends the setup with nothing changed, Yes goes on without them. A value over the
// format's length, a NUL byte and 100 KB of random bytes each give one question. An advertising file with such a line only skips its page.
TEST(Damaged, UnreadableConfigLinesAreAskedAboutOnce) {
  struct Case {
    const char* tag;
    std::string added;   // appended to setup.cfg
    const char* first;   // the first unreadable line as shown; null: not checked
    int count;           // 0: not checked
    bool goOn;
  } cases[] = {
      {"ScCfgStop", "no equals here\r\nBad=\\q\r\n", "no equals here", 2, false},
      {"ScCfgGoOn", "no equals here\r\n", "no equals here", 1, true},
      {"ScCfgLong", "Long=" + std::string(9000, 'v') + "\r\n", nullptr, 1, false},
      {"ScCfgNul", std::string("Nul=a\0b\r\n", 9), nullptr, 1, false},
      {"ScCfgRandom", "", nullptr, 0, false},
  };
  std::string noise;
  unsigned seed = 12345;
  for (int i = 0; i < 100 * 1024; i++) {
    seed = seed * 1103515245u + 12345u;
    noise += (char)(seed >> 16);
  }
  cases[4].added = noise;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    std::string config = ReadFile(s.Dist + "\\setup.cfg");
    int line = 1;
    for (char ch : config) line += ch == '\n';
    WriteFile(s.Dist + "\\setup.cfg", config + c.added);
    std::string text = Replaced(s.Text(3443), "$FILE", "setup.cfg");
    if (c.count) {
      text = Replaced(Replaced(text, "$COUNT", std::to_string(c.count)), "$LINE", std::to_string(line));
    }
    if (c.first) text = Replaced(text, "$TEXT", c.first);
    std::string script = "wait \"" + s.Text(2900) + "\" 30; expect 65535 " + BoxPattern(text) + "; answer " +
                         (c.goOn ? "yes; " + s.Cancel(2912) + "exit 2 30" : std::string("no; exit 1 30"));
    PILOTRUN run = s.Run(script);
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_TRUE(run.ChildEnded);
    // Declined: could not start; accepted and then cancelled on the first page: cancelled.
    EXPECT_EQ(run.ChildExit, c.goOn ? (unsigned)SETUPEXIT_CANCELLED : (unsigned)SETUPEXIT_NOSTART);
    // The lines are still recorded for whoever investigates.
    if (c.first) {
      EXPECT_NE(ReadFile(s.Dist + "\\assert.log").find(c.first), std::string::npos);
    }
    // Only the copy step makes the product's key.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
    EXPECT_FALSE(DirExists(s.InstallDir));
    s.Forget();
  }
}

TEST(Damaged, UnreadableAdvertisingFileSkipsItsPage) {
  SCENARIO s("ScAdvBroken");
  WriteFile(s.Dist + "\\advert.cfg", "Product=Notely Pro\r\nthis line has no equals sign\r\n");
  std::string script = s.Welcome() + s.License() + s.Directory() + s.Copy() + s.Group(false) +
                       s.Finish() + s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), s.Tag);
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("advert.cfg has 1 unreadable lines"), std::string::npos);
  s.Forget();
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
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "a failed copy leaves no key";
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
  RemoveTree(other);
  RemoveTree(mine);
  CreateDirectoryA(s.InstallDir.c_str(), nullptr);
  WriteFile(s.InstallDir + "\\readme.txt", "new readme\r\n");
  WriteFile(s.InstallDir + "\\leftover.txt", "new file\r\n");
  CreateDirectoryA((ShellFolder(CSIDL_COMMON_APPDATA) + "\\OxLan Setup").c_str(), nullptr);
  for (const std::string& folder : {mine, other}) {
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\kept").c_str(), nullptr);
    WriteFile(folder + "\\kept\\1", "old readme\r\n");
  }
  WriteFile(mine + "\\journal", "OxLan setup journal 1\r\nproduct " + s.Tag + "\r\ninstalldir " +
                                    s.InstallDir + "\r\nkept 1 " + s.InstallDir + "\\readme.txt\r\nnew " +
                                    s.InstallDir + "\\leftover.txt\r\n");
  WriteFile(other + "\\journal", "OxLan setup journal 1\r\nproduct ScRecoverOther\r\ninstalldir C:\\Other\r\n");

  PILOTRUN run = s.Run(s.Cancel(2912) + "exit");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(ReadFile(s.InstallDir + "\\readme.txt"), "old readme\r\n");
  EXPECT_FALSE(FileExists(s.InstallDir + "\\leftover.txt"));
  EXPECT_FALSE(DirExists(mine));
  EXPECT_TRUE(FileExists(other + "\\journal"));
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("unfinished copy of ScRecover into"), std::string::npos) << log;
  EXPECT_NE(log.find("put back " + s.InstallDir + "\\readme.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("ScRecoverOther into C:\\Other: another product, left alone"), std::string::npos);
  RemoveTree(other);
  s.Forget();
}

// Both language libraries carry the texts of these boxes with their placeholders.
TEST(Damaged, TextsInBothLanguages) {
  struct Text {
    int id;
    std::vector<const char*> placeholders;
  } texts[] = {{3440, {"$FILE"}}, {3441, {"$FILE"}}, {3442, {"$FILE"}},
               {3443, {"$FILE", "$COUNT", "$LINE", "$TEXT"}}};
  for (const char* library : {"setupenglish.dll", "setupgerman.dll"}) {
    SCOPED_TRACE(library);
    HMODULE module = LoadLibraryExA(PilotProgramPath(library).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    for (const Text& t : texts) {
      char buffer[1024] = "";
      EXPECT_GT(LoadStringA(module, (UINT)t.id, buffer, sizeof buffer), 0) << t.id;
      for (const char* placeholder : t.placeholders)
        EXPECT_NE(std::string(buffer).find(placeholder), std::string::npos) << t.id << " " << buffer;
    }
    FreeLibrary(module);
  }
}

}  // namespace
