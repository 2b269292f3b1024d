// The rules the removal applies to what a record names: which folders a tree deletion may
// empty, protected names, the vendor folder, the program group with its sub-folders, and the
// fields of the feedback mail, and what happens to files that cannot be deleted at once (the
// name checks themselves: test_namerules).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/stringarray.h"
#include "setup/runoutcome.h"
#include "uninstall/leftovers.h"
#include "uninstall/removalworker.h"
#include "uninstall/uninstallfeedback.h"
#include "tests/support/testfolders.h"

namespace {

// What the installation protects is protected at removal in every form ProtectedFiles takes:
// a name, a "name;display name", a wildcard pattern, a path with "\" or "/"; and, as records
// have always been read, a bare file name protects that name in every folder.
TEST(RemovalRules, ProtectedNamesAsAtInstallation) {
  struct Case {
    const char* entry;
    const char* protect;
    bool kept;
  } cases[] = {
      {"data\\b.ini", "B.INI", true},
      {"data/b.ini", "x.dat|b.ini|", true},
      {"b.ini", "B.INI", true},
      {"a.exe", "B.INI", false},
      {"b.ini\\a.exe", "B.INI", false},
      {"a.exe", "", false},
      {"a.exe", "||", false},
      {"data\\b.ini", "data\\b.ini", true},
      {"data/b.ini", "DATA\\B.INI;your settings", true},
      {"notely.ini", "notely.ini;your settings", true},
      {"notely.ini", "x;notely.ini", false},  // the display name protects nothing
      {"data/c.note", "data\\*.note", true},
      {"data/c.notes", "data\\*.note", false},
      {"kiv6.ini", "kiv*.ini", true},
      {"sub/KIV.INI", "kiv?.ini|kiv*.ini", true},
      {"other/c.note", "data\\*.note", false},
      {"a.exe", ";a.exe", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(REMOVAL::IsProtectedEntry(c.entry, c.protect), c.kept) << c.entry << " / " << c.protect;
  EXPECT_STREQ(REMOVAL::EntryFileName("C:b.ini").Safe(), "b.ini");
  EXPECT_STREQ(REMOVAL::EntryFileName("a/b\\c.txt").Safe(), "c.txt");
}

void Touch(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
}

// The group of shortcuts made in sub-folders: each sub-folder goes with its shortcuts, and the
// group with them, unless the user put something else there.
TEST(RemovalRules, ProgramGroupWithItsSubFolders) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  const std::string group = std::string(cwd) + "\\rm_group";
  const char* const shortcuts[] = {"Demo.LNK", "Home.URL", "Docs\\Manual.LNK",
                                   "Docs\\Deep\\Guide.LNK", "~Tools\\~Edit.LNK"};
  const char names[] = "Demo|Home|Docs\\Manual|Docs/Deep/Guide|~Tools\\~Edit";
  struct Case {
    const char* userFile;          // left in the group by the user, or null
    std::vector<const char*> kept;  // what remains besides the user's file
  } cases[] = {
      {nullptr, {}},
      {"Docs\\notes.txt", {"Docs"}},
      {"Docs\\Deep\\notes.txt", {"Docs\\Deep"}},
      {"Other\\x.LNK", {}},
  };
  for (const Case& c : cases) {
    const std::string what = c.userFile ? c.userFile : "(nothing else)";
    for (const char* s : shortcuts) Touch(group + "\\" + s);
    if (c.userFile) Touch(group + "\\" + c.userFile);
    REMOVAL::RemoveProgramGroup(group.c_str(), names);
    for (const char* s : shortcuts) EXPECT_FALSE(Exists(group + "\\" + s)) << s << " / " << what;
    EXPECT_FALSE(Exists(group + "\\~Tools")) << what;
    EXPECT_EQ(Exists(group), c.userFile != nullptr) << what;
    for (const char* k : c.kept) EXPECT_TRUE(Exists(group + "\\" + k)) << k << " / " << what;
    if (!c.userFile) continue;
    EXPECT_TRUE(Exists(group + "\\" + c.userFile)) << what;
    std::string user = group + "\\" + c.userFile;
    DeleteFileA(user.c_str());
    // Cleared by hand for the next case.
    for (size_t at = user.rfind('\\'); at > group.size(); at = user.rfind('\\', at - 1))
      RemoveDirectoryA(user.substr(0, at).c_str());
    RemoveDirectoryA(group.c_str());
    ASSERT_FALSE(Exists(group)) << what;
  }
}

TEST(RemovalRules, VendorFolderOfTheKey) {
  struct Case {
    const char* key;
    const char* vendor;
  } cases[] = {
      {"Postwarden", "Ferox"}, {"POSTWARDEN2", "Ferox"}, {"postwardenX", "Ferox"},
      {"Postwarde", "OxLan"},  {"KIV6", "OxLan"},        {"XPostwarden", "OxLan"},
  };
  for (const Case& c : cases) EXPECT_STREQ(REMOVAL::VendorFolder(c.key).Safe(), c.vendor) << c.key;
}

TEST(RemovalRules, FeedbackMailFields) {
  struct Case {
    const char* setting;
    const char* version;
    bool usable;
    const char* sender;
    const char* host;
    const char* subject;
  } cases[] = {
      {"feedback@example.org;smtp.example.org", "6.01", true, "anonymous@example.org",
       "smtp.example.org", "KIV6 V6.01 uninstall"},
      {"a@b.example@c;127.0.0.1:2525;extra", "", true, "anonymous@b.example", "127.0.0.1:2525",
       "KIV6 V0.00 uninstall"},
      {"feedback@example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"feedback.example.org;smtp.example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"feedback@example.org;localhost", "6.01", false, nullptr, nullptr, nullptr},
      {";smtp.example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"", "6.01", false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    FEEDBACKMAIL mail;
    bool usable = ComposeUninstallFeedback(c.setting, "KIV6", c.version, &mail);
    EXPECT_EQ(usable, c.usable) << c.setting;
    if (!usable || !c.usable) continue;
    EXPECT_STREQ(mail.Sender.Safe(), c.sender) << c.setting;
    EXPECT_STREQ(mail.Host.Safe(), c.host) << c.setting;
    EXPECT_STREQ(mail.Subject.Safe(), c.subject) << c.setting;
  }
}

// PendingFileRenameOperations in lower case, each entry followed by "|".
std::string Pending() {
  HKEY key;
  std::vector<char> data(1 << 20);
  DWORD size = (DWORD)data.size() - 2;
  std::string all;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, (BYTE*)data.data(),
                         &size) == ERROR_SUCCESS)
      all.assign(data.data(), size);
    RegCloseKey(key);
  }
  for (char& c : all) c = c ? (char)tolower((unsigned char)c) : '|';
  return all;
}

