// The copy journal: its text read back, a rollback that leaves a folder byte for byte as it was
// (new and existing folders, read-only and rewritten files), a commit, the recovery of a run
// that was never ended, and the failures: a file that cannot be put back, one that cannot be kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "core/strings.h"
#include "setup/copyjournal.h"
#include "setup/journalfolder.h"
#include "setup/namerules.h"
#include "tests/support/journalstandin.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpaths.h"

namespace {

const char kProduct[] = "OxlanJournalTest";

// Wine gives no owners and access lists as Windows does: the journal folders are described
// by the stand-in.
[[maybe_unused]] const bool gStandIn = (UseJournalFolderStandIn(), true);


void Write(const std::string& path, const std::string& text) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(f);
}

// Every file and folder below `dir` with its attributes, write time and contents.
void Snap(const std::string& dir, const std::string& rel, std::map<std::string, std::string>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = dir + "\\" + name, key = rel + name;
    std::string& entry = (*out)[key];
    entry = std::to_string(fd.dwFileAttributes);
    // A folder's time follows its entries; a file's must come back as it was.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Snap(path, key + "\\", out);
    } else {
      entry += " " + std::to_string(fd.ftLastWriteTime.dwLowDateTime);
      HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      char buffer[4096];
      DWORD n = 0;
      while (f != INVALID_HANDLE_VALUE && ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) entry.append(buffer, n);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  DWORD a = GetFileAttributesA(dir.c_str());
  out["<root>"] = a == INVALID_FILE_ATTRIBUTES ? "absent" : "present";
  Snap(dir, "", &out);
  return out;
}

std::string RunFolder(const char* product = kProduct) {
  return COPYJOURNAL::RunFolder(STRING(product)).Safe();
}

TEST(CopyJournalText, ReadBack) {
  const char* header = "OxLan setup journal 1\r\n";
  struct CASE {
    const char* what;
    std::string text;
    bool ok;
    size_t entries;
    bool service;
  } cases[] = {
      {"full", std::string(header) + "product P\r\ninstalldir C:\\P\r\nservice\r\ndir C:\\P\r\n"
               "new C:\\P\\a b.txt\r\nkept 7 C:\\P\\old file.txt\r\n", true, 3, true},
      {"a last line cut short", std::string(header) + "product P\r\nnew C:\\P\\a.txt\r\nkept 1 C:\\P\\b", true, 1, false},
      {"no header", "product P\r\nnew C:\\P\\a.txt\r\n", false, 0, false},
      {"header cut short", "OxLan setup jour", false, 0, false},
      {"empty", "", false, 0, false},
      {"unknown line", std::string(header) + "moved C:\\a\r\n", false, 0, false},
      {"kept without its copy", std::string(header) + "kept C:\\a\r\n", false, 0, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    JOURNALRUN run;
    EXPECT_EQ(COPYJOURNAL::Parse(STRING(c.text.c_str()), &run), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(run.Entries.size(), c.entries);
    EXPECT_EQ(run.ServiceStopped, c.service);
  }
  JOURNALRUN run;
  ASSERT_TRUE(COPYJOURNAL::Parse(STRING(cases[0].text.c_str()), &run));
  EXPECT_STREQ(run.Product.Safe(), "P");
  EXPECT_STREQ(run.InstallDir.Safe(), "C:\\P");
  EXPECT_EQ(run.Entries[1].Kind, JOURNALENTRY::NEWFILE);
  EXPECT_STREQ(run.Entries[1].Path.Safe(), "C:\\P\\a b.txt");
  EXPECT_EQ(run.Entries[2].Kind, JOURNALENTRY::KEPTFILE);
  EXPECT_STREQ(run.Entries[2].Kept.Safe(), "7");
  EXPECT_STREQ(run.Entries[2].Path.Safe(), "C:\\P\\old file.txt");
}

class CopyJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = CurrentDir() + "\\journal-run";
    dir = root + "\\Product";
    RemoveTree(root);
    RemoveTree(RunFolder());
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
  }
  void TearDown() override {
    RemoveTree(root);
    RemoveTree(RunFolder());
  }
  // An earlier installation: two files, one read-only, one in a subfolder, one left alone.
  void EarlierInstallation() {
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    Write(dir + "\\a.txt", "old a\n");
    Write(dir + "\\ro.txt", "old read-only\n");
    SetFileAttributesA((dir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Write(dir + "\\sub\\old.txt", "old sub\n");
    Write(dir + "\\user.txt", "the user's own\n");
  }
  // What a copy does, each write announced first.
  void Copy(COPYJOURNAL& journal) {
    for (const char* name : {"a.txt", "ro.txt", "new.txt", "deep\\er\\x.txt", "sub\\old.txt", "a.txt"}) {
      std::string path = dir + "\\" + name;
      ASSERT_TRUE(journal.Prepare(STRING(path.c_str()))) << name;
      // The folders of the path, as the extraction makes them.
      for (size_t at = path.find('\\', root.size() + 1); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
      Write(path, std::string("new ") + name);
    }
    // A folder entry of the archive ends with a separator.
    ASSERT_TRUE(journal.Prepare(STRING((dir + "\\empty/").c_str())));
    CreateDirectoryA((dir + "\\empty").c_str(), nullptr);
  }
  std::string root, dir;
};

// New into a missing folder and over an earlier installation: the rollback leaves the folder
// (or its absence) exactly as before and removes the run folder.
TEST_F(CopyJournalTest, RollbackRestoresByteForByte) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "update" : "new");
    SetUp();
    if (earlier) EarlierInstallation();
    auto before = Snapshot(dir);
    COPYJOURNAL journal;
    ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
    Copy(journal);
    ASSERT_NE(Snapshot(dir), before);
    EXPECT_TRUE(journal.Rollback());
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_FALSE(Exists(RunFolder()));
  }
}

