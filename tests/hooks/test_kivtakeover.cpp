// The settings take-over of the KIV hooks as tables over small folder trees: what lands in the
// new data folder and the backups, the renamed colour table, the host directory fallback, the
// paths rewritten to "%KIVFILES%", the files a V5 take-over leaves behind, and the REXX value
// that every call writes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "hooks/kivtakeover.h"
#include "tests/hooks/kivfixture.h"

using namespace kivtest;

namespace {

// "$O" in a fixture text stands for the old folder, "$o" for it in lower case.
std::string Fill(std::string text, const std::string& old) {
  for (size_t at; (at = text.find("$O")) != std::string::npos;) text.replace(at, 2, old);
  for (size_t at; (at = text.find("$o")) != std::string::npos;) text.replace(at, 2, Lower(old));
  return text;
}

TREE FillTree(const TREE& tree, const std::string& old) {
  TREE out;
  for (const auto& e : tree) out[e.first] = Fill(e.second, old);
  return out;
}

const TREE kV4Old = {
    {"Options\\standard.cfg",
     "[Paths]\r\nPath=\"$O\\Download\"\r\nPATH=\"$o\\x\"\r\nOther=\"$O\\y\"\r\n"},
    {"Options\\Colortable.cfg", "colours"},
    {"Options\\KIVHOSTS.INI", "[host]\r\nscript=\"$O\\Script\\logon.rex\"\r\n"},
    {"Script\\logon.rex", "say hi"},
    {"SSH\\id", "key"},
    {"PHONEBK", "old hosts"},
};

// What a V3/V4 take-over from kV4Old leaves in the data folder.
const TREE kV4Data = {
    {"Options\\standard.cfg",
     "[Paths]\r\nPath=\"%KIVFILES%\\Download\"\r\nPath=\"%KIVFILES%\\x\"\r\nOther=\"$O\\y\"\r\n"},
    {"Options\\Colortable.cfg.old", "colours"},
    {"Options\\Colortable.kivini", "colours"},
    {"Options\\KIVHOSTS.INI", "[host]\r\nscript=\"%KIVFILES%\\Script\\logon.rex\"\r\n"},
    {"Script\\logon.rex", "say hi"},
    {"SSH\\id", "key"},
    {"Previous Version Files (Backup)\\Options\\standard.cfg",
     "[Paths]\r\nPath=\"$O\\Download\"\r\nPATH=\"$o\\x\"\r\nOther=\"$O\\y\"\r\n"},
    {"Previous Version Files (Backup)\\Options\\Colortable.cfg", "colours"},
    {"Previous Version Files (Backup)\\Options\\KIVHOSTS.INI",
     "[host]\r\nscript=\"$O\\Script\\logon.rex\"\r\n"},
    {"Previous Version Files (Backup)\\Script\\logon.rex", "say hi"},
    {"Previous Version Files (Backup)\\SSH\\id", "key"},
};

TREE Without(TREE tree, const std::vector<std::string>& names) {
  for (const std::string& n : names) tree.erase(n);
  return tree;
}

TREE With(TREE tree, const TREE& more) {
  for (const auto& e : more) tree[e.first] = e.second;
  return tree;
}

class TakeOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = CurrentDir() + "\\kivtakeover";
    RemoveTree(Root);
    MakeDirs(Root);
    DeleteKey(HKEY_CURRENT_USER, kRexxKey);
  }
  void TearDown() override { RemoveTree(Root); }
  std::string Rexx() { return GetValue(HKEY_CURRENT_USER, kRexxKey, "GlobalSCBs"); }
  std::string Root;
};

struct KIV6CASE {
  const char* name;
  const char* version;   // gKivOldVersion
  const char* home;      // below the root; a trailing "\" is kept
  const char* work;      // below the root, or "" for none
  const char* oldFolder; // where the fixture's old tree is written (the source O)
  TREE old;
  const char* data;      // the data folder below the root
  int answer;
  TREE expected;         // the data folder afterwards ($O: the old folder without "\")
};

