#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
      {"   prog.exe   a   ", {"a"}},
      {"prog.exe", {}},
      {"\"C:\\my prog.exe\" a\"b c", {"a\"b", "c"}},
      {"prog.exe \"unterminated arg", {"unterminated arg"}},
      {"prog.exe a\tb", {"a\tb"}},
      {"prog.exe \"\" x", {"", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.expect) << c.line;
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

  EXPECT_FALSE(TestArgValue("STARTUPDELAY", 0)) << "'=' is not a value separator";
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
  std::ofstream(other + "\\commandline.ini", std::ios::binary) << "/FROMSTARTDIR\n";
  SetCurrentDirectoryA(other.c_str());
  std::vector<std::string> args = Acquire({"-LANG", "HUNGARIAN"});
  EXPECT_EQ(args, (std::vector<std::string>{"-LANG", "HUNGARIAN", "/FROMPROGRAMDIR", "/FROMSTARTDIR"}));
  EXPECT_EQ(gLocale, 14);
  EXPECT_EQ(Str(gStartDir), other);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_EQ(std::string(cwd), dir) << "the program directory becomes current";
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