TEST_F(CopyJournalTest, CommitKeepsTheNewFilesAndRemovesTheRunFolder) {
  EarlierInstallation();
  COPYJOURNAL journal;
  ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
  ASSERT_TRUE(Exists(RunFolder() + "\\journal"));
  Copy(journal);
  auto copied = Snapshot(dir);
  journal.Commit();
  EXPECT_EQ(Snapshot(dir), copied);
  EXPECT_FALSE(Exists(RunFolder()));
  // Nothing is left to undo.
  bool service = true;
  STRING installDir;
  EXPECT_FALSE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
}

// A run that never ended (the process died) is undone by the next start of the same product;
// the unfinished run of another product stays as it is.
TEST_F(CopyJournalTest, RecoverUndoesARunThatNeverEnded) {
  const char* other = "OxlanJournalOther";
  RemoveTree(RunFolder(other));
  EarlierInstallation();
  auto before = Snapshot(dir);
  {
    COPYJOURNAL otherRun;
    ASSERT_TRUE(otherRun.Begin(STRING(other), STRING((root + "\\Other").c_str())));
    ASSERT_TRUE(otherRun.Prepare(STRING((root + "\\Other\\o.txt").c_str())));
    COPYJOURNAL journal;
    ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
    journal.ServiceStopped();
    Copy(journal);
  }  // neither rolled back nor committed: as after a crash
  ASSERT_NE(Snapshot(dir), before);

  bool service = false;
  STRING installDir;
  EXPECT_TRUE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
  EXPECT_TRUE(service);
  EXPECT_STREQ(installDir.Safe(), dir.c_str());
  EXPECT_EQ(Snapshot(dir), before);
  EXPECT_FALSE(Exists(RunFolder()));
  EXPECT_TRUE(Exists(RunFolder(other) + "\\journal"));
  EXPECT_FALSE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
  RemoveTree(RunFolder(other));
}

