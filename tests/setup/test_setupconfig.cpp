#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>
#include <shlwapi.h>

#include "core/hash.h"
#include "core/stringarray.h"
#include "frame/oxlanapp.h"
#include "os/registry.h"
#include "setup/setupconfig.h"
#include "setup/recordinventory.h"
#include "setup/uninstallrecord.h"
#include "tests/support/teststrings.h"

namespace {

HASH Table(const char* text) {
  HASH h;
  h.Parse(STRING(text));
  return h;
}

TEST(LocalizeConfig, SuffixAndContinuationFolding) {
  struct Case {
    const char* file;
    std::vector<std::pair<const char*, const char*>> expect;  // key, value (nullptr: absent)
  } cases[] = {
      {"AppName=X\nAppName.ger=Y\nAppName.eng=Z\n", {{"AppName", "Y"}, {"AppName.ger", nullptr}, {"AppName.eng", nullptr}}},
      {"AppName=X\nAppName.eng=Z\n", {{"AppName", "X"}, {"AppName.eng", nullptr}}},
      {"Teaser1=abc\nTeaser1_0=def\nTeaser1_23=ghi\nTeaser1_24=jkl\n",
       {{"Teaser1", "abcdefghi"}, {"Teaser1_0", nullptr}, {"Teaser1_23", nullptr}, {"Teaser1_24", "jkl"}}},
      {"Help=a\nHelp_Text=b\nHelp_Text_0=c\n", {{"Help", "a"}, {"Help_Text", "b"}, {"Help_Text_0", "c"}}},
      {"WelcomeMsg=Hi\nWelcomeMsg_1.ger=!\nWelcomeMsg_0=,\n", {{"WelcomeMsg", "Hi,!"}, {"WelcomeMsg_1", nullptr}}},
      {"Key.GER=upper\n", {{"Key", "upper"}}},
      {"Plain.Dotted=x\n", {{"Plain.Dotted", nullptr}, {"Plain", nullptr}}},
  };
  for (const Case& c : cases) {
    HASH h = Table(c.file);
    LocalizeConfig(h, ".ger");
    for (const auto& kv : c.expect) {
      if (kv.second) {
        ASSERT_TRUE(h.Contains(kv.first)) << c.file << kv.first;
        EXPECT_EQ(Str(h.Get(kv.first)), kv.second) << c.file << kv.first;
      } else {
        EXPECT_FALSE(h.Contains(kv.first)) << c.file << kv.first;
      }
    }
  }
}

// Folding as a sequence of the table's own lookups and removals, one name at a time: the
// order of operations that LocalizeConfig must give the same result as.
void FoldStepByStep(HASH& table, const char* suffix) {
  int n = (int)strlen(suffix);
  STRINGARRAY names = table.Names();
  for (int i = 0; i < names.Count(); i++) {
    STRING key = *names.GetItem(i);
    if (key.Pos(".") < 0) continue;
    if (key.StrLen >= n && key.Right(n) == suffix) {
      STRING value = table.Get(key.Buffer);
      table.Remove(key.Buffer);
      table.Get(key.Left(key.StrLen - n).Buffer) = value;
    } else {
      table.Remove(key.Buffer);
    }
  }
  STRINGARRAY folded = table.Names();
  for (int i = 0; i < folded.Count(); i++) {
    STRING key = *folded.GetItem(i);
    if (key.Pos("_") >= 0) continue;
    for (int piece = 0; piece <= 23; piece++) {
      STRING name;
      name.Format("%s_%d", key.Buffer, piece);
      if (!table.Contains(name.Buffer)) continue;
      STRING value = table.Get(name.Buffer);
      table.Remove(name.Buffer);
      table.Get(key.Buffer).Append(value);
    }
  }
}

std::string Dump(HASH& table) {
  std::string text;
  for (const HASHPAIR& pair : table.Pairs()) text += Str(pair.name) + "=" + Str(pair.value) + "\n";
  return text;
}

// Files mixing case variants, repeated names, other languages' keys, suffixes on continued
// keys and continuations out of range, so that names collide in every way folding meets.
TEST(LocalizeConfig, SameResultAsFoldingNameByName) {
  const char* bases[] = {"Msg", "MSG", "msg_1", "Msg_0", "Msg_23", "Msg_24", "Msg_05", "A", "a_2",
                         "A.b", "Msg.ger", "Help_Text", "x"};
  const char* tails[] = {"", "", "", ".ger", ".GER", ".eng", ".ger.ger", "_1", "_0.ger", ".b"};
  unsigned seed = 12345;
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int file = 0; file < 300; file++) {
    std::string text;
    int lines = 1 + (int)next(25);
    for (int line = 0; line < lines; line++) {
      text += bases[next(sizeof bases / sizeof *bases)];
      text += tails[next(sizeof tails / sizeof *tails)];
      text += "=v" + std::to_string(line) + "\n";
    }
    HASH expected = Table(text.c_str());
    FoldStepByStep(expected, ".ger");
    HASH folded = Table(text.c_str());
    LocalizeConfig(folded, ".ger");
    ASSERT_EQ(Dump(folded), Dump(expected)) << text;
  }
}

