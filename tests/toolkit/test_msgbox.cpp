// The standard message boxes (answered by the pilot) and the reflow of their texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "tests/tools/pilot/pilot_client.h"
#include "toolkit/msgbox.h"
#include "toolkit/windows_win32.h"

namespace {

std::string Reflow(const char* text, int column, bool forced) {
  STRING out = WINOXLAN::ReflowMessageText(STRING(text), column, forced);
  return out.Buffer ? std::string(out.Buffer, out.StrLen) : "<null>";
}

TEST(ReflowMessageText, JoinsSoftBreaksAndKeepsParagraphs) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"one\r\ntwo", "one two"},
      {"one\ntwo", "one two"},
      {"one\rtwo", "one two"},
      {"one\r\n\r\ntwo", "one\r\rtwo"},
      {"one\n\ntwo", "one\r\rtwo"},
      {"one \r\ntwo", "one two"},
      {"one\r\n two", "one\r two"},
      {"one\r\n\ttwo", "one\r\ttwo"},
      {"a\r\nb\r\nc", "a b c"},
      {"line\r\n", "line\r"},
      {"\r\nline", "\rline"},
      {"", ""},
      {"x", "x"},
      {"\r\n", "\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(Reflow(c.in, 55, false), c.out) << c.in;
}

TEST(ReflowMessageText, WrapsLongParagraphsWhenForced) {
  // Thirteen words of nine letters: spaces at (0-based) 9, 19, ..., 119.
  std::string text;
  for (int i = 0; i < 13; i++) text += std::string(i ? " " : "") + "abcdefghi";
  std::string wrapped = text;
  wrapped[59] = '\r';   // the first space after character 55
  wrapped[119] = '\r';  // the first space 55 characters after that break
  EXPECT_EQ(Reflow(text.c_str(), 55, true), wrapped);
  EXPECT_EQ(Reflow(text.c_str(), -1, true), text) << "column -1 never wraps";
  EXPECT_EQ(Reflow(text.c_str(), 55, false), text) << "this system's boxes wrap themselves";

  // A paragraph break restarts the count.
  std::string paragraphs = "head\r\n\r\n" + text;
  std::string expect = "head\r\r" + wrapped;
  EXPECT_EQ(Reflow(paragraphs.c_str(), 55, true), expect);
}

class MessageBoxes : public ::testing::Test {
 protected:
  // Shows a box through `show` while the pilot runs `script`; returns the pilot's report.
  template <typename F>
  std::string Answered(const std::string& script, F show) {
    PILOTSESSION pilot(script);
    show();
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << report;
    return report;
  }
};

TEST_F(MessageBoxes, YesNoIsTrueOnlyForYes) {
  bool answer = false;
  std::string report = Answered("answer yes \"Question\"", [&] {
    answer = WINOXLAN::YesNoMsgBox(nullptr, "Question", "Proceed\r\nnow?");
  });
  EXPECT_TRUE(answer);
  EXPECT_NE(report.find("message box \"Question\": \"Proceed now?\""), std::string::npos) << report;
  Answered("answer no \"Question\"", [&] { answer = WINOXLAN::YesNoMsgBox(nullptr, "Question", "Again?"); });
  EXPECT_FALSE(answer);
}

TEST_F(MessageBoxes, NullTitleShowsTheProductTitle) {
  HMODULE english = LoadLibraryA(PilotProgramPath("setupenglish.dll").c_str());
  ASSERT_NE(english, nullptr);
  HMODULE saved = gResourceModule;
  gResourceModule = english;
  STRING title = OSYS::GetStringFromResource(IDS_DEFAULT_TITLE);
  EXPECT_STRNE(title.Safe(), "<STR-ERR>");
  std::string report = Answered("answer ok", [] { WINOXLAN::InfoMsgBox(nullptr, nullptr, "Done."); });
  gResourceModule = saved;
  FreeLibrary(english);
  EXPECT_NE(report.find("message box \"" + std::string(title.Safe()) + "\": \"Done.\""), std::string::npos)
      << report;
}

TEST_F(MessageBoxes, OwnerIsTheTopLevelWindowOfTheGivenOne) {
  WINDOW top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Owner window", 40, 40, 300, 200, nullptr, 0, 0,
             "OxLanTestOwner");
  WINDOW child(WS_CHILD | WS_VISIBLE, nullptr, 10, 10, 50, 20, top.Hwnd(), 5, 0, "OxLanTestOwnerChild");
  std::string report = Answered("answer ok Failure", [&] {
    WINOXLAN::ErrorMsgBox(child.Hwnd(), "Failure", "Broken.");
  });
  EXPECT_NE(report.find("message box \"Failure\" owned by \"Owner window\": \"Broken.\""), std::string::npos)
      << report;
}

// In a silent run no box appears: each call returns the answer its caller chose, and the log
// holds the question and the answer. A box that did appear is noted and closed by a watcher,
// so that the fault shows as a failure instead of a hang.
TEST(SilentMessageBoxes, AnsweredInTheLogWithoutABox) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string log = std::string(cwd) + "\\silentboxes.log";
  std::atomic<bool> done(false), boxSeen(false);
  std::thread watcher([&] {
    while (!done) {
      HWND box = FindWindowA("#32770", nullptr);
      DWORD pid = 0;
      if (box) GetWindowThreadProcessId(box, &pid);
      if (box && pid == GetCurrentProcessId() && IsWindowVisible(box)) {
        boxSeen = true;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      }
      Sleep(20);
    }
  });
  ASSERT_TRUE(LogitOption(("/LOGIT:" + log).c_str()));
  WINOXLAN::SetSilent(2);
  bool kept = WINOXLAN::YesNoMsgBox(nullptr, "Question", "Keep the data?", true);
  bool replaced = WINOXLAN::YesNoMsgBox(nullptr, "Question", "Replace the file?");
  WINOXLAN::InfoMsgBox(nullptr, "Note", "Finished.");
  WINOXLAN::ErrorMsgBox(nullptr, "Failure", "Broken.");
  WINOXLAN::SetSilent(0);
  LogitOption("/LOGITCLOSE");
  done = true;
  watcher.join();

  EXPECT_FALSE(boxSeen) << "a box appeared in a silent run";
  EXPECT_TRUE(kept);
  EXPECT_FALSE(replaced) << "without a silent answer the question is declined";
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  for (const char* line :
       {"WINOXLAN::YesNoMsgBox title=Question text=Keep the data?", "WINOXLAN::YesNoMsgBox silent run, not shown; answer Yes",
        "WINOXLAN::YesNoMsgBox title=Question text=Replace the file?", "WINOXLAN::YesNoMsgBox silent run, not shown; answer No",
        "WINOXLAN::InfoMsgBox silent run, not shown; answer OK", "WINOXLAN::ErrorMsgBox title=Failure text=Broken."})
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
}

}  // namespace