// A group announced ahead (one flushed write) and then written only in part before the run
// died: the next start puts everything back, the announced files that never came included, and
// an existing file of the group is still kept aside by its own Prepare.
TEST_F(CopyJournalTest, AGroupAnnouncedAheadIsUndoneAfterACrash) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "update" : "new");
    SetUp();
    if (earlier) EarlierInstallation();
    auto before = Snapshot(dir);
    {
      COPYJOURNAL journal;
      ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
      std::vector<STRING> group;
      for (const char* name : {"a.txt", "new.txt", "deep/er/x.txt", "deep/er/y.txt", "sub/never.txt", "empty/"})
        group.push_back(STRING((dir + "\\" + name).c_str()));
      ASSERT_TRUE(journal.Expect(group));
      for (const char* name : {"a.txt", "new.txt", "deep\\er\\x.txt"}) {
        std::string path = dir + "\\" + name;
        ASSERT_TRUE(journal.Prepare(STRING(path.c_str()))) << name;
        for (size_t at = path.find('\\', root.size() + 1); at != std::string::npos; at = path.find('\\', at + 1))
          CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        Write(path, std::string("new ") + name);
      }
    }  // neither rolled back nor committed: as after a crash
    ASSERT_NE(Snapshot(dir), before);
    bool service = false;
    STRING installDir;
    EXPECT_TRUE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_FALSE(Exists(RunFolder()));
  }
}

// A second start while the copy still runs leaves that copy alone, and cannot begin one of its own.
TEST_F(CopyJournalTest, ARunningCopyIsLeftAlone) {
  EarlierInstallation();
  COPYJOURNAL journal;
  ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
  ASSERT_TRUE(journal.Prepare(STRING((dir + "\\new.txt").c_str())));
  Write(dir + "\\new.txt", "being copied");
  bool service = false;
  STRING installDir;
  EXPECT_FALSE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
  EXPECT_TRUE(Exists(dir + "\\new.txt"));
  COPYJOURNAL second;
  EXPECT_FALSE(second.Begin(STRING(kProduct), STRING(dir.c_str())));
  EXPECT_TRUE(journal.Rollback());
  EXPECT_FALSE(Exists(dir + "\\new.txt"));
  EXPECT_FALSE(Exists(RunFolder()));
}

