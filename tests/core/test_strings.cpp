#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "tests/support/teststrings.h"

namespace {

// Counts the assertions that one statement raises.
struct AssertCounter {
  int before = gAssertFailures;
  int Raised() const { return gAssertFailures - before; }
};

TEST(StringState, NullEmptyAndComparison) {
  STRING s;
  EXPECT_TRUE(s.IsNull());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s == "");
  EXPECT_TRUE(s == STRING());
  s.Append("");
  EXPECT_FALSE(s.IsNull());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s == "");
  EXPECT_FALSE(s == STRING());
  EXPECT_TRUE(STRING("Hello") == "hELLO");
  EXPECT_TRUE(STRING("abc") < STRING("ABD"));
  EXPECT_TRUE(STRING("b") > STRING("A"));
  // A null string orders as the text "<NULL>".
  EXPECT_TRUE(STRING() < STRING("=")) << "'<' sorts before '='";
  EXPECT_TRUE(STRING() > STRING(";"));
}

TEST(StringState, ConstructorsAndCopies) {
  EXPECT_EQ(Str(STRING(-42)), "-42");
  EXPECT_EQ(STRING(7).BlockSize, 16);
  EXPECT_EQ(Str(STRING("abcdef", 3, 0)), "abc");
  EXPECT_TRUE(STRING(static_cast<const char*>(nullptr)).IsNull());
  STRING a("text", 850);
  STRING b(a);
  EXPECT_EQ(b.CodePage, 850);
  EXPECT_EQ(STRING(a, 1252).CodePage, 1252);
  STRING c;
  c = a;
  EXPECT_EQ(Str(c), "text");
  c = STRING();
  EXPECT_TRUE(c.IsNull());
  c = c;
  EXPECT_TRUE(c.IsNull());
  STRING d("x");
  d.DefaultIfNull("y");
  EXPECT_EQ(Str(d), "x");
  STRING e;
  e.DefaultIfNull("y");
  EXPECT_EQ(Str(e), "y");
}

TEST(StringCapacity, BlockRules) {
  struct Case {
    int length, bufLen;
  } cases[] = {{0, 96}, {94, 96}, {95, 192}, {190, 192}, {191, 288}};
  for (const Case& c : cases) {
    STRING s;
    s.Make(c.length, std::string(c.length, 'x').c_str());
    EXPECT_EQ(s.BufLen, c.bufLen) << "length " << c.length;
    EXPECT_EQ(s.StrLen, c.length);
    EXPECT_EQ(s.Buffer[c.length], 0);
  }
}

TEST(StringCapacity, GrowthSwitchesToDynamicBlocks) {
  STRING s;
  std::string piece(1000, 'a');
  while (s.StrLen < 40000) s.Append(piece.c_str());
  EXPECT_EQ(s.StrLen, 40000);
  EXPECT_TRUE(s.Flags & STRINGFLAG_DYNABLOCK);
  EXPECT_GE(s.BlockSize, 32768);
  EXPECT_GE(s.BufLen, 40001);
  // Geometric growth from here: a megabyte of appends needs few reallocations.
  int reallocations = 0;
  int last = s.BufLen;
  for (int i = 0; i < 1000; i++) {
    s.Append(piece.c_str());
    if (s.BufLen != last) reallocations++, last = s.BufLen;
  }
  EXPECT_LT(reallocations, 20);
  EXPECT_EQ(s.StrLen, 40000 + 1000 * 1000);
}

TEST(StringOps, Token) {
  struct Case {
    const char* text;
    int index;
    const char* seps;
    int flags;
    const char* expect;  // nullptr: a null result
  } cases[] = {
      {"a|b|", 0, "|", 0, "a"},        {"a|b|", 1, "|", 0, "b"},
      {"a|b|", 2, "|", 0, ""},         {"a|b|", 3, "|", 0, nullptr},
      {"a|b|", 3, "|", TOKEN_NOTNULL, ""}, {"x|y|z", 1, "|", 1, "y|z"},
      {"abc", 0, "|", 0, "abc"},       {"abc", 1, "|", 0, nullptr},
      {"a;b,c", 2, ",;", 0, "c"},      {"", 0, "|", 0, ""},
      {"l1\nl2", 1, "\n", 0, "l2"},
  };
  for (const Case& c : cases) {
    STRING r = STRING(c.text).Token(c.index, c.seps, c.flags);
    if (c.expect)
      EXPECT_EQ(Str(r), c.expect) << c.text << " #" << c.index;
    else
      EXPECT_TRUE(r.IsNull()) << c.text << " #" << c.index << " gave " << Str(r);
  }
  EXPECT_TRUE(STRING().Token(0).IsNull());
  EXPECT_EQ(Str(STRING("l1\nl2").Line(0)), "l1");
}

