// OSYS queries in the Wine prefix: Windows generation, special folders, names, directories,
// error, date and time texts, the counter, language-library texts, autostart and threads.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <string>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "tests/support/teststrings.h"
#include "tests/support/testtext.h"

namespace {

const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(OsQueries, WineReportsAVistaOrLaterGeneration) { EXPECT_EQ(OSYS::GetOSType(), 5); }

// A 32-bit program on 64-bit Windows reads the 32-bit view of HKLM\Software, where the program
// files folder is the one for 32-bit programs.
bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

TEST(SystemPath, EveryValidTypeInThePrefix) {
  std::string user = Lower(Str(OSYS::GetUserName()));
  std::string home = "c:\\users\\" + user + "\\";
  std::string roaming = home + "appdata\\roaming\\";
  std::string common = "c:\\programdata\\microsoft\\windows\\start menu\\programs\\";
  struct Case {
    int type;
    std::string expect;
  } cases[] = {
      {0, roaming + "microsoft\\windows\\start menu\\programs\\"},
      {1, roaming + "microsoft\\windows\\start menu\\programs\\startup\\"},
      {2, IsWow64() ? "c:\\program files (x86)\\" : "c:\\program files\\"},
      {5, roaming},
      {6, home + "documents\\"},
      {14, home + "documents\\"},
      {18, home + "documents\\"},
      {7, home + "pictures\\"},
      {8, home + "desktop\\"},
      {9, roaming + "microsoft\\windows\\sendto\\"},
      {10, common},
      {11, common + "startup\\"},
      {12, "c:\\users\\public\\documents\\"},
      {13, "c:\\programdata\\"},
  };
  int failures = gAssertFailures;
  for (const Case& c : cases) {
    STRING path = OSYS::GetSystemPath(c.type);
    EXPECT_EQ(Lower(Str(path)), c.expect) << "type " << c.type;
  }
  EXPECT_EQ(gAssertFailures, failures);
}

TEST(SystemPath, InvalidTypesAssertAndGiveNull) {
  for (int type : {3, 4, 15, 16, 17, 19, -1, 100}) {
    int failures = gAssertFailures;
    STRING path = OSYS::GetSystemPath(type);
    EXPECT_TRUE(path.IsNull()) << type;
    // "FALSE" first, then the quiet "rc==ERROR_SUCCESS".
    EXPECT_EQ(gAssertFailures, failures + 2) << type;
    EXPECT_STREQ(gLastAssertion, "rc==ERROR_SUCCESS");
  }
}

// Replaces the per-user "SendTo" folder value for one test and puts the original back.
class SendToValue {
 public:
  SendToValue() {
    RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    size = sizeof original;
    RegQueryValueExA(key, "SendTo", nullptr, &kind, original, &size);
  }
  ~SendToValue() {
    RegSetValueExA(key, "SendTo", 0, kind, original, size);
    RegCloseKey(key);
  }
  void Set(DWORD type, const std::string& data) {
    RegSetValueExA(key, "SendTo", 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                   (DWORD)data.size() + 1);
  }

