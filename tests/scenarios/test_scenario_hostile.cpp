// A product maker's typos and hostile values in setup.cfg: names that climb out of the install
// folder or the program group, file types that name the system's own keys, an install path into
// the Windows folder. Marker files and keys outside the product must survive unchanged, the
// well-formed rest installs as always, and each refusal is logged.
#include <gtest/gtest.h>

#include "setup/exitcodes.h"
#include "tests/archive/zipbuilder.h"
#include "tests/scenarios/scenario.h"

namespace {

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return n > 0 && n < sizeof full ? std::string(full) : path;
}

std::string ClassDefault(const char* key) {
  std::string value = "<missing>";
  RegText(HKEY_CLASSES_ROOT, key, "", &value);
  return value;
}

void SetClassDefault(const std::string& key, const std::string& value) {
  HKEY k;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return;
  if (value == "<missing>")
    RegDeleteValueA(k, "");
  else
    RegSetValueExA(k, "", 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(k);
}

// Ended in time with `exitCode`.
void ExpectEnded(const WATCHEDRUN& run, DWORD exitCode, const std::string& what) {
  ASSERT_TRUE(run.Ended) << what << ": still running";
  EXPECT_EQ(run.Exit, exitCode) << what;
}

bool LogHas(const SCENARIO& s, const std::string& text, const char* log = "setup.log") {
  return ReadFile(s.Dist + "\\" + log).find(text) != std::string::npos;
}

TEST(Hostile, NamesThatLeaveTheirFoldersAndSystemKeys) {
  SCENARIO s("ScHostile");
  std::string programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
  // Where the climbing names would land: beside the install folder's parent, the group's.
  std::string copyVictim = FullPath(s.InstallDir + "\\..\\..\\victim_ScHostile\\target.txt");
  std::string copySource = FullPath(s.Dist + "\\..\\..\\victim_ScHostile\\target.txt");
  std::string linkVictim = FullPath(s.GroupDir + "\\..\\..\\..\\victim_ScHostile\\evil.LNK");
  std::string deleteVictim = programFiles + "\\victim_ScHostile.txt";
  for (const std::string& path : {copyVictim, linkVictim, deleteVictim}) {
    CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
    WriteFile(path, "victim");
  }
  CreateDirectoryA(copySource.substr(0, copySource.rfind('\\')).c_str(), nullptr);
  WriteFile(copySource, "payload");
  const char* const systemKeys[] = {"CLSID", "txtfile", ".txt", "*"};
  std::string before[4];
  for (int i = 0; i < 4; i++) before[i] = ClassDefault(systemKeys[i]);

  std::string fileTypes = ".schostile;ScHostileNote=Notely note;notely.exe %1;notely.exe,0;{textedit}|"
                          "\\;OxHRoot=Root;notely.exe %1;notely.exe,0|"
                          "CLSID;OxHClsid=Clsid;notely.exe %1;notely.exe,0|"
                          "*;OxHStar=Star;notely.exe %1;notely.exe,0|"
                          ".oxhbad1;CLSID=Hijacked;notely.exe %1;notely.exe,0|"
                          ".oxhbad2;txtfile=Hijacked;notely.exe %1;notely.exe,0";
  std::string startmenuOpts = "ScHostile;*notely.exe;;notely.exe:0|Read me;notely.exe;readme.txt|"
                              "Web;https://example.org/notely|"
                              "..\\..\\..\\victim_ScHostile\\evil;notely.exe;;";
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"FileTypes", fileTypes.c_str()});
  keys.push_back({"StartmenuOpts", startmenuOpts.c_str()});
  keys.push_back({"CopyToDest", "setup.exe|setupenglish.dll|setupgerman.dll|"
                                "..\\..\\victim_ScHostile\\target.txt"});
  keys.push_back({"DeleteAfterExtract", "install.tmp|..\\victim_ScHostile.txt"});
  s.Configure(keys);
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "hostile names");

  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  for (const std::string& path : {copyVictim, linkVictim, deleteVictim})
    EXPECT_EQ(ReadFile(path), "victim") << path;
  for (int i = 0; i < 4; i++) EXPECT_EQ(ClassDefault(systemKeys[i]), before[i]) << systemKeys[i];
  for (const char* key : {"OxHRoot", "OxHClsid", "OxHStar", ".oxhbad1", ".oxhbad2"})
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  std::string created;
  EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallPathCreated", &created));
  EXPECT_EQ(created, "1") << "the installation created its folder";

  std::string log = ReadFile(s.Dist + "\\setup.log");
  for (const char* line : {"CopyToDest ..\\..\\victim_ScHostile\\target.txt refused",
                           "DeleteAfterExtract ..\\victim_ScHostile.txt refused",
                           "shortcut '..\\..\\..\\victim_ScHostile\\evil' refused",
                           "RegisterFileTypes refused '\\;OxHRoot", "RegisterFileTypes refused 'CLSID",
                           "RegisterFileTypes refused '.oxhbad2"})
    EXPECT_NE(log.find(line), std::string::npos) << "not logged: " << line;
  for (const std::string& path : {copyVictim, linkVictim, deleteVictim, copySource})
    DeleteFileA(path.c_str());
}