TEST(StringOps, Replace) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    bool caseSensitive;
    const char* expect;
  } cases[] = {
      {"aaa", "a", "aa", true, "aaaaaa"},
      {"ABab", "ab", "X", false, "XX"},
      {"ABab", "ab", "X", true, "ABX"},
      {"abc", "", "X", true, "abc"},
      {"abc", "b", "b", true, "abc"},
      {"a.b.c", ".", "", true, "abc"},
      {"$PROG\\$PROG", "$PROG", "C:\\Program Files\\Product", true,
       "C:\\Program Files\\Product\\C:\\Program Files\\Product"},
  };
  for (const Case& c : cases) {
    STRING s(c.text);
    s.Replace(c.from, c.to, c.caseSensitive);
    EXPECT_EQ(Str(s), c.expect) << c.text;
    EXPECT_EQ((int)strlen(s.Buffer), s.StrLen);
  }
  // Growth inside the loop: many replacements that together exceed several blocks.
  STRING big(std::string(500, 'x').c_str());
  big.Replace("x", "yyyy", true);
  EXPECT_EQ(big.StrLen, 2000);
  EXPECT_EQ(big.Pos("x"), -1);
}

TEST(StringOps, InsertDeleteAndTrim) {
  STRING s("abc");
  s.InsertChars(2, 3, '-');
  EXPECT_EQ(Str(s), "abc") << "no insertion at the end";
  s.InsertChars(2, 1, '-');
  EXPECT_EQ(Str(s), "a--bc");
  s.Insert("XY", s.StrLen);
  EXPECT_EQ(Str(s), "a--bcXY");
  s.Insert("<", 0);
  EXPECT_EQ(Str(s), "<a--bcXY");
  s.Insert("?", 99);
  EXPECT_EQ(Str(s), "<a--bcXY");
  AssertCounter counter;
  s.Insert(s.Buffer + 1, 0);
  EXPECT_EQ(counter.Raised(), 1);
  EXPECT_EQ(std::string(gLastAssertion), "text!=this->Buffer");
  EXPECT_EQ(Str(s), "<a--bcXY");

  STRING d("0123456789");
  d.Delete(3, 2);
  EXPECT_EQ(Str(d), "0156789");
  d.Delete(0, 1);
  EXPECT_EQ(Str(d), "0156789");
  d.Delete(2, 100);
  EXPECT_EQ(Str(d), "0156789");
  d.Delete(100, 5);
  EXPECT_EQ(Str(d), "01567");
  EXPECT_EQ(d.DeleteLeft(2), 3);
  EXPECT_EQ(Str(d), "567");
  EXPECT_EQ(d.DeleteRight(1), 2);
  EXPECT_EQ(d.DeleteRight(10), 0);
  EXPECT_FALSE(d.IsNull());

  STRING t(" \t x \t ");
  t.Trim('B', " \t");
  EXPECT_EQ(Str(t), "x");
  STRING dir("C:\\dir\\\\\\");
  dir.Trim('R', "\\");
  EXPECT_EQ(Str(dir), "C:\\dir");
  STRING l("..x..");
  l.Trim('l', ".");
  EXPECT_EQ(Str(l), "x..");
  AssertCounter bad;
  l.Trim('Q', ".");
  EXPECT_EQ(bad.Raised(), 1);
  EXPECT_EQ(std::string(gLastAssertion), "how=='L' || how=='R' || how=='B'");
  EXPECT_EQ(Str(l), "x..");
}

TEST(StringOps, ExtractionAndSearch) {
  STRING s("abc");
  EXPECT_EQ(Str(s.Right(10)), "abc");
  EXPECT_EQ(Str(s.Right(2)), "bc");
  STRING m = s.Mid(5, 2);
  EXPECT_FALSE(m.IsNull());
  EXPECT_EQ(Str(m), "");
  EXPECT_EQ(Str(s.Mid(1)), "bc");
  EXPECT_EQ(Str(s.Left(2)), "ab");
  // Left (n) is Mid (0, n): a count of -1 runs to the end.
  EXPECT_EQ(Str(s.Left(-1)), "abc");
  EXPECT_EQ(Str(s.Left(0)), "");
  STRING text("Hello World hello");
  EXPECT_EQ(text.Pos("hello"), 12);
  EXPECT_EQ(text.iPos("hello"), 0);
  EXPECT_EQ(text.iPos("HELLO", 1), 12);
  EXPECT_EQ(text.Pos("", 3), 3);
  EXPECT_EQ(text.Pos("x", 100), -1);
  int pos = 0;
  EXPECT_TRUE(text.iFind("world", &pos));
  EXPECT_EQ(pos, 6);
  EXPECT_FALSE(text.Find("xyz", &pos));
  EXPECT_EQ(pos, -1);
  STRING u("MiXed 1");
  u.ToUpper();
  EXPECT_EQ(Str(u), "MIXED 1");
  u.ToLower();
  EXPECT_EQ(Str(u), "mixed 1");
  STRING accents("\xe4\xc4");
  accents.ToUpper();
  EXPECT_EQ(Str(accents), "\xe4\xc4") << "only ASCII letters change";
}

