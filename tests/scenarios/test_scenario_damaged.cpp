// Damaged distribution folders: each is reported by one box before any page, changes nothing
// and ends with the could-not-start code (unreadable lines of setup.cfg: one question); an
// archive whose data fails while copying ends with the damaged code and leaves nothing; /VERIFY
// finds such data without installing.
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
    // Before setup.cfg names the product, the tool's caption.
    std::string caption = std::string(c.file) == "setup.cfg" ? s.Text(2900) : s.ProductCaption();
    std::string script = "waitbox \"" + caption + "\" 30; expect 65535 " + BoxPattern(text) +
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
    std::string script = "waitbox \"" + s.ProductCaption() + "\" 30; expect 65535 " + BoxPattern(text) + "; answer " +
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

// An entry with a CRC error is damaged data: no retry question; one box names the archive and
// says to obtain the setup again; the copy is undone and the run ends with 5, without "Setup
// complete", without record values and without the files copied before it.
TEST(Damaged, ArchiveThatFailsWhileCopyingEndsAsDamaged) {
  SCENARIO s("ScDmgCrc");
  ASSERT_TRUE(CopyFileA(PilotProgramPath("..\\tests\\setup\\corrupt.zip").c_str(),
                        (s.Dist + "\\setup.fil").c_str(), FALSE));
  std::string damaged = Replaced(Replaced(s.Text(3476), "$ARCHIVE", "setup.fil"), "$FILE", "bad.txt");
  std::string script = s.Welcome() + s.License() + s.Directory() + s.Heading(2906) + "waitbox \"" +
                       s.ProductCaption() + "\" 60; expect 65535 " + BoxPattern(damaged) + "; answer ok; exit 5 30";
  PILOTRUN run = s.Run(script);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_DAMAGED);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "a failed copy leaves no key";
  EXPECT_FALSE(DirExists(s.InstallDir));
  EXPECT_FALSE(DirExists(RunFolderOf(s.Tag)));
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_EQ(log.find("try again"), std::string::npos) << "a retry was asked";
  s.Forget();
}

// Every entry of the archive marked with compression `method` and the version a packer writes
// for it, in the central directory and the local headers alike.
std::string MarkedAs(std::string zip, int method, int version) {
  auto put16 = [&](size_t at, int v) { zip[at] = (char)(v & 0xFF); zip[at + 1] = (char)(v >> 8); };
  auto u32 = [&](size_t at) {
    return (size_t)(unsigned char)zip[at] | (size_t)(unsigned char)zip[at + 1] << 8 |
           (size_t)(unsigned char)zip[at + 2] << 16 | (size_t)(unsigned char)zip[at + 3] << 24;
  };
  for (size_t at = zip.find(std::string("PK\x01\x02", 4)); at != std::string::npos;
       at = zip.find(std::string("PK\x01\x02", 4), at + 4)) {
    put16(at + 6, version);
    put16(at + 10, method);
    size_t local = u32(at + 42);
    put16(local + 4, version);
    put16(local + 8, method);
  }
  return zip;
}

// A silent run on a payload with a flipped data byte: no box, no retries (no pauses), the text
// in the log, the copy undone, exit 5.
TEST(Damaged, FlippedDataByteInASilentRun) {
  SCENARIO s("ScDmgFlipped");
  std::string zip = ReadFile(s.Dist + "\\setup.fil");
  std::string flipped = FlippedDataByte(zip);
  ASSERT_NE(flipped, zip);
  WriteFile(s.Dist + "\\setup.fil", flipped);
  DWORD start = GetTickCount();
  WATCHEDRUN run = RunWatched(s.Command("/VERYSILENT"));
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Exit, (DWORD)SETUPEXIT_DAMAGED);
  EXPECT_EQ(run.Visible, "");
  EXPECT_LT(GetTickCount() - start, 6000u) << "retried with pauses";
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_EQ(log.find("answer Yes"), std::string::npos) << "retried";
  EXPECT_NE(log.find("The setup archive setup.fil is damaged"), std::string::npos);
  EXPECT_NE(log.find("could not be extracted from setup.fil: damaged"), std::string::npos);
  EXPECT_FALSE(DirExists(s.InstallDir));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "a damaged payload leaves no key";
  s.Forget();
}

// A payload packed with a method the reader lacks is found in the central directory before the
// first page: one box naming the method and what the maker does about it, exit 1, nothing made.
TEST(Damaged, UnsupportedMethodIsNamedBeforeAnyPage) {
  SCENARIO probe("ScDmgMethod");
  const std::string zip = ReadFile(probe.Dist + "\\setup.fil");
  probe.Forget();
  struct Case {
    const char* tag;
    int method, version;
    const char* named;
  } cases[] = {{"ScDmgBZip2", 12, 46, "compressed with BZip2 (method 12)"},
               {"ScDmgDeflate64", 9, 21, "compressed with Deflate64 (method 9)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    WriteFile(s.Dist + "\\setup.fil", MarkedAs(zip, c.method, c.version));
    std::string text = Replaced(s.Text(3477), "$FILE", "setup.fil");
    PILOTRUN run = s.Run("waitbox \"" + s.ProductCaption() + "\" 30; expect 65535 " + BoxPattern(text) +
                         "; answer ok; exit 1 30");
    EXPECT_EQ(run.PilotExit, 0) << run.Report;
    EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_NOSTART);
    EXPECT_NE(run.Report.find(c.named), std::string::npos) << run.Report;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
    EXPECT_FALSE(DirExists(s.InstallDir));
    s.Forget();
  }
}

