#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/argsplit.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "tests/support/testfiles.h"
#include "tests/support/teststrings.h"

namespace {

// Splits a command line as the frame does and returns the arguments after the program.
std::vector<std::string> Split(const std::string& line, int* count = nullptr) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  char self[MAX_PATH + 1];
  char* slots[256];
  int n = OXLANAPP::SplitCommandLine(text.data(), self, slots, 256);
  if (count) *count = n;
  EXPECT_EQ(slots[n], nullptr);
  EXPECT_EQ(std::string(slots[0]), Str(OSYS::GetModuleName()));
  std::vector<std::string> out;
  for (int i = 1; i < n; i++) out.push_back(slots[i]);
  return out;
}

void SetArgs(const std::vector<std::string>& args) {
  gArgs.DeleteAll();
  gArgs.Add(STRING("C:\\prog\\setup.exe"));
  for (const auto& a : args) gArgs.Add(STRING(a.c_str()));
}

TEST(CommandLine, Splitting) {
  using V = std::vector<std::string>;
  struct Case {
    std::string line;
    V expect;
  } cases[] = {
      {"prog.exe \"C:\\Program Files\\x\"   -LANG  GER    /X", {"C:\\Program Files\\x", "-LANG", "GER", "/X"}},
      {"prog.exe   a   ", {"a"}},
      {"prog.exe", {}},
      {"\"C:\\my prog.exe\" a\"b c", {"ab c"}},
      {"prog.exe \"unterminated arg", {"unterminated arg"}},
      {"prog.exe a\tb", {"a", "b"}},
      {"prog.exe \"\" x", {"", "x"}},
      // Blanks before the program name make it empty; the name itself comes next.
      {"   prog.exe   a   ", {"prog.exe", "a"}},
      // The program name has no backslash rule and may contain quotes anywhere.
      {"C:\\dir\\\"my prog\".exe\\ a", {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.expect) << c.line;
}

// The rules and examples that Microsoft documents for the C runtime's argument parsing (the
// same as CommandLineToArgvW's for everything but "" inside quotes), and the forms deployment
// tools write.
TEST(CommandLine, RuntimeRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;  // arguments after the program name
    V expect;
  } cases[] = {
      {"\"a b c\" d e", {"a b c", "d", "e"}},
      {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
      {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
      {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
      {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
      {"a\"b\"\" c d", {"ab\" c d"}},
      // Quotes anywhere inside an argument.
      {"/DIR:\"C:\\Program Files\\X\" /S", {"/DIR:C:\\Program Files\\X", "/S"}},
      {"/DIR=\"C:\\Program Files\\X\"", {"/DIR=C:\\Program Files\\X"}},
      {"\"/DIR:C:\\Program Files\\X\"", {"/DIR:C:\\Program Files\\X"}},
      // A folder ending in a backslash: doubled before the quote it stays one backslash ...
      {"\"/DIR=C:\\Program Files\\X\\\\\" /S", {"/DIR=C:\\Program Files\\X\\", "/S"}},
      // ... single, it makes the quote literal and the rest of the line joins the argument.
      {"/DIR=\"C:\\X\\\" /S", {"/DIR=C:\\X\" /S"}},
      {"\\\\server\\share\\ a\\", {"\\\\server\\share\\", "a\\"}},
      {"a\t\t\"b\tc\"", {"a", "b\tc"}},
      {"\"\"\"\" x", {"\"", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(std::string("prog.exe ") + c.text), c.expect) << c.text;
}

// What a program that starts a copy of itself hands on: quoted arguments come back unchanged,
// the awkward ones (blanks, quotes, backslashes before a quote or the end, empty) among them.
TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
  std::vector<std::string> args = {"/S", "/DIR:C:\\Program Files\\X", "/DIR=C:\\X\\", "a\"b", "a\\\"b",
                                   "", "\\\\server\\share\\", "tab\there", "x\\\\", "\"", "plain\\path"};
  std::string line = "prog.exe";
  for (const std::string& a : args) line += " " + ARGSPLIT::Quote(a);
  EXPECT_EQ(Split(line), args) << line;
  // Nothing that needs none gets quotes.
  EXPECT_EQ(ARGSPLIT::Quote("/LOGITKEEP:C:\\x.log"), "/LOGITKEEP:C:\\x.log");
}

TEST(CommandLine, ArgumentsPastTheLimitBecomeOne) {
  std::string line = "prog.exe";
  for (int i = 1; i <= 300; i++) line += " a" + std::to_string(i);
  int count = 0;
  std::vector<std::string> args = Split(line, &count);
  ASSERT_EQ(count, 255);
  EXPECT_EQ(args[252], "a253");
  EXPECT_EQ(args.back().substr(0, 9), "a254 a255");
  EXPECT_EQ(args.back().substr(args.back().size() - 5), " a300");
}

TEST(ArgumentTests, SwitchRules) {
  SetArgs({"/REMOVEALL", "-remove", "/LANG:GER", "/STARTUPDELAY=5", "-AUTODIR", "C:\\x",
           "/ORDER", "/LANGX"});
  EXPECT_TRUE(TestArg("REMOVE"));
  EXPECT_TRUE(TestArg("removeall"));
  EXPECT_FALSE(TestArg("REMOV"));
  EXPECT_FALSE(TestArg("LANG"));
  EXPECT_TRUE(TestArg("ORDER"));

  EXPECT_TRUE(TestArgValue("STARTUPDELAY", 0)) << "'=' separates a value as ':' does";
  EXPECT_EQ(Str(GetArgValue("STARTUPDELAY", 0)), "5");
  EXPECT_TRUE(TestArgValue("LANG", 0));
  EXPECT_FALSE(TestArgValue("LANG", 1)) << "/LANGX has no colon";
  EXPECT_TRUE(TestArgValue("AUTODIR", 0));
  EXPECT_FALSE(TestArgValue("ORDER", 0));

  EXPECT_EQ(Str(GetArgValue("REMOVE", 0)), "ALL");
  EXPECT_EQ(Str(GetArgValue("REMOVE", 1)), "/LANG:GER") << "the dash form takes the next argument";
  EXPECT_EQ(Str(GetArgValue("LANG", 0)), "GER");
  EXPECT_EQ(Str(GetArgValue("LANG", 1)), "X");
  EXPECT_EQ(Str(GetArgValue("AUTODIR", 0)), "C:\\x");
  STRING order = GetArgValue("ORDER", 0);
  EXPECT_FALSE(order.IsNull());
  EXPECT_EQ(Str(order), "");
  EXPECT_TRUE(GetArgValue("NOTTHERE", 0).IsNull());
}

TEST(ArgumentTests, DashSwitchAsLastArgument) {
  SetArgs({"/a", "-LANG"});
  EXPECT_TRUE(TestArgValue("LANG", 0));
  EXPECT_TRUE(GetArgValue("LANG", 0).IsNull());
  SetArgs({"-LANG", "GER", "/LANG:FRENCH"});
  EXPECT_EQ(Str(GetArgValue("LANG", 0)), "GER");
  EXPECT_EQ(Str(GetArgValue("LANG", 1)), "FRENCH");
}

// "=" separates a value as ":" does, and a slash switch alone takes a value that follows it.
TEST(ArgumentTests, ValueForms) {
  struct Case {
    std::vector<std::string> args;
    const char* name;
    bool present;
    const char* value;  // null: a null STRING
  } cases[] = {
      {{"/DIR=C:\\x"}, "DIR", true, "C:\\x"},
      {{"/DIR:C:\\x"}, "DIR", true, "C:\\x"},
      {{"-DIR=C:\\x"}, "DIR", true, "C:\\x"},
      {{"-DIR", "C:\\x"}, "DIR", true, "C:\\x"},
      {{"/REMOVE", "Notely", "/VERYSILENT"}, "REMOVE", true, "Notely"},
      {{"/REMOVE:Notely"}, "REMOVE", true, "Notely"},
      {{"-remove", "Notely"}, "REMOVE", true, "Notely"},
      {{"/REMOVE", "/VERYSILENT"}, "REMOVE", false, ""},
      {{"/REMOVE"}, "REMOVE", false, ""},
      {{"-remove", "/VERYSILENT"}, "REMOVE", true, "/VERYSILENT"},
      {{"/STARTUPDELAY=5"}, "STARTUPDELAY", true, "5"},
      {{"/LANGGER"}, "LANG", false, "GER"},
      {{"/DIRECTORY=x"}, "DIR", false, "ECTORY=x"},
  };
  for (const Case& c : cases) {
    SetArgs(c.args);
    std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(TestArgValue(c.name, 0), c.present) << shown;
    STRING value = GetArgValue(c.name, 0);
    EXPECT_EQ(Str(value), c.value) << shown;
  }
}

// Only logging and diagnostic switches that write no file of their own choosing.
TEST(ArgumentTests, StartFolderOptions) {
  for (const char* allowed : {"/LOGIT", "-logit", "/LOGITKEEP", "/LOGITHARD", "/LOGDEBUG", "/LOGDBG",
                              "/LOGITCLOSE", "/NOASSERT", "/CRASHDUMP", "/CRASHDUMP:2", "/LOG:15",
                              "/LOG=3", "/D:256", "/LOGIT:UNIQUE", "/LOGIT=stderr", "/LOGITKEEP:CONSOLE"})
    EXPECT_TRUE(OXLANAPP::IsStartFolderOption(allowed)) << allowed;
  for (const char* refused :
       {"/LOGIT:C:\\Windows\\win.ini", "/LOGIT=x.log", "/LOGITKEEP:x", "/LOG:x", "/LOG:", "/CRASHDUMP:a",
        "/DELETEFILE:C:\\x", "-DELETEFILE", "/ADMIN:ADDPRINTER", "/WRITEREG:a|b|c", "-remove", "/REMOVE:x",
        "/PURGE", "/FINAL", "/DIR:C:\\x", "/SILENT", "/VERYSILENT", "/S", "/QUIET", "/LANG:GER",
        "/STARTUPDELAY:9", "/AUTODIR", "/ORDER:x", "C:\\somewhere", "", "/LOGITX"})
    EXPECT_FALSE(OXLANAPP::IsStartFolderOption(refused)) << refused;
}

// A scratch folder with a fake program path inside it, as the argument files are found there.
class ArgumentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    start = cwd;
    dir = start + "\\argfiles_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(dir.c_str(), nullptr);
    for (const char* f : {"commandline.ini", "setup_commandline.ini"}) DeleteFileA((dir + "\\" + f).c_str());
  }
  void TearDown() override { SetCurrentDirectoryA(start.c_str()); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "\\" + name, std::ios::binary) << text;
  }
  std::vector<std::string> Acquire(std::vector<std::string> cmd) {
    std::string program = dir + "\\setup.exe";
    std::vector<char*> argv;
    cmd.insert(cmd.begin(), program);
    for (auto& a : cmd) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    OXLANAPP::AcquireArguments((int)cmd.size(), argv.data(), 9);
    std::vector<std::string> out;
    for (int i = 1; i < gArgs.Count(); i++) out.push_back(Str(*gArgs.GetItem(i)));
    return out;
  }
  std::string start, dir;
};

TEST_F(ArgumentFiles, LinesAreTrimmedAndMergedOnce) {
  Write("commandline.ini", "  /LOGIT:argfiles.log  \r\n\r\n\t-LANG\t\nGER\n   \n");
  Write("setup_commandline.ini", "/SPECIFIC");
  SetCurrentDirectoryA(dir.c_str());  // start directory equal to program directory
  std::vector<std::string> args = Acquire({"/FIRST"});
  EXPECT_EQ(args, (std::vector<std::string>{"/FIRST", "/LOGIT:argfiles.log", "-LANG", "GER", "/SPECIFIC"}));
  EXPECT_EQ(gLocale, 7);
  EXPECT_TRUE(gLogitActive) << "a logging option in the file starts the log";
  LogitOption("/LOGITCLOSE");
  EXPECT_EQ(Str(gProgramDir), dir);
  std::string text = ReadFile(dir + "\\argfiles.log");
  EXPECT_NE(text.find("OXLANAPP program argument 2= '/LOGIT:argfiles.log'"), std::string::npos);
  EXPECT_NE(text.find("OXLANAPP gLocale= 7\r\n"), std::string::npos);
}

TEST_F(ArgumentFiles, StartDirectoryFilesComeAfterProgramDirectoryFiles) {
  Write("commandline.ini", "/FROMPROGRAMDIR");
  std::string other = dir + "_start";
  CreateDirectoryA(other.c_str(), nullptr);
  std::ofstream(other + "\\commandline.ini", std::ios::binary) << "/LOGDBG\n";
  SetCurrentDirectoryA(other.c_str());
  std::vector<std::string> args = Acquire({"-LANG", "HUNGARIAN"});
  gLogitDebugOutput = false;
  EXPECT_EQ(args, (std::vector<std::string>{"-LANG", "HUNGARIAN", "/FROMPROGRAMDIR", "/LOGDBG"}));
  EXPECT_EQ(gLocale, 14);
  EXPECT_EQ(Str(gStartDir), other);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_EQ(std::string(cwd), dir) << "the program directory becomes current";
}

// The program folder's file is the distribution's; a start folder's may add logging only.
TEST_F(ArgumentFiles, StartFolderFileAddsLoggingOnly) {
  Write("commandline.ini", "\"/DIR:C:\\Program Files\\X\" -LANG GER\n/DELETEFILE:keep.txt\n");
  std::string other = dir + "_start2";
  CreateDirectoryA(other.c_str(), nullptr);
  std::ofstream(other + "\\setup_commandline.ini", std::ios::binary)
      << "/DELETEFILE:C:\\marker.txt\r\n-remove Notely\r\n/DIR=\"C:\\x\"\r\n/VERYSILENT /S\r\n"
         "\"/LOGIT:" << dir << "\\planted.log\"\r\n/LANG:FRENCH\r\n/NOASSERT /NOASSERT\r\n";
  SetCurrentDirectoryA(other.c_str());
  std::vector<std::string> args = Acquire({"/ONE"});
  EXPECT_EQ(args, (std::vector<std::string>{"/ONE", "/DIR:C:\\Program Files\\X", "-LANG", "GER",
                                            "/DELETEFILE:keep.txt", "/NOASSERT", "/NOASSERT"}));
  EXPECT_EQ(gLocale, 7) << "the refused /LANG:FRENCH changed nothing";
  EXPECT_EQ(GetFileAttributesA((dir + "\\planted.log").c_str()), INVALID_FILE_ATTRIBUTES)
      << "no log where the planted file chose";
  EXPECT_FALSE(gLogitActive);
}

TEST_F(ArgumentFiles, UnreadableFileContributesNothing) {
  // A folder of that name exists but cannot be read as a file.
  CreateDirectoryA((dir + "\\commandline.ini").c_str(), nullptr);
  Write("setup_commandline.ini", "/READ");
  EXPECT_EQ(Acquire({"/ONE"}), (std::vector<std::string>{"/ONE", "/READ"}));
  RemoveDirectoryA((dir + "\\commandline.ini").c_str());
}

TEST_F(ArgumentFiles, UnknownLanguageKeepsTheDefault) {
  EXPECT_EQ(Acquire({"/LANG:KLINGON"}).size(), 1u);
  EXPECT_EQ(gLocale, 9);
  Acquire({"/LANG:engl"});
  EXPECT_EQ(gLocale, 9);
  Acquire({"/LANG:French"});
  EXPECT_EQ(gLocale, 12);
}

TEST_F(ArgumentFiles, DevelopmentTreeAdjustment) {
  std::string release = dir + "\\Release";
  CreateDirectoryA(release.c_str(), nullptr);
  EXPECT_EQ(Str(OXLANAPP::AppRoot(STRING(release.c_str()))), release);
  Write("main.cpp", "");
  EXPECT_EQ(Str(OXLANAPP::AppRoot(STRING(release.c_str()))), dir);
  EXPECT_EQ(Str(OXLANAPP::AppRoot(STRING((dir + "\\Other").c_str()))), dir + "\\Other");
  DeleteFileA((dir + "\\main.cpp").c_str());
}

}  // namespace
