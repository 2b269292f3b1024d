// The checker setupcheck: a small complete distribution folder made by the test, broken one way
// per case, must give exactly the expected findings; the demo's folder must be clean; malformed
// files must not stop it. Under Windows also: its folding and reading agree with setup.exe's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "check/setupcheck.h"
#include "tests/archive/zipbuilder.h"
#include "tests/support/testfiles.h"
#ifdef _WIN32
#include "core/hash.h"
#include "setup/setupconfig.h"
#include "tests/support/teststrings.h"
#endif

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const char kBaseConfig[] =
    "// A small product\n"
    "AppName=Demo\n"
    "AppVersion=1.0\n"
    "IniKey=Demo\n"
    "InstallPath=Demo\n"
    "StartmenuName=Demo\n"
    "StartmenuOpts=Demo;*demo.exe;;demo.exe:0|Manual;demo.exe;docs\\\\manual.txt|Web;https://example.org\n"
    "FileTypes=.dem;DemoFile=Demo file;demo.exe %1;demo.exe,0;{textedit}\n"
    "AddToFirewall=demo.exe\n"
    "UninstallIcon=demo.exe\n"
    "CopyToDest=setup.exe\n"
    "Advertise=advert.cfg\n"
    "WelcomeMsg=Welcome\n"
    "WelcomeMsg.ger=Willkommen\n";  // 14 lines

ZIPBUILDER BasePayload() {
  ZIPBUILDER zip;
  zip.Add("demo.exe", "MZ program");
  zip.Add("docs/manual.txt", "manual", 8);
  return zip;
}

// A distribution folder: file name -> content; a missing name is a missing file.
typedef std::map<std::string, std::string> FOLDER;

FOLDER BaseFolder() {
  return {{"setup.cfg", kBaseConfig},
          {"setup.fil", BasePayload().Build()},
          {"advert.cfg", "Product=Demo Pro\nUrl=https://example.org/pro\n"},
          {"setup.exe", "MZ"},
          {"setupenglish.dll", "MZ"},
          {"setupgerman.dll", "MZ"},
          {"LICENSE.TXT", "licence"},
          {"LIZENZ.TXT", "Lizenz"}};
}

std::string MakeFolder(const std::string& name, const FOLDER& files) {
  std::string path = "check_" + name;
  MakeDir(path);
  for (const char* old : {"setup.cfg", "setup.fil", "custom.fil", "advert.cfg", "setup.exe",
                          "setupenglish.dll", "setupgerman.dll", "LICENSE.TXT", "LIZENZ.TXT"})
    remove((path + "/" + old).c_str());
  for (const auto& f : files) Write(path + "/" + f.first, f.second);
  return path;
}