// Values that stay, or take their language's text, are the same strings as before folding.
TEST(LocalizeConfig, KeptValuesKeepTheirPlace) {
  HASH h = Table("AppName=X\nAppName.ger=Y\nIniKey=k\nTeaser=a\nTeaser_0=b\nOther.eng=z\n");
  STRING& app = h.Get("AppName");
  STRING& ini = h.Get("IniKey");
  STRING& teaser = h.Get("Teaser");
  LocalizeConfig(h, ".ger");
  EXPECT_EQ(&h.Get("AppName"), &app);
  EXPECT_EQ(&h.Get("IniKey"), &ini);
  EXPECT_EQ(&h.Get("Teaser"), &teaser);
  EXPECT_EQ(Str(app) + Str(ini) + Str(teaser), "Ykab");
}

TEST(ConfigReading, DefaultsAreWrittenBackAndListsSplit) {
  HASH h = Table("Flag=1\nEmpty=\nNumber=12abc\nList=a;b|c||d;e;f\n");
  EXPECT_FALSE(h.Contains("InstallSkipLicense"));
  EXPECT_FALSE(ConfigFlag(h, "InstallSkipLicense", "0"));
  EXPECT_EQ(Str(h.Get("InstallSkipLicense")), "0") << "the default is stored";
  EXPECT_TRUE(ConfigFlag(h, "Flag"));
  EXPECT_EQ(ConfigNumber(h, "Number"), 12);
  EXPECT_EQ(Str(ConfigDefault(h, "Empty", "x")), "") << "an empty value is not null";
  EXPECT_TRUE(ConfigPresent(h, "Empty"));
  EXPECT_FALSE(ConfigSet(h, "Empty"));
  EXPECT_EQ(Str(ConfigText(h, "Missing")), "");
  EXPECT_TRUE(h.Contains("Missing")) << "a lookup adds the key";
  EXPECT_FALSE(ConfigSet(h, "Missing"));
  STRING list = ConfigText(h, "List");
  EXPECT_EQ(Str(ListEntry(list, 0)), "a;b");
  EXPECT_EQ(Str(ListEntry(list, 2)), "");
  EXPECT_EQ(Str(ListEntry(list, 9)), "");
  EXPECT_EQ(Str(EntryElement(ListEntry(list, 3), 2)), "f");
  EXPECT_EQ(Str(EntryElement(ListEntry(list, 1), 1)), "");
}

