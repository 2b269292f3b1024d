#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "frame/oxlan.h"
#include "os/registry.h"
#include "tests/support/assertwatch.h"
#include "tests/support/testregistry.h"
#include "tests/support/teststrings.h"

namespace {

const char kBase[] = "Software\\OxlanRegistryTest";

// Every test starts and ends without the scratch key.
class Registry : public testing::Test {
 protected:
  void SetUp() override { SHDeleteKeyA(HKEY_CURRENT_USER, kBase); }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, kBase); }
};

TEST(RegistryKey, JoinKey) {
  struct Case {
    const char* base;
    const char* name;
    const char* joined;
  } cases[] = {
      {"Software\\Oxlan\\", "App", "Software\\Oxlan\\App"},
      {"Software\\Oxlan", "App", "Software\\Oxlan\\App"},
      {"Software\\Oxlan", "\\\\App\\\\", "Software\\Oxlan\\App"},
      {"Software\\Oxlan\\", nullptr, "Software\\Oxlan\\"},
      {"Software\\Oxlan\\", "", "Software\\Oxlan"},
      {"", "App", "App"},
      {"A", "B\\C", "A\\B\\C"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(REGISTRY::JoinKey(c.base, c.name)), c.joined)
        << c.base << " + " << (c.name ? c.name : "<null>");
}

TEST_F(Registry, CommonConstructorCreatesTheKey) {
  {
    REGISTRY r("App", "Software\\OxlanRegistryTest\\", 0);
    EXPECT_TRUE(r.IsOpen());
    EXPECT_EQ(Str(r.KeyPath), "Software\\OxlanRegistryTest\\App");
    EXPECT_EQ(r.Root, HKEY_LOCAL_MACHINE);
  }
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\OxlanRegistryTest\\App"));
  {
    // Without the trailing backslash: the same key.
    REGISTRY r("App", "Software\\OxlanRegistryTest", 0);
    EXPECT_EQ(Str(r.KeyPath), "Software\\OxlanRegistryTest\\App");
    EXPECT_TRUE(r.Write("v", (DWORD)1));
  }
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, kBase), ERROR_SUCCESS);

  REGISTRY user("App", kBase, 1);
  EXPECT_EQ(user.Root, HKEY_CURRENT_USER);
  REGISTRY root("Other", kBase, (INT_PTR)HKEY_CURRENT_USER);
  EXPECT_EQ(root.Root, HKEY_CURRENT_USER);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\Other"));

  ASSERTWATCH counter;
  REGISTRY special("<self>", kBase, 1);
  EXPECT_EQ(counter.Count(), 1);
  EXPECT_STREQ(gLastAssertion, "app[0]!='<'");
  EXPECT_TRUE(special.IsOpen()) << "the key is still opened";
}

TEST_F(Registry, OpenModes) {
  REGISTRY missing(HKEY_CURRENT_USER, kBase, "Missing", REGMODE_READ);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_TRUE(missing.KeyPath.IsNull());
  EXPECT_FALSE(missing.Write("v", "x"));
  STRING out("unchanged");
  EXPECT_FALSE(missing.Read("v", out));
  EXPECT_FALSE(missing.DeleteValue("v"));
  EXPECT_FALSE(missing.DeleteKey("sub", true));
  EXPECT_FALSE(REGISTRY(HKEY_CURRENT_USER, kBase, "Missing", REGMODE_WRITE).IsOpen());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\Missing"));

  {
    REGISTRY create(HKEY_CURRENT_USER, kBase, "Deep\\Er", REGMODE_CREATE);
    ASSERT_TRUE(create.IsOpen());
    EXPECT_TRUE(create.Write("v", "created"));
  }
  REGISTRY write(HKEY_CURRENT_USER, kBase, "Deep\\Er", REGMODE_WRITE);
  EXPECT_TRUE(write.Write("w", "written"));
  REGISTRY read(HKEY_CURRENT_USER, kBase, "Deep\\Er", REGMODE_READ);
  ASSERT_TRUE(read.IsOpen());
  EXPECT_TRUE(read.Read("w", out));
  EXPECT_EQ(Str(out), "written");
  EXPECT_FALSE(read.Write("x", "read-only")) << "read access does not write";

  ASSERTWATCH counter;
  REGISTRY bad(HKEY_CURRENT_USER, kBase, "Deep", 5);
  EXPECT_FALSE(bad.IsOpen());
  EXPECT_EQ(counter.Count(), 1);
  EXPECT_STREQ(gLastAssertion, "FALSE");
}