// A finding as "file:line:E|W:message"; a case lists them as "file:line:E|W:part of message".
std::vector<std::string> Findings(const SETUPCHECK& check) {
  std::vector<std::string> out;
  for (const CHECKFINDING& f : check.Findings())
    out.push_back(f.file + ":" + std::to_string(f.line) + ":" +
                  (f.level == CHECK_ERROR ? "E" : "W") + ":" + f.message);
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Case {
  const char* name;
  std::function<void(FOLDER&)> change;
  std::vector<std::string> expected;
  int exitCode;
};

TEST(SetupCheck, BrokenFolders) {
  const std::string cfg = kBaseConfig;
  std::string longLine = "FinishMsg=" + std::string(9000, 'x') + "\n";
  Case cases[] = {
      {"clean", [](FOLDER&) {}, {}, 0},
      {"typo", [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "InstallPath=", "InstalPath="); },
       {"setup.cfg:0:E:required key InstallPath",
        "setup.cfg:5:W:unknown key \"InstalPath\" (did you mean \"InstallPath\"?)"},
       2},
      {"no_equals", [&](FOLDER& f) { f["setup.cfg"] = cfg + "just words\n"; },
       {"setup.cfg:15:E:line without \"=\""}, 2},
      {"bad_escape", [&](FOLDER& f) { f["setup.cfg"] = cfg + "FinishMsg=a\\qb\n#Key=\\x\n"; },
       {"setup.cfg:15:E:unknown escape", "setup.cfg:16:E:\"\\x\" without two hexadecimal digits"}, 2},
      {"nul_byte", [&](FOLDER& f) { f["setup.cfg"] = cfg + std::string("FinishMsg=a\0b\n", 14); },
       {"setup.cfg:15:E:NUL byte in the line"}, 2},
      {"long_line", [&](FOLDER& f) { f["setup.cfg"] = cfg + longLine; },
       {"setup.cfg:15:E:line longer than 8191 bytes"}, 2},
      {"ctrl_z", [&](FOLDER& f) { f["setup.cfg"] = cfg + "\x1a\nnot read\n"; },
       {"setup.cfg:15:W:Ctrl+Z"}, 1},
      {"twice", [&](FOLDER& f) { f["setup.cfg"] = cfg + "appname=Other\n"; },
       {"setup.cfg:15:W:key \"appname\" is given twice (first on line 2)"}, 1},
      {"numbers", [&](FOLDER& f) { f["setup.cfg"] = cfg + "IdIcon=abc\nInstallType=5\nNoFinalPopup=1\n"; },
       {"setup.cfg:15:W:value \"abc\" of IdIcon is not a decimal number; setup.exe reads 0",
        "setup.cfg:16:W:value 5 of InstallType is outside 1 to 3"},
       1},
      {"welcome_warning_dates",
       [&](FOLDER& f) {
         f["setup.cfg"] = cfg + "WelcomeWarning=ShowOnly=<2027-12-31\\nBeta\n" +
                          "WelcomeWarning.ger=ShowOnly=<31.12.2027\\nBeta\n";
       },
       {"setup.cfg:16:W:WelcomeWarning condition \"<31.12.2027\" is not"}, 1},
      {"keys_that_fold_away",
       [&](FOLDER& f) { f["setup.cfg"] = cfg + "WelcomeMsg.fr=Bienvenue\nHelp_3=x\nFinishMsg_1=b\nFinishMsg=a\n"; },
       {"setup.cfg:15:W:has a period but no language suffix", "setup.cfg:16:W:continuation \"Help_3\" has no key \"Help\""},
       1},
      {"shortcut_fields",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "Web;https://example.org", "OnlyName|Two;missing.exe;;demo.exe:x"); },
       {"setup.cfg:7:W:entry 3 \"OnlyName\" of StartmenuOpts needs a name and a target",
        "setup.cfg:7:W:shortcut target \"missing.exe\" of StartmenuOpts is in no payload archive",
        "setup.cfg:7:W:icon index \"x\" is not a number"},
       1},
      {"target_copied_to_the_install_folder",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "Web;https://example.org", "Remove;setup.exe;-remove Demo;setup.exe:1"); },
       {}, 0},
      {"file_type_without_class",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "DemoFile=Demo file", ""); },
       {"setup.cfg:8:W:lacks its class; setup.exe skips it"}, 1},
      {"file_type_without_description",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "=Demo file", ""); },
       {"setup.cfg:8:W:lacks its description"}, 1},
      {"named_files_missing",
       [&](FOLDER& f) {
         f["setup.cfg"] = Replace(Replace(cfg, "AddToFirewall=demo.exe", "AddToFirewall=gone.exe"),
                                  "CopyToDest=setup.exe", "CopyToDest=extra.dll");
       },
       {"setup.cfg:9:W:program \"gone.exe\" of AddToFirewall is in no payload archive",
        "setup.cfg:11:W:CopyToDest file \"extra.dll\" is not in the folder"},
       1},
      {"advert_missing", [](FOLDER& f) { f.erase("advert.cfg"); },
       {"setup.cfg:12:W:advertising file \"advert.cfg\" is not in the folder"}, 1},
      {"advert_bad_line", [](FOLDER& f) { f["advert.cfg"] += "Teaser1=\\q\n"; },
       {"advert.cfg:3:E:unknown escape after a backslash: setup.exe skips the advertising page"}, 2},
      {"payload_empty", [](FOLDER& f) { f["setup.fil"] = ZIPBUILDER().Build(); f["setup.cfg"] = "IniKey=D\nInstallPath=D\nAppName=D\nAppVersion=1\n"; },
       {"setup.fil:0:E:the payload archive has no entries"}, 2},
      {"advert_unknown_key", [](FOLDER& f) { f["advert.cfg"] += "Teaser3=x\nteaser1.ger=y\n"; },
       {"advert.cfg:3:W:unknown key \"Teaser3\" (did you mean \"Teaser1\"?)"}, 1},
      {"payload_unsupported_method",
       [](FOLDER& f) {
         ZIPBUILDER zip = BasePayload();
         ZIPBUILDENTRY& e = zip.Add("extra.bin", "data", 12);
         e.haveCompressed = true;
         e.compressed = "BZh9";
         f["setup.fil"] = zip.Build();
       },
       {"setup.fil:0:E:entry \"extra.bin\": compressed with BZip2 (method 12); setup.exe cannot extract it: pack"}, 2},
      // The files the configuration names are in the archive, only packed in a way setup.exe
      // cannot read: the method is named once per entry, and no key is warned about.
      {"payload_methods_named",
       [](FOLDER& f) {
         ZIPBUILDER zip;
         ZIPBUILDENTRY& bzip2 = zip.Add("demo.exe", "MZ program", 12);
         bzip2.haveCompressed = true;
         bzip2.compressed = "BZh91AY&SY";
         bzip2.versionNeeded = 46;  // as 7-Zip writes it
         ZIPBUILDENTRY& deflate64 = zip.Add("docs/manual.txt", "manual", 9);
         deflate64.haveCompressed = true;
         deflate64.compressed = DeflateRaw("manual");
         deflate64.versionNeeded = 21;
         f["setup.fil"] = zip.Build();
       },
       {"setup.fil:0:E:entry \"demo.exe\": compressed with BZip2 (method 12); setup.exe cannot extract it",
        "setup.fil:0:E:entry \"docs/manual.txt\": compressed with Deflate64 (method 9)"},
       2},
      {"payload_encrypted",
       [](FOLDER& f) {
         ZIPBUILDER zip = BasePayload();
         zip.entries[0].flags = 1;
         f["setup.fil"] = zip.Build();
       },
       {"setup.fil:0:E:entry \"demo.exe\": encrypted; setup.exe cannot extract it"}, 2},
      // A ZIP64 end record's saturated fields, disk numbers included (as some writers do): the
      // archive is called ZIP64, not one of several disks, and its entries are not guessed at.
      {"payload_zip64",
       [](FOLDER& f) {
         std::string bytes = BasePayload().Build();
         size_t end = bytes.size() - 22;
         bytes.replace(end + 4, 4, "\xff\xff\xff\xff");
         bytes.replace(end + 16, 4, "\xff\xff\xff\xff");
         f["setup.fil"] = bytes;
       },
       {"setup.fil:0:E:a ZIP64 archive (4 GB or larger, or more than 65534 entries): setup.exe cannot extract it"},
       2},
      {"payload_damaged_data",
       [](FOLDER& f) {
         ZIPBUILDER zip = BasePayload();
         zip.entries[0].overrideCrc = true;
         zip.entries[0].crc = 0x12345678;
         f["setup.fil"] = zip.Build();
       },
       {"setup.fil:0:E:entry \"demo.exe\": bad CRC"}, 2},
      {"payload_unsafe_name",
       [](FOLDER& f) {
         ZIPBUILDER zip = BasePayload();
         zip.Add("../outside.txt", "x");
         f["custom.fil"] = zip.Build();
       },
       {"custom.fil:0:E:entry \"../outside.txt\":"}, 2},
      {"payload_not_zip",
       [](FOLDER& f) {
         f["setup.fil"] = "this is no archive";
         f["setup.cfg"] = "IniKey=D\nInstallPath=D\nAppName=D\nAppVersion=1\n";
       },
       {"setup.fil:0:E:"}, 2},
      {"payload_missing",
       [](FOLDER& f) {
         f.erase("setup.fil");
         f["setup.cfg"] = "IniKey=D\nInstallPath=D\nAppName=D\nAppVersion=1\nUninstallIcon=d.ico\n";
       },
       {"setup.fil:0:E:the payload archive is missing",
        "setup.cfg:5:W:icon \"d.ico\" of UninstallIcon is in no payload archive"},
       2},
      {"libraries_missing",
       [](FOLDER& f) {
         f.erase("setupenglish.dll");
         f.erase("setupgerman.dll");
       },
       {"setupenglish.dll:0:E:English language library is missing",
        "setupgerman.dll:0:W:German language library is missing"},
       2},
      {"licences_missing",
       [](FOLDER& f) {
         f.erase("LICENSE.TXT");
         f.erase("LIZENZ.TXT");
       },
       {"LICENSE.TXT:0:W:built-in text", "LIZENZ.TXT:0:W:built-in text"}, 1},
      {"pictures_of_the_maker",
       [&](FOLDER& f) {
         f["setup.cfg"] = cfg + "HeaderIcon=brand.ico\nFinishPicture=brand.bmp\nFinishPicture2x=Brand2x.BMP\n";
         f["brand.ico"] = std::string("\0\0\1\0\1\0", 6);
         f["brand.bmp"] = "BM....";
         f["brand2x.bmp"] = "BM....";
       },
       {}, 0},
      {"pictures_missing_or_of_another_kind",
       [&](FOLDER& f) {
         f["setup.cfg"] = cfg + "HeaderIcon=brand.png\nFinishPicture=gone.bmp\nFinishPicture2x=C:\\\\art\\\\big.bmp\n";
         f["brand.png"] = "\x89PNG";
       },
       {"setup.cfg:15:W:header icon \"brand.png\" of HeaderIcon is not an icon file (.ico)",
        "setup.cfg:16:W:finish picture \"gone.bmp\" of FinishPicture is not in the folder",
        "setup.cfg:17:W:finish picture \"C:\\art\\big.bmp\" of FinishPicture2x is not in the folder"},
       1},
      {"config_missing", [](FOLDER& f) { f.erase("setup.cfg"); },
       {"setup.cfg:0:E:setup.cfg is missing"}, 2},
      {"required_keys_empty",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(Replace(cfg, "IniKey=Demo", "IniKey="), "AppName=Demo", "AppName="); },
       {"setup.cfg:4:E:required key IniKey is missing or empty", "setup.cfg:0:W:AppName is missing"}, 2},
      {"display_name_from_app_name", [&](FOLDER& f) { f["setup.cfg"] = Replace(cfg, "StartmenuName=Demo", "StartmenuName="); },
       {}, 0},
      {"no_display_name",
       [&](FOLDER& f) { f["setup.cfg"] = Replace(Replace(cfg, "StartmenuName=Demo", "StartmenuName="), "AppName=Demo", ""); },
       {"setup.cfg:6:E:StartmenuName and AppName are both missing or empty", "setup.cfg:0:W:AppName is missing"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FOLDER files = BaseFolder();
    c.change(files);
    SETUPCHECK check(MakeFolder(c.name, files));
    check.Run();
    std::vector<std::string> found = Findings(check);
    std::vector<bool> matched(found.size(), false);
    for (const std::string& want : c.expected) {
      // "file:line:level:" must match exactly, the rest is a part of the message.
      size_t place = want.find(':', want.find(':', want.find(':') + 1) + 1) + 1;
      bool hit = false;
      for (size_t i = 0; i < found.size() && !hit; i++)
        if (!matched[i] && found[i].compare(0, place, want, 0, place) == 0 &&
            found[i].find(want.substr(place), place) != std::string::npos)
          matched[i] = hit = true;
      EXPECT_TRUE(hit) << "expected " << want << "\n" << check.Report();
    }
    for (size_t i = 0; i < found.size(); i++)
      EXPECT_TRUE(matched[i]) << "unexpected " << found[i] << "\n" << check.Report();
    EXPECT_EQ(check.ExitCode(), c.exitCode) << check.Report();
  }
}