TEST(WelcomeWarning, ShowOnlyFilter) {
  struct Case {
    const char* warning;
    const char* today;
    const char* shown;
  } cases[] = {
      {"Plain warning", "2026-12-11", "Plain warning"},
      {"ShowOnly=<2099-12-31\nBeta version", "2026-12-11", "Beta version"},
      {"ShowOnly=<2099-12-31\nBeta version", "2099-12-31", "Beta version"},
      {"ShowOnly=<2099-12-31\nBeta version", "2100-01-01", ""},
      {"ShowOnly=>2099-12-31\nBeta version", "2026-12-11", ""},
      {"ShowOnly=>2099-12-31\nBeta version\nline two", "2100-01-01", "Beta version\nline two"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(FilterWelcomeWarning(STRING(c.warning), STRING(c.today))), c.shown)
        << c.warning << " on " << c.today;
  EXPECT_EQ(Str(TodayText()).size(), 10u);
}

TEST(ConfigReading, RequiredKeys) {
  struct Case {
    const char* file;
    bool earlier;
    const char* missing;  // nullptr: complete
  } cases[] = {
      {"AppName=A\n", false, "IniKey"},
      {"IniKey=\nInstallPath=X\n", true, "IniKey"},
      {"IniKey=K\n", false, "InstallPath"},
      {"IniKey=K\n", true, nullptr},
      {"IniKey=K\nInstallPath=*D:\\\\X\n", false, nullptr},
  };
  for (const Case& c : cases) {
    HASH h = Table(c.file);
    STRING missing = MissingRequiredKey(h, c.earlier);
    if (c.missing)
      EXPECT_EQ(Str(missing), c.missing) << c.file;
    else
      EXPECT_TRUE(missing.IsNull()) << c.file << " gave " << Str(missing);
  }
}

TEST(ConfigReading, MissingKeyMessageNamesTheKey) {
  HMODULE english = LoadLibraryA("..\\..\\bin\\setupenglish.dll");
  ASSERT_TRUE(english);
  HMODULE saved = gResourceModule;
  gResourceModule = english;
  std::string text = Str(MissingKeyMessage(STRING("InstallPath")));
  gResourceModule = saved;
  FreeLibrary(english);
  EXPECT_NE(text.find("required key InstallPath."), std::string::npos) << text;
}

std::string ReadValue(HKEY root, const std::string& key, const char* value) {
  REGISTRY reg(root, key.c_str(), nullptr, REGMODE_READ);
  STRING out;
  if (!reg.Read(value, out)) return "<missing>";
  return Str(out);
}

// The keys that the registrations below may write, none of them there before or after a test.
const char* const kTypeKeys[] = {".oxlog", "OxTestLog", ".oxnul", "OxTestNul", ".oxfour", "OxTestFour",
                                 ".oxsp ", "OxTestSp", ".oxgood", "OxGood", ".oxtaken", "OxOther",
                                 "OxMine", "OxForeign", ".oxforeign"};

class FileTypes : public ::testing::Test {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
  static void Forget() {
    for (const char* key : kTypeKeys) SHDeleteKeyA(HKEY_CLASSES_ROOT, key);
  }
  // Registers `types` for an installation in `installDir`; the roots listed for the removal.
  static std::string Register(const char* installDir, const char* types) {
    gInstallDir = installDir;
    STRING roots;
    RegisterFileTypes(STRING(types), roots);
    return Str(roots);
  }
};

TEST_F(FileTypes, RegisteredBelowTheInstallDirectory) {
  EXPECT_EQ(Register("D:\\Kiv\\", " .oxlog;OxTestLog=Log file;kiv.exe %1;kiv.exe,2;{textedit}\t|"
                                    ".oxnul;OxTestNul=Null type;{NULL};n.exe,0|"
                                    ".oxfour;OxTestFour=Four;a.exe;|"
                                    ".oxsp ;OxTestSp=Spaced;s.exe;s.exe,1"),
            ".oxlog|OxTestLog|.oxnul|OxTestNul|.oxsp |OxTestSp|");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxlog", nullptr), "OxTestLog");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestLog", nullptr), "Log file");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestLog\\DefaultIcon", nullptr), "D:\\Kiv\\kiv.exe,2");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestLog\\Shell\\open\\command", nullptr), "\"D:\\Kiv\\kiv.exe\" %1");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestLog\\Shell\\edit\\command", nullptr), "notepad %1");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestNul\\DefaultIcon", nullptr), "D:\\Kiv\\n.exe,0");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxTestNul\\Shell\\open\\command", nullptr), "<missing>");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxfour", nullptr), "<missing>") << "no icon: skipped";
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxsp ", nullptr), "OxTestSp");
}

// Names that are no file type's, or that are the system's own keys, are neither registered nor
// listed for the removal; the well-formed entry among them still is.
TEST_F(FileTypes, SystemKeysAndMalformedNamesAreRefused) {
  const char* const systemKeys[] = {"CLSID", "txtfile", ".exe"};
  std::string before[3];
  for (int i = 0; i < 3; i++) before[i] = ReadValue(HKEY_CLASSES_ROOT, systemKeys[i], nullptr);
  EXPECT_EQ(Register("D:\\Kiv", "\\;OxBadRoot=Root;a.exe;a.exe,0|"
                                "CLSID;OxBadClsid=Clsid;a.exe;a.exe,0|"
                                "*;OxBadStar=Star;a.exe;a.exe,0|"
                                ".oxbad1;CLSID=Hijacked;a.exe;a.exe,0|"
                                ".oxbad2;txtfile=Hijacked;a.exe;a.exe,0|"
                                ".oxbad3;Ox\\Sub=Nested;a.exe;a.exe,0|"
                                ".exe;OxBadExe=Programs;a.exe;a.exe,0|"
                                ".ox\\bad4;OxBadSep=Sep;a.exe;a.exe,0|"
                                ".oxgood;OxGood=Good;a.exe;a.exe,0"),
            ".oxgood|OxGood|");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxgood", nullptr), "OxGood");
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, systemKeys[i], nullptr), before[i]) << systemKeys[i];
  for (const char* key : {"OxBadRoot", "OxBadClsid", "OxBadStar", ".oxbad1", ".oxbad2", ".oxbad3",
                          "Ox", "OxBadExe", ".ox", "OxBadSep"})
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, key, nullptr), "<missing>") << key;
}