 private:
  HKEY key = nullptr;
  BYTE original[2048];
  DWORD size = 0, kind = REG_SZ;
};

TEST(SystemPath, ValueExpansionAndBadValues) {
  SendToValue value;
  char windir[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", windir, sizeof windir);
  SetEnvironmentVariableA("OXLANLONG", std::string(200, 'v').c_str());
  struct Case {
    DWORD type;
    std::string data;
    std::string expect;  // "<null>" when the call must fail
  } cases[] = {
      {REG_EXPAND_SZ, "%SystemRoot%\\Fonts", std::string(windir) + "\\Fonts\\"},
      {REG_SZ, "%SystemRoot%\\Fonts", std::string(windir) + "\\Fonts\\"},
      {REG_SZ, "C:\\x\\", "C:\\x\\"},
      {REG_SZ, "", "<null>"},
      {REG_SZ, "C:\\" + std::string(1100, 'a'), "<null>"},
      // Fits the value buffer, but not once expanded.
      {REG_EXPAND_SZ, "%OXLANLONG%\\" + std::string(900, 'a'), "<null>"},
      {REG_BINARY, "C:\\x", "<null>"},
  };
  for (const Case& c : cases) {
    value.Set(c.type, c.data);
    int failures = gAssertFailures;
    EXPECT_EQ(Str(OSYS::GetSystemPath(9)), c.expect) << c.data.substr(0, 40);
    if (c.expect == "<null>") {
      EXPECT_EQ(gAssertFailures, failures + 1);
      EXPECT_STREQ(gLastAssertion, "rc==ERROR_SUCCESS");
    }
  }
}

TEST(OsQueries, UserComputerAndModuleNames) {
  char env[256];
  ASSERT_GT(GetEnvironmentVariableA("USERNAME", env, sizeof env), 0u);
  EXPECT_EQ(Lower(Str(OSYS::GetUserName())), Lower(env));
  ASSERT_GT(GetEnvironmentVariableA("COMPUTERNAME", env, sizeof env), 0u);
  EXPECT_EQ(Lower(Str(OSYS::GetComputerName())), Lower(env));

  std::string self = Str(OSYS::GetModuleName());
  EXPECT_EQ(Lower(self.substr(self.size() - 14)), "\\test_osys.exe") << self;
  EXPECT_EQ(Str(FILENAME("<self>")), self);
  EXPECT_EQ(Str(FILENAME("<SELF>")), self);
}

TEST(OsQueries, CurrentDirectory) {
  STRING start = OSYS::GetCurrentDir();
  ASSERT_TRUE(start.HasText());
  EXPECT_NE(start.Buffer[start.StrLen - 1], '\\');
  ASSERT_TRUE(OSYS::SetCurrentDir("C:\\"));
  EXPECT_EQ(Str(OSYS::GetCurrentDir()), "C:\\");
  ASSERT_TRUE(OSYS::SetCurrentDir("C:\\windows"));
  EXPECT_EQ(Lower(Str(OSYS::GetCurrentDir())), "c:\\windows");
  EXPECT_FALSE(OSYS::SetCurrentDir("C:\\no\\such\\folder"));
  EXPECT_FALSE(OSYS::SetCurrentDir(STRING()));
  EXPECT_EQ(Lower(Str(OSYS::GetCurrentDir())), "c:\\windows");
  ASSERT_TRUE(OSYS::SetCurrentDir(start));
}

TEST(OsQueries, ErrorTexts) {
  std::string notFound = Str(OSYS::FormatError(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(notFound, "<no error>");
  EXPECT_FALSE(notFound.empty());
  EXPECT_EQ(notFound.find_first_of("\r\n"), std::string::npos);
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Str(OSYS::FormatError(OSYS_LASTERROR)), notFound);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND) << "the last error survives";
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_NE(Str(OSYS::FormatError(-4711)), notFound);
  EXPECT_EQ(Str(OSYS::FormatError(0x3FFFFFF0)), "<no error>");
}

TEST(OsQueries, DateAndTimeTexts) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  std::string date = Str(OSYS::GetDateString());
  // The prefix's locale is en-US: M/d/yyyy.
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{1,2}/\d{1,2}/\d{4})"))) << date;
  EXPECT_NE(date.find(std::to_string(st.wYear)), std::string::npos) << date;
  std::string time = Str(OSYS::GetTimeString());
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{1,2}:\d{2}:\d{2}( [AP]M)?)"))) << time;
}

TEST(OsQueries, PerformanceCounter) {
  int64_t c1 = 0, c2 = 0, f = 0;
  ASSERT_TRUE(OSYS::GetPerfCounter(&c1, &f));
  EXPECT_GT(f, 0);
  Sleep(20);
  ASSERT_TRUE(OSYS::GetPerfCounter(&c2, nullptr));
  double ms = (double)(c2 - c1) * 1000.0 / (double)f;
  EXPECT_GE(ms, 15.0);
  EXPECT_LT(ms, 5000.0);
  int64_t f2 = 0;
  EXPECT_TRUE(OSYS::GetPerfCounter(nullptr, &f2));
  EXPECT_EQ(f2, f);
  EXPECT_TRUE(OSYS::GetPerfCounter(nullptr, nullptr));
}