// Garbage of every kind is read to the end without a crash or a hang.
TEST(SetupCheck, MalformedFilesNeverStopIt) {
  std::mt19937 random(25);
  std::string garbage(200000, '\0');
  for (char& c : garbage) c = (char)(random() & 0xff);
  std::string everyKeyEmpty;
  for (int i = 0; i < kConfigKeyCount; i++) everyKeyEmpty += std::string(kConfigKeys[i].name) + "=\n";
  std::string bigKeys;
  for (int i = 0; i < 20000; i++) bigKeys += "K" + std::to_string(i % 500) + "_" + std::to_string(i) + ".eng=\\x\n";
  const std::string inputs[] = {
      garbage,
      std::string(3 << 20, 'a'),                      // one line of megabytes without "="
      "FinishMsg=" + std::string(3 << 20, '\\') + "\n",  // megabytes of escapes
      std::string(100000, '\n') + std::string(1000, '\0'),
      everyKeyEmpty,
      bigKeys,
      "StartmenuOpts=" + std::string(100000, '|') + std::string(100000, ';') + "\nFileTypes=;;;;;;|=|==\n",
      "={{\n={{}}\n=\n==\n#Key=\n#Handle=\n",
  };
  int n = 0;
  for (const std::string& text : inputs) {
    SCOPED_TRACE(n);
    FOLDER files = BaseFolder();
    files["setup.cfg"] = text;
    files["advert.cfg"] = text;
    files["setup.fil"] = text;
    SETUPCHECK check(MakeFolder("garbage" + std::to_string(n++), files));
    check.Run();
    EXPECT_GE(check.ExitCode(), 1);
    EXPECT_FALSE(check.Report().empty());
  }
}

