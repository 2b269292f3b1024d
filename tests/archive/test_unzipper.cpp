// The Windows side of extraction: the Win32 target (attributes, MS-DOS times, replacing files,
// volumes) and UNZIPPER (listing, protected and ask lists, ancestors, failures). Runs under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/unzipper.h"
#include "archive/zipreader.h"
#include "archive/zipresult.h"
#include "archive/ziptarget_win32.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "tests/archive/zipbuilder.h"
#include "tests/archive/ziptesthelpers.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpaths.h"
#include "tests/support/teststrings.h"

namespace {

// A fresh folder below the test's working directory.
std::string Fresh(const std::string& name) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string dir = std::string(cwd) + "\\unz_" + name;
  RemoveTree(dir);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

void Write(const std::string& path, const std::string& data, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(path, std::ios::binary) << data;
  SetFileAttributesA(path.c_str(), attributes);
}

int Reader(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  return ZipReaderMain((int)argv.size(), argv.data());
}

TEST(ZipWin32Target, AttributesTimesAndReplacingFiles) {
  std::string dir = Fresh("attributes");
  ZIPBUILDER b;
  ZIPBUILDENTRY& locked = b.Add("locked.txt", "new content", 8);
  locked.externalAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  locked.dosDate = (uint16_t)((2003 - 1980) << 9 | 7 << 5 | 14);
  locked.dosTime = (uint16_t)(9 << 11 | 30 << 5 | 20 / 2);
  b.Add("readonly.txt", "ro", 0).externalAttributes = FILE_ATTRIBUTE_READONLY;
  b.Add("docs/read me.txt", "spaces", 8);
  std::string zip = dir + "\\a.zip";
  ASSERT_TRUE(b.Save(zip));
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  // An older read-only, hidden copy is replaced all the same.
  Write(out + "\\locked.txt", "old", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(Reader({"unzip", "-qq", zip, "*", "-d", out}), ZIP_OK);

  EXPECT_EQ(ReadFile(out + "\\locked.txt"), "new content");
  EXPECT_EQ(GetFileAttributesA((out + "\\locked.txt").c_str()),
            (DWORD)(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA((out + "\\readonly.txt").c_str()), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
  // Wine's drives are NTFS: the space stays.
  EXPECT_EQ(ReadFile(out + "\\docs\\read me.txt"), "spaces");

  FILETIME local, expected, actual;
  ASSERT_TRUE(DosDateTimeToFileTime(locked.dosDate, locked.dosTime, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &expected));
  HANDLE h = CreateFileA((out + "\\locked.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  GetFileTime(h, nullptr, nullptr, &actual);
  CloseHandle(h);
  EXPECT_EQ(CompareFileTime(&actual, &expected), 0);
}

TEST(ZipWin32Target, VolumesAndTraversal) {
  struct {
    const char* path;
    const char* root;
  } roots[] = {{"C:\\Program Files\\X", "C:\\"}, {"d:", "d:\\"}, {"\\\\srv\\share\\dir\\x", "\\\\srv\\share\\"},
               {"\\\\srv", "\\\\srv\\"}, {"relative\\dir", ""}};
  for (const auto& r : roots) EXPECT_EQ(ZIPWIN32TARGET::VolumeRoot(r.path), r.root) << r.path;
  ZIPWIN32TARGET target;
  EXPECT_EQ(target.FileSystemName("C:\\windows"), "NTFS");

  std::string dir = Fresh("traversal");
  ZIPBUILDER b;
  b.Add("../escaped.txt", "x", 0);
  b.Add("..\\escaped2.txt", "x", 0);
  b.Add("C:\\escaped3.txt", "x", 0);
  b.Add((dir + "\\escaped4.txt").c_str(), "x", 0);
  b.Add("inside.txt", "ok", 0);
  std::string zip = dir + "\\t.zip";
  ASSERT_TRUE(b.Save(zip));
  std::string out = dir + "\\out";
  EXPECT_EQ(Reader({"unzip", "-qq", zip, "*", "-d", out}), ZIP_REFUSED);
  EXPECT_EQ(ReadFile(out + "\\inside.txt"), "ok");
  for (const char* name : {"\\escaped.txt", "\\escaped2.txt", "\\escaped4.txt"}) EXPECT_FALSE(Exists(dir + name)) << name;
  EXPECT_FALSE(Exists("C:\\escaped3.txt"));
}

TEST(ZipWin32Target, ArchiveNameFallbackAndMissing) {
  std::string dir = Fresh("fallback");
  ZIPBUILDER b;
  b.Add("f.txt", "f", 0);
  ASSERT_TRUE(b.Save(dir + "\\payload.zip"));
  EXPECT_EQ(Reader({"unzip", "-qq", dir + "\\payload", "f.txt", "-d", dir + "\\out"}), ZIP_OK);
  EXPECT_EQ(ReadFile(dir + "\\out\\f.txt"), "f");
  EXPECT_EQ(Reader({"unzip", "-v", dir + "\\nothing"}), ZIP_NOTFOUND);
}

// Answers every message box of this process, recording caption and text.
class BOXANSWERER {
 public:
  explicit BOXANSWERER(int answer) : answer_(answer), thread_([this] { Loop(); }) {}
  ~BOXANSWERER() {
    stop_ = true;
    thread_.join();
  }
  void SetAnswer(int answer) { answer_ = answer; }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> seen;
    seen.swap(seen_);
    return seen;
  }

 private:
  void Loop() {
    while (!stop_) {
      HWND box = FindWindowA("#32770", nullptr);
      DWORD pid = 0;
      if (box) GetWindowThreadProcessId(box, &pid);
      if (box && pid == GetCurrentProcessId() && IsWindowVisible(box)) {
        char caption[256] = "", text[1024] = "";
        GetWindowTextA(box, caption, sizeof caption);
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.push_back(std::string(caption) + "|" + text);
        }
        PostMessageA(box, WM_COMMAND, (WPARAM)answer_.load(), 0);
        Sleep(300);
      }
      Sleep(20);
    }
  }
  std::atomic<int> answer_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::thread thread_;
};

class Unzipper : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gResourceModule || gResourceModule == gInstance)
      gResourceModule = LoadLibraryExA(WinPath(OXLAN_BIN_DIR "/setupenglish.dll").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(gResourceModule, nullptr);
  }
  void SetUp() override { dir = Fresh(testing::UnitTest::GetInstance()->current_test_info()->name()); }
  std::string Archive(const ZIPBUILDER& b) {
    std::string zip = dir + "\\payload.fil";
    EXPECT_TRUE(b.Save(zip));
    return zip;
  }
  std::string dir;
};

TEST_F(Unzipper, ListingFirstNextTotal) {
  ZIPBUILDER b;
  b.Add("a/", "", 0);
  b.Add("a\\b.txt", "0123456789", 8);  // stored with a backslash
  for (int i = 0; i < 400; i++) b.Add("many/" + std::to_string(i), "xy", 0);
  UNZIPPER u(Archive(b).c_str(), "", "");
  EXPECT_EQ(u.Total(), 10 + 800);
  char name[260];
  EXPECT_EQ(u.First(name), 0);
  EXPECT_STREQ(name, "a/");
  EXPECT_EQ(u.Next(name), 10);
  EXPECT_STREQ(name, "a/b.txt");
  int count = 0;
  while (u.Next(name), name[0]) count++;
  EXPECT_EQ(count, 400);
  EXPECT_EQ(u.Next(name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(u.First(name), 0);  // rewinds
  EXPECT_STREQ(name, "a/");

  ZIPBUILDER dirsOnly;
  dirsOnly.Add("x/", "", 0);
  dirsOnly.Add("x/y/", "", 0);
  UNZIPPER d(Archive(dirsOnly).c_str(), "", "");
  EXPECT_EQ(d.Total(), 0);
  int proceeded = -1;
  EXPECT_TRUE(d.Extract("x/y/", (dir + "\\out").c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
  EXPECT_TRUE(Exists(dir + "\\out\\x\\y"));
}

TEST_F(Unzipper, MissingArchiveAssertsAndListsNothing) {
  int before = gAssertFailures;
  UNZIPPER u((dir + "\\none.fil").c_str(), "", "");
  EXPECT_EQ(gAssertFailures, before + 1);
  EXPECT_STREQ(gLastAssertion, "error==FALSE");
  EXPECT_EQ(u.Total(), 0);
  char name[260] = "x";
  EXPECT_EQ(u.First(name), 0);
  EXPECT_STREQ(name, "");
  int proceeded = -1;
  EXPECT_FALSE(u.Extract("a.txt", dir.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
}

TEST_F(Unzipper, CreatesAncestorsAndReportsFailures) {
  ZIPBUILDER b;
  b.Add("a/b.txt", "deep", 8);
  ZIPBUILDENTRY& bad = b.Add("bad.txt", SampleText(5000), 8);
  bad.overrideCrc = true;
  bad.crc = 1;
  b.Add("../up.txt", "x", 0);
  UNZIPPER u(Archive(b).c_str(), "", "");
  std::string dest = dir + "\\X\\Y\\Z";
  int proceeded = -1;
  EXPECT_TRUE(u.Extract("a/b.txt", dest.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
  EXPECT_EQ(ReadFile(dest + "\\a\\b.txt"), "deep");
  proceeded = -1;
  EXPECT_FALSE(u.Extract("bad.txt", dest.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
  EXPECT_FALSE(u.Extract("../up.txt", dest.c_str(), nullptr));
  EXPECT_FALSE(Exists(dir + "\\X\\Y\\up.txt"));
  EXPECT_FALSE(u.Extract("no such entry", dest.c_str(), nullptr));
  // Repeated extraction of the same entry (the copy step retries) works.
  EXPECT_TRUE(u.Extract("a/b.txt", dest.c_str(), nullptr));
}

TEST_F(Unzipper, ExactNamesAreNotPatterns) {
  ZIPBUILDER b;
  b.Add("data1.txt", "one", 0);
  b.Add("data[1].txt", "bracket", 0);
  b.Add("twice.txt", "first", 0);
  b.Add("twice.txt", "last", 0);
  UNZIPPER u(Archive(b).c_str(), "", "");
  std::string out = dir + "\\out";
  EXPECT_TRUE(u.Extract("data[1].txt", out.c_str(), nullptr));
  EXPECT_EQ(ReadFile(out + "\\data[1].txt"), "bracket");
  EXPECT_FALSE(Exists(out + "\\data1.txt"));
  // Of two entries with one name the last one is the file.
  EXPECT_TRUE(u.Extract("twice.txt", out.c_str(), nullptr));
  EXPECT_EQ(ReadFile(out + "\\twice.txt"), "last");
}

TEST_F(Unzipper, ProtectedFilesStayWhenTheyExist) {
  ZIPBUILDER b;
  for (const char* n : {"KIV.INI", "kiv6.ini", "sub/file.txt", "other.txt"}) b.Add(n, std::string("archive ") + n, 0);
  UNZIPPER u(Archive(b).c_str(), "", "kiv*.ini;never overwrite|sub\\file.txt");
  std::string out = dir + "\\out";
  const char* names[] = {"KIV.INI", "kiv6.ini", "sub/file.txt", "other.txt"};
  // Nothing exists yet: everything is extracted.
  for (const char* n : names) {
    int proceeded = -1;
    EXPECT_TRUE(u.Extract(n, out.c_str(), &proceeded)) << n;
    EXPECT_EQ(proceeded, 1) << n;
  }
  EXPECT_EQ(ReadFile(out + "\\kiv6.ini"), "archive kiv6.ini");
  for (const char* n : {"\\KIV.INI", "\\kiv6.ini", "\\sub\\file.txt", "\\other.txt"}) Write(out + n, "user's");
  for (const char* n : names) {
    int proceeded = -1;
    EXPECT_TRUE(u.Extract(n, (out + "\\").c_str(), &proceeded)) << n;
    EXPECT_EQ(proceeded, std::string(n) == "other.txt" ? 1 : 0) << n;
  }
  EXPECT_EQ(ReadFile(out + "\\KIV.INI"), "user's");
  EXPECT_EQ(ReadFile(out + "\\kiv6.ini"), "user's");
  EXPECT_EQ(ReadFile(out + "\\sub\\file.txt"), "user's");
  EXPECT_EQ(ReadFile(out + "\\other.txt"), "archive other.txt");
}

TEST_F(Unzipper, AskListQuestions) {
  ZIPBUILDER b;
  for (const char* n : {"standard.cfg", "plain.cfg", "x.ini", "fresh.cfg"}) b.Add(n, std::string("archive ") + n, 0);
  UNZIPPER u(Archive(b).c_str(), "standard.cfg;the standard configuration|plain.cfg|*.ini|fresh.cfg", "");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  for (const char* n : {"\\standard.cfg", "\\plain.cfg", "\\x.ini"}) Write(out + n, "user's");
  BOXANSWERER answerer(IDNO);

  int proceeded = -1;
  EXPECT_TRUE(u.Extract("standard.cfg", out.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 0);
  EXPECT_EQ(ReadFile(out + "\\standard.cfg"), "user's");
  std::vector<std::string> seen = answerer.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].substr(0, seen[0].find('|')), "Replace file?");
  EXPECT_NE(seen[0].find("The file the standard configuration already exists"), std::string::npos) << seen[0];

  answerer.SetAnswer(IDYES);
  EXPECT_TRUE(u.Extract("plain.cfg", out.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
  EXPECT_EQ(ReadFile(out + "\\plain.cfg"), "archive plain.cfg");
  seen = answerer.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("The file plain.cfg already exists"), std::string::npos) << seen[0];

  // A wildcard in the ask list never matches; an entry whose file is missing is not asked.
  EXPECT_TRUE(u.Extract("x.ini", out.c_str(), &proceeded));
  EXPECT_EQ(ReadFile(out + "\\x.ini"), "archive x.ini");
  EXPECT_TRUE(u.Extract("fresh.cfg", out.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 1);
  EXPECT_TRUE(answerer.Take().empty());
}

TEST_F(Unzipper, EveryEntryOneByOne) {
  const int n = 3000;
  ZIPBUILDER b;
  for (int i = 0; i < n; i++) b.Add("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt", SampleText(200, (unsigned)i), 8);
  UNZIPPER u(Archive(b).c_str(), "", "");
  EXPECT_EQ(u.Total(), n * 200);
  std::string out = dir + "\\out";
  char name[260];
  int done = 0;
  for (u.First(name); name[0]; u.Next(name)) done += u.Extract(name, out.c_str(), nullptr) ? 1 : 0;
  EXPECT_EQ(done, n);
  EXPECT_EQ(ReadFile(out + "\\d7\\f2997.txt"), SampleText(200, 2997));
}

// The files below `dir`, relative, "\\"-separated, in the order found.
std::vector<std::string> FilesBelow(const std::string& dir, const std::string& relative = "") {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + (relative.empty() ? "" : "\\" + relative) + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::string& f : FilesBelow(dir, path)) files.push_back(f);
    } else {
      files.push_back(path);
    }
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return files;
}

// Files are made a few entries ahead of the one being written; nothing of that may show: an
// extraction stopped early leaves only what was extracted, files that exist are touched in
// their turn only, and the owner's checks see the disk as it was.
class MadeAhead : public Unzipper {
 protected:
  // Entries "d0/f0.txt", "d0/f1.txt" ..., three to a folder.
  std::string Payload(int count) {
    ZIPBUILDER b;
    for (int i = 0; i < count; i++) b.Add(Name(i), "content " + std::to_string(i), i % 2 ? 8 : 0);
    return Archive(b);
  }
  static std::string Name(int i) { return "d" + std::to_string(i / 3) + "/f" + std::to_string(i) + ".txt"; }
  static std::string Path(const std::string& dest, int i) {
    return dest + "\\d" + std::to_string(i / 3) + "\\f" + std::to_string(i) + ".txt";
  }
  // Extracts the first `count` entries in order, as the copy step does.
  static void ExtractFirst(UNZIPPER& u, const std::string& dest, int count) {
    char name[260];
    u.First(name);
    for (int i = 0; i < count && name[0]; i++, u.Next(name)) {
      int proceeded = -1;
      EXPECT_TRUE(u.Extract(name, dest.c_str(), &proceeded)) << name;
      EXPECT_EQ(proceeded, 1) << name;
    }
  }
};

TEST_F(MadeAhead, StoppedExtractionLeavesOnlyWhatWasExtracted) {
  std::string zip = Payload(40);
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  CreateDirectoryA((out + "\\d4").c_str(), nullptr);
  // Files of later entries that exist already, one of them read-only.
  Write(Path(out, 12), "older 12");
  Write(Path(out, 14), "older 14", FILE_ATTRIBUTE_READONLY);
  {
    UNZIPPER u(zip.c_str(), "", "");
    ExtractFirst(u, out, 10);
    EXPECT_EQ(ReadFile(Path(out, 9)), "content 9");
  }
  std::vector<std::string> files = FilesBelow(out);
  EXPECT_EQ(files.size(), 12u);
  for (int i = 0; i < 10; i++) EXPECT_EQ(ReadFile(Path(out, i)), "content " + std::to_string(i)) << i;
  EXPECT_EQ(ReadFile(Path(out, 12)), "older 12");
  EXPECT_EQ(ReadFile(Path(out, 14)), "older 14");

  // In full, the existing ones are replaced in their turn.
  {
    UNZIPPER u(zip.c_str(), "", "");
    ExtractFirst(u, out, 40);
  }
  EXPECT_EQ(FilesBelow(out).size(), 40u);
  for (int i = 0; i < 40; i++) EXPECT_EQ(ReadFile(Path(out, i)), "content " + std::to_string(i)) << i;
}

TEST_F(MadeAhead, NewDestinationDropsTheOldOnesFiles) {
  std::string zip = Payload(30);
  UNZIPPER u(zip.c_str(), "", "");
  char name[260];
  u.First(name);
  for (int i = 0; name[0]; i++, u.Next(name)) EXPECT_TRUE(u.Extract(name, (dir + (i < 5 ? "\\a" : "\\b")).c_str(), nullptr));
  EXPECT_EQ(FilesBelow(dir + "\\a").size(), 5u);
  EXPECT_EQ(FilesBelow(dir + "\\b").size(), 25u);
  EXPECT_EQ(ReadFile(Path(dir + "\\b", 29)), "content 29");
}

TEST_F(MadeAhead, ListedEntriesAreDecidedOnTheDiskAsItWas) {
  // Entries 4 and 6 are protected and 5 is on the ask list; none of their files exists, so all
  // are extracted without a question. Made ahead, they would have looked present.
  std::string zip = Payload(12);
  UNZIPPER u(zip.c_str(), "d1/f5.txt", "d1/f4.txt|d2/*");
  BOXANSWERER answerer(IDNO);
  std::string out = dir + "\\out";
  ExtractFirst(u, out, 12);
  for (int i = 0; i < 12; i++) EXPECT_EQ(ReadFile(Path(out, i)), "content " + std::to_string(i)) << i;
  EXPECT_TRUE(answerer.Take().empty());
}

TEST_F(MadeAhead, GuardHearsOfEachFileBeforeItIsMade) {
  std::string zip = Payload(20);
  struct GUARDLOG {
    std::vector<std::string> asked;
    std::vector<std::string> present;  // asked about a file that was already there
  } context;
  UNZIPPER u(zip.c_str(), "", "");
  u.SetGuard(
      [](void* c, const char* target) {
        GUARDLOG& context = *static_cast<GUARDLOG*>(c);
        context.asked.push_back(target);
        if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) context.present.push_back(target);
        // Entry 9 may not be written.
        return std::string(target).find("f9.txt") == std::string::npos;
      },
      &context);
  std::string out = dir + "\\out";
  char name[260];
  u.First(name);
  for (int i = 0; name[0]; i++, u.Next(name)) EXPECT_EQ(u.Extract(name, out.c_str(), nullptr), i != 9) << i;
  EXPECT_FALSE(Exists(Path(out, 9)));
  EXPECT_EQ(FilesBelow(out).size(), 19u);
  EXPECT_TRUE(context.present.empty()) << context.present[0];
  // Once each, in the order of the entries; the refused one once more in its turn.
  std::vector<std::string> expected, asked = context.asked;
  for (int i = 0; i < 20; i++) expected.push_back(out + "\\" + Name(i));
  auto again = std::find(std::find(asked.begin(), asked.end(), expected[9]) + 1, asked.end(), expected[9]);
  ASSERT_NE(again, asked.end());
  asked.erase(again);
  EXPECT_EQ(asked, expected);
}

TEST_F(MadeAhead, SameNameTwiceInARow) {
  ZIPBUILDER b;
  b.Add("first.txt", "1", 0);
  for (int i = 0; i < 6; i++) b.Add(i % 2 ? "Same.txt" : "same.TXT", "version " + std::to_string(i), 8);
  b.Add("last.txt", "2", 0);
  std::string out = dir + "\\out";
  ASSERT_TRUE(b.Save(dir + "\\same.zip"));
  EXPECT_EQ(Reader({"unzip", "-qq", dir + "\\same.zip", "*", "-d", out}), ZIP_OK);
  EXPECT_EQ(FilesBelow(out).size(), 3u);
  EXPECT_EQ(ReadFile(out + "\\same.txt"), "version 5");
  EXPECT_EQ(ReadFile(out + "\\last.txt"), "2");
}

// An archive naming one path as a file and as a folder ("def", then "def/foo"; and the other
// way round) gives the same files, results and messages on every run: the entries' order
// decides, never the thread that makes files ahead. Filler entries before them keep the
// files-ahead thread busy.
TEST_F(MadeAhead, FileAndFolderOfOneNameGiveOneResult) {
  struct Order {
    const char* name;
    std::vector<std::string> entries;
    std::vector<bool> results;  // of each entry's extraction
    const char* file;           // the path that is a file afterwards
  } orders[] = {
      {"file first", {"def", "def/foo", "zz.txt"}, {true, false, true}, "def"},
      {"folder first", {"def/foo", "def", "zz.txt"}, {true, false, true}, "def\\foo"},
  };
  for (const Order& order : orders) {
    ZIPBUILDER b;
    for (int i = 0; i < 6; i++) b.Add("a" + std::to_string(i) + ".txt", "filler", 8);
    for (const std::string& e : order.entries) b.Add(e, "entry " + e, 8);
    std::string zip = dir + "\\order.zip";
    ASSERT_TRUE(b.Save(zip));
    std::string first;
    for (int run = 0; run < 20; run++) {
      std::string out = dir + "\\run" + std::to_string(run);
      RemoveTree(out);
      UNZIPPER u(zip.c_str(), "", "");
      char name[260];
      std::string outcome;
      u.First(name);
      for (int i = 0; name[0]; i++, u.Next(name)) {
        bool ok = u.Extract(name, out.c_str(), nullptr);
        outcome += std::string(name) + (ok ? " ok\n" : " failed\n");
        if (i >= 6) {
          EXPECT_EQ(ok, order.results[(size_t)i - 6]) << order.name << " " << name;
        }
      }
      for (const std::string& f : FilesBelow(out)) outcome += f + "=" + ReadFile(out + "\\" + f) + "\n";
      if (run == 0) first = outcome;
      EXPECT_EQ(outcome, first) << order.name << ", run " << run;
      EXPECT_EQ(ReadFile(out + "\\" + order.file), "entry " + order.entries[0]) << order.name;
    }
  }
}

// An entry whose name leads out of the destination is refused before anything is done for
// it: the guard (the journal) never hears of it, no file is made ahead for it, and the file
// of that name outside stays as it was; the entries around it are extracted.
TEST_F(MadeAhead, RefusedEntryTouchesNothing) {
  ZIPBUILDER b;
  for (int i = 0; i < 4; i++) b.Add("f" + std::to_string(i) + ".txt", "x", 0);
  b.Add("../victim.txt", "payload", 0);
  b.Add("sub/../../victim.txt", "payload", 0);
  b.Add("..\\dummy.tmp", "payload", 0);
  b.Add("last.txt", "y", 0);
  std::string zip = Archive(b);
  std::string out = dir + "\\out";
  Write(dir + "\\victim.txt", "victim");
  Write(dir + "\\dummy.tmp", "victim");
  std::vector<std::string> asked;
  UNZIPPER u(zip.c_str(), "", "");
  u.SetGuard(
      [](void* c, const char* target) {
        static_cast<std::vector<std::string>*>(c)->push_back(target);
        return true;
      },
      &asked);
  char name[260];
  u.First(name);
  for (int i = 0; name[0]; i++, u.Next(name)) {
    int proceeded = -1;
    bool refused = i >= 4 && i <= 6;
    EXPECT_EQ(u.WrittenName(name, out.c_str()).IsNull(), refused) << name;
    EXPECT_EQ(u.Extract(name, out.c_str(), &proceeded), !refused) << name;
    EXPECT_EQ(proceeded, refused ? 0 : 1) << name;
  }
  EXPECT_EQ(ReadFile(dir + "\\victim.txt"), "victim");
  EXPECT_EQ(ReadFile(dir + "\\dummy.tmp"), "victim");
  EXPECT_EQ(ReadFile(out + "\\last.txt"), "y");
  EXPECT_EQ(asked.size(), 5u);
  for (const std::string& target : asked)
    EXPECT_EQ(target.find(".."), std::string::npos) << "the guard heard of " << target;
}

// The lists and the guard see the name an entry is written under: "cfg.ini;1" is written as
// cfg.ini (so ProtectedFiles=cfg.ini protects it), "ab:c.txt" as ab_c.txt.
TEST_F(Unzipper, OneNamePerEntry) {
  ZIPBUILDER b;
  b.Add("cfg.ini;1", "new settings", 0);
  b.Add("ab:c.txt", "colon", 0);
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  Write(out + "\\cfg.ini", "the user's settings");
  std::vector<std::string> asked;
  UNZIPPER u(Archive(b).c_str(), "", "cfg.ini;settings");
  u.SetGuard(
      [](void* c, const char* target) {
        static_cast<std::vector<std::string>*>(c)->push_back(target);
        return true;
      },
      &asked);
  EXPECT_EQ(Str(u.WrittenName("cfg.ini;1", out.c_str())), "cfg.ini");
  EXPECT_EQ(Str(u.WrittenName("ab:c.txt", out.c_str())), "ab_c.txt");
  EXPECT_EQ(Str(u.WrittenName("docs/", out.c_str())), "docs/");
  int proceeded = -1;
  EXPECT_TRUE(u.Extract("cfg.ini;1", out.c_str(), &proceeded));
  EXPECT_EQ(proceeded, 0) << "protected by its written name";
  EXPECT_EQ(ReadFile(out + "\\cfg.ini"), "the user's settings");
  EXPECT_TRUE(u.Extract("ab:c.txt", out.c_str(), &proceeded));
  EXPECT_EQ(ReadFile(out + "\\ab_c.txt"), "colon");
  EXPECT_EQ(asked, std::vector<std::string>{out + "\\ab_c.txt"});
}

}  // namespace