// /VERIFY decodes the folder's payload in full and installs nothing: a sound folder ends with 0
// and one information box, a flipped data byte with 5 and one error box naming the entry; a
// silent check shows nothing and writes the finding to the log.
TEST(Damaged, VerifyChecksTheFolderWithoutInstalling) {
  struct Case {
    const char* tag;
    bool flip;
    bool silent;
    DWORD exit;
    int textId;
  } cases[] = {{"ScVerifyGood", false, false, 0, 3478}, {"ScVerifyBad", true, false, 5, 3479},
               {"ScVerifyBadSilent", true, true, 5, 3479}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    if (c.flip) WriteFile(s.Dist + "\\setup.fil", FlippedDataByte(ReadFile(s.Dist + "\\setup.fil")));
    std::string text = Replaced(s.Text(c.textId), "$FOLDER", s.Dist);
    if (c.silent) {
      WATCHEDRUN run = RunWatched(s.Command("/VERIFY /VERYSILENT"));
      ASSERT_TRUE(run.Ended);
      EXPECT_EQ(run.Exit, c.exit);
      EXPECT_EQ(run.Visible, "");
    } else {
      PILOTRUN run = s.Run("wait \"" + s.Text(2900) + "\" 60; expect 65535 " + BoxPattern(text) +
                               "; answer ok; exit " + std::to_string(c.exit) + " 30",
                           "/VERIFY");
      EXPECT_EQ(run.PilotExit, 0) << run.Report;
      EXPECT_EQ(run.ChildExit, c.exit);
    }
    std::string log = ReadFile(s.Dist + "\\setup.log");
    EXPECT_NE(log.find(c.flip ? "SETUP::VerifyFolder damaged: setup.fil damaged: " : "SETUP::VerifyFolder sound"),
              std::string::npos) << log;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
    EXPECT_FALSE(DirExists(s.InstallDir));
    s.Forget();
  }
}

// A journal planted in the common data folder by someone without rights, as a copy of the
// product would leave it: it would delete a file elsewhere, move the planter's file over
// another and restart a planted service program. The next setup reads nothing of it: the
// markers stay, the planted files stay, and the log says why.
TEST(Damaged, APlantedJournalIsNotObeyed) {
  SCENARIO s("ScPlantedJournal");
  const std::string base = ShellFolder(CSIDL_COMMON_APPDATA) + "\\OxLan Setup", mine = RunFolderOf(s.Tag);
  const std::string victims = ShellFolder(CSIDL_COMMON_APPDATA) + "\\ScPlantedJournalVictims";
  RemoveTree(mine);
  RemoveTree(victims);
  CreateDirectoryA(victims.c_str(), nullptr);
  WriteFile(victims + "\\delete-me.txt", "marker 1");
  WriteFile(victims + "\\overwrite-me.txt", "marker 2");
  WriteFile(victims + "\\service.exe", "not a program");
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA(mine.c_str(), nullptr);
  CreateDirectoryA((mine + "\\kept").c_str(), nullptr);
  WriteFile(mine + "\\kept\\1", "the planter's");
  WriteFile(mine + "\\journal", "OxLan setup journal 1\r\nproduct " + s.Tag + "\r\ninstalldir " + victims +
                                    "\r\nservice\r\nnew " + victims + "\\delete-me.txt\r\nkept 1 " + victims +
                                    "\\overwrite-me.txt\r\n");

  PILOTRUN run = s.Run(s.Cancel(2912) + "exit");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(ReadFile(victims + "\\delete-me.txt"), "marker 1");
  EXPECT_EQ(ReadFile(victims + "\\overwrite-me.txt"), "marker 2");
  EXPECT_EQ(ReadFile(mine + "\\kept\\1"), "the planter's");
  EXPECT_TRUE(FileExists(mine + "\\journal"));
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_EQ(log.find("rolling it back"), std::string::npos) << log;
  EXPECT_EQ(log.find("Application Service was restarted"), std::string::npos) << log;
  EXPECT_NE(log.find(" left alone: "), std::string::npos) << log;
  RemoveTree(mine);
  RemoveTree(victims);
  RemoveDirectoryA(base.c_str());
  s.Forget();
}

// Both language libraries carry the texts of these boxes with their placeholders.
TEST(Damaged, TextsInBothLanguages) {
  struct Text {
    int id;
    std::vector<const char*> placeholders;
  } texts[] = {{3440, {"$FILE"}}, {3441, {"$FILE"}}, {3442, {"$FILE"}},
               {3443, {"$FILE", "$COUNT", "$LINE", "$TEXT"}}, {2988, {"$FILE", "$PROGRAM", "$REASON"}},
               {3470, {"$ARCHIVE"}}, {3471, {}}, {3472, {}}, {3473, {}}, {3474, {}},
               {3475, {"$FILE", "$REASON", "$PROGRAM"}}, {3476, {"$FILE", "$ARCHIVE"}},
               {3477, {"$FILE", "$WHAT"}}, {3478, {"$FOLDER"}}, {3479, {"$FOLDER", "$PROBLEM"}}};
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