TEST(SetupCheck, DemoFolderIsClean) {
#ifdef OXLAN_DEMO_FOLDER
  SETUPCHECK check(OXLAN_DEMO_FOLDER);
  check.Run();
  EXPECT_EQ(check.ExitCode(), 0) << check.Report();
  EXPECT_TRUE(check.Findings().empty()) << check.Report();
#else
  GTEST_SKIP() << "the demo's folder is built only in the Windows configuration";
#endif
}

#ifdef _WIN32

// The checker's folding and reading are those of setup.exe: the same tables come out.
TEST(SetupCheck, FoldsAndReadsAsSetupDoes) {
  const std::string texts[] = {
      "AppName=X\nAppName.ger=Y\nAppName.eng=Z\n",
      "Teaser1=abc\nTeaser1_0=def\nTeaser1_23=ghi\nTeaser1_24=jkl\nHelp_Text=h\nHelp=i\n",
      "WelcomeMsg_1.ger=b\nWelcomeMsg=a\nWelcomeMsg.fr=c\nA.b.ger=d\nx=1\nX=2\nk.GER=3\nk=4\n",
      "a=\\x41\\\\\\n\nb=={{YWJj}}\nc=\\q\n",
      "P_0=1\nP_01=2\nq_1=3\n",
      "Dup.ger=1\nDup.ger=2\n",
      "a=1\n\x1a\nb=2\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    FOLDER files = BaseFolder();
    files["setup.cfg"] = text;
    std::string folder = MakeFolder("fold", files);
    for (const char* suffix : {".eng", ".ger"}) {
      HASH table;
      std::vector<HASHPROBLEM> problems;
      ASSERT_TRUE(table.Load(STRING((folder + "/setup.cfg").c_str()), &problems));
      LocalizeConfig(table, suffix);
      std::string expected;
      STRINGARRAY names = table.Names();
      std::map<std::string, std::string> byName;
      for (int i = 0; i < names.Count(); i++) {
        std::string name = Str(*names.GetItem(i));
        std::string lower = name;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        if (!byName.count(lower)) byName[lower] = Str(table.Get(name.c_str()));
      }
      for (const auto& p : byName) expected += p.first + "=" + p.second + "\n";

      SETUPCHECK check(folder);
      check.Run();
      std::vector<SETUPCHECK::PAIR> pairs;
      ASSERT_TRUE(check.ReadTable("setup.cfg", &pairs));
      SETUPCHECK::FOLDEDTABLE folded = FoldConfigPairs(pairs, suffix);
      std::string actual;
      for (const auto& p : folded) actual += p.first + "=" + p.second.value + "\n";
      EXPECT_EQ(actual, expected) << suffix;
    }
  }
}
#endif

}  // namespace