TEST(StringOps, ConcatenationIsNeverNull) {
  STRING null;
  EXPECT_EQ(Str(null || STRING()), "");
  EXPECT_EQ(Str(STRING("a") || "b"), "ab");
  EXPECT_EQ(Str("a" || STRING("b")), "ab");
  EXPECT_EQ(Str(STRING("a") || STRING("b") || "c"), "abc");
}

TEST(StringOps, FormatAndItsLimit) {
  STRING s;
  EXPECT_EQ(s.Format("%d-%s", 5, "x"), 3);
  EXPECT_EQ(Str(s), "5-x");
  s.AppendFormat("/%05.1f", 2.25);
  EXPECT_EQ(Str(s), "5-x/002.2");
  s.Format("%s%s", s.Buffer, s.Buffer);  // the arguments may be the string itself
  EXPECT_EQ(Str(s), "5-x/002.25-x/002.2");
  AssertCounter counter;
  std::string longText(9000, 'z');
  s.Format("%s", longText.c_str());
  EXPECT_EQ(counter.Raised(), 1);
  EXPECT_EQ(s.StrLen, 8191);
}

TEST(StringOps, IndexChecks) {
  STRING s("ab");
  EXPECT_EQ(s.At(1), 'b');
  AssertCounter counter;
  EXPECT_EQ(s.At(2), 0);
  EXPECT_EQ(std::string(gLastAssertion), "i>=0 && i<this->StrLen");
  s.At(-1) = 'X';  // lost
  EXPECT_EQ(Str(s), "ab");
  EXPECT_EQ(*s.Ptr(2), 0);
  EXPECT_EQ(*s.Ptr(3), 0);
  EXPECT_EQ(std::string(gLastAssertion), "i>=0 && i<=this->StrLen");
  EXPECT_EQ(counter.Raised(), 3);
  s.Truncate(-1);
  EXPECT_EQ(std::string(gLastAssertion), "newlength>=0");
  EXPECT_EQ(Str(s), "ab");
}

TEST(StringNullGuard, DependsOnEnvironment) {
  _putenv("OXLANFAILONNULL=");
  STRING null;
  EXPECT_EQ(null.ToInt(), 0);
  EXPECT_EQ(null.Pos("x"), -1);
  STRING s("a");
  s.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(Str(s), "a<NULL>");
  STRING t("a");
  t.Append(STRING());
  EXPECT_EQ(Str(t), "a");

  _putenv("OXLANFAILONNULL=3");
  AssertCounter counter;
  STRING u("a");
  u.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(Str(u), "a") << "the null is passed on and appends nothing";
  EXPECT_EQ(counter.Raised(), 1);
  EXPECT_EQ(std::string(gLastAssertion), "p!=NULL");

  _putenv("OXLANFAILONNULL=2");
  AssertCounter none;
  STRING v("a");
  v.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(Str(v), "a<NULL>");
  EXPECT_EQ(none.Raised(), 0);
  _putenv("OXLANFAILONNULL=");
}

TEST(StringPool, ConcurrentUseKeepsBlocksApart) {
  // Each thread fills short strings with its own letter; a block handed to two strings at
  // once would show up as a foreign letter.
  const int kThreads = 6, kRounds = 20000;
  std::vector<std::thread> threads;
  std::vector<int> errors(kThreads, 0);
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t, &errors] {
      char letter = (char)('a' + t);
      std::string expect(60, letter);
      for (int i = 0; i < kRounds; i++) {
        STRING a(expect.c_str());
        STRING b(a);
        STRING c = a || "";
        if (Str(a) != expect || Str(b) != expect || Str(c) != expect) errors[t]++;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; t++) EXPECT_EQ(errors[t], 0) << "thread " << t;
  EXPECT_LE(STRING::PoolFreeCount(), 127);
  EXPECT_GT(STRING::PoolFreeCount(), 0);
}

}  // namespace
