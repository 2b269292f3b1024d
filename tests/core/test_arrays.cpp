#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "tests/support/testfiles.h"
#include "tests/support/teststrings.h"

namespace {

std::string Join(STRINGARRAY& a) {
  std::string out;
  for (int i = 0; i < a.Count(); i++) out += (i ? "," : "") + Str(a.GetItem(i));
  return out;
}

TEST(DynArray, GrowsPastCapacity) {
  STRINGARRAY a(64);
  for (int i = 0; i < 65; i++) a.Add(STRING(i));
  EXPECT_EQ(a.Count(), 65);
  EXPECT_EQ(Str(a.GetItem(64)), "64");
  for (int i = 0; i < 1000; i++) a.Insert(0, STRING("front"));
  EXPECT_EQ(a.Count(), 1065);
  EXPECT_EQ(Str(a.GetItem(1064)), "64");
}

TEST(DynArray, InsertDeleteSwapAndIndexChecks) {
  STRINGARRAY a(2);
  a.Add(STRING("a"));
  a.Add(STRING("c"));
  a.Insert(1, STRING("b"));
  EXPECT_EQ(Join(a), "a,b,c");
  a.DeleteItem(1);
  EXPECT_EQ(Join(a), "a,c");
  a.Swap(0, 1);
  EXPECT_EQ(Join(a), "c,a");

  int before = gAssertFailures;
  EXPECT_EQ(a.GetItem(-1), nullptr);
  EXPECT_EQ(a.GetItem(a.Count()), nullptr);
  a.Insert(5, STRING("x"));
  a.DeleteItem(2);
  a.Swap(0, 9);
  EXPECT_EQ(gAssertFailures - before, 5);
  EXPECT_EQ(Join(a), "c,a");

  STRINGARRAY copy(a);
  a.DeleteAll();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(Join(copy), "c,a");
  a = copy;
  copy.DeleteItem(0);
  EXPECT_EQ(Join(a), "c,a");
}

TEST(DynArray, BaseCompareAsserts) {
  DYNARRAY plain(4);
  STRING x("x");
  int before = gAssertFailures;
  EXPECT_EQ(plain.Compare(&x, &x, 0), 0);
  EXPECT_EQ(gAssertFailures - before, 1);
  STRINGARRAY s(4);
  STRING ten("10"), nine("9"), upper("ABC"), lower("abc");
  EXPECT_GT(s.Compare(&ten, &nine, 0x1), 0);
  EXPECT_LT(s.Compare(&ten, &nine, 0), 0);
  EXPECT_EQ(s.Compare(&upper, &lower, 0x10), 0);
  EXPECT_NE(s.Compare(&upper, &lower, 0), 0);
}

TEST(StringArray, Splitting) {
  struct Case {
    const char* text;
    const char* seps;
    const char* joined;
    int count;
  } cases[] = {
      {"a,,b", ",", "a,,b", 3}, {"a;b,c", ",;", "a,b,c", 3}, {"a,", ",", "a,", 2},
      {"", ",", "", 1},         {"abc", ",", "abc", 1},
  };
  for (const Case& c : cases) {
    STRINGARRAY a(STRING(c.text), c.seps);
    EXPECT_EQ(a.Count(), c.count) << c.text;
    EXPECT_EQ(Join(a), c.joined) << c.text;
  }
  STRINGARRAY none(STRING(), ",");
  EXPECT_EQ(none.Count(), 0);
}

TEST(StringArray, LoadLines) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* joined;
    int count;
  } cases[] = {
      {"lines_nofinal.txt", "x\n\ny", "x,,y", 3},
      {"lines_final.txt", "x\n\ny\n", "x,,y", 3},
      {"lines_crlf.txt", "x\r\n\r\ny\r\n", "x,,y", 3},
      {"lines_empty.txt", "", "", 0},
  };
  for (const Case& c : cases) {
    WriteFile(c.name, c.bytes);
    STRINGARRAY a(4);
    EXPECT_EQ(a.Load(STRING(c.name), false), c.count) << c.name;
    EXPECT_EQ(Join(a), c.joined) << c.name;
  }
  STRINGARRAY missing(4);
  EXPECT_EQ(missing.Load(STRING("no_such_file.txt"), false), 0);
}

TEST(StringArray, LoadLongLinesAndEscapes) {
  std::string longLine(100000, 'q');
  WriteFile("lines_long.txt", "a\n" + longLine + "\nb");
  STRINGARRAY a(4);
  EXPECT_EQ(a.Load(STRING("lines_long.txt"), false), 3);
  EXPECT_EQ(a.GetItem(1)->StrLen, 100000);
  EXPECT_EQ(Str(a.GetItem(2)), "b");

  WriteFile("lines_escaped.txt", "tab\\there\\x41\nplain\n");
  STRINGARRAY e(4);
  EXPECT_EQ(e.Load(STRING("lines_escaped.txt"), true), 2);
  EXPECT_EQ(Str(e.GetItem(0)), "tab\there" "A");
}

TEST(DynArray, LockIsRecursiveAndExcludesOthers) {
  STRINGARRAY a(4);
  a.Lock();
  a.Lock();
  a.Add(STRING("held"));  // operations inside a held lock take it once more
  std::atomic<bool> added{false};
  std::thread other([&] {
    a.Add(STRING("other"));
    added = true;
  });
  Sleep(100);
  a.Unlock();
  Sleep(100);
  EXPECT_FALSE(added) << "one Unlock of two must not release the array";
  a.Unlock();
  other.join();
  EXPECT_TRUE(added);
  EXPECT_EQ(Join(a), "held,other");
}

// The array's lock writes the records of the mutex it stands for, at level 11 only.
TEST(DynArray, LockWritesTheMutexRecordsAtLevel11) {
  auto capture = [](unsigned level) {
    const char* name = "arrays_lock.log";
    remove(name);
    unsigned saved = LogitLevel;
    EXPECT_TRUE(LogitOption("/LOGIT:arrays_lock.log"));
    LogitLevel = level;
    {
      STRINGARRAY a(4);
      a.Lock();
      a.Unlock();
    }
    LogitOption("/LOGITCLOSE");
    LogitLevel = saved;
    std::string text;
    if (FILE* f = fopen(name, "rb")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      fclose(f);
    }
    return text;
  };
  std::string text = capture(11);
  for (const char* record : {"MUTEXSEM::MUTEXSEM created ", "MUTEXSEM::Obtain ", "MUTEXSEM::Release ",
                             "MUTEXSEM::MUTEXSEM delete "})
    EXPECT_NE(text.find(record), std::string::npos) << record << " in\n" << text;
  // The same lock in every record of one array.
  size_t obtain = text.find("MUTEXSEM::Obtain ");
  size_t release = text.find("MUTEXSEM::Release ");
  ASSERT_NE(obtain, std::string::npos);
  ASSERT_NE(release, std::string::npos);
  EXPECT_EQ(text.substr(obtain + 17, 8), text.substr(release + 18, 8));
  EXPECT_EQ(capture(10).find("MUTEXSEM::"), std::string::npos);
}

}  // namespace
