#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/binary.h"
#include "core/hash.h"
#include "frame/oxlan.h"
#include "tests/support/assertwatch.h"
#include "tests/support/testfiles.h"
#include "tests/support/teststrings.h"

namespace {

// "name=value" for every pair, in table order.
std::string Pairs(HASH& h) {
  STRINGARRAY names = h.Names();
  std::string out;
  for (int i = 0; i < names.Count(); i++) {
    std::string name = Str(*names.GetItem(i));
    if (!out.empty()) out += ",";
    out += name + "=" + Str(h.Get(name.c_str()));
  }
  return out;
}

// Reads a copied names array without a lock round trip per item (thousands of items).
struct Unlocked : STRINGARRAY {
  explicit Unlocked(const STRINGARRAY& a) : STRINGARRAY(a) {}
  const STRING& At(int i) const { return *ppItems[i]; }
};

HASH Parsed(const std::string& text) {
  HASH h;
  h.Parse(STRING(text.c_str()));
  return h;
}

TEST(HashFile, LinesOfTheFormat) {
  WriteFile("hash_edge.cfg", "AppName=Demo\r\n// a comment=not a pair\r\n#Key=abc\r\nIniKey = x\r\n");
  HASH h;
  ASSERT_TRUE(h.Load(STRING("hash_edge.cfg")));
  EXPECT_EQ(h.Count(), 2);
  EXPECT_EQ(Str(h.Get("AppName")), "Demo");
  EXPECT_EQ(Str(h.Get("IniKey ")), " x") << "spaces around '=' belong to name and value";
  EXPECT_EQ(Str(h.Key), "abc");
  EXPECT_EQ(h.Handle, 0);
  EXPECT_FALSE(h.Contains("IniKey"));
}

TEST(HashFile, SpecialLines) {
  struct Case {
    std::string text;
    std::string pairs;
    int handle;
    std::string key;
    int asserts;
  } cases[] = {
      {"#Handle=42\na=1\n", "a=1", 42, "<null>", 0},
      {"#HANDLE=7x\n", "", 7, "<null>", 0},
      {"#handle=\n", "", 0, "<null>", 0},
      {"#key=k\\x41\n", "", 0, "kA", 0},
      {"#Other=1\n#\n", "", 0, "<null>", 0},
      {"no equals sign\na=1\n", "a=1", 0, "<null>", 1},
      {"\n\n\na=1", "a=1", 0, "<null>", 0},
      {"a=b=c\n", "a=b=c", 0, "<null>", 0},
      {"=v\nn=\n", "=v,n=", 0, "<null>", 0},
      {"a=\\\\server\\\\share\n", "a=\\server\\share", 0, "<null>", 0},
      {"a=\\q\n", "a=q", 0, "<null>", 1},
      {"u=\xe4\xf6\xfc\x80\n", "u=\xe4\xf6\xfc\x80", 0, "<null>", 0},
  };
  for (const Case& c : cases) {
    ASSERTWATCH counter;
    HASH h = Parsed(c.text);
    EXPECT_EQ(Pairs(h), c.pairs) << c.text;
    EXPECT_EQ(h.Handle, c.handle) << c.text;
    EXPECT_EQ(Str(h.Key), c.key) << c.text;
    EXPECT_EQ(counter.Count(), c.asserts) << c.text;
  }
  ASSERTWATCH counter;
  Parsed("line without pair");
  EXPECT_STREQ(gLastAssertion, "item.Find(\"=\")");
}

TEST(HashFile, Base64Values) {
  HASH h = Parsed("Text=={{" + Str(BINARY(STRING("line one\nline two")).ToBase64(false)) +
                  "}}\nEmpty=={{}}\nOpen=={{YWJj\nSpaced=={{ YW Jj }}\n");
  EXPECT_EQ(Str(h.Get("Text")), "line one\nline two");
  EXPECT_EQ(Str(h.Get("Empty")), "");
  EXPECT_FALSE(h.Get("Empty").IsNull());
  EXPECT_EQ(Str(h.Get("Open")), "={{YWJj");
  EXPECT_EQ(Str(h.Get("Spaced")), "abc");
}

// With a problem list, every unreadable line is listed (line from 1, reason, the line as
// written), written to assert.log without a question, and the table is the same as without.
TEST(HashProblems, UnreadableLinesAreListed) {
  struct Case {
    std::string text;
    std::string pairs;
    std::string problems;  // "line:reason:text" per problem, ";"-separated
    int quietAsserts;      // assertions recorded with the list given
    int asserts;           // assertions raised without it
  } cases[] = {
      {"a=1\n", "a=1", "", 0, 0},
      {"// c\n\nno equals\na=1\n", "a=1", "3:line without \"=\":no equals", 1, 1},
      {"a=\\q\n", "a=q", "1:unknown escape after a backslash:a=\\q", 1, 1},
      {"x=1\r\nb=\\x\r\n", std::string("b=\0,x=1", 7), "2:\"\\x\" without two hexadecimal digits:b=\\x", 2, 2},
      {"b=\\x4\n", "b=\x04", "1:\"\\x\" without two hexadecimal digits:b=\\x4", 1, 1},
      {"b=\\q\\w\n", "b=qw", "1:unknown escape after a backslash:b=\\q\\w", 2, 2},
      {std::string("n=a\0b\n", 6), std::string("n=a\0b", 5),
       std::string("1:NUL byte in the line:n=a\0b", 28), 1, 0},
      {"#Key=\\q\n", "", "1:unknown escape after a backslash:#Key=\\q", 1, 1},
      {"a\nb\n", "", "1:line without \"=\":a;2:line without \"=\":b", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<HASHPROBLEM> problems;
    ASSERTWATCH quiet;
    HASH h;
    h.Parse(STRING(c.text.data(), (int)c.text.size(), 0), &problems);
    EXPECT_EQ(quiet.Count(), c.quietAsserts);
    EXPECT_EQ(Pairs(h), c.pairs);
    std::string listed;
    for (const HASHPROBLEM& p : problems) {
      if (!listed.empty()) listed += ";";
      listed += std::to_string(p.Line) + ":" + Str(p.Reason) + ":" + Str(p.Text);
    }
    EXPECT_EQ(listed, c.problems);
    ASSERTWATCH raised;
    HASH plain;
    plain.Parse(STRING(c.text.data(), (int)c.text.size(), 0));
    EXPECT_EQ(raised.Count(), c.asserts);
    EXPECT_EQ(Pairs(plain), c.pairs);
  }
}

TEST(HashProblems, LongLinesAndTheAssertLog) {
  std::string longValue(9000, 'v');
  WriteFile("hash_problems.cfg", "ok=1\nlong=" + longValue + "\nbroken\n");
  std::ifstream before("assert.log", std::ios::binary | std::ios::ate);
  long long sizeBefore = before ? (long long)before.tellg() : 0;
  before.close();
  std::vector<HASHPROBLEM> problems;
  HASH h;
  ASSERT_TRUE(h.Load(STRING("hash_problems.cfg"), &problems));
  EXPECT_EQ(Str(h.Get("long")), longValue) << "the pair is kept";
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].Line, 2);
  EXPECT_EQ(Str(problems[0].Reason), "line longer than 8191 bytes");
  EXPECT_EQ(Str(problems[0].Text), "long=" + longValue.substr(0, 195)) << "cut after 200 bytes";
  EXPECT_EQ(problems[1].Line, 3);
  std::ifstream log("assert.log", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_GT((long long)text.size(), sizeBefore);
  std::string added = text.substr((size_t)sizeBefore);
  EXPECT_NE(added.find("length <= kTableMaxLine"), std::string::npos) << added;
  EXPECT_NE(added.find("item.Find(\"=\")"), std::string::npos) << added;
}

TEST(HashOrder, SortedCaseInsensitiveAndStable) {
  HASH h = Parsed("b=2\nA=1\n_u=3\nB=second b\nc=4\n");
  EXPECT_EQ(Pairs(h), "_u=3,A=1,b=2,B=2,c=4") << "lookups see the first of equal names";
  EXPECT_EQ(Str(h.Get("a")), "1");
  EXPECT_EQ(Str(h.Get("B")), "2");
  STRINGARRAY names = h.Names();
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(Str(*names.GetItem(2)), "b");
  EXPECT_EQ(Str(*names.GetItem(3)), "B");
  EXPECT_STREQ(names.TypeName, "HASH-KEYS");
  // Removing the first of equal names uncovers the second.
  EXPECT_TRUE(h.Remove("b"));
  EXPECT_EQ(Str(h.Get("b")), "second b");
  EXPECT_TRUE(h.Remove("B"));
  EXPECT_FALSE(h.Remove("b"));
  EXPECT_FALSE(h.Contains("b"));
}

TEST(HashLookup, MissingNamesAreInsertedNull) {
  HASH h = Parsed("m=1\nz=2\n");
  EXPECT_FALSE(h.Contains("n"));
  EXPECT_TRUE(h.Get("n").IsNull());
  EXPECT_TRUE(h.Contains("N"));
  EXPECT_EQ(h.Count(), 3);
  // Inserted at its sorted place, and assignable through the reference.
  h.Get("a") = "first";
  h.Get("zz") = "last";
  EXPECT_EQ(Pairs(h), "a=first,m=1,n=<null>,z=2,zz=last");
  STRING& kept = h.Get("m");
  for (int i = 0; i < 200; i++) h.Get(std::to_string(i).c_str());
  EXPECT_EQ(Str(kept), "1") << "references survive later inserts";
  EXPECT_EQ(&kept, &h.Get("M"));
}

TEST(HashPairs, CopiedOutReleasedAndAdoptedInOrder) {
  HASH h = Parsed("b=2\nA=1\n");
  h.Get("n");
  std::vector<HASHPAIR> pairs = h.Pairs();
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(Str(pairs[0].name) + Str(pairs[0].value), "A1");
  EXPECT_TRUE(pairs[2].value.IsNull());
  pairs[0].value = "changed";
  EXPECT_EQ(Str(h.Get("a")), "1") << "the pairs are copies";

  // Released strings are the table's own: a reference taken before still reaches them.
  STRING& b = h.Get("b");
  std::vector<STRING*> names, values;
  h.Release(&names, &values);
  EXPECT_EQ(h.Count(), 0);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(values[1], &b);
  // Adopted out of order and with a repeated name: sorted, the repeated names in their order.
  names.push_back(new STRING("B"));
  values.push_back(new STRING("second b"));
  std::swap(names[0], names[2]);
  std::swap(values[0], values[2]);
  h.Adopt(names, values);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(Pairs(h), "A=1,b=2,B=2,n=<null>");
  EXPECT_EQ(&h.Get("b"), &b);
  EXPECT_TRUE(h.Remove("b"));
  EXPECT_EQ(Str(h.Get("B")), "second b");
}

TEST(HashLoad, ReplacesContentAndKeepsKey) {
  HASH h;
  h.Get("old") = "gone";
  h.Key = "kept";
  WriteFile("hash_nokey.cfg", "new=1\n");
  ASSERT_TRUE(h.Load(STRING("hash_nokey.cfg")));
  EXPECT_EQ(Pairs(h), "new=1");
  EXPECT_EQ(Str(h.Key), "kept");
  WriteFile("hash_key.cfg", "#Key=fromfile\n#Handle=3\nx=1\n");
  ASSERT_TRUE(h.Load(STRING("hash_key.cfg")));
  EXPECT_EQ(Str(h.Key), "fromfile");
  EXPECT_EQ(h.Handle, 3);
  // A missing file changes nothing.
  EXPECT_FALSE(h.Load(STRING("no_such_table.cfg")));
  EXPECT_EQ(Pairs(h), "x=1");
  EXPECT_EQ(h.Handle, 3);
  // Copies are independent tables.
  HASH copy;
  copy = h;
  copy.Get("x") = "changed";
  EXPECT_EQ(Str(h.Get("x")), "1");
  EXPECT_EQ(Str(copy.Key), "fromfile");
  EXPECT_EQ(copy.Handle, 3);
}

TEST(HashScale, TenThousandPairs) {
  // Names in a scrambled order, with every tenth name repeated later in the file.
  const int n = 10000;
  std::string text;
  std::vector<std::string> names;
  for (int i = 0; i < n; i++) {
    int k = (int)((i * 7919LL) % n);
    names.push_back("Name" + std::to_string(k));
    text += names.back() + "=v" + std::to_string(k) + "\n";
  }
  for (int i = 0; i < n; i += 10) text += "NAME" + std::to_string(i) + "=dup\n";
  WriteFile("hash_scale.cfg", text);
  HASH h;
  ASSERT_TRUE(h.Load(STRING("hash_scale.cfg")));
  int found = 0;
  for (int i = 0; i < n; i += 100)
    if (Str(h.Get(("name" + std::to_string(i)).c_str())) == "v" + std::to_string(i)) found++;
  EXPECT_EQ(h.Count(), n + n / 10);
  EXPECT_EQ(found, n / 100);
  // The order is that of a stable sort: sorted names, duplicates after their first.
  Unlocked sorted(h.Names());
  int misordered = 0, dupFirst = 0;
  for (int i = 1; i < sorted.Count(); i++) {
    const STRING& a = sorted.At(i - 1);
    const STRING& b = sorted.At(i);
    if (STRING::Compare(a.Buffer, b.Buffer) > 0) misordered++;
    if (STRING::Compare(a.Buffer, b.Buffer) == 0 && a.Buffer[1] == 'A') dupFirst++;
  }
  EXPECT_EQ(misordered, 0);
  EXPECT_EQ(dupFirst, 0);
}

}  // namespace
