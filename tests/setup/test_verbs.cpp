// setup.exe as an administrative tool, run as a user would: the registry and file verbs. Each
// case runs a copy of setup.exe in its own folder; the pilot answers its message boxes, and the
// registry and the files are checked from this process.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "tests/setup/setupchild.h"

namespace {

const char kVerbKey[] = "Software\\Oxlan\\";
const char kWritten[] = "The registry value has been written.";
const char kNotWritten[] = "The registry value could not be written.";
const char kAbsent[] = "<absent>";

// The data of a verb value under HKLM\Software\Oxlan\<app>, or kAbsent; REG_BINARY is required.
std::string VerbValue(const std::string& app, const char* name) {
  HKEY key;
  std::string path = app.empty() ? "Software\\Oxlan" : kVerbKey + app;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kAbsent;
  char data[512];
  DWORD size = sizeof data, type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, (BYTE*)data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return kAbsent;
  if (type != REG_BINARY) return "<type " + std::to_string(type) + ">";
  return std::string(data, size);
}

bool VerbKeyExists(const std::string& app) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kVerbKey + app).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

class Verbs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* app : {"KIV6", "VerbsBad", "VerbsDemo"})
      SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kVerbKey + std::string(app)).c_str());
    HKEY oxlan;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Oxlan", 0, KEY_SET_VALUE, &oxlan) == ERROR_SUCCESS) {
      RegDeleteValueA(oxlan, "Lang");
      RegCloseKey(oxlan);
    }
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Verbs, RegistryWriters) {
  struct Case {
    const char* args;
    const char* box;  // the expected message, null for none
    int exitCode;
    const char* value;
    std::string data;
  } cases[] = {
      {"/WRITEREG:KIV6|Lang|GER", kWritten, 1, "Lang", std::string("GER\0", 4)},
      {"/writereg:KIV6|Empty|", kWritten, 1, "Empty", std::string(1, '\0')},
      {"-WRITEHEXREG KIV6|Flags|0A0B0|1", nullptr, 1, "Flags", "\x0a\x0b"},
      {"/WRITEHEXREG:KIV6|Hex|ff00", kWritten, 1, "Hex", std::string("\xff\x00", 2)},
      {"/WRITEHEXREG:KIV6|None||1", nullptr, 1, "None", ""},
      {"/WRITEHEXREG:KIV6|NoField", kWritten, 1, "NoField", ""},
      // Only the first verb runs.
      {"-DELETEFILE setup.exe /WRITEREG:KIV6|First|1", kWritten, 1, "First", std::string("1\0", 2)},
  };
  std::string dir = MakeFolder("writers");
  for (const Case& c : cases) {
    ExpectRun(RunSetup(dir, c.args, BoxScript("OxLan Setup", c.box, c.exitCode)), c.exitCode, c.args);
    EXPECT_EQ(VerbValue("KIV6", c.value), c.data) << c.args;
  }
  EXPECT_TRUE(Exists(dir + "\\setup.exe")) << "DELETEFILE after WRITEREG must not run";
}

TEST_F(Verbs, MalformedRegistryRequestsWriteNothing) {
  std::string longApp(300, 'a');
  struct Case {
    std::string args;
    const char* box;
  } cases[] = {
      {"/WRITEREG:VerbsBad|Lang", kNotWritten},      // no text field
      {"/WRITEREG:VerbsBad", kNotWritten},           // no value name
      {"-WRITEREG", kNotWritten},                    // no value at all
      {"/WRITEREG:VerbsBad||text", kNotWritten},     // empty value name
      {"/WRITEREG:|Lang|text", kNotWritten},         // empty application
      {"/WRITEREG:<self>|Lang|text", kNotWritten},   // special name, not a key
      {"/WRITEREG:" + longApp + "|Lang|text", kNotWritten},
      {"/WRITEHEXREG:VerbsBad|v|0G", kNotWritten},   // not hexadecimal
      {"\"/WRITEHEXREG:VerbsBad|v|0A 0B|1\"", nullptr},  // quiet: exit code only
      {"/WRITEHEXREG:VerbsBad||0A|1", nullptr},
      {"/DELETEREG:VerbsBad|Lang", nullptr},         // deleting creates no key
  };
  std::string dir = MakeFolder("malformed");
  for (const Case& c : cases)
    ExpectRun(RunSetup(dir, c.args, BoxScript("OxLan Setup", c.box, 0)), 0, c.args);
  EXPECT_FALSE(VerbKeyExists("VerbsBad"));
  EXPECT_EQ(VerbValue("", "Lang"), kAbsent) << "nothing written into the Oxlan key itself";
}

TEST_F(Verbs, GermanMessages) {
  std::string dir = MakeFolder("german");
  ExpectRun(RunSetup(dir, "-LANG GER /WRITEREG:KIV6|Lang|GER",
                     BoxScript("OxLan Installation", "Der Registrierungswert wurde geschrieben.", 1)),
            1, "German success");
  ExpectRun(RunSetup(dir, "-LANG GER /WRITEREG:KIV6|Lang",
                     BoxScript("OxLan Installation",
                               "Der Registrierungswert konnte nicht geschrieben werden.", 0)),
            0, "German failure");
}

TEST_F(Verbs, DeleteReg) {
  std::string dir = MakeFolder("deletereg");
  ExpectRun(RunSetup(dir, "-WRITEHEXREG KIV6|Lang|41|1", "exit 1 15"), 1, "write");
  ASSERT_EQ(VerbValue("KIV6", "Lang"), "A");
  ExpectRun(RunSetup(dir, "-WRITEHEXREG KIV6|Keep|42|1", "exit 1 15"), 1, "write");
  for (int i = 0; i < 2; i++) {
    // Exit code 0 whether or not the value existed.
    ExpectRun(RunSetup(dir, "/DELETEREG:KIV6|Lang", "exit 0 15"), 0, "delete");
    EXPECT_EQ(VerbValue("KIV6", "Lang"), kAbsent);
  }
  EXPECT_EQ(VerbValue("KIV6", "Keep"), "B") << "only the named value goes";
}

TEST_F(Verbs, FileVerbs) {
  std::string dir = MakeFolder("files");
  WriteFile(dir + "\\a.txt", "source");
  WriteFile(dir + "\\b.txt", "target");
  struct Case {
    const char* args;
    int exitCode;
    const char* file;
    const char* content;  // null: the file must be gone
  } cases[] = {
      {"/COPYFILE:a.txt|b.txt", 0, "b.txt", "target"},
      {"/COPYFILE:a.txt|b.txt|0", 0, "b.txt", "target"},
      {"/COPYFILE:a.txt|b.txt|1", 1, "b.txt", "source"},
      {"-COPYFILE a.txt|c.txt", 1, "c.txt", "source"},
      {"/COPYFILE:missing.txt|d.txt|1", 0, "d.txt", nullptr},
      {"/COPYFILE:a.txt", 0, "a.txt", "source"},
      {"/COPYFILE:a.txt|a.txt|1", 0, "a.txt", "source"},
      {"/DELETEFILE:c.txt", 1, "c.txt", nullptr},
      {"/DELETEFILE:c.txt", 0, "c.txt", nullptr},
      {"/DELETEFILE:", 0, "a.txt", "source"},
  };
  for (const Case& c : cases) {
    ExpectRun(RunSetup(dir, c.args, "exit " + std::to_string(c.exitCode) + " 15"), c.exitCode, c.args);
    std::string path = dir + "\\" + c.file;
    if (c.content)
      EXPECT_EQ(ReadFile(path), c.content) << c.args;
    else
      EXPECT_FALSE(Exists(path)) << c.args;
  }
}

}  // namespace
