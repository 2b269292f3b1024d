// The one set of name checks used at installation and removal: file-type extensions and
// classes, names that must stay inside their folder, absolute folders, program groups and the
// folders that can be a product's own, on fixed lists and against this machine's folders.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "core/stringarray.h"
#include "os/osys.h"
#include "setup/namerules.h"
#include "setup/systemfolders.h"
#include "tests/support/teststrings.h"

namespace {

TEST(NameRules, FileTypeExtensionsAndClasses) {
  struct Case {
    const char* name;
    bool extension, className;
  } cases[] = {
      {".log", true, false},         {".oxsp ", true, false},     {".tar.gz", true, false},
      {"KivLog", false, true},       {"Kiv.Log.1", false, true},  {"Rm Key.File", false, true},
      {"", false, false},            {".", false, false},         {"\\", false, false},
      {".\\", false, false},         {".a\\b", false, false},     {".a/b", false, false},
      {"a\\b", false, false},        {"a/b", false, false},       {".a*", false, false},
      {"*", false, false},           {".?", false, false},        {"a:b", false, false},
      {".a\tb", false, false},       {"a\x01", false, false},     {"CLSID", false, false},
      {"clsid", false, false},       {"Interface", false, false}, {"TypeLib", false, false},
      {"AppID", false, false},       {"Directory", false, false}, {"Folder", false, false},
      {"Drive", false, false},       {"txtfile", false, false},   {"exefile", false, false},
      {"AllFilesystemObjects", false, false},
      {".exe", false, false},        {".LNK", false, false},      {".txt", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NAMERULES::IsExtension(c.name), c.extension) << "extension '" << c.name << "'";
    EXPECT_EQ(NAMERULES::IsClassName(c.name), c.className) << "class '" << c.name << "'";
  }
}

TEST(NameRules, NamesStayInsideTheirFolder) {
  struct Case {
    const char* name;
    const char* joined;  // below C:\P, or null when refused
  } cases[] = {
      {"a.exe", "C:\\P\\a.exe"},
      {"data/b.ini", "C:\\P\\data\\b.ini"},
      {"Tools\\Editor", "C:\\P\\Tools\\Editor"},
      {"a..b.txt", "C:\\P\\a..b.txt"},
      {"%APPDATA%\\x.txt", "C:\\P\\%APPDATA%\\x.txt"},  // no expansion: stays inside
      {"~\\x.txt", "C:\\P\\~\\x.txt"},
      {"console.txt", "C:\\P\\console.txt"},
      {"COM10", "C:\\P\\COM10"},
      {"", nullptr},
      {"..", nullptr},
      {".", nullptr},
      {"...", nullptr},
      {". .", nullptr},
      {"../a.exe", nullptr},
      {"..\\..\\..\\victim\\evil", nullptr},
      {"data\\..\\..\\a", nullptr},
      {"data\\.\\a", nullptr},
      {"data\\\\a", nullptr},
      {"data\\", nullptr},
      {"C:\\Windows\\a.exe", nullptr},
      {"C:a.exe", nullptr},
      {"\\a.exe", nullptr},
      {"/a.exe", nullptr},
      {"\\\\server\\share\\a", nullptr},
      {"a.exe:stream", nullptr},
      {"a*.exe", nullptr},
      {"a?.exe", nullptr},
      {"a\"b", nullptr},
      {"a<b", nullptr},
      {"a|b", nullptr},
      {"a\nb", nullptr},
      {"CON", nullptr},
      {"nul.txt", nullptr},
      {"sub\\Aux", nullptr},
      {"com1 .log", nullptr},
      {"LPT9", nullptr},
      {"CONOUT$", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NAMERULES::IsInsideName(c.name), c.joined != nullptr) << c.name;
    STRING joined = NAMERULES::JoinInside("C:\\P\\", c.name);
    if (c.joined)
      EXPECT_STREQ(joined.Safe(), c.joined) << c.name;
    else
      EXPECT_TRUE(joined.IsNull()) << c.name << " gave " << joined.Safe();
  }
}

TEST(NameRules, AbsoluteFoldersAndRoots) {
  struct Case {
    const char* path;
    bool absolute, root;
  } cases[] = {
      {"C:\\Program Files\\Demo", true, false},
      {"c:/program files/demo/", true, false},
      {"D:\\Kiv", true, false},
      {"C:\\", true, true},
      {"C:", true, true},
      {"C:\\\\", true, true},
      {"\\\\server\\share", true, true},
      {"\\\\server\\share\\Kiv", true, false},
      {"", false, false},
      {".", false, false},
      {"Kiv", false, false},
      {"\\Kiv", false, false},
      {"C:Kiv", false, false},
      {"1:\\Kiv", false, false},
      {"\\\\server", false, false},
      {"\\\\?\\C:\\Kiv", false, false},
      {"C:\\Program Files\\..\\Windows", false, false},
      {"C:\\Program Files\\.\\Demo", false, false},
      {"C:\\Program Files\\\\Demo", false, false},
      {"C:\\Demo\\CON", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NAMERULES::IsAbsoluteFolder(c.path), c.absolute) << c.path;
    EXPECT_EQ(NAMERULES::IsDriveRoot(c.path), c.root) << c.path;
  }
  // A value read back with its terminating zero is no folder.
  EXPECT_FALSE(NAMERULES::IsAbsoluteFolder(STRING("\0", 1, 0)));
}

TEST(NameRules, ProductFoldersAgainstFixedLists) {
  STRINGARRAY windows, shell;
  windows.Add("C:\\Windows");
  shell.Add("C:\\Program Files");
  shell.Add("C:\\Users\\root");
  shell.Add("C:\\Users\\root\\AppData\\Roaming");
  struct Case {
    const char* path;
    bool own;
  } cases[] = {
      {"C:\\Program Files\\Demo", true},
      {"c:/program files/demo/", true},
      {"D:\\Kiv", true},
      {"C:\\Users\\root\\AppData\\Roaming\\OxLan\\KIV6", true},
      {"C:\\Program Filesx", true},  // a sibling, not the shell folder
      {"\\\\server\\share\\Kiv", true},
      {"C:\\", false},
      {"C:", false},
      {"\\\\server\\share", false},
      {"Kiv", false},
      {"C:\\Windows", false},
      {"c:\\WINDOWS\\", false},
      {"C:\\Windows\\system32\\drivers", false},  // below the Windows folder
      {"C:\\Program Files", false},
      {"C:\\Users", false},               // above a shell folder
      {"C:\\Users\\root", false},
      {"C:\\Users\\root\\AppData", false},
      {"C:\\Program Files\\..\\..\\..\\Windows", false},
      {"C:\\Program Files\\Demo\\..", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NAMERULES::IsProductFolder(c.path, windows, shell), c.own) << c.path;
}

TEST(NameRules, ProgramGroupsAgainstFixedLists) {
  STRINGARRAY programs;
  programs.Add("C:\\Users\\root\\Start Menu\\Programs");
  programs.Add("C:\\ProgramData\\Start Menu\\Programs");
  struct Case {
    const char* path;
    bool group;
  } cases[] = {
      {"C:\\Users\\root\\Start Menu\\Programs\\Demo", true},
      {"c:\\programdata\\start menu\\programs\\Demo\\Tools", true},
      {"C:\\Users\\root\\Start Menu\\Programs", false},
      {"C:\\ProgramData\\Start Menu\\Programs\\", false},
      {"C:\\Users\\root\\Start Menu", false},
      {"C:\\victim", false},
      {"C:\\Users\\root\\Start Menu\\Programs\\..\\..\\..\\victim", false},
      {"C:\\Users\\root\\Start Menu\\ProgramsX", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NAMERULES::IsGroupFolder(c.path, programs), c.group) << c.path;
}

std::string Folder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
  return path;
}

// This machine's folders: the Windows folder and everything below it, the shell folders and
// their parents, the drive roots; a new folder below program files or the application data is
// a product's own, also in its short-name form.
TEST(NameRules, ThisMachinesFolders) {
  SYSTEMFOLDERS folders;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string programFiles = Folder(CSIDL_PROGRAM_FILES), appData = Folder(CSIDL_APPDATA);
  std::string profile = Folder(CSIDL_PROFILE), desktop = Folder(CSIDL_DESKTOPDIRECTORY);
  ASSERT_FALSE(programFiles.empty());
  ASSERT_FALSE(appData.empty());
  ASSERT_FALSE(profile.empty());
  const std::string refused[] = {
      windows, std::string(windows) + "\\system32\\drivers", std::string(windows) + "\\Demo",
      std::string(windows).substr(0, 3), programFiles, programFiles + "\\", appData, profile,
      desktop, profile.substr(0, profile.rfind('\\')), Folder(CSIDL_COMMON_APPDATA),
      Folder(CSIDL_PERSONAL), Folder(CSIDL_PROGRAMS), Folder(CSIDL_COMMON_PROGRAMS),
      programFiles + "\\..\\..\\..\\Windows"};
  for (const std::string& path : refused)
    EXPECT_FALSE(folders.IsProductFolder(path.c_str())) << path;
  EXPECT_TRUE(folders.IsProductFolder((programFiles + "\\OxLan Demo").c_str()));
  EXPECT_TRUE(folders.IsProductFolder((appData + "\\OxLan\\KIV6").c_str()));

  char shortName[MAX_PATH];
  DWORD n = GetShortPathNameA(programFiles.c_str(), shortName, sizeof shortName);
  ASSERT_GT(n, 0u);
  EXPECT_FALSE(folders.IsProductFolder(shortName)) << shortName;
  EXPECT_TRUE(folders.IsProductFolder((std::string(shortName) + "\\New Product").c_str()));

  std::string programs = Folder(CSIDL_PROGRAMS);
  EXPECT_TRUE(folders.IsGroupFolder((programs + "\\Demo").c_str()));
  EXPECT_FALSE(folders.IsGroupFolder(programs.c_str()));
  EXPECT_FALSE(folders.IsGroupFolder((programs + "\\..\\..\\victim").c_str()));
  EXPECT_FALSE(folders.IsGroupFolder(desktop.c_str()));
}

// Other spellings of the same folders: trailing dots and blanks (which Windows drops), the
// "\\?\" and "\\.\" forms, this machine's administrative share, forward slashes. Each is
// refused like the plain folder; a product's own folder stays its own under the forms that
// name it plainly.
TEST(NameRules, SpellingsOfTheSystemFolders) {
  SYSTEMFOLDERS folders;
  char windows[MAX_PATH], computer[MAX_COMPUTERNAME_LENGTH + 1];
  GetWindowsDirectoryA(windows, sizeof windows);
  DWORD size = sizeof computer;
  ASSERT_TRUE(GetComputerNameA(computer, &size));
  std::string w(windows), drive = w.substr(0, 1), rest = w.substr(2);  // "C", "\windows"
  std::string programFiles = Folder(CSIDL_PROGRAM_FILES);
  const std::string refused[] = {
      w + ".", w + " ", w + ". .", w + "\\.", w + "\\system32.\\Demo", w + "..\\Demo",
      "\\\\?\\" + w + "\\Demo", "\\\\.\\" + w, "\\\\?\\UNC\\localhost\\" + drive + "$" + rest,
      "\\\\localhost\\" + drive + "$" + rest, "\\\\127.0.0.1\\" + drive + "$" + rest + "\\Demo",
      "\\\\" + std::string(computer) + "\\" + drive + "$" + rest, "\\\\localhost\\" + drive + "$",
      "\\\\localhost\\SomeShare\\Demo", programFiles + ".", programFiles + " \\",
      drive + ":/" + rest.substr(1) + "/Demo"};
  for (const std::string& path : refused) EXPECT_FALSE(folders.IsProductFolder(path.c_str())) << path;
  EXPECT_EQ(Str(SYSTEMFOLDERS::Resolved(("\\\\localhost\\" + drive + "$" + rest + ". \\x..").c_str())),
            w + "\\x");
  EXPECT_EQ(Str(SYSTEMFOLDERS::Resolved("\\\\?\\UNC\\server\\share\\Demo.")),
            "\\\\server\\share\\Demo");
  EXPECT_TRUE(folders.IsProductFolder((programFiles + "\\OxLan Demo.").c_str()));
  EXPECT_TRUE(folders.IsProductFolder("\\\\server\\share\\Demo"));
}

}  // namespace
