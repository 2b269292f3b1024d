// The directory functions: post-order listing, MakePath, DeleteTree and CopyTree, and that
// linked folders (prepared by make_links.sh in "links") are never entered.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/teststrings.h"

namespace {

std::string Here() { return Str(OSYS::GetCurrentDir()); }

// A fresh tree: d\sub\f.txt, d\g.txt (and whatever `extra` adds below d).
std::string Tree(const char* name, std::initializer_list<const char*> extra = {}) {
  std::string d = Here() + "\\" + name;
  RemoveTree(d);
  EXPECT_FALSE(Exists(d)) << d;
  EXPECT_TRUE(OSYS::MakePath((d + "\\sub").c_str()));
  WriteFile(d + "\\sub\\f.txt", "f");
  WriteFile(d + "\\g.txt", "g");
  for (const char* e : extra) {
    std::string p = d + "\\" + e;
    if (p.back() == '\\')
      OSYS::MakePath(p.c_str());
    else
      WriteFile(p, e);
  }
  return d;
}

std::vector<std::string> List(const std::string& dir, const char* pattern, bool recursive,
                              int* count) {
  STRINGARRAY list(16);
  *count = OSYS::ListFiles(dir.c_str(), pattern, &list, recursive);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); i++) out.push_back(Str(*list.GetItem(i)).substr(dir.size()));
  return out;
}

int IndexOf(const std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : (int)(it - v.begin());
}

TEST(ListFiles, PostOrder) {
  std::string d = Tree("ls_tree", {"sub\\deeper\\", "sub\\deeper\\h.txt", ".hidden\\",
                                   ".hidden\\x.txt"});
  int count = 0;
  std::vector<std::string> all = List(d, "*.*", true, &count);
  std::set<std::string> expect = {"\\sub\\f.txt", "\\g.txt", "\\sub", "\\sub\\deeper",
                                  "\\sub\\deeper\\h.txt"};
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), expect);
  EXPECT_EQ(count, 5) << "folders count, the dot folder is skipped";
  EXPECT_LT(IndexOf(all, "\\sub\\f.txt"), IndexOf(all, "\\sub"));
  EXPECT_LT(IndexOf(all, "\\sub\\deeper"), IndexOf(all, "\\sub"));
  EXPECT_LT(IndexOf(all, "\\sub\\deeper\\h.txt"), IndexOf(all, "\\sub\\deeper"));

  // Counting only gives the same number.
  EXPECT_EQ(OSYS::ListFiles(d.c_str(), "*.*", nullptr, true), 5);

  std::vector<std::string> flat = List(d, "*.*", false, &count);
  EXPECT_EQ(flat, std::vector<std::string>{"\\g.txt"});
  EXPECT_EQ(count, 1);

  // Only folders that match the pattern are entered.
  std::vector<std::string> txt = List(d, "*.txt", true, &count);
  EXPECT_EQ(txt, std::vector<std::string>{"\\g.txt"});
  EXPECT_EQ(OSYS::ListFiles((d + "\\missing").c_str(), "*.*", nullptr, true), 0);
}

TEST(ListFiles, LinkedFoldersAreListedNotEntered) {
  std::string links = Here() + "\\links";
  ASSERT_TRUE(Exists(links + "\\outside\\keep.txt")) << "make_links.sh has not run";
  ASSERT_TRUE(GetFileAttributesA((links + "\\tree\\dirlink").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  int count = 0;
  std::vector<std::string> all = List(links + "\\tree", "*.*", true, &count);
  std::set<std::string> expect = {"\\f.txt", "\\sub", "\\sub\\g.txt", "\\dirlink", "\\sub\\deeplink"};
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), expect);
  EXPECT_EQ(count, 5);
}

// Names an editor leaves ("~$notes.docx") or that look like shell strings are files of the
// folder, never read again as user paths.
const char* const kOddNames[] = {"~$notes.docx", "~WRL0001.tmp", "~sub\\~inner.txt",
                                 "%USERNAME%.txt", "$(APPDATA).txt", "%APPDATA%"};

