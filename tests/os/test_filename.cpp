// FILENAME: special names, shell strings, path parts and joins, and the file operations.
#include <gtest/gtest.h>

#include <windows.h>
#include <share.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "tests/support/testfiles.h"
#include "tests/support/teststrings.h"

namespace {

// A system folder as expansion uses it: without its trailing backslash.
std::string Folder(int type) {
  std::string f = Str(OSYS::GetSystemPath(type));
  return f.substr(0, f.size() - 1);
}

TEST(FileName, ConstructionNormalises) {
  struct Case {
    const char* text;
    std::string expect;
  } cases[] = {
      {"C:/Temp/x/", "C:\\Temp\\x"},
      {"C:\\", "C:"},
      {"a\\\\", "a"},
      {"rel/dir\\f.txt", "rel\\dir\\f.txt"},
      {"", ""},
      {nullptr, "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(FILENAME(c.text)), c.expect) << c.text;
}

TEST(FileName, SpecialNames) {
  EXPECT_EQ(Str(FILENAME("<self>")), Str(OSYS::GetModuleName()));
  char temp[MAX_PATH];
  GetEnvironmentVariableA("TEMP", temp, sizeof temp);
  FILENAME a("<tmp>"), b("<TEMP>");
  for (const FILENAME* t : {&a, &b}) {
    EXPECT_EQ(STRING::Compare(Str(t->GetPath()).c_str(), FILENAME(temp).Text()), 0) << Str(*t);
    EXPECT_FALSE(t->Exists());
  }
  EXPECT_NE(Str(a), Str(b)) << "each temporary name is new";
  // Only the whole text is special.
  EXPECT_EQ(Str(FILENAME("x<self>")), "x<self>");
}

TEST(FileName, AssignmentTakesTheTextAsItIs) {
  FILENAME f;
  f = "%APPDATA%/x/";
  EXPECT_EQ(Str(f), "%APPDATA%\\x");
  f = STRING("<self>");
  EXPECT_EQ(Str(f), "<self>");
  FILENAME g("C:\\a");
  f = g;
  EXPECT_EQ(Str(f), "C:\\a");
}

TEST(FileName, PathParts) {
  struct Case {
    const char* text;
    std::string path, name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a", "b.txt"},
      {"C:\\b.txt", "C:", "b.txt"},
      {"C:b.txt", "C:", "b.txt"},
      {"b.txt", ".", "b.txt"},
      {"\\x", "", "x"},
      {"~\\x", "~", "x"},
      {"~x", "~", "x"},
      {"\\\\server\\share\\f", "\\\\server\\share", "f"},
  };
  for (const Case& c : cases) {
    FILENAME f;
    f = c.text;
    EXPECT_EQ(Str(f.GetPath()), c.path) << c.text;
    EXPECT_EQ(Str(f.GetName()), c.name) << c.text;
  }
  // A name that ends in a separator has an empty file-name part.
  FILENAME dir;
  dir = "C:\\a";
  dir.Append("\\");
  EXPECT_EQ(Str(dir.GetName()), "");
  EXPECT_EQ(Str(dir.GetPath()), "C:\\a");
}

TEST(FileName, IsAbsolute) {
  struct Case {
    const char* text;
    bool absolute;
  } cases[] = {{"C:\\a", true}, {"C:a", true},  {"\\a", true}, {"/a", true},
               {"~\\a", true},  {"a\\b", false}, {".\\a", false}, {"", false}};
  for (const Case& c : cases) {
    FILENAME f;
    f = c.text;
    EXPECT_EQ(f.IsAbsolute(), c.absolute) << c.text;
  }
}

TEST(FileName, Joins) {
  std::string appdata = Folder(5);
  struct Case {
    const char* dir;
    const char* name;
    std::string expect;
  } cases[] = {
      {"C:\\a\\", "b.txt", "C:\\a\\b.txt"},
      {"C:\\a", "\\b.txt", "\\b.txt"},
      {"C:\\a", "D:x", "D:x"},
      {"", "b.txt", ".\\b.txt"},
      {nullptr, "b.txt", ".\\b.txt"},
      {"C:/a/", "sub/b.txt", "C:\\a\\sub\\b.txt"},
      {"C:\\", "b.txt", "C:\\b.txt"},
      {"%APPDATA%", "x.ini", appdata + "\\x.ini"},
      {"C:\\a", "%APPDATA%\\x", appdata + "\\x"},
      {"C:\\a", "", "C:\\a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(FILENAME(STRING(c.dir), STRING(c.name))), c.expect)
        << (c.dir ? c.dir : "null") << " + " << c.name;

  struct Case3 {
    const char* dir;
    const char* sub;
    const char* name;
    std::string expect;
  } cases3[] = {
      {"C:\\a", "sub", "b.txt", "C:\\a\\sub\\b.txt"},
      {"C:\\a", ".", "b.txt", "C:\\a\\b.txt"},
      {"", "", "b.txt", ".\\b.txt"},
      {nullptr, "sub", "b.txt", ".\\sub\\b.txt"},
      {"C:\\a\\", "sub\\", "", "C:\\a\\sub"},
      {"C:\\a\\.\\.", "sub", "b", "C:\\a\\sub\\b"},
      {"C:\\a", "\\abs", "b", "\\abs\\b"},
  };
  for (const Case3& c : cases3)
    EXPECT_EQ(Str(FILENAME(STRING(c.dir), STRING(c.sub), STRING(c.name))), c.expect)
        << (c.dir ? c.dir : "null") << " + " << c.sub << " + " << c.name;
}

TEST(ShellStrings, BuiltInNamesExpandAtTheStartOnly) {
  std::string user = Str(OSYS::GetUserName());
  std::string docs = Folder(6);
  struct Case {
    const char* text;
    std::string expect;
  } cases[] = {
      {"%APPDATA%\\Vendor\\app.ini", Folder(5) + "\\Vendor\\app.ini"},
      {"$(APPDATA)\\Vendor", Folder(5) + "\\Vendor"},
      {"%appdata%/Vendor/", Folder(5) + "\\Vendor"},
      {"x\\%APPDATA%", "x\\%APPDATA%"},
      {"~\\notes.txt", docs + "\\notes.txt"},
      {"~notes.txt", "~notes.txt"},
      {"%USERPICTURES%", Folder(7)},
      {"%USERHOME%\\a", docs + "\\a"},
      {"%USERPROFILE%\\a", docs + "\\a"},
      {"%USERDOCUMENTS%\\a", Folder(14) + "\\a"},
      {"$(USERDESKTOP)\\a", Folder(8) + "\\a"},
      {"%ALLUSERAPPDATA%\\a", Folder(13) + "\\a"},
      {"%ALLUSERPROFILE%\\a", Folder(12) + "\\a"},
      {"C:\\Users\\%USERNAME%\\x", "C:\\Users\\" + user + "\\x"},
      {"C:\\%username%\\%UserName%", "C:\\" + user + "\\" + user},
      {"%NOSUCHSTRING%\\x", "%NOSUCHSTRING%\\x"},
      {"$x", "$x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(FILENAME(c.text)), c.expect) << c.text;
}

TEST(ShellStrings, DefinedStringsAndTheirOrder) {
  EXPECT_TRUE(FILENAME::ShellStringSet("%MYDIR%", "C:\\My Dir\\", 0));
  EXPECT_EQ(Str(FILENAME("%MYDIR%\\x")), "C:\\My Dir\\x");
  EXPECT_EQ(Str(FILENAME("$(MYDIR)\\x")), "C:\\My Dir\\x");
  EXPECT_TRUE(FILENAME::ShellStringSet("%MYDIR%", "D:\\Other", 7));
  EXPECT_EQ(Str(FILENAME("%MYDIR%\\x")), "D:\\Other\\x") << "redefinition replaces";

  // Where two names both begin a text, the longer value is tried first.
  EXPECT_TRUE(FILENAME::ShellStringSet("%DIR", "C:\\d", 0));
  EXPECT_TRUE(FILENAME::ShellStringSet("%DIR2", "C:\\dd\\longer", 0));
  EXPECT_EQ(Str(FILENAME("%DIR2\\x")), "C:\\dd\\longer\\x");
  EXPECT_EQ(Str(FILENAME("%DIR\\x")), "C:\\d\\x");

  // An entry without a value is ignored.
  EXPECT_TRUE(FILENAME::ShellStringSet("%EMPTY%", "", 0));
  EXPECT_EQ(Str(FILENAME("%EMPTY%\\x")), "%EMPTY%\\x");

  // 8 built-in and 4 defined entries so far; the table holds 32.
  int stored = 0;
  for (int i = 0; i < 40; i++) {
    char name[32];
    snprintf(name, sizeof name, "%%FILL%d%%", i);
    if (FILENAME::ShellStringSet(name, "C:\\fill", 0)) stored++;
  }
  EXPECT_EQ(stored, 32 - 12);
  EXPECT_EQ(Str(FILENAME("%FILL25%\\x")), "%FILL25%\\x") << "not stored when full";
  EXPECT_FALSE(FILENAME::ShellStringsInit()) << "already done";
}

// A fresh folder for the file operations.
std::string Fresh(const char* name) {
  std::string dir = Str(OSYS::GetCurrentDir()) + "\\" + name;
  OSYS::DeleteTree(dir.c_str(), "*.*", true);
  EXPECT_TRUE(OSYS::MakePath(dir.c_str()));
  return dir;
}

TEST(FileOperations, QueriesAndAttributes) {
  std::string dir = Fresh("fn_queries");
  std::string file = dir + "\\f.txt";
  WriteFile(file, "hello");
  FILENAME f(file.c_str()), d(dir.c_str()), missing((dir + "\\missing").c_str());
  EXPECT_TRUE(f.Exists());
  EXPECT_TRUE(d.Exists());
  EXPECT_FALSE(missing.Exists());
  EXPECT_FALSE(f.IsDirectory());
  EXPECT_TRUE(d.IsDirectory());
  EXPECT_FALSE(missing.IsDirectory());
  EXPECT_EQ(f.GetSize(), 5);
  EXPECT_EQ(missing.GetSize(), -1);
  EXPECT_EQ(missing.GetAttributes(), 0xFFFFFFFFu);

  EXPECT_TRUE(f.SetReadOnly(true));
  EXPECT_TRUE(f.GetAttributes() & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(f.Remove()) << "read-only files are not forced";
  EXPECT_TRUE(f.SetReadOnly(false));
  EXPECT_FALSE(f.GetAttributes() & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(missing.SetReadOnly(true));
  EXPECT_TRUE(f.SetAttributes(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(f.GetAttributes() & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(f.SetAttributes(FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(f.GetAttributes() & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(missing.SetAttributes(FILE_ATTRIBUTE_NORMAL));
}

void SetModTime(const std::string& file, int64_t unixSeconds) {
  HANDLE h = CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ULARGE_INTEGER t;
  t.QuadPart = (uint64_t)(unixSeconds + 11644473600LL) * 10000000ULL;
  FILETIME ft = {t.LowPart, t.HighPart};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
}

TEST(FileOperations, ModificationTimeIsCached) {
  std::string dir = Fresh("fn_time");
  std::string file = dir + "\\t.txt";
  WriteFile(file, "x");
  SetModTime(file, 1000000000);
  FILENAME f(file.c_str());
  EXPECT_EQ(f.GetModTime(), 1000000000);
  SetModTime(file, 1200000000);
  EXPECT_EQ(f.GetModTime(), 1000000000) << "from the cache";
  FILENAME copy(f);
  EXPECT_EQ(copy.GetModTime(), 1000000000) << "copies carry the cache";
  EXPECT_EQ(f.GetModTime(true), 1200000000);
  FILENAME fresh;
  fresh = file.c_str();
  EXPECT_EQ(fresh.GetModTime(), 1200000000);
  FILENAME missing((dir + "\\none").c_str());
  EXPECT_EQ(missing.GetModTime(), 0);
}

TEST(FileOperations, RemoveAndDirectories) {
  std::string dir = Fresh("fn_dirs");
  FILENAME sub((dir + "\\sub").c_str());
  EXPECT_TRUE(sub.MkDir());
  EXPECT_FALSE(sub.MkDir()) << "exists";
  WriteFile(dir + "\\sub\\f", "x");
  EXPECT_FALSE(sub.RmDir()) << "not empty";
  EXPECT_FALSE(sub.Remove()) << "a folder is no file";
  FILENAME f((dir + "\\sub\\f").c_str());
  EXPECT_TRUE(f.Remove());
  EXPECT_FALSE(f.Remove());
  EXPECT_TRUE(sub.RmDir());
  EXPECT_FALSE(sub.Exists());
}

TEST(FileOperations, CopyTo) {
  std::string dir = Fresh("fn_copy");
  std::string big(10000, 0), exact(8192, 0);
  for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 7);
  for (size_t i = 0; i < exact.size(); i++) exact[i] = (char)(i * 13);
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"big", big}, {"exact", exact}, {"empty", ""}, {"small", "abc"}};
  for (const Case& c : cases) {
    std::string src = dir + "\\" + c.name + ".src", dst = dir + "\\" + c.name + ".dst";
    WriteFile(src, c.data);
    EXPECT_TRUE(FILENAME(src.c_str()).CopyTo(dst.c_str(), false)) << c.name;
    EXPECT_EQ(ReadFile(dst), c.data) << c.name;
  }

  // Without overwrite an existing target fails and both files stay as they were.
  std::string a = dir + "\\a.txt", b = dir + "\\b.txt";
  WriteFile(a, "source");
  WriteFile(b, "target");
  EXPECT_FALSE(FILENAME(a.c_str()).CopyTo(b.c_str(), false));
  EXPECT_EQ(ReadFile(a), "source");
  EXPECT_EQ(ReadFile(b), "target");
  EXPECT_TRUE(FILENAME(a.c_str()).CopyTo(b.c_str(), true));
  EXPECT_EQ(ReadFile(b), "source");

  // A missing source leaves the target alone, and creates none.
  EXPECT_FALSE(FILENAME((dir + "\\none").c_str()).CopyTo(b.c_str(), true));
  EXPECT_EQ(ReadFile(b), "source");
  EXPECT_FALSE(FILENAME((dir + "\\none").c_str()).CopyTo((dir + "\\new").c_str(), true));
  EXPECT_FALSE(FILENAME((dir + "\\new").c_str()).Exists());
  EXPECT_FALSE(FILENAME(a.c_str()).CopyTo((dir + "\\nofolder\\x").c_str(), true));

  // Copying a file onto itself must not empty it.
  EXPECT_FALSE(FILENAME(a.c_str()).CopyTo(a.c_str(), true));
  EXPECT_FALSE(FILENAME(a.c_str()).CopyTo((dir + "\\.\\A.TXT").c_str(), true));
  EXPECT_EQ(ReadFile(a), "source");
}

TEST(FileOperations, RenameStaysInItsFolder) {
  std::string dir = Fresh("fn_rename");
  std::string x = dir + "\\x.txt";
  WriteFile(x, "x");
  EXPECT_TRUE(FILENAME(x.c_str()).Rename("D:\\other\\y.txt", false));
  EXPECT_EQ(ReadFile(dir + "\\y.txt"), "x");
  EXPECT_FALSE(FILENAME(x.c_str()).Exists());

  WriteFile(x, "new");
  EXPECT_FALSE(FILENAME(x.c_str()).Rename("y.txt", false)) << "target exists";
  EXPECT_EQ(ReadFile(dir + "\\y.txt"), "x");
  EXPECT_TRUE(FILENAME(x.c_str()).Rename("y.txt", true));
  EXPECT_EQ(ReadFile(dir + "\\y.txt"), "new");

  // A rename that cannot happen does not cost the existing target.
  EXPECT_FALSE(FILENAME((dir + "\\gone.txt").c_str()).Rename("y.txt", true));
  EXPECT_EQ(ReadFile(dir + "\\y.txt"), "new");
}

// Whether the file can be opened again for reading and for writing while `f` is open.
void OtherAccess(const std::string& name, bool* read, bool* write) {
  FILE* r = _fsopen(name.c_str(), "rb", _SH_DENYNO);
  FILE* w = _fsopen(name.c_str(), "ab", _SH_DENYNO);
  *read = r != nullptr;
  *write = w != nullptr;
  if (r) fclose(r);
  if (w) fclose(w);
}

TEST(FileOperations, ShareModesOfFsopen) {
  std::string dir = Fresh("fn_share");
  std::string name = dir + "\\s.txt";
  WriteFile(name, "12345");
  struct Case {
    const char* mode;
    int share;
    bool read, write;
  } cases[] = {
      {"r", -1, true, false}, {"r+", -1, false, false}, {"w", -1, false, false},
      {"a", -1, false, false}, {"r", _SH_DENYNO, true, true}, {"r", 0, true, true},
  };
  for (const Case& c : cases) {
    WriteFile(name, "12345");
    FILE* f = FILENAME::fsopen(name.c_str(), c.mode, c.share);
    ASSERT_NE(f, nullptr) << c.mode;
    bool read = false, write = false;
    OtherAccess(name, &read, &write);
    EXPECT_EQ(read, c.read) << c.mode << " " << c.share;
    EXPECT_EQ(write, c.write) << c.mode << " " << c.share;
    if (c.mode[0] == 'a') {
      EXPECT_EQ(ftell(f), 5L);
    }
    fclose(f);
  }
  EXPECT_EQ(FILENAME::fsopen(STRING(), "r"), nullptr);
  EXPECT_EQ(FILENAME::fsopen((dir + "\\missing").c_str(), "r"), nullptr);
}

}  // namespace