TEST_F(TakeOverTest, Kiv6FromEachVersion) {
  const TREE v5Old = {
      {"options\\colortable.ini", "v5 colours"}, {"options\\standard.cfg", "v5"},
      {"debug.LOG", "log"}, {"calls.fee", "fee"}, {"a.kph", "kph"}, {"help.GID", "gid"},
      {"help.hlp", "hlp"}, {"scripts\\sub\\keep.txt", "keep"}, {"empty\\", ""},
  };
  const TREE v5Kept = {
      {"options\\colortable.ini", "v5 colours"}, {"options\\standard.cfg", "v5"},
      {"scripts\\sub\\keep.txt", "keep"}, {"empty\\", ""},
  };
  TREE v5Data = With(v5Kept, {{"options\\ColorTable.kivini", "v5 colours"}});
  v5Data.erase("options\\colortable.ini");
  for (const auto& e : v5Kept) v5Data["KIV Files V5 Backup\\" + e.first] = e.second;

  const std::vector<KIV6CASE> cases = {
      {"V4 with a trailing backslash in the home folder", "V4", "KIV4\\", "", "KIV4", kV4Old,
       "Data", 1, kV4Data},
      {"V3 takes the same files", "V3", "KIV3", "", "KIV3", kV4Old, "Data", 1, kV4Data},
      {"V4 with a work folder takes from it", "V4", "KIV4", "Work", "Work", kV4Old, "Data", 1,
       kV4Data},
      {"data folder inside the old folder copies nothing", "V4", "KIV4", "", "KIV4", kV4Old,
       "KIV4\\Data", 1, {}},
      {"data folder equal to the old folder, other case", "V4", "KIV4", "", "KIV4", kV4Old,
       "kiv4", 1, kV4Old},
      {"a folder that only starts like the old one is not inside it", "V4", "KIV4", "", "KIV4",
       kV4Old, "KIV4x", 1, kV4Data},
      {"no colour table: nothing kivini, nothing renamed", "V4", "KIV4", "", "KIV4",
       Without(kV4Old, {"Options\\Colortable.cfg"}), "Data", 1,
       Without(kV4Data, {"Options\\Colortable.cfg.old", "Options\\Colortable.kivini",
                         "Previous Version Files (Backup)\\Options\\Colortable.cfg"})},
      {"no KIVHOSTS.INI: PHONEBK becomes it", "V4", "KIV4", "", "KIV4",
       Without(kV4Old, {"Options\\KIVHOSTS.INI"}), "Data", 1,
       With(Without(kV4Data, {"Previous Version Files (Backup)\\Options\\KIVHOSTS.INI"}),
            {{"Options\\KIVHOSTS.INI", "old hosts"}})},
      {"V5 leaves logs, fee, kph, gid and hlp files behind", "V5", "KIV5", "KIV5 Files",
       "KIV5 Files", v5Old, "Data", 1, v5Data},
      {"answer 0 copies nothing", "V4", "KIV4", "", "KIV4", kV4Old, "Data", 0, {}},
  };
  for (const KIV6CASE& c : cases) {
    SetUp();
    std::string old = Root + "\\" + c.oldFolder;
    WriteTree(old, FillTree(c.old, old));
    std::string data = Root + "\\" + c.data;
    MakeDirs(data);
    std::string work = *c.work ? Root + "\\" + c.work : "";
    SETUP::TakeOverKiv6(STRING(data.c_str()), c.answer, STRING((Root + "\\" + c.home).c_str()),
                        STRING(work.c_str()), STRING(c.version));
    TREE expected = FillTree(c.expected, old);
    EXPECT_EQ(Tree(data), expected) << c.name << "\nseen:\n" << Show(Tree(data));
    EXPECT_EQ(Rexx(), "dword:0") << c.name;
  }
}

TEST_F(TakeOverTest, Kiv6IntoAFolderWithPlaceholders) {
  // The data folder keeps its placeholder until a file operation expands it.
  std::string old = Root + "\\KIV4";
  WriteTree(old, {{"Options\\standard.cfg", "x"}});
  char appdata[MAX_PATH] = "";
  GetEnvironmentVariableA("APPDATA", appdata, sizeof appdata);
  std::string data = std::string(appdata) + "\\KIV6 take-over test";
  RemoveTree(data);
  MakeDirs(data);
  SETUP::TakeOverKiv6("%APPDATA%\\KIV6 take-over test", 1, old.c_str(), "", "V4");
  EXPECT_EQ(GetFile(data + "\\Options\\standard.cfg"), "x");
  RemoveTree(data);
}

