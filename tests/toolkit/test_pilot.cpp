// The pilot driving a form of toolkit controls in a child program: a short script fills it in,
// answers the question and the child's exit code shows what it saw; failures are explained.
#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/testfiles.h"
#include "tests/support/testtext.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {

const std::string kChild = "\"" + PilotProgramPath("toolkit_child.exe") + "\" -MODE form";

// Runs pilot.exe with `arguments` and returns its exit code.
int RunPilot(const std::string& arguments) {
  std::string line = "\"" + PilotProgramPath("pilot.exe") + "\" " + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = (DWORD)-1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return (int)code;
}

uint32_t Big32(const unsigned char* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The number of distinct colours in an RGB PNG as the pilot writes it (0 when it is not one).
size_t PngColours(const std::string& path, uint32_t* width, uint32_t* height) {
  std::string data = ReadFile(path);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < 33 || data.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return 0;
  *width = Big32(p + 16);
  *height = Big32(p + 20);
  std::string packed;
  for (size_t at = 8; at + 12 <= data.size();) {
    uint32_t n = Big32(p + at);
    if (data.compare(at + 4, 4, "IDAT") == 0) packed.append(data, at + 8, n);
    at += 12 + n;
  }
  std::vector<unsigned char> raw((size_t)*height * (1 + 3 * (size_t)*width));
  uLongf size = (uLongf)raw.size();
  if (uncompress(raw.data(), &size, (const Bytef*)packed.data(), (uLong)packed.size()) != Z_OK ||
      size != raw.size())
    return 0;
  std::set<uint32_t> colours;
  for (uint32_t y = 0; y < *height; y++)
    for (uint32_t x = 0; x < *width; x++) {
      const unsigned char* px = &raw[(size_t)y * (1 + 3 * *width) + 1 + 3 * x];
      colours.insert((uint32_t)px[0] << 16 | px[1] << 8 | px[2]);
    }
  return colours.size();
}

TEST(Pilot, FillsInAFormAndAnswersTheQuestion) {
  remove("pilot-form.png");
  PILOTRUN run = PilotRun(kChild,
                          "wait \"Toolkit form\" 20\n"
                          "settext 1001 \"C:\\Program Files\\Demo\"; check 1002; check 1004\n"
                          "select 1005 Beta; select 1006 Two\n"
                          "expect 1001 \"C:\\Program Files\\*\"\n"
                          "shot pilot-form\n"
                          "click 149; answer yes \"Setup\"\n"
                          "exit 63 20");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ASSERT_TRUE(run.ChildEnded) << run.Report;
  EXPECT_EQ(run.ChildExit, 63u) << "every setting arrived, and Yes ended the form";
  EXPECT_TRUE(Contains(run.Report, "pilot: window \"Toolkit form\" (OxLanToolkitForm)")) << run.Report;
  EXPECT_TRUE(Contains(run.Report, "pilot: message box \"Setup\" owned by \"Toolkit form\": \"Finish with these settings?\""))
      << run.Report;

  uint32_t width = 0, height = 0;
  size_t colours = PngColours("pilot-form.png", &width, &height);
  // The shot keeps the part of the screen where windows are: the child's form of 440 x 330, the
  // only window shown.
  EXPECT_EQ(width, 440u);
  EXPECT_EQ(height, 330u);
  EXPECT_GT(colours, 3u) << "the shot shows the form, not an empty screen";
}

TEST(Pilot, NoKeepsTheFormOpen) {
  PILOTRUN run = PilotRun(kChild,
                          "wait \"Toolkit form\" 20; uncheck 1002; click 149; answer no\n"
                          "check 1003; click 2; exit 256 20; waitgone 0.5");
  EXPECT_EQ(run.PilotExit, 0) << "a window already gone satisfies waitgone\n" << run.Report;
  EXPECT_EQ(run.ChildExit, 0x100u) << run.Report;
  EXPECT_TRUE(Contains(run.Report, "pilot: uncheck 1002: already so")) << run.Report;
}

TEST(Pilot, ExpectFollowsAControlReplacedWhileWaiting) {
  // The edit it first finds is destroyed 250 ms after the click; its successor has the text.
  PILOTRUN run = PilotRun("\"" + PilotProgramPath("toolkit_child.exe") + "\" -MODE pages",
                          "wait \"Toolkit pages\" 20; expect 1001 \"first page\"; click 149\n"
                          "expect 1001 \"second page\" 5; click 2; exit 256 20");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, 0x100u) << run.Report;
}

TEST(Pilot, FailuresSayWhatWasMissing) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait \"Toolkit form\" 20; wait \"No such window\" 0.5",
       "FAILED at line 1 (wait \"No such window\" \"0.5\"): no window with the caption \"No such window\" "
       "appeared within 0.5 s"},
      {"wait \"Toolkit form\" 20; timeout 0.5; expect 1006 Two",
       "FAILED at line 1 (expect \"1006\" \"Two\"): text of 1006 is \"One\", expected \"Two\""},
      {"wait \"Toolkit form\" 20\ntimeout 0.5\nclick 4242",
       "FAILED at line 3 (click \"4242\"): no control 4242 in the window"},
      {"wait \"Toolkit form\" 20; answer ok \"Toolkit form\" 0.5",
       "no message box with the caption \"Toolkit form\" appeared within 0.5 s"},
  };
  for (const Case& c : cases) {
    PILOTRUN run = PilotRun(kChild, c.script, 30000);
    EXPECT_EQ(run.PilotExit, 1) << c.script;
    EXPECT_TRUE(Contains(run.Report, c.message)) << run.Report;
    EXPECT_TRUE(Contains(run.Report, "pilot: visible windows at the time:")) << run.Report;
    EXPECT_FALSE(run.ChildEnded) << "the form waits for a user; the helper ends it";
  }
}

TEST(Pilot, MalformedScriptsAreRefused) {
  for (const char* script : {"\"frobnicate 1\"", "\"wait \\\"unterminated\"", "\"click\"", "\"settext 1 a b\""})
    EXPECT_EQ(RunPilot(script), 2) << script;
  EXPECT_EQ(RunPilot("-f no-such-script.txt"), 2);
}

}  // namespace