TEST(ListFiles, NamesAreJoinedToTheirFolderAsFound) {
  std::string d = Tree("ls_odd", {"~sub\\"});
  for (const char* name : kOddNames) WriteFile(d + "\\" + name, name);
  STRINGARRAY list(16);
  OSYS::ListFiles(d.c_str(), "*", &list, true);
  std::set<std::string> found;
  for (int i = 0; i < list.Count(); i++) {
    std::string entry = Str(*list.GetItem(i));
    EXPECT_EQ(entry.rfind(d + "\\", 0), 0u) << entry << " is not in its folder";
    found.insert(entry.rfind(d, 0) == 0 ? entry.substr(d.size()) : entry);
  }
  std::set<std::string> expect = {"\\sub\\f.txt", "\\g.txt", "\\sub", "\\~sub"};
  for (const char* name : kOddNames) expect.insert(std::string("\\") + name);
  EXPECT_EQ(found, expect);
}

TEST(TreeOperations, OddNamesAreCopiedAndRemovedInsideTheTree) {
  std::string d = Tree("dt_odd", {"~sub\\"});
  for (const char* name : kOddNames) WriteFile(d + "\\" + name, name);
  // A file of the same name in the current directory is no part of the tree.
  WriteFile("~$notes.docx", "stays");
  std::string copy = Here() + "\\ct_odd";
  RemoveTree(copy);
  int failures = gAssertFailures;
  EXPECT_TRUE(OSYS::CopyTree(d.c_str(), copy.c_str(), "*.*", true, false));
  EXPECT_EQ(gAssertFailures, failures) << gLastAssertion;
  for (const char* name : kOddNames) EXPECT_EQ(ReadFile(copy + "\\" + name), name) << name;
  OSYS::DeleteTree(d.c_str(), "*.*", true);
  EXPECT_FALSE(Exists(d));
  EXPECT_EQ(ReadFile("~$notes.docx"), "stays");
  DeleteFileA("~$notes.docx");
}

TEST(MakePath, CreatesEveryMissingFolder) {
  std::string base = Here() + "\\mp_base";
  RemoveTree(base);
  EXPECT_TRUE(OSYS::MakePath((base + "\\a\\b\\c").c_str()));
  EXPECT_TRUE(FILENAME((base + "\\a\\b\\c").c_str()).IsDirectory());
  EXPECT_TRUE(OSYS::MakePath((base + "\\a\\b\\c").c_str())) << "existing";
  EXPECT_TRUE(OSYS::MakePath((base + "/x/y/").c_str()));
  EXPECT_TRUE(FILENAME((base + "\\x\\y").c_str()).IsDirectory());
  WriteFile(base + "\\file", "x");
  EXPECT_FALSE(OSYS::MakePath((base + "\\file\\sub").c_str()));
  EXPECT_FALSE(OSYS::MakePath((base + "\\file").c_str()));
  // Relative to the current directory.
  EXPECT_TRUE(OSYS::MakePath("mp_base\\rel\\dir"));
  EXPECT_TRUE(Exists(base + "\\rel\\dir"));
}

TEST(DeleteTree, RemovesTheTree) {
  std::string d = Tree("dt_all");
  EXPECT_EQ(OSYS::DeleteTree(d.c_str(), "*.*", true), 2) << "sub and d";
  EXPECT_FALSE(Exists(d));
}