// A file whose old contents cannot be read is not overwritten: Prepare refuses it.
TEST_F(CopyJournalTest, AFileThatCannotBeKeptIsRefused) {
  EarlierInstallation();
  COPYJOURNAL journal;
  ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
  HANDLE locked = CreateFileA((dir + "\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(journal.Prepare(STRING((dir + "\\a.txt").c_str())));
  CloseHandle(locked);
  EXPECT_TRUE(journal.Rollback());
}

// A file that cannot be put back now (it is open) is left to the next restart: the kept copy
// stays in the run folder as the source of the delayed move, and the rollback says so.
TEST_F(CopyJournalTest, AFileThatCannotBePutBackWaitsForTheRestart) {
  EarlierInstallation();
  COPYJOURNAL journal;
  ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
  ASSERT_TRUE(journal.Prepare(STRING((dir + "\\a.txt").c_str())));
  Write(dir + "\\a.txt", "new a");
  HANDLE open = CreateFileA((dir + "\\a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(journal.Rollback());
  CloseHandle(open);
  EXPECT_TRUE(Exists(RunFolder() + "\\kept\\1"));
  EXPECT_FALSE(Exists(RunFolder() + "\\journal"));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  std::string pending(65536, '\0');
  DWORD size = (DWORD)pending.size();
  LONG rc = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, (BYTE*)&pending[0], &size);
  RegCloseKey(key);
  ASSERT_EQ(rc, ERROR_SUCCESS);
  pending.resize(size);
  for (char& c : pending)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  std::string kept = RunFolder() + "\\kept\\1";
  for (char& c : kept)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  EXPECT_NE(pending.find(kept), std::string::npos) << pending;
}

// The trust decision over descriptors as Windows hands them out: owner, each kind of access
// entry, inherited-only entries, links and files.
TEST(JournalFolderTrust, DecidesByOwnerAccessListAndKind) {
  const DWORD dir = FILE_ATTRIBUTE_DIRECTORY;
  struct CASE {
    const char* what;
    DWORD attributes;
    const char* sddl;
    const char* distrust;  // the start of the reason; null when trusted
  } cases[] = {
      {"as this program makes it", dir, kAdministratorsFolder, nullptr},
      {"the made list with a default owner of SYSTEM", dir, "O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", nullptr},
      {"users may read", dir, "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", nullptr},
      {"creator owner for what it holds", dir, "O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)", nullptr},
      {"users denied", dir, "O:BAD:(D;OICI;FA;;;BU)(A;OICI;FA;;;BA)", nullptr},
      {"owned by a user", dir, kUsersFolder, "owned by S-1-5-21-1-2-3-1001"},
      {"owned by the current user's kind of SID", dir, "O:S-1-5-21-0-0-0-1000D:P(A;;FA;;;BA)", "owned by"},
      {"users may create folders (the inherited list of the data folder)", dir,
       "O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;CI;0x116;;;BU)", "S-1-5-32-545 may write"},
      {"users may write to what it holds", dir, "O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;BU)", "S-1-5-32-545 may write"},
      {"everyone generic write", dir, "O:BAD:(A;;GW;;;WD)(A;;FA;;;BA)", "S-1-1-0 may write"},
      {"authenticated users may change the list", dir, "O:BAD:(A;;WD;;;AU)(A;;FA;;;BA)", "S-1-5-11 may write"},
      {"an empty access list: nobody may", dir, "O:BAD:P", nullptr},
      {"a link", dir | FILE_ATTRIBUTE_REPARSE_POINT, kAdministratorsFolder, "a link"},
      {"a file", FILE_ATTRIBUTE_ARCHIVE, kAdministratorsFolder, "not a folder"},
      {"missing", INVALID_FILE_ATTRIBUTES, kAdministratorsFolder, "missing"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string sd = SecurityDescriptor(c.sddl);
    ASSERT_FALSE(sd.empty()) << c.sddl;
    STRING why = JOURNALFOLDER::Distrust(c.attributes, sd.data());
    if (!c.distrust) {
      EXPECT_TRUE(why.IsNull()) << why.Safe();
    } else {
      EXPECT_EQ(std::string(why.Safe()).substr(0, strlen(c.distrust)), c.distrust);
    }
  }
  EXPECT_STREQ(JOURNALFOLDER::Distrust(FILE_ATTRIBUTE_DIRECTORY, nullptr).Safe(), "no readable security descriptor");
  // No access list at all lets everybody do everything.
  std::string administrators = SecurityDescriptor("O:BA");
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  ASSERT_TRUE(GetSecurityDescriptorOwner((PSECURITY_DESCRIPTOR)&administrators[0], &owner, &defaulted));
  SECURITY_DESCRIPTOR open;
  ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&open, owner, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
  EXPECT_STREQ(JOURNALFOLDER::Distrust(FILE_ATTRIBUTE_DIRECTORY, &open).Safe(), "no access list: everybody may write");
}

// The run folder's name made of any IniKey is one plain name of its own.
TEST(CopyJournalNames, FolderNameIsAlwaysAPlainName) {
  struct CASE {
    const char* key;
    const char* name;
  } cases[] = {
      {"Notely", "Notely"}, {"", "setup"},        {".", "_"},          {"..", "__"},
      {"...", "___"},       {"CON", "_CON"},      {"nul.txt", "_nul.txt"}, {"com1", "_com1"},
      {"LPT9.log", "_LPT9.log"}, {"a\\b", "a_b"},  {"..\\..\\x", ".._.._x"},
      {"C:\\Windows", "C__Windows"}, {"a/b", "a_b"}, {"key. ", "key__"}, {"x*?<>|\"", "x______"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.key);
    STRING name = COPYJOURNAL::FolderName(STRING(c.key));
    EXPECT_STREQ(name.Safe(), c.name);
    EXPECT_TRUE(NAMERULES::IsInsideName(name));
    EXPECT_EQ(name.Pos("\\"), -1);
    EXPECT_EQ(name.Pos("/"), -1);
  }
}

// A journal is obeyed only when everything it names is what a copy of the product can write.
TEST(CopyJournalText, RefusesWhatACopyCannotHaveWritten) {
  const std::string head = "OxLan setup journal 1\r\nproduct P\r\ninstalldir C:\\Apps\\P\r\n";
  struct CASE {
    const char* what;
    std::string lines;
    const char* refusal;  // the start of the reason; null when obeyed
  } cases[] = {
      {"a copy's journal", "dir C:\\Apps\r\ndir C:\\Apps\\P\r\nnew C:\\Apps\\P\\a.txt\r\n"
                           "kept 12 C:\\Apps\\P\\sub\\b.txt\r\nservice\r\n", nullptr},
      {"a file elsewhere", "new C:\\Windows\\victim.txt\r\n", "'C:\\Windows\\victim.txt' lies outside"},
      {"a file above", "new C:\\Apps\\a.txt\r\n", "'C:\\Apps\\a.txt' lies outside"},
      {"climbing out", "new C:\\Apps\\P\\..\\..\\victim.txt\r\n", "'C:\\Apps\\P\\..\\..\\victim.txt' lies outside"},
      {"a prefix only", "new C:\\Apps\\Prime\\a.txt\r\n", "'C:\\Apps\\Prime\\a.txt' lies outside"},
      {"a kept file elsewhere", "kept 1 D:\\data\\x.txt\r\n", "'D:\\data\\x.txt' lies outside"},
      {"a folder beside", "dir C:\\Other\r\n", "'C:\\Other' lies outside"},
      {"the drive", "dir C:\\\r\n", "'C:\\' lies outside"},
      {"a relative path", "new a.txt\r\n", "'a.txt' lies outside"},
      {"a kept name with a path", "kept ..\\..\\x C:\\Apps\\P\\a.txt\r\n", "the kept name '..\\..\\x'"},
      {"a kept name not a number", "kept 1a C:\\Apps\\P\\a.txt\r\n", "the kept name '1a'"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    JOURNALRUN run;
    ASSERT_TRUE(COPYJOURNAL::Parse(STRING((head + c.lines).c_str()), &run));
    STRING why = COPYJOURNAL::Refusal(run, STRING("p"));
    if (!c.refusal) {
      EXPECT_TRUE(why.IsNull()) << why.Safe();
    } else {
      EXPECT_EQ(std::string(why.Safe()).substr(0, strlen(c.refusal)), c.refusal) << why.Safe();
    }
  }
  for (const char* installDir : {"C:\\", "Apps\\P", "C:\\Apps\\..\\Windows"}) {
    JOURNALRUN run;
    ASSERT_TRUE(COPYJOURNAL::Parse(STRING(("OxLan setup journal 1\r\nproduct P\r\ninstalldir " +
                                           std::string(installDir) + "\r\n").c_str()), &run));
    EXPECT_FALSE(COPYJOURNAL::Refusal(run, STRING("P")).IsNull()) << installDir;
  }
  JOURNALRUN run;
  ASSERT_TRUE(COPYJOURNAL::Parse(STRING(head.c_str()), &run));
  EXPECT_FALSE(COPYJOURNAL::Refusal(run, STRING("Q")).IsNull());
}

// A forged journal in a trusted run folder (what a tampered or damaged one would say): the
// recovery refuses it as a whole, changes nothing, and leaves the journal to look at.
TEST_F(CopyJournalTest, AForgedJournalIsRefusedAsAWhole) {
  EarlierInstallation();
  std::string victim = root + "\\victim.txt", moved = root + "\\moved.txt";
  Write(victim, "the victim's");
  Write(moved, "stays where it is");
  auto before = Snapshot(root);
  std::string folder = RunFolder();
  CreateDirectoryA(COPYJOURNAL::BaseFolder().Safe(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "\\kept").c_str(), nullptr);
  Write(folder + "\\kept\\1", "the planter's");
  // Its first entries are a copy's own: even those are not undone.
  Write(folder + "\\journal", "OxLan setup journal 1\r\nproduct " + std::string(kProduct) + "\r\ninstalldir " +
                                  dir + "\r\nnew " + dir + "\\a.txt\r\nkept 1 " + victim + "\r\nnew " + moved +
                                  "\r\nservice\r\n");
  bool service = false;
  STRING installDir;
  EXPECT_FALSE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
  EXPECT_FALSE(service);
  EXPECT_EQ(Snapshot(root), before);
  EXPECT_TRUE(Exists(folder + "\\journal"));
  EXPECT_TRUE(Exists(folder + "\\kept\\1"));
}

// Run folders that someone else could have written to: a user's folder with a journal, a
// link to a folder elsewhere, a file in the run folder's place. None is read or deleted
// through; the copy journals in a folder of a new name, and the planted things stay.
TEST_F(CopyJournalTest, APlantedRunFolderIsNeitherUsedNorDeletedThrough) {
  std::string folder = RunFolder();
  std::string outside = root + "\\outside";
  enum PLANT { USERS, LINK, PLAINFILE } kinds[] = {USERS, LINK, PLAINFILE};
  for (auto kind : kinds) {
    SCOPED_TRACE(kind == USERS ? "a user's folder" : kind == LINK ? "a link" : "a file");
    SetUp();
    EarlierInstallation();
    CreateDirectoryA(outside.c_str(), nullptr);
    Write(outside + "\\keep.txt", "outside");
    Write(outside + "\\journal", "OxLan setup journal 1\r\nproduct " + std::string(kProduct) + "\r\ninstalldir " +
                                     dir + "\r\nnew " + dir + "\\a.txt\r\n");
    CreateDirectoryA(COPYJOURNAL::BaseFolder().Safe(), nullptr);
    if (kind == USERS) {
      CreateDirectoryA(folder.c_str(), nullptr);
      Write(folder + "\\keep.txt", "the user's");
      Write(folder + "\\journal", ReadFile(outside + "\\journal"));
      PlantAsUsersFolder(folder);
    } else if (kind == LINK) {
      ASSERT_TRUE(MakeHostLink(outside, folder));
      ASSERT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    } else {
      Write(folder, "a file");
    }
    auto before = Snapshot(dir);
    bool service = false;
    STRING installDir;
    EXPECT_FALSE(COPYJOURNAL::Recover(STRING(kProduct), &service, &installDir));
    EXPECT_EQ(Snapshot(dir), before);
    {
      COPYJOURNAL journal;
      ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
      Copy(journal);
      EXPECT_TRUE(journal.Rollback());
    }
    EXPECT_EQ(Snapshot(dir), before);
    {
      COPYJOURNAL journal;
      ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
      Copy(journal);
      journal.Commit();
    }
    EXPECT_EQ(ReadFile(outside + "\\keep.txt"), "outside");
    EXPECT_TRUE(Exists(outside + "\\journal"));
    if (kind == USERS) {
      EXPECT_EQ(ReadFile(folder + "\\keep.txt"), "the user's");
    }
    if (kind == PLAINFILE) {
      EXPECT_EQ(ReadFile(folder), "a file");
    }
    ForgetPlantedFolders();
    if (kind == LINK) {
      ASSERT_TRUE(RunHostShell("rm -f '" + UnixPath(folder) + "'"));
    }
    DeleteFileA(folder.c_str());
    RemoveTree(outside);
  }
}

// A completed run leaves no empty folder of run folders behind: what stays there belongs to
// another run.
TEST_F(CopyJournalTest, TheFolderOfRunFoldersGoesWhenEmpty) {
  {
    COPYJOURNAL journal;
    ASSERT_TRUE(journal.Begin(STRING(kProduct), STRING(dir.c_str())));
    Copy(journal);
    journal.Commit();
  }
  std::string base = COPYJOURNAL::BaseFolder().Safe();
  if (Exists(base)) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "\\*").c_str(), &fd);
    int entries = 0;
    if (h != INVALID_HANDLE_VALUE) {
      do entries += strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..");
      while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    EXPECT_GT(entries, 0) << base << " was left empty";
  }
}

}  // namespace