// An install path that leads into the Windows folder is refused on the directory page, even
// when the page is to be skipped: the user is told and chooses again.
TEST(Hostile, InstallPathIntoTheWindowsFolder) {
  SCENARIO s("ScHostileWin");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"InstallPath", "..\\..\\..\\Windows"});
  s.Configure(keys);
  std::string refused = Replaced(s.Text(3025), "$DIR", ShellFolder(CSIDL_PROGRAM_FILES) + "\\..\\..\\..\\Windows");
  std::string script = "waitbox \"" + s.ProductCaption() + "\" 30; expect 65535 " + BoxPattern(refused) +
                       "; answer ok; " + s.Directory(s.InstallDir) + s.Finish() + "exit 0 60";
  ExpectCompleted(s.Run(script), "windows folder");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_FALSE(FileExists(std::string(windows) + "\\notely.exe"));
}

// Folders that are not a product's own, typed on the directory page: a drive root, the Windows
// folder, program files itself; each is refused with the message until a folder of its own
// is chosen.
TEST(Hostile, DirectoryPageRefusesSystemFolders) {
  SCENARIO s("ScHostileDir");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"InstallSkipInstallDir", "0"});
  s.Configure(keys);
  std::string script;
  for (const std::string& folder :
       {std::string(windows), std::string(windows) + "\\system32\\ScHostileDir", programFiles,
        std::string("C:\\Users")}) {
    std::string text = Replaced(s.Text(3025), "$DIR", folder);
    script += s.Directory(folder) + "waitbox \"" + s.ProductCaption() + "\" 30; expect 65535 " +
              BoxPattern(text) + "; answer ok; ";
  }
  script += s.Directory(s.InstallDir) + s.Finish() + "exit 0 60";
  ExpectCompleted(s.Run(script), "directory page");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_FALSE(FileExists(std::string(windows) + "\\system32\\ScHostileDir\\notely.exe"));
}

// Payload entries whose names lead out of the install folder, aimed at files that exist there:
// each is refused before anything is done for it. Nothing is overwritten, kept aside, rolled
// back or cleaned up for it (the dummy.tmp clean-up included); the rest installs as always.
TEST(Hostile, PayloadEntriesThatLeaveTheInstallFolder) {
  SCENARIO s("ScHostileZip");
  const std::string victims = FullPath(s.InstallDir + "\\..\\victim_ScHostileZip");
  CreateDirectoryA(victims.c_str(), nullptr);
  for (const char* name : {"keep.txt", "dummy.tmp", "welcome.note"}) WriteFile(victims + "\\" + name, "victim");
  ZIPBUILDER b;
  b.Add("welcome.note", "welcome from custom.fil", 8);
  b.Add("../victim_ScHostileZip/keep.txt", "payload", 8);
  b.Add("docs/../../victim_ScHostileZip/welcome.note", "payload", 0);
  b.Add("..\\victim_ScHostileZip\\dummy.tmp", "payload", 0);
  b.Add("bin/dummy.tmp", "placeholder", 0);
  ASSERT_TRUE(b.Save(s.Dist + "\\custom.fil"));
  ExpectEnded(RunWatched(s.Command("/VERYSILENT")), 0, "hostile entries");

  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  for (const char* name : {"keep.txt", "dummy.tmp", "welcome.note"})
    EXPECT_EQ(ReadFile(victims + "\\" + name), "victim") << name;
  EXPECT_EQ(ReadFile(s.InstallDir + "\\welcome.note"), "welcome from custom.fil");
  EXPECT_TRUE(DirExists(s.InstallDir + "\\bin"));
  EXPECT_FALSE(FileExists(s.InstallDir + "\\bin\\dummy.tmp"));
  std::string files;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallFiles", &files));
  EXPECT_EQ(files.find(".."), std::string::npos) << files;
  for (const char* entry : {"../victim_ScHostileZip/keep.txt", "docs/../../victim_ScHostileZip/welcome.note",
                            "../victim_ScHostileZip/dummy.tmp"})
    EXPECT_TRUE(LogHas(s, std::string("refused entry ") + entry + " of custom.fil")) << entry;
  for (const char* name : {"keep.txt", "dummy.tmp", "welcome.note"}) DeleteFileA((victims + "\\" + name).c_str());
  RemoveDirectoryA(victims.c_str());
  s.Forget();
}

