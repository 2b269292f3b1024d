// Assertions: the log record, the assert.log block and the texts in this process (questions off);
// the question and both answers in a child program, answered by the pilot.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "tests/support/testfiles.h"
#include "tests/support/testtext.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {

// The text of a file with its line ends as "\n" (the files are written in text mode).
std::string ReadText(const std::string& path) {
  std::string out;
  for (char c : ReadFile(path))
    if (c != '\r') out += c;
  return out;
}

std::string Here(const char* name) {
  char cwd[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  return std::string(cwd) + "\\" + name;
}

// Runs `body` with the log written to a file of this folder; returns what was logged.
template <typename F>
std::string Logged(F body) {
  std::string log = Here("assert-test.log");
  LogitOption(("/LOGIT:" + log).c_str());
  body();
  LogitOption("/LOGITCLOSE");
  std::string text = ReadText(log);
  remove(log.c_str());
  return text;
}

TEST(Assert, FailureIsLoggedAndAppendedToAssertLog) {
  remove("assert.log");
  int result = 0;
  std::string log = Logged([&] {
    SetLastError(ERROR_ACCESS_DENIED);
    result = Assert(0, "i>=0 && i<this->StrLen", "C:\\src\\core/strings.cpp", 42, "index 7", 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << "the caller's last error survives";
  });
  EXPECT_EQ(result, 1) << "the program may go on";
  std::string detail = std::string("    Condition: i>=0 && i<this->StrLen\n    Location : strings.cpp line 42\n") +
                       "    Last Err.: 5L (" + OSYS::FormatError(5).Safe() + ")\n    Add. Info: index 7\n";
  EXPECT_EQ(Count(log, "*** ASSERTION FAILED: \n"), 1) << log;
  EXPECT_NE(log.find("*** ASSERTION FAILED: \n" + detail), std::string::npos) << log;

  std::string file = ReadText("assert.log");
  std::regex block("--- OxLan Application \\(0\\.00\\) --- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---\n\n");
  EXPECT_TRUE(std::regex_search(file, block)) << file;
  EXPECT_EQ(Count(file, "--- OxLan Application (0.00) ---"), 1);
  EXPECT_NE(file.find("---\n\n" + detail + "\n\n"), std::string::npos) << file;
}

TEST(Assert, TextsOfTheOtherCases) {
  remove("assert.log");
  struct Case {
    int locale;
    const char* info;
    const char* expect;
  } cases[] = {
      {9, nullptr, "    Condition: x\n    Location : plain.cpp line 3\n    Last Err.: 0L ()\n    Add. Info: <null>\n"},
      {7, "v=1", "    Bedingung: x\n    Datei: plain.cpp Zeile 3\n    Code : 0L ()\n    Info : v=1\n"},
  };
  for (const Case& c : cases) {
    int saved = gLocale;
    gLocale = c.locale;
    std::string log = Logged([&] {
      SetLastError(0);
      Assert(0, "x", "plain.cpp", 3, c.info, 1);
    });
    gLocale = saved;
    EXPECT_NE(log.find(c.expect), std::string::npos) << log;
  }
  EXPECT_EQ(Count(ReadText("assert.log"), "--- OxLan"), 2);
}

TEST(Assert, HoldingConditionsAndStringChecks) {
  remove("assert.log");
  int failures = gAssertFailures;
  std::string log = Logged([] { EXPECT_EQ(Assert(1, "fine", "f.cpp", 1, nullptr, 0), 1); });
  EXPECT_EQ(log.find("ASSERTION"), std::string::npos);
  EXPECT_EQ(gAssertFailures, failures);

  log = Logged([] {
    STRING s("abc");
    s.At(10);
  });
  EXPECT_EQ(Count(log, "*** ASSERTION FAILED"), 1) << log;
  EXPECT_EQ(Count(ReadText("assert.log"), "--- OxLan Application (0.00) ---"), 1);
  EXPECT_EQ(gAssertFailures, failures + 1);
}

TEST(Assert, NoAssertToggles) {
  bool before = gNoAssert;
  EXPECT_TRUE(LogitOption("-NOASSERT"));
  EXPECT_NE(gNoAssert, before);
  LogitOption("/noassert");
  EXPECT_EQ(gNoAssert, before) << "given twice, the questions are as before";
}

// The child's program folder holds its assert.log.
std::string ChildAssertLog() { return ReadText(PilotProgramPath("assert.log")); }

std::string Child(const std::string& args) {
  return "\"" + PilotProgramPath("toolkit_child.exe") + "\" -MODE assert " + args;
}

const DWORD kStopCode = 0xE0000001;

TEST(AssertQuestion, AnswersDecideWhetherTheProgramGoesOn) {
  struct Case {
    const char* args;
    const char* token;
    const char* script;
    DWORD exit;
    const char* shown;  // null: no question may appear
    const char* recorded;
  } cases[] = {
      {"/NOASSERT", "quiet", "exit 5 20", 5, nullptr, "    Add. Info: token quiet\n"},
      {"/NOASSERT /NOASSERT", "yes", "answer yes \"OxLan ToolkitChild (1.00) / *\" 20; exit 5 20", 5,
       "Unexpected condition encountered!", "    Add. Info: token yes\n"},
      {"", "no", "answer no \"OxLan ToolkitChild*\" 20; exit 3758096385 20", kStopCode,
       "Do you want to try to continue with the program?", "    Add. Info: token no\n"},
      {"-LANG GER", "german", "answer yes \"OxLan ToolkitChild*\" 20; exit 5 20", 5,
       "Es ist eine unerwartete Situation aufgetreten!", "    Info : token german\n"},
      // With a crash handler No leads into it: its offer comes next, declined here.
      {"/CRASHDUMP:5", "crashpath",
       "answer no \"OxLan ToolkitChild*\" 20; answer no ToolkitChild 30; exit 3758096385 30", kStopCode,
       "The program TOOLKITCHILD100 has encountered an error", "    Add. Info: token crashpath\n"},
  };
  for (const Case& c : cases) {
    PILOTRUN run = PilotRun(Child(std::string(c.args) + " -TOKEN " + c.token), c.script, 60000);
    EXPECT_EQ(run.PilotExit, 0) << c.args << "\n" << run.Report;
    EXPECT_TRUE(run.ChildEnded) << c.args;
    EXPECT_EQ(run.ChildExit, c.exit) << c.args;
    if (c.shown) {
      EXPECT_NE(run.Report.find(c.shown), std::string::npos) << run.Report;
      EXPECT_NE(run.Report.find(std::string("token ") + c.token), std::string::npos)
          << "the information text is shown\n" << run.Report;
    } else {
      EXPECT_EQ(run.Report.find("message box"), std::string::npos) << run.Report;
    }
    EXPECT_NE(ChildAssertLog().find(c.recorded), std::string::npos) << "every failure reaches assert.log";
  }
}

}  // namespace