bool Scheduled(const std::string& pending, const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  return pending.find(lower + "|") != std::string::npos;
}

// A file held open waits for the restart and so does its folder, after it; a folder that holds
// anything else stays as it is; a file of the first instance waits for its end instead, and its
// folder with it.
TEST(RemovalRules, FilesThatCannotGoNow) {
  const std::string top = CurrentDir() + "\\rm_leftovers";
  RemoveTree(top);
  for (const char* f : {"held\\open.dat", "mixed\\open.dat", "mixed\\user.txt", "setup.exe"})
    Touch(top + "\\" + f);
  std::vector<HANDLE> open;
  for (const char* f : {"held\\open.dat", "mixed\\open.dat", "setup.exe"})
    open.push_back(CreateFileA((top + "\\" + f).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  for (HANDLE h : open) ASSERT_NE(h, INVALID_HANDLE_VALUE);

  LEFTOVERS leftovers;
  leftovers.HeldByFirstInstance(STRING(top.c_str()), {STRING("SETUP.EXE")});
  for (const char* f : {"held\\open.dat", "mixed\\open.dat", "setup.exe", "gone.txt"})
    EXPECT_TRUE(leftovers.RemoveFile(STRING((top + "\\" + f).c_str()))) << f;
  for (const char* f : {"held", "mixed"}) leftovers.RemoveFolder(STRING((top + "\\" + f).c_str()));
  leftovers.RemoveFolder(STRING(top.c_str()));
  EXPECT_TRUE(leftovers.Complete());
  EXPECT_TRUE(leftovers.HasDeferred());
  EXPECT_TRUE(RUNOUTCOME::RestartNeeded());

  std::string pending = Pending();
  EXPECT_TRUE(Scheduled(pending, top + "\\held\\open.dat"));
  EXPECT_TRUE(Scheduled(pending, top + "\\held"));
  EXPECT_TRUE(Scheduled(pending, top + "\\mixed\\open.dat"));
  EXPECT_FALSE(Scheduled(pending, top + "\\mixed")) << "the user's file keeps its folder";
  EXPECT_FALSE(Scheduled(pending, top + "\\setup.exe")) << "the first instance's file waits for it";
  EXPECT_FALSE(Scheduled(pending, top)) << "its folder too";
  std::string lower = top;
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  EXPECT_LT(pending.find(lower + "\\held\\open.dat|"), pending.find(lower + "\\held|"))
      << "the folder after its file";

  // The first instance has ended: its file goes, and the folder with it once the rest is gone.
  CloseHandle(open[2]);
  leftovers.RemoveDeferred();
  EXPECT_FALSE(Exists(top + "\\setup.exe"));
  EXPECT_FALSE(leftovers.HasDeferred());
  EXPECT_FALSE(Scheduled(Pending(), top + "\\setup.exe"));
  EXPECT_TRUE(Exists(top)) << "the folder still holds what waits for the restart and the user's file";
  for (int i = 0; i < 2; i++) CloseHandle(open[i]);
  RemoveTree(top);
}

}  // namespace