TEST(LanguageTexts, FromTheLanguageLibrary) {
  std::string dll = Str(FILENAME(OSYS::GetModuleName()).GetPath()) + "\\setupenglish.dll";
  HMODULE lib = LoadLibraryA(dll.c_str());
  ASSERT_NE(lib, nullptr) << dll;
  HMODULE saved = gResourceModule;
  gResourceModule = lib;
  EXPECT_EQ(Str(OSYS::GetStringFromResource(IDS_LANGUAGE_NAME)), "English");
  EXPECT_EQ(Str(OSYS::GetStringFromResource(IDS_LANGUAGE_NAME, -1)), "English");
  EXPECT_EQ(Str(OSYS::GetStringFromResource(64999)), "<STR-ERR>");
  gResourceModule = saved;
  // An explicit module is read instead of the language library.
  EXPECT_EQ(Str(OSYS::GetStringFromResource(IDS_LANGUAGE_NAME, (INT_PTR)lib)), "English");
  EXPECT_EQ(Str(OSYS::GetStringFromResource(IDS_LANGUAGE_NAME, (INT_PTR)GetModuleHandleA(nullptr))),
            "<STR-ERR>");
  FreeLibrary(lib);
}

std::string RunValue(const char* name, DWORD* type = nullptr) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return "<no key>";
  char data[1024];
  DWORD size = sizeof data, kind = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &kind, (BYTE*)data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<none>";
  if (type) *type = kind;
  // The stored size includes the terminating zero.
  return size > 0 && data[size - 1] == 0 ? std::string(data, size - 1) : "<unterminated>";
}

TEST(AutoStart, RunKeyEntries) {
  std::string quotedSelf = "\"" + Str(OSYS::GetModuleName()) + "\"";
  std::string upperSelf = Str(OSYS::GetModuleName());
  for (char& c : upperSelf) c = (char)toupper((unsigned char)c);
  struct Case {
    const char* command;
    std::string expect;
  } cases[] = {
      {"<self>", quotedSelf},
      {"<ownfile>", quotedSelf},
      {reinterpret_cast<const char*>(1), quotedSelf},
      {upperSelf.c_str(), quotedSelf},
      {"C:\\tools\\x.exe /quiet", "C:\\tools\\x.exe /quiet"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OSYS::SetAutoStart("OxLanAutoStartTest", c.command));
    DWORD type = 0;
    EXPECT_EQ(RunValue("OxLanAutoStartTest", &type), c.expect);
    EXPECT_EQ(type, (DWORD)REG_SZ);
  }
  EXPECT_TRUE(OSYS::SetAutoStart("OxLanAutoStartTest", nullptr));
  EXPECT_EQ(RunValue("OxLanAutoStartTest"), "<none>");
  EXPECT_FALSE(OSYS::SetAutoStart("OxLanAutoStartTest", nullptr)) << "nothing left to delete";
}

std::atomic<int> gThreadRuns{0};

unsigned __stdcall CountAndLog(void* argument) {
  // Threads may use strings and the log at once.
  STRING text;
  text.Format("thread %d", *static_cast<int*>(argument));
  Logit("TEST %s\n", text.Safe());
  gThreadRuns += *static_cast<int*>(argument);
  return 0;
}

unsigned __stdcall WaitForEvent(void* argument) {
  WaitForSingleObject(static_cast<HANDLE>(argument), 10000);
  return 0;
}

TEST(Threads, CreateAndWait) {
  int value = 5;
  HANDLE h = OSYS::CreateThread(CountAndLog, &value);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(OSYS::WaitThread(h, 5000));
  EXPECT_EQ(gThreadRuns.load(), 5);

  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  h = OSYS::CreateThread(WaitForEvent, go);
  ASSERT_NE(h, nullptr);
  // Polling a running thread fails silently and leaves its handle usable.
  EXPECT_FALSE(OSYS::WaitThread(h, 0));
  EXPECT_FALSE(OSYS::WaitThread(h, 50));
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(h, &flags));
  SetEvent(go);
  EXPECT_TRUE(OSYS::WaitThread(h, 5000));
  CloseHandle(go);

  int failures = gAssertFailures;
  EXPECT_FALSE(OSYS::WaitThread(nullptr, 10));
  EXPECT_EQ(gAssertFailures, failures + 1);
  EXPECT_STREQ(gLastAssertion, "hthread!=NULL");
}

}  // namespace