TEST(DeleteTree, KeepsReadOnlyFilesAndTheirFolders) {
  std::string d = Tree("dt_ro", {"sub\\ro.txt", "other\\", "other\\o.txt"});
  ASSERT_TRUE(FILENAME((d + "\\sub\\ro.txt").c_str()).SetReadOnly(true));
  EXPECT_EQ(OSYS::DeleteTree(d.c_str(), "*.*", true), 3);
  EXPECT_TRUE(Exists(d + "\\sub\\ro.txt"));
  EXPECT_FALSE(Exists(d + "\\sub\\f.txt"));
  EXPECT_FALSE(Exists(d + "\\g.txt"));
  EXPECT_FALSE(Exists(d + "\\other")) << "a folder emptied completely goes";
  EXPECT_TRUE(Exists(d + "\\sub"));
  FILENAME((d + "\\sub\\ro.txt").c_str()).SetReadOnly(false);
}

TEST(DeleteTree, PatternAndFlatDelete) {
  std::string d = Tree("dt_flat");
  // Without recursion only the top folder's files go; the folder itself stays while not empty.
  EXPECT_EQ(OSYS::DeleteTree(d.c_str(), "*.*", false), 1);
  EXPECT_FALSE(Exists(d + "\\g.txt"));
  EXPECT_TRUE(Exists(d + "\\sub\\f.txt"));
  EXPECT_TRUE(Exists(d));
}

TEST(DeleteTree, NeverFollowsALinkedFolder) {
  std::string links = Here() + "\\links";
  ASSERT_TRUE(Exists(links + "\\outside\\keep.txt")) << "make_links.sh has not run";
  OSYS::DeleteTree((links + "\\tree").c_str(), "*.*", true);
  EXPECT_FALSE(Exists(links + "\\tree\\f.txt"));
  EXPECT_FALSE(Exists(links + "\\tree\\sub\\g.txt"));
  // Neither folder link (at the top and deeper) took its target along.
  EXPECT_EQ(ReadFile(links + "\\outside\\keep.txt"), "keep\n") << "deleted through a link";

  // A link given as the folder to delete: its target's files stay.
  OSYS::DeleteTree((links + "\\toplink").c_str(), "*.*", true);
  EXPECT_TRUE(Exists(links + "\\outside\\keep.txt")) << "deleted through the link";
}

TEST(CopyTree, CopiesAndKeepsExisting) {
  std::string d = Tree("ct_src", {"sub\\deeper\\", "sub\\deeper\\h.txt", "empty\\"});
  std::string e = Here() + "\\ct_dst";
  RemoveTree(e);
  EXPECT_TRUE(OSYS::CopyTree(d.c_str(), e.c_str(), "*.*", true, false));
  EXPECT_EQ(ReadFile(e + "\\sub\\f.txt"), "f");
  EXPECT_EQ(ReadFile(e + "\\g.txt"), "g");
  EXPECT_EQ(ReadFile(e + "\\sub\\deeper\\h.txt"), "sub\\deeper\\h.txt");
  EXPECT_TRUE(FILENAME((e + "\\empty").c_str()).IsDirectory());

  WriteFile(e + "\\g.txt", "changed");
  WriteFile(d + "\\sub\\f.txt", "f2");
  // Keeping existing files: the changed target stays, the result reports the skipped copy.
  EXPECT_FALSE(OSYS::CopyTree(d.c_str(), e.c_str(), "*.*", true, true));
  EXPECT_EQ(ReadFile(e + "\\g.txt"), "changed");
  EXPECT_EQ(ReadFile(e + "\\sub\\f.txt"), "f");
  EXPECT_TRUE(OSYS::CopyTree(d.c_str(), e.c_str(), "*.*", true, false));
  EXPECT_EQ(ReadFile(e + "\\g.txt"), "g");
  EXPECT_EQ(ReadFile(e + "\\sub\\f.txt"), "f2");

  // Without recursion only the top folder's files are copied.
  std::string flat = Here() + "\\ct_flat";
  RemoveTree(flat);
  EXPECT_TRUE(OSYS::CopyTree(d.c_str(), flat.c_str(), "*.*", false, false));
  EXPECT_TRUE(Exists(flat + "\\g.txt"));
  EXPECT_FALSE(Exists(flat + "\\sub"));
}

}  // namespace