TEST_F(Registry, ValuesOfEachType) {
  REGISTRY r(HKEY_CURRENT_USER, kBase, "Values", REGMODE_CREATE);
  ASSERT_TRUE(r.IsOpen());
  std::string longText(3000, 'L');
  longText[2999] = 'E';
  ASSERT_TRUE(r.Write("abc", "abc"));
  ASSERT_TRUE(r.Write("long", longText.c_str()));
  ASSERT_TRUE(r.Write("empty", ""));
  ASSERT_TRUE(r.Write("number", (DWORD)0x01020304));
  ASSERT_TRUE(r.Write("bytes", "G\0R", 3));
  ASSERT_TRUE(r.Write("nobytes", "", 0));
  ASSERT_TRUE(r.Write(nullptr, "default"));
  const char expand[] = "%TEMP%\\x";
  ASSERT_EQ(RegSetValueExA(r.hKey, "expand", 0, REG_EXPAND_SZ, (const BYTE*)expand, sizeof expand),
            ERROR_SUCCESS);

  // Read gives the bytes; ReadText the text up to the first zero.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"abc", "abc", "abc"},
      {"long", longText, longText},
      {"empty", std::string(1, '\0'), ""},
      {"number", std::string("\x04\x03\x02\x01", 4), std::string("\x04\x03\x02\x01", 4)},
      {"bytes", std::string("G\0R", 3), "G"},
      {"nobytes", "", ""},
      {"", "default", "default"},
      {"expand", std::string(expand, sizeof expand), expand},
  };
  for (const Case& c : cases) {
    STRING out, text;
    EXPECT_TRUE(r.Read(c.name, out)) << c.name;
    EXPECT_EQ(Str(out), c.bytes) << c.name;
    EXPECT_TRUE(r.ReadText(c.name, text)) << c.name;
    EXPECT_EQ(Str(text), c.text) << c.name;
  }
  STRING empty;
  ASSERT_TRUE(r.Read("empty", empty));
  EXPECT_TRUE(empty.HasText()) << "an empty REG_SZ reads as one zero character";

  STRING out("unchanged");
  EXPECT_FALSE(r.Read("no such value", out));
  EXPECT_FALSE(r.ReadText("no such value", out));
  EXPECT_EQ(Str(out), "unchanged");
  EXPECT_FALSE(r.Write("bad", nullptr, 4));
  EXPECT_FALSE(r.Write("bad", "x", -1));
  EXPECT_FALSE(r.Read("bad", out));
}

TEST_F(Registry, RawRead) {
  REGISTRY r(HKEY_CURRENT_USER, kBase, "Raw", REGMODE_CREATE);
  ASSERT_TRUE(r.Write("v", "abcd", 4));
  char buf[8];
  struct Case {
    DWORD capacity;
    bool ok;
    DWORD size;
    bool terminated;
  } cases[] = {{3, false, 3, false}, {4, true, 4, false}, {8, true, 4, true}};
  for (const Case& c : cases) {
    memset(buf, 'x', sizeof buf);
    DWORD size = c.capacity;
    EXPECT_EQ(r.Read("v", buf, &size), c.ok) << c.capacity;
    if (!c.ok) continue;
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(buf[4] == 0, c.terminated) << c.capacity;
  }
  DWORD size = 0;
  EXPECT_TRUE(r.Read("v", nullptr, &size)) << "no buffer: the size only";
  EXPECT_EQ(size, 4u);
}

TEST_F(Registry, Deletes) {
  REGISTRY r(HKEY_CURRENT_USER, kBase, "", REGMODE_CREATE);
  ASSERT_TRUE(r.Write("v", "x"));
  EXPECT_TRUE(r.DeleteValue("v"));
  EXPECT_FALSE(r.DeleteValue("v"));
  REGISTRY(HKEY_CURRENT_USER, kBase, "Tree\\Leaf", REGMODE_CREATE);
  REGISTRY(HKEY_CURRENT_USER, kBase, "Empty", REGMODE_CREATE);
  EXPECT_FALSE(r.DeleteKey("Tree", false)) << "a key with subkeys needs the recursion";
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\Tree\\Leaf"));
  EXPECT_TRUE(r.DeleteKey("Empty", false));
  EXPECT_TRUE(r.DeleteKey("Tree", true));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\Tree"));
  EXPECT_FALSE(r.DeleteKey("Tree", true));
  // An empty subkey name must not take the open key with it.
  EXPECT_FALSE(r.DeleteKey("", true));
  EXPECT_FALSE(r.DeleteKey(nullptr, false));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kBase));
}

}  // namespace