// The program path of every registered open command is quoted, however the maker wrote it.
TEST(FileTypeCommands, ProgramPathQuoted) {
  struct Case {
    const char* command;
    const char* registered;
  } cases[] = {
      {"tally.exe %1", "\"C:\\Program Files\\Acme\\tally.exe\" %1"},
      {"tally.exe", "\"C:\\Program Files\\Acme\\tally.exe\""},
      {"bin\\my tool.EXE \"%1\"", "\"C:\\Program Files\\Acme\\bin\\my tool.EXE\" \"%1\""},
      {"\"my tool\" /open %1", "\"C:\\Program Files\\Acme\\my tool\" /open %1"},
      {"run.cmd", "\"C:\\Program Files\\Acme\\run.cmd\""},
      {"viewer -v %1", "\"C:\\Program Files\\Acme\\viewer\" -v %1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(QuotedCommand(STRING("C:\\Program Files\\Acme\\"), STRING(c.command))), c.registered)
        << c.command;
}

// An extension that names another program's class is taken over with that class recorded, and
// a repair keeps the record; another program's class key is never taken over.
TEST_F(FileTypes, EarlierClassRecordedAndForeignClassRefused) {
  for (const char* key : {".oxtaken", "OxForeign"}) {
    REGISTRY made(HKEY_CLASSES_ROOT, key, nullptr, REGMODE_CREATE);
    made.Write(nullptr, key[0] == '.' ? "OxOther" : "another program's class");
  }
  gSetupConfig.Parse(STRING("IniKey=OxTestTypes\n"));
  REGISTRY root(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, nullptr, REGMODE_WRITE);
  root.DeleteKey("OxTestTypes", true);
  gInstallDir = "D:\\Kiv";
  STRING roots, earlier;
  RegisterFileTypes(STRING(".oxtaken;OxMine=Mine;a.exe;a.exe,0|.oxforeign;OxForeign=Hijack;a.exe;a.exe,0"),
                    roots, &earlier);
  EXPECT_EQ(Str(roots), ".oxtaken|OxMine|");
  EXPECT_EQ(Str(earlier), ".oxtaken|OxOther|");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxtaken", nullptr), "OxMine");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "OxForeign", nullptr), "another program's class");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".oxforeign", nullptr), "<missing>");

  // A repair: the extension names the product's class now; the record still knows the earlier.
  EXPECT_TRUE(WriteUninstallRecord(STRING(""), roots, false, STRING(""), earlier));
  STRING repairRoots, repairEarlier;
  RegisterFileTypes(STRING(".oxtaken;OxMine=Mine;a.exe;a.exe,0"), repairRoots, &repairEarlier);
  EXPECT_EQ(Str(repairRoots), ".oxtaken|OxMine|");
  EXPECT_EQ(Str(repairEarlier), ".oxtaken|OxOther|");
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, std::string(UNINSTALL_ROOTKEY) + "\\OxTestTypes",
                      UNINSTALL_EARLIERCLASSES),
            ".oxtaken|OxOther");
  root.DeleteKey("OxTestTypes", true);
}

class UninstallRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    REGISTRY root(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, nullptr, REGMODE_WRITE);
    root.DeleteKey("OxTestProduct", true);
    gSetupConfig.Parse(STRING(
        "IniKey=OxTestProduct\nAppName=Demo\nAppVersion=1.2\nStartmenuName=Demo Suite\n"
        "UninstallIcon=demo.ico\nAddToFirewall=bin\\\\demo.exe\nUninstallEmail=nobody\n"));
    gInstallDir = "D:\\Kiv";
  }
  std::string Value(const char* name) { return ReadValue(HKEY_LOCAL_MACHINE, key, name); }
  std::string key = std::string(UNINSTALL_ROOTKEY) + "\\OxTestProduct";
};