struct KIV5CASE {
  const char* name;
  TREE old;
  int answer;
  TREE data;      // the data folder afterwards
  TREE oldAfter;  // the KIV4 folder afterwards
};

TEST_F(TakeOverTest, Kiv5AndKiv4) {
  const TREE kiv4 = {
      {"Options\\standard.cfg", "Path=\"$O\\Download\"\r\npath=\"$o\\x\"\r\n"},
      {"Options\\KIVHOSTS.INI", "script=\"$O\\Script\\a.rex\"\r\n"},
      {"Colortable.cfg", "colours"},
      {"Script\\a.rex", "rexx"},
      {"PHONEBK", "hosts"},
  };
  const TREE data = {
      {"Options\\standard.cfg", "Path=\"%KIVFILES%\\Download\"\r\nPath=\"%KIVFILES%\\x\"\r\n"},
      // Copied over the file that the Options tree brought, whose name stays.
      {"Options\\KIVHOSTS.INI", "script=\"%KIVFILES%\\Script\\a.rex\"\r\n"},
      {"Options\\Colortable.ini", "colours"},
      {"Script\\a.rex", "rexx"},
  };
  TREE backup;
  for (const auto& e : kiv4)
    if (e.first.rfind("Options\\", 0) == 0) backup["OptionsV4.bak\\" + e.first.substr(8)] = e.second;
  const std::vector<KIV5CASE> cases = {
      {"KIV5 from a KIV4 folder", kiv4, 1, data, With(kiv4, backup)},
      {"no KIVHOSTS.INI: PHONEBK becomes it", Without(kiv4, {"Options\\KIVHOSTS.INI"}), 1,
       With(data, {{"Options\\KIVHOSTS.INI", "hosts"}}),
       With(Without(kiv4, {"Options\\KIVHOSTS.INI"}),
            Without(backup, {"OptionsV4.bak\\KIVHOSTS.INI"}))},
      {"answer 0", kiv4, 0, {}, kiv4},
  };
  for (const KIV5CASE& c : cases) {
    SetUp();
    std::string old = Root + "\\KIV4", dataDir = Root + "\\Data";
    WriteTree(old, FillTree(c.old, old));
    MakeDirs(dataDir);
    // A trailing backslash in the KIV4 folder must not cost the paths their separator.
    SETUP::TakeOverKiv5(dataDir.c_str(), c.answer, (old + "\\").c_str());
    EXPECT_EQ(Tree(dataDir), FillTree(c.data, old)) << c.name << "\n" << Show(Tree(dataDir));
    EXPECT_EQ(Tree(old), FillTree(c.oldAfter, old)) << c.name << "\n" << Show(Tree(old));
    EXPECT_EQ(Rexx(), "dword:0") << c.name;
  }

  const TREE home = {{"OPTIONS\\standard.cfg", "Path=\"$O\""}, {"SCRIPT\\a.rex", "rexx"},
                     {"PHONEBK", "hosts"}, {"kiv.exe", "program"}};
  const TREE target = {{"PHONEBK", "stale"}, {"kiv.exe", "new program"}};
  struct {
    const char* name;
    int answer;
    bool sameFolder;
    TREE expected;
  } kiv4Cases[] = {
      {"KIV4 copies OPTIONS, SCRIPT and PHONEBK as they are", 1, false,
       With(target, {{"OPTIONS\\standard.cfg", "Path=\"$O\""}, {"SCRIPT\\a.rex", "rexx"},
                     {"PHONEBK", "hosts"}})},
      {"answer 0", 0, false, target},
      {"the earlier folder itself keeps its files", 1, true, home},
  };
  for (const auto& c : kiv4Cases) {
    SetUp();
    std::string old = Root + "\\KIV4", to = c.sameFolder ? old : Root + "\\KIV45";
    WriteTree(old, FillTree(home, old));
    if (!c.sameFolder) WriteTree(to, target);
    SETUP::TakeOverKiv4(c.answer, old.c_str(), (c.sameFolder ? Lower(old) + "\\" : to).c_str());
    EXPECT_EQ(Tree(to), FillTree(c.expected, old)) << c.name << "\n" << Show(Tree(to));
    EXPECT_EQ(Rexx(), "dword:0") << c.name;
  }
}

}  // namespace
