// The diagnostic log: the option table, level and category filtering, the record format and
// its cut, the targets, records of several threads, hot keys, and whole processes (logprobe)
// for the first record and KEEP across runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/teststrings.h"
#include "tests/support/testtext.h"

namespace {

// The records of a log file, each with its CR LF, split behind every CR LF.
std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    out.push_back(text.substr(start, p + 2 - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

const std::regex kPrefix(R"(^\[\d{3}\.\d{3}:[0-9a-f]{4}\] )");

// The record's text behind its prefix; "<no prefix>" when it has none.
std::string Text(const std::string& record) {
  std::smatch m;
  if (!std::regex_search(record, m, kPrefix)) return "<no prefix>";
  return record.substr(m.length(0));
}

std::string DefaultLog() {
  return Str(OSYS::GetSystemPath(18)) + "OxLan_TEST_LOGIT_logit.log";
}

// Opens the log on a fresh file of this folder; Close() returns its contents.
class LogFile {
 public:
  explicit LogFile(const std::string& name, const char* option = "/LOGIT:") : path(name) {
    DeleteFileA(path.c_str());
    std::string arg = option + path;
    EXPECT_TRUE(LogitOption(arg.c_str()));
    EXPECT_TRUE(gLogitActive) << arg;
  }
  ~LogFile() { LogitOption("/LOGITCLOSE"); }
  std::string Close() {
    LogitOption("/LOGITCLOSE");
    return ReadFile(path);
  }

 private:
  std::string path;
};

TEST(LogOptions, OptionTable) {
  struct Case {
    const char* argument;
    bool handled;
    const char* opens;  // file that the option must open, if any
  } cases[] = {
      {"/LOGIT:opt_a.log", true, "opt_a.log"},
      {"-logit:opt_b.log", true, "opt_b.log"},
      {"/LogItKeep:opt_c.log", true, "opt_c.log"},
      {"-LOGITHARD:opt_d.log", true, "opt_d.log"},
      {"/LOGITCLOSE", true, nullptr},
      {"-logitclose", true, nullptr},
      {"/D:0", true, nullptr},
      {"/CRASHDUMP:0", true, nullptr},
      {"/LOGITX", false, nullptr},
      {"/LOGIT=opt_e.log", true, "opt_e.log"},
      {"/LOGFILE", false, nullptr},
      {"LOGIT", false, nullptr},
      {"/LOG", false, nullptr},
      {"/D", false, nullptr},
      {"/X", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    if (c.opens) DeleteFileA(c.opens);
    EXPECT_EQ(LogitOption(c.argument), c.handled) << c.argument;
    EXPECT_EQ(gLogitActive, c.opens != nullptr) << c.argument;
    LogitOption("/LOGITCLOSE");
    if (c.opens) {
      EXPECT_EQ(Text(ReadFile(c.opens)).rfind("Logging starts at ", 0), 0u) << c.argument;
    }
  }
  EXPECT_FALSE(LogitOption(nullptr));
  EXPECT_EQ(LogitLevel, 0u);

  bool before = gNoAssert;
  EXPECT_TRUE(LogitOption("/NOASSERT"));
  EXPECT_EQ(gNoAssert, !before);
  EXPECT_TRUE(LogitOption("-noassert"));
  EXPECT_EQ(gNoAssert, before);

  EXPECT_TRUE(LogitOption("/LOGDBG"));
  EXPECT_TRUE(gLogitDebugOutput);
  EXPECT_EQ(Logit("to the debugger only\n"), 1) << "records are made for the debugger";
  gLogitDebugOutput = false;
  EXPECT_TRUE(LogitOption("-logdebug"));
  EXPECT_TRUE(gLogitDebugOutput);
  gLogitDebugOutput = false;
  EXPECT_EQ(Logit("nowhere\n"), 0);
}

TEST(LogOptions, LevelOptions) {
  LogitLevel = 0;
  DeleteFileA(DefaultLog().c_str());
  // /LOG: alone starts the default log in the documents folder.
  EXPECT_TRUE(LogitOption("/LOG:3"));
  EXPECT_TRUE(gLogitActive);
  EXPECT_EQ(LogitLevel, 3u);
  LogitOption("/LOGITCLOSE");
  std::string text = ReadFile(DefaultLog());
  EXPECT_EQ(Text(Records(text)[0]).rfind("Logging starts at ", 0), 0u) << DefaultLog();
  EXPECT_NE(text.find("] LogitLevel 00000003\r\n"), std::string::npos) << DefaultLog();

  // /D: only adds bits; /LOG: with an open log keeps it.
  EXPECT_TRUE(LogitOption("-D:256"));
  EXPECT_FALSE(gLogitActive);
  EXPECT_EQ(LogitLevel, 0x103u);
  {
    LogFile log("level.log");
    EXPECT_TRUE(LogitOption("/log:4"));
    EXPECT_TRUE(gLogitActive);
    EXPECT_EQ(LogitLevel, 0x107u);
    std::string records = log.Close();
    EXPECT_NE(records.find("] LogitLevel 00000107\r\n"), std::string::npos);
  }
  LogitLevel = 0;
}

TEST(LogFilter, LevelsAndCategories) {
  struct Case {
    unsigned logitLevel, level;
    int written;
  } cases[] = {
      {0x103, 0x101, 1}, {0x103, 0x102, 1}, {0x103, 2, 1},     {0x103, 3, 1},
      {0x103, 4, 0},     {0x103, 0x202, 0}, {0x303, 0x202, 1}, {0x003, 0x101, 0},
      {0x000, 0, 1},     {0x000, 1, 0},     {0x00F, 0xF, 1},   {0x10F, 0x10F, 1},
      {0x100, 0x100, 1}, {0x100, 0x101, 0},
  };
  LogFile log("filter.log");
  for (const Case& c : cases) {
    LogitLevel = c.logitLevel;
    EXPECT_EQ(LogitAt(c.level, "filter %x at %x\n", c.level, c.logitLevel), c.written)
        << std::hex << c.level << " with " << c.logitLevel;
    // A null format writes nothing but answers as a record would.
    EXPECT_EQ(LogitAt(c.level, nullptr), c.written);
  }
  LogitLevel = 0;
  std::string text = log.Close();
  for (const Case& c : cases) {
    char line[64];
    snprintf(line, sizeof line, "] filter %x at %x\r\n", c.level, c.logitLevel);
    EXPECT_EQ(Count(text, line), c.written) << line;
  }
  EXPECT_EQ(Records(text).size(), 2u + 9u);

  // With the log off nothing passes, whatever the level.
  EXPECT_EQ(Logit("off\n"), 0);
  EXPECT_EQ(LogitAt(0, "off\n"), 0);
  EXPECT_EQ(LogitAt(0, nullptr), 0);
}

TEST(LogRecords, OpeningLinesPrefixAndLineEnds) {
  LogFile log("records.log");
  Logit("abc\n");
  Logit("no line end");
  Logit("two\nlines\n");
  Logit("%d%% of %s\n", 5, "it");
  std::string text = log.Close();
  std::vector<std::string> r = Records(text);
  ASSERT_EQ(r.size(), 5u) << text;
  EXPECT_TRUE(std::regex_match(Text(r[0]), std::regex(R"(Logging starts at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\r\n)")))
      << r[0];
  std::string self = Str(OSYS::GetModuleName());
  char size[32];
  snprintf(size, sizeof size, "%lld", (long long)FILENAME(self.c_str()).GetSize());
  std::string running = "Running as " + self + " (" + size + " bytes, ";
  EXPECT_EQ(Text(r[1]).substr(0, running.size()), running);
  EXPECT_TRUE(std::regex_match(Text(r[1]).substr(running.size()),
                               std::regex(R"(\d{4}-\d\d-\d\d  \d\d:\d\d:\d\d\)\r\n)")))
      << r[1];
  EXPECT_EQ(Text(r[2]), "abc\r\n");
  // A record without a line end runs into the next one; inner line feeds stay as they are.
  EXPECT_EQ(Text(r[3]).substr(0, 11), "no line end");
  EXPECT_EQ(Text(Text(r[3]).substr(11)), "two\nlines\r\n");
  EXPECT_EQ(Text(r[4]), "5% of it\r\n");
  char thread[16];
  snprintf(thread, sizeof thread, ":%04x] ", (unsigned)(GetCurrentThreadId() & 0xFFFF));
  for (const std::string& record : r) EXPECT_EQ(record.substr(8, 7), thread) << record;
}

TEST(LogRecords, LongRecordsAreCutAndStillEndTheirLine) {
  LogFile log("cut.log");
  std::string big(9000, 'x');
  Logit("%s\n", big.c_str());
  Logit(big.c_str());  // no conversions: copied, and cut the same way
  Logit("after\n");
  std::string text = log.Close();
  std::vector<std::string> r = Records(text);
  ASSERT_EQ(r.size(), 5u);
  for (int i : {2, 3}) {
    EXPECT_EQ(r[i].size(), 8160u + 2u) << "record " << i;
    EXPECT_EQ(r[i].substr(r[i].size() - 3), "x\r\n");
  }
  EXPECT_EQ(Text(r[4]), "after\r\n");
}

struct ThreadJob {
  int id;
  int records;
};

unsigned __stdcall WriteRecords(void* argument) {
  const ThreadJob* job = static_cast<const ThreadJob*>(argument);
  std::string body(200, (char)('a' + job->id));
  for (int i = 0; i < job->records; i++) Logit("T%d:%s\n", job->id, body.c_str());
  return 0;
}

// The records of the writer threads in a log: each whole and in place, counted per thread;
// returns the number of broken ones.
int CountThreadRecords(const std::string& text, int threads, std::vector<int>* seen) {
  seen->assign(threads, 0);
  int bad = 0;
  for (const std::string& record : Records(text)) {
    std::string t = Text(record);
    if (t.rfind("T", 0) != 0) continue;
    int id = t[1] - '0';
    if (id < 0 || id >= threads || t != "T" + std::to_string(id) + ":" +
                                            std::string(200, (char)('a' + id)) + "\r\n") {
      bad++;
      continue;
    }
    (*seen)[id]++;
  }
  return bad;
}

TEST(LogRecords, ThreadsNeverInterleaveWithinALine) {
  LogFile log("threads.log");
  const int kThreads = 4, kRecords = 300;
  ThreadJob jobs[kThreads];
  HANDLE threads[kThreads];
  for (int i = 0; i < kThreads; i++) {
    jobs[i] = {i, kRecords};
    threads[i] = OSYS::CreateThread(WriteRecords, &jobs[i]);
    ASSERT_NE(threads[i], nullptr);
  }
  for (HANDLE h : threads) EXPECT_TRUE(OSYS::WaitThread(h, 60000));
  std::vector<int> seen;
  EXPECT_EQ(CountThreadRecords(log.Close(), kThreads, &seen), 0);
  for (int i = 0; i < kThreads; i++) EXPECT_EQ(seen[i], kRecords) << "thread " << i;
}

volatile LONG gStopWriters = 0;

unsigned __stdcall WriteUntilStopped(void* argument) {
  const ThreadJob* job = static_cast<const ThreadJob*>(argument);
  std::string body(200, (char)('a' + job->id));
  while (!gStopWriters) Logit("T%d:%s\n", job->id, body.c_str());
  return 0;
}

// /LOGITCLOSE and the hot keys close and reopen the log while workers write: a record is
// whole or not there, and nothing fails.
TEST(LogRecords, ClosingAndReopeningUnderWritingThreads) {
  LogitOption("/LOGITCLOSE");
  DeleteFileA("reopened.log");
  int failures = gAssertFailures;
  const int kThreads = 3;
  ThreadJob jobs[kThreads];
  HANDLE threads[kThreads];
  gStopWriters = 0;
  for (int i = 0; i < kThreads; i++) {
    jobs[i] = {i, 0};
    threads[i] = OSYS::CreateThread(WriteUntilStopped, &jobs[i]);
    ASSERT_NE(threads[i], nullptr);
  }
  for (int round = 0; round < 300; round++) {
    LogitOption("/LOGITKEEP:reopened.log");
    Sleep(round % 3);
    LogitOption("/LOGITCLOSE");
  }
  InterlockedExchange(&gStopWriters, 1);
  for (HANDLE h : threads) EXPECT_TRUE(OSYS::WaitThread(h, 60000));
  EXPECT_EQ(gAssertFailures, failures) << gLastAssertion;
  std::vector<int> seen;
  EXPECT_EQ(CountThreadRecords(ReadFile("reopened.log"), kThreads, &seen), 0);
  for (int i = 0; i < kThreads; i++) EXPECT_GT(seen[i], 0) << "thread " << i;
}

TEST(LogTargets, StandardErrorStaysOpen) {
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE file = CreateFileA("stderr.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  EXPECT_TRUE(LogitOption("/LOGIT:stderr"));
  EXPECT_TRUE(gLogitActive);
  Logit("to standard error\n");
  LogitOption("/LOGITCLOSE");
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "after\n", 6, &written, nullptr)) << "closing the log closed stderr";
  SetStdHandle(STD_ERROR_HANDLE, saved);
  CloseHandle(file);
  std::string text = ReadFile("stderr.log");
  EXPECT_NE(text.find("] to standard error\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "after\n");
}

TEST(LogTargets, UnopenableOrTooLongNamesLeaveTheLogOff) {
  EXPECT_TRUE(LogitOption("/LOGIT:C:\\no\\such\\folder\\x.log"));
  EXPECT_FALSE(gLogitActive);
  EXPECT_EQ(Logit("lost\n"), 0);
  // A name past the buffer is not cut down to another file's name.
  std::string name(300, 'n');
  std::string cut = name.substr(0, 259);
  DeleteFileA(cut.c_str());
  EXPECT_TRUE(LogitOption(("/LOGIT:" + name).c_str()));
  EXPECT_FALSE(gLogitActive);
  EXPECT_FALSE(Exists(cut));
}

TEST(LogTargets, OpeningAnotherLogClosesTheFirst) {
  DeleteFileA("first.log");
  DeleteFileA("second.log");
  LogitOption("/LOGIT:first.log");
  Logit("in first\n");
  LogitOption("/LOGIT:second.log");
  Logit("in second\n");
  EXPECT_TRUE(DeleteFileA("first.log") || !Exists("first.log")) << "still open";
  LogitOption("/LOGITCLOSE");
  std::string second = ReadFile("second.log");
  EXPECT_NE(second.find("] in second\r\n"), std::string::npos);
  EXPECT_EQ(second.find("in first"), std::string::npos);
}

// Sets the keyboard state this thread's key queries read.
void HoldKeys(bool ctrl, bool shift, bool alt) {
  BYTE keys[256] = {};
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_MENU] = alt ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST(HotKeys, CtrlShiftFunctionKeys) {
  LogitOption("/LOGITCLOSE");
  DeleteFileA(DefaultLog().c_str());
  HoldKeys(true, true, false);
  OXLANAPP::HotKey(WM_KEYDOWN, VK_F5, 0);
  EXPECT_TRUE(gLogitActive) << "F5 opens the default log";
  EXPECT_TRUE(Exists(DefaultLog()));
  OXLANAPP::HotKey(WM_KEYDOWN, VK_F8, 0);
  EXPECT_FALSE(gLogitActive) << "F8 closes it";

  // A list view's key-down notification counts as well.
  NMLVKEYDOWN notify = {};
  notify.hdr.code = (UINT)-155;
  notify.wVKey = VK_F5;
  OXLANAPP::HotKey(WM_NOTIFY, 0, (LPARAM)&notify);
  EXPECT_TRUE(gLogitActive);
  OXLANAPP::HotKey(WM_KEYUP, VK_F8, 0);
  EXPECT_TRUE(gLogitActive) << "only key-down messages count";
  OXLANAPP::HotKey(WM_KEYDOWN, VK_F8, 0);
  EXPECT_FALSE(gLogitActive);

  struct Case {
    bool ctrl, shift, alt;
  } withoutEffect[] = {{true, false, false}, {false, true, false}, {true, true, true}};
  for (const Case& c : withoutEffect) {
    HoldKeys(c.ctrl, c.shift, c.alt);
    OXLANAPP::HotKey(WM_KEYDOWN, VK_F5, 0);
    EXPECT_FALSE(gLogitActive) << c.ctrl << c.shift << c.alt;
  }
  HoldKeys(false, false, false);
}

std::string Probe() { return Str(FILENAME(OSYS::GetModuleName()).GetPath()) + "\\logprobe.exe"; }

// Runs logprobe.exe with the arguments; returns its process id.
DWORD RunProbe(const std::string& arguments) {
  PROCESS_INFORMATION pi;
  EXPECT_TRUE(OSYS::StartProgram(Probe().c_str(), arguments.c_str(), nullptr, nullptr, SP_SYNC,
                                 &pi, nullptr));
  if (!pi.hProcess) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

TEST(LogProcess, KeepAppendsAcrossRunsAndEachStartsAtZero) {
  // The frame makes the program's folder current before the options apply: absolute names.
  std::string here = Str(OSYS::GetCurrentDir());
  std::string keep = here + "\\keep.log", plain = here + "\\plain.log";
  DeleteFileA(keep.c_str());
  DeleteFileA(plain.c_str());
  for (int run = 0; run < 2; run++) {
    RunProbe("/LOGITKEEP:" + keep);
    RunProbe("/LOGIT:" + plain);
  }
  std::string kept = ReadFile(keep), last = ReadFile(plain);
  EXPECT_EQ(Count(kept, "] Logging starts at "), 2);
  EXPECT_EQ(Count(kept, "] LOGPROBE::ProbeMain argc= 2\r\n"), 2);
  EXPECT_EQ(Count(last, "] Logging starts at "), 1);
  EXPECT_EQ(Count(last, "] LOGPROBE::ProbeMain argc= 2\r\n"), 1);
  EXPECT_EQ(last.find("[000.000:"), 0u) << "the first record of a process";
  std::vector<std::string> records = Records(kept);
  int starts = 0;
  for (const std::string& r : records) {
    if (Text(r).rfind("Logging starts at ", 0) == 0) {
      EXPECT_EQ(r.substr(0, 9), "[000.000:");
      starts++;
    }
  }
  EXPECT_EQ(starts, 2);
}

TEST(LogProcess, UniqueNameInTheProgramFolder) {
  time_t before = time(nullptr);
  DWORD pid = RunProbe("/LOGIT:UNIQUE");
  ASSERT_NE(pid, 0u);
  std::string dir = Str(FILENAME(OSYS::GetModuleName()).GetPath());
  char pattern[64];
  snprintf(pattern, sizeof pattern, "\\LOGIT_*_*_%X.log", (unsigned)pid);
  WIN32_FIND_DATAA found;
  HANDLE scan = FindFirstFileA((dir + pattern).c_str(), &found);
  ASSERT_NE(scan, INVALID_HANDLE_VALUE) << dir + pattern;
  FindClose(scan);
  std::cmatch m;
  ASSERT_TRUE(std::regex_match(found.cFileName, m, std::regex(R"(LOGIT_(\d+)_(\d+)_([0-9A-F]+)\.log)")))
      << found.cFileName;
  long long seconds = std::stoll(m[1].str());
  EXPECT_GE(seconds, (long long)before - 1);
  EXPECT_LE(seconds, (long long)time(nullptr) + 1);
  EXPECT_LT(std::stoi(m[2].str()), 1000);
  std::string name = dir + "\\" + found.cFileName;
  EXPECT_NE(ReadFile(name).find("] LOGPROBE::ProbeMain argc= 2\r\n"), std::string::npos);
  DeleteFileA(name.c_str());
}

}  // namespace