TEST_F(UninstallRecord, ValuesOfTheCopyStep) {
  {  // a value of an older record that this installation does not write stays
    REGISTRY old(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REGMODE_CREATE);
    old.Write("UninstallEmail", "old;value");
    old.Write("UninstallFiles", "stale.txt");
  }
  ASSERT_TRUE(WriteUninstallRecord(STRING("a.txt|sub/b.txt"), STRING(".log|KivLog||")));
  EXPECT_EQ(Value("DisplayName"), "Demo Suite");
  EXPECT_EQ(Value("DisplayVersion"), "1.2");
  EXPECT_EQ(Value("Version"), "1.2");
  EXPECT_EQ(Value("DisplayIcon"), "D:\\Kiv\\demo.ico");
  EXPECT_EQ(Value("Publisher"), "OxLan Works");
  EXPECT_EQ(Value("URLInfoAbout").substr(0, 7), "http://");
  EXPECT_EQ(Value("AppName"), "Demo");
  EXPECT_EQ(Value("UninstallString"), "\"D:\\Kiv\\Setup.exe\" -remove \"OxTestProduct\"");
  EXPECT_EQ(Value("UninstallFiles"), "a.txt|sub/b.txt");
  EXPECT_EQ(Value("UninstallPath"), "D:\\Kiv");
  EXPECT_EQ(Value("UninstallRootClasses"), ".log|KivLog");
  // An empty string value reads back as one zero character.
  EXPECT_EQ(Value("UninstallProtect"), std::string(1, '\0'));
  EXPECT_EQ(Value("UninstallFirewall"), "bin\\demo.exe");
  EXPECT_EQ(Value("UninstallEmail"), "old;value") << "no ';' in the new value: not written";
  // Written on every installation, so that a record without it is known as an older one.
  EXPECT_EQ(Value("UninstallCopyToDest"), std::string(1, '\0'));
  ASSERT_TRUE(WriteUninstallRecord(STRING("a.txt"), STRING(""), false, STRING("setup.exe|sub\\x.dll")));
  EXPECT_EQ(Value("UninstallCopyToDest"), "setup.exe|sub\\x.dll");
  EXPECT_EQ(Value("UninstallFiles"), "a.txt");
}

TEST_F(UninstallRecord, OptionalValuesOnlyWhenTheirKeysAsk) {
  gSetupConfig.Remove("AddToFirewall");
  gSetupConfig.Get("UninstallEmail") = "me@example.com;Feedback";
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING("")));
  EXPECT_EQ(Value("UninstallFirewall"), "<missing>");
  EXPECT_EQ(Value("UninstallEmail"), "me@example.com;Feedback");
  EXPECT_EQ(Value("UninstallRootClasses"), std::string(1, '\0'));
}

// The mark that the installation created the folder: set by the run that created it, kept by a
// repair or update into the same folder, cleared for another folder that existed before.
TEST_F(UninstallRecord, CreatedFolderMark) {
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING("")));
  EXPECT_EQ(Value("UninstallPathCreated"), "0");
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING(""), true));
  EXPECT_EQ(Value("UninstallPathCreated"), "1");
  gInstallDir = "d:\\KIV";
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING(""), false));
  EXPECT_EQ(Value("UninstallPathCreated"), "1") << "same folder: the mark stays";
  gInstallDir = "D:\\Elsewhere";
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING(""), false));
  EXPECT_EQ(Value("UninstallPathCreated"), "0");
}

TEST_F(UninstallRecord, NoIniKeyNoRecord) {
  gSetupConfig.Get("IniKey") = "";
  EXPECT_FALSE(WriteUninstallRecord(STRING("a"), STRING("")));
  EXPECT_EQ(Value("UninstallPath"), "<missing>");
}

// A DWORD value of the record; -1 when it is missing or of another type.
long long DwordValue(const std::string& key, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  DWORD type = 0, data = 0, size = sizeof data;
  LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? (long long)data : -1;
}