// A product's file type for an extension another program owns: the other program's class is
// recorded at installation and given back at removal, with the extension's key and what
// lies below it; the product's class goes. The open command quotes its program's path. The
// same keep-data removal keeps the protected files in every form ProtectedFiles takes.
TEST(Hostile, ExtensionTakenOverAndGivenBack) {
  SCENARIO s("ScHostileTxt");
  const std::string before = ClassDefault(".txt");
  SetClassDefault(".txt", "ScOtherTxt");
  SetClassDefault(".txt\\ScHostileTxtMarker", "another program's");
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"FileTypes", ".txt;ScHostileTxtNote=Notely text;notely.exe %1;notely.exe,0"});
  keys.push_back({"ProtectedFiles", "notely.ini;your settings|docs\\*.txt"});
  s.Configure(keys);
  ExpectEnded(RunWatched(s.Command("/VERYSILENT")), 0, "installation");
  EXPECT_EQ(ClassDefault(".txt"), "ScHostileTxtNote");
  EXPECT_EQ(ClassDefault("ScHostileTxtNote\\shell\\open\\command"), "\"" + s.InstallDir + "\\notely.exe\" %1");
  std::string earlier;
  EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallEarlierClasses", &earlier));
  EXPECT_EQ(earlier, ".txt|ScOtherTxt");

  std::string command;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  ExpectEnded(RunWatched(command + " /VERYSILENT \"/LOGIT:" + s.Dist + "\\remove.log\""), 0, "removal");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
  EXPECT_EQ(ClassDefault(".txt"), "ScOtherTxt") << "given back";
  EXPECT_EQ(ClassDefault(".txt\\ScHostileTxtMarker"), "another program's");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ScHostileTxtNote"));
  EXPECT_TRUE(LogHas(s, "gives .txt back to ScOtherTxt", "remove.log"));
  // Protected by "name;display name" and by a wildcard; the rest goes.
  EXPECT_TRUE(FileExists(s.InstallDir + "\\notely.ini"));
  EXPECT_TRUE(FileExists(s.InstallDir + "\\docs\\manual.txt"));
  EXPECT_FALSE(FileExists(s.InstallDir + "\\notely.exe"));
  EXPECT_FALSE(FileExists(s.InstallDir + "\\readme.txt"));

  RegDeleteTree(HKEY_CLASSES_ROOT, ".txt\\ScHostileTxtMarker");
  SetClassDefault(".txt", before);
  s.Forget();
}

// A repair or an update decides its install folder too: the folder of the earlier installation
// that the record names, or /DIR, in any spelling of a system folder, is refused before
// anything is copied, and the silent run ends with "could not start".
TEST(Hostile, RepairAndUpdateIntoASystemFolder) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string w(windows), drive = w.substr(0, 1), rest = w.substr(2);
  struct Case {
    const char* tag;
    const char* recordedVersion;  // "1.2": a repair; lower: an update
    std::string recordedPath;     // an existing folder; empty: where the first installation went
    std::string dir;              // the /DIR given, if any
  } cases[] = {
      {"ScHostileRep1", "1.2", "", w + "\\ScHostileRep1"},
      {"ScHostileRep2", "1.2", "", "\\\\localhost\\" + drive + "$" + rest + "\\ScHostileRep2"},
      {"ScHostileRep3", "1.0", "", w + ".\\ScHostileRep3"},
      {"ScHostileRep4", "1.0", w, ""},
      {"ScHostileRep5", "1.2", w + "\\system32", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    ExpectEnded(RunWatched(s.Command("/VERYSILENT")), 0, "first installation");
    HKEY record;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, s.UninstallKey().c_str(), 0, KEY_WRITE, &record), ERROR_SUCCESS);
    RegSetValueExA(record, "DisplayVersion", 0, REG_SZ, (const BYTE*)c.recordedVersion,
                   (DWORD)strlen(c.recordedVersion) + 1);
    if (!c.recordedPath.empty())
      RegSetValueExA(record, "UninstallPath", 0, REG_SZ, (const BYTE*)c.recordedPath.c_str(),
                     (DWORD)c.recordedPath.size() + 1);
    RegCloseKey(record);
    DeleteFileA((s.Dist + "\\setup.log").c_str());
    std::string args = "/VERYSILENT";
    if (!c.dir.empty()) args += " \"/DIR:" + c.dir + "\"";
    ExpectEnded(RunWatched(s.Command(args)), SETUPEXIT_NOSTART, "repair or update");
    EXPECT_FALSE(DirExists(w + "\\" + c.tag));
    EXPECT_FALSE(FileExists(w + "\\notely.exe"));
    EXPECT_TRUE(LogHas(s, "not a folder of its own"));
    EXPECT_FALSE(LogHas(s, "SETUP::ActualCopy into")) << "nothing was copied";
    s.Forget();
  }
}

}  // namespace
