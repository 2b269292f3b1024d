// A product maker's typos and hostile values in setup.cfg: names that climb out of the install
// folder or the program group, file types that name the system's own keys, an install path into
// the Windows folder. Marker files and keys outside the product must survive unchanged, the
// well-formed rest installs as always, and each refusal is logged.
#include <gtest/gtest.h>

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

}  // namespace