// What package managers and inventories read, written afresh on each installation: a second
// installation with another version, language and links replaces them all.
TEST_F(UninstallRecord, InventoryValues) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string dir = std::string(cwd) + "\\inventory";
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
  std::ofstream(dir + "\\a.txt", std::ios::binary) << std::string(1500, 'a');
  std::ofstream(dir + "\\sub\\b.txt", std::ios::binary) << std::string(600, 'b');
  std::ofstream(dir + "\\setup.exe", std::ios::binary) << std::string(2048, 's');
  gInstallDir = dir.c_str();
  gSetupConfig.Get("CopyToDest") = "setup.exe|..\\outside.txt";
  gSetupConfig.Get("HelpLink") = "https://example.org/help";
  gSetupConfig.Get("URLUpdateInfo") = "https://example.org/update";
  gLocale = 7;
  ASSERT_TRUE(WriteUninstallRecord(STRING("a.txt|sub/b.txt|missing.txt"), STRING("")));
  EXPECT_EQ(Value("QuietUninstallString"), "\"" + dir + "\\Setup.exe\" -remove \"OxTestProduct\" /VERYSILENT");
  EXPECT_EQ(Value("InstallLocation"), dir);
  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[16];
  snprintf(date, sizeof date, "%04u%02u%02u", (unsigned)today.wYear, (unsigned)today.wMonth,
           (unsigned)today.wDay);
  EXPECT_EQ(Value("InstallDate"), date);
  EXPECT_EQ(DwordValue(key, "EstimatedSize"), 5) << "1500 + 600 + 2048 bytes, rounded up";
  EXPECT_EQ(DwordValue(key, "NoModify"), 1);
  EXPECT_EQ(DwordValue(key, "NoRepair"), 1);
  EXPECT_EQ(DwordValue(key, "VersionMajor"), 1);
  EXPECT_EQ(DwordValue(key, "VersionMinor"), 2);
  EXPECT_EQ(DwordValue(key, "Language"), 0x0407);
  EXPECT_EQ(Value("HelpLink"), "https://example.org/help");
  EXPECT_EQ(Value("URLUpdateInfo"), "https://example.org/update");

  gSetupConfig.Get("AppVersion") = "10.20.3";
  gSetupConfig.Remove("HelpLink");
  gSetupConfig.Get("URLUpdateInfo") = "";
  gSetupConfig.Get("Publisher") = "Acme Tools";
  gSetupConfig.Get("URLInfoAbout") = "https://acme.example";
  gLocale = 9;
  ASSERT_TRUE(WriteUninstallRecord(STRING("a.txt"), STRING("")));
  EXPECT_EQ(DwordValue(key, "EstimatedSize"), 4);
  EXPECT_EQ(DwordValue(key, "VersionMajor"), 10);
  EXPECT_EQ(DwordValue(key, "VersionMinor"), 20);
  EXPECT_EQ(DwordValue(key, "Language"), 0x0409);
  EXPECT_EQ(Value("HelpLink"), "<missing>") << "a link the configuration dropped goes";
  EXPECT_EQ(Value("URLUpdateInfo"), "<missing>");
  EXPECT_EQ(Value("Publisher"), "Acme Tools");
  EXPECT_EQ(Value("URLInfoAbout"), "https://acme.example");
  for (const char* name : {"a.txt", "sub\\b.txt", "setup.exe"}) DeleteFileA((dir + "\\" + name).c_str());
  RemoveDirectoryA((dir + "\\sub").c_str());
  RemoveDirectoryA(dir.c_str());
}

TEST_F(UninstallRecord, DisplayNameFallsBackToAppName) {
  gSetupConfig.Get("StartmenuName") = "";
  ASSERT_TRUE(WriteUninstallRecord(STRING(""), STRING("")));
  EXPECT_EQ(Value("DisplayName"), "Demo");
  gSetupConfig.Remove("StartmenuName");
  EXPECT_EQ(Str(RECORDINVENTORY::DisplayName(gSetupConfig)), "Demo");
}

TEST(RecordInventory, VersionNumbers) {
  struct Case {
    const char* text;
    bool parsed;
    DWORD major, minor;
  } cases[] = {
      {"1.2", true, 1, 2},     {"5.6.1", true, 5, 6},   {"2", true, 2, 0},  {" 7.04b", true, 7, 4},
      {"3.", true, 3, 0},      {"3.x", true, 3, 0},     {"v1.2", false, 0, 0}, {"", false, 0, 0},
      {"99999999999.1", true, 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    DWORD major = 99, minor = 99;
    EXPECT_EQ(RECORDINVENTORY::ParseVersion(STRING(c.text), &major, &minor), c.parsed) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
  EXPECT_EQ(RECORDINVENTORY::LanguageId(7), 0x0407u);
  EXPECT_EQ(RECORDINVENTORY::LanguageId(9), 0x0409u);
  EXPECT_EQ(RECORDINVENTORY::LanguageId(12), 0x040Cu);
  EXPECT_EQ(RECORDINVENTORY::LanguageId(3), 0x0409u) << "a language without a library: English";
}

}  // namespace
