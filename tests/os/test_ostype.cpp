// The Windows generation and what depends on it, seen in logprobe.exe started under the
// Windows versions that Wine can report for one program.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "os/osys.h"
#include "os/osysfile.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/teststrings.h"

namespace {

const char* kAppDefaults = "Software\\Wine\\AppDefaults\\logprobe.exe";

// Makes Wine report `version` to logprobe.exe for the lifetime of the object.
class ReportedVersion {
 public:
  explicit ReportedVersion(const char* version) {
    HKEY key;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   (DWORD)strlen(version) + 1);
    RegCloseKey(key);
  }
  ~ReportedVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults); }
};

void RunProbe(const std::string& arguments) {
  int code = -1;
  EXPECT_TRUE(OSYS::StartProgram((BinDir() + "logprobe.exe").c_str(), arguments.c_str(), nullptr,
                                 nullptr, SP_SYNC, nullptr, &code));
  EXPECT_EQ(code, 0);
}

TEST(OsType, GenerationsAndTheCommonFolderOfType12) {
  struct Case {
    const char* version;
    int type;
    const char* path12;
  } cases[] = {
      {"win98", 0, "C:\\ProgramData\\"},  // Windows 9x: "Common AppData"
      {"nt40", 1, "C:\\users\\Public\\Documents\\"},
      {"win2k", 2, "C:\\users\\Public\\Documents\\"},
      {"winxp", 3, "C:\\users\\Public\\Documents\\"},
      {"winxp64", 4, "C:\\users\\Public\\Documents\\"},
      {"vista", 5, "C:\\users\\Public\\Documents\\"},
      {"win7", 5, "C:\\users\\Public\\Documents\\"},
  };
  std::string log = Str(OSYS::GetCurrentDir()) + "\\ostype.log";
  for (const Case& c : cases) {
    ReportedVersion version(c.version);
    DeleteFileA(log.c_str());
    RunProbe("/LOGIT:" + log);
    std::string expect =
        "] LOGPROBE::ProbeMain ostype= " + std::to_string(c.type) + " path12= " + c.path12 + "\r\n";
    std::string text = ReadFile(log);
    EXPECT_NE(text.find(expect), std::string::npos) << c.version << ":\n" << text;
  }
}

TEST(OsType, DefaultLogBeforeVistaIsBesideTheProgram) {
  std::string beside = BinDir() + "logit.log";
  DeleteFileA(beside.c_str());
  {
    ReportedVersion version("winxp");
    RunProbe("/LOGIT");
  }
  EXPECT_NE(ReadFile(beside).find("] LOGPROBE::ProbeMain argc= 2\r\n"), std::string::npos);
  DeleteFileA(beside.c_str());

  std::string documents = Str(OSYS::GetSystemPath(18)) + "OxLan_LOGPROBE_logit.log";
  DeleteFileA(documents.c_str());
  RunProbe("/LOGIT");
  EXPECT_NE(ReadFile(documents).find("] LOGPROBE::ProbeMain argc= 2\r\n"), std::string::npos);
}

}  // namespace
